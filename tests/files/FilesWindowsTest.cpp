// The file layer's Windows side under Wine: replacement while other handles hold the file open,
// readers that never take a file being replaced for a missing one, names outside the host's code
// page, exclusive creation, folder identity, and pipes and devices.
#include "ReadFile.h"
#include "ReplaceFile.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace pemo::files
{
namespace
{
std::wstring wide (const std::string& utf8)
{
    const int length = MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), nullptr, 0);
    std::wstring text ((size_t) length, L'\0');
    MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), text.data(), length);
    return text;
}

int entriesIn (const std::string& folder)
{
    const std::filesystem::path path (std::u8string (folder.begin(), folder.end()));
    return (int) std::distance (std::filesystem::directory_iterator (path), std::filesystem::directory_iterator());
}

std::string readText (const std::string& path)
{
    return readRegularFile (path, 1 << 20).bytes;
}

bool write (const std::string& path, const std::string& text)
{
    return replaceFileAtomically (path, text.data(), text.size());
}
} // namespace

TEST (FilesOnWindows, ReplacesAFileThatAReaderHoldsOpen)
{
    const auto folder = test::makeTemporaryFolder ("open-reader");
    const auto path = folder + "\\settings.json";
    ASSERT_TRUE (write (path, "old contents"));
    {
        // As another program's reader holds it: sharing reading, writing and deletion.
        const HANDLE reader = CreateFileW (wide (path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE (reader, INVALID_HANDLE_VALUE);
        for (int round = 0; round < 20; ++round)
        {
            const auto text = "new contents " + std::to_string (round);
            ASSERT_TRUE (write (path, text)) << "round " << round;
            EXPECT_EQ (readText (path), text);
        }
        // The reader still reads the file it opened, whole.
        char old[32] {};
        DWORD read = 0;
        ReadFile (reader, old, sizeof (old), &read, nullptr);
        EXPECT_EQ (std::string (old, read), "old contents");
        CloseHandle (reader);
    }
    // The replaced file goes with its last reader (Wine keeps it under a name of its own until
    // then); none of the temporaries stays.
    EXPECT_EQ (entriesIn (folder), 1);
}

// A reader that reads the file over and over on a thread of its own while the test replaces it,
// and the replacements' times: the file may count as missing only while a replacement stalled
// longer than a reader looks for it (half a second) between moving the old file out and the new
// one in. On a very busy machine the replacing thread may wait that long for a CPU; any other
// missing read is a fault.
class ReadWhileReplaced : public ::testing::Test
{
protected:
    using Clock = std::chrono::steady_clock;

    struct Replacement
    {
        Clock::time_point start, end;
    };

    void SetUp() override
    {
        folder = test::makeTemporaryFolder ("replaced");
        path = folder + "\\settings.json";
        ASSERT_TRUE (write (path, contentsOfRound (0)));
        reader = std::thread ([this]
        {
            while (! done)
            {
                const auto result = readRegularFile (path, 1 << 20);
                ++reads;
                if (result.outcome == ReadOutcome::missing)
                    missingAt.push_back (Clock::now());
                else if (result.wasRead() && (result.bytes.empty() || result.bytes.back() != '}'))
                    ++torn;
            }
        });
    }

    void TearDown() override
    {
        stopReading();
    }

    static std::string contentsOfRound (int round)
    {
        return "{ \"round\": " + std::to_string (round) + " }";
    }

    void stopReading()
    {
        done = true;
        if (reader.joinable())
            reader.join();
    }

    void expectNeverReadAsMissing (int lastRound)
    {
        stopReading();
        EXPECT_GT (reads.load(), 0);
        const auto window = std::chrono::milliseconds (500);
        for (const auto at : missingAt)
            EXPECT_TRUE (std::any_of (replacements.begin(), replacements.end(), [&] (const Replacement& r)
                                      { return r.end - r.start > window && at >= r.start + window && at <= r.end + std::chrono::milliseconds (100); }))
                << "the file was read as missing while no replacement was stalled (of " << reads.load() << " reads)";
        EXPECT_EQ (torn.load(), 0);
        EXPECT_EQ (readText (path), contentsOfRound (lastRound));
    }

    std::string folder, path;
    std::vector<Replacement> replacements;

private:
    std::thread reader;
    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 }, reads { 0 };
    std::vector<Clock::time_point> missingAt; // the reader's alone until it is joined
};

TEST_F (ReadWhileReplaced, SavesAFewMillisecondsApart)
{
    // Far closer than any user's (back to back, the name would be missing for much of the time
    // and no wait could tell that from a missing file).
    for (int round = 1; round <= 300; ++round)
    {
        const auto start = Clock::now();
        ASSERT_TRUE (write (path, contentsOfRound (round)));
        replacements.push_back ({ start, Clock::now() });
        std::this_thread::sleep_for (std::chrono::milliseconds (3));
    }
    expectNeverReadAsMissing (300);
}

TEST_F (ReadWhileReplaced, ASaveThatStallsHalfway)
{
    // A save made by hand, as the writer makes it, that loses its CPU for longer than a reader
    // waits without a temporary in sight but far less than half a second: between moving the old
    // file aside and the new one in. A reader that looked for the temporary only after the new
    // file had gone in would report the file missing.
    for (int round = 1; round <= 40; ++round)
    {
        const auto temporary = folder + "\\.settings.json.tmp-stall" + (char) ('A' + round % 26);
        const auto aside = folder + "\\aside";
        ASSERT_EQ (createFileExclusively (temporary, contentsOfRound (round).data(), contentsOfRound (round).size()), Creation::created);
        const auto start = Clock::now();
        ASSERT_TRUE (MoveFileExW (wide (path).c_str(), wide (aside).c_str(), 0));
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
        ASSERT_TRUE (MoveFileExW (wide (temporary).c_str(), wide (path).c_str(), 0));
        replacements.push_back ({ start, Clock::now() });
        ASSERT_TRUE (DeleteFileW (wide (aside).c_str()));
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    expectNeverReadAsMissing (40);
}

TEST (FilesOnWindows, NamesOutsideTheCodePage)
{
    // The host's ANSI code page (1252 under Wine) has none of these: only wide calls reach them.
    const auto folder = test::makeTemporaryFolder ("names") + "\\Pr\xc3\xa9set \xe2\x9c\x93 \xe6\xbc\xa2\xe5\xad\x97";
    ASSERT_TRUE (CreateDirectoryW (wide (folder).c_str(), nullptr));
    const auto path = folder + "\\\xe6\xbc\xa2\xe5\xad\x97.pmskivpreset";

    EXPECT_EQ (createFileExclusively (path, "first", 5), Creation::created);
    EXPECT_EQ (createFileExclusively (path, "again", 5), Creation::alreadyExists);
    EXPECT_EQ (readText (path), "first");
    EXPECT_TRUE (write (path, "second"));
    EXPECT_EQ (readText (path), "second");
    EXPECT_EQ (statusOf (path).kind, FileKind::regular);
    EXPECT_EQ (statusOf (path).size, 6);
    EXPECT_EQ (entriesIn (folder), 1);
}

TEST (FilesOnWindows, FoldersAreToldApartByVolumeAndFileIndex)
{
    // The C runtime's stat gives every folder the same device and inode under Wine; a walk that
    // keyed folders on them would take each for one it had met.
    const auto base = test::makeTemporaryFolder ("identity");
    const auto first = base + "\\first", second = base + "\\second";
    ASSERT_TRUE (CreateDirectoryW (wide (first).c_str(), nullptr));
    ASSERT_TRUE (CreateDirectoryW (wide (second).c_str(), nullptr));

    const auto a = statusOf (first), b = statusOf (second), again = statusOf (base + "/first/");
    EXPECT_EQ (a.kind, FileKind::folder);
    EXPECT_NE (a.inode, 0u);
    EXPECT_FALSE (a.device == b.device && a.inode == b.inode);
    EXPECT_EQ (a.device, again.device);
    EXPECT_EQ (a.inode, again.inode);
}

TEST (FilesOnWindows, PipesAndDevicesAreAnsweredWithoutWaiting)
{
    // A pipe whose server never writes: a read that opened it and waited would never return.
    const auto pipe = "\\\\.\\pipe\\pemo-files-test-" + std::to_string (GetCurrentProcessId());
    const HANDLE server = CreateNamedPipeW (wide (pipe).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 4, 4096, 4096, 0, nullptr);
    ASSERT_NE (server, INVALID_HANDLE_VALUE);
    // Twice: the first look may take the pipe's waiting instance, and the second still says what
    // is there.
    for (int look = 0; look < 2; ++look)
    {
        EXPECT_EQ (statusOf (pipe).kind, FileKind::other) << "look " << look;
        const auto result = readRegularFile (pipe, 100);
        EXPECT_EQ (result.outcome, ReadOutcome::notRegular) << "look " << look;
        EXPECT_TRUE (result.bytes.empty());
    }
    CloseHandle (server);

    // The null device reads as empty and reports no size; its name means it in every folder, so a
    // preset file named after it is the device too.
    const auto folder = test::makeTemporaryFolder ("devices");
    for (const auto& device : { std::string ("NUL"), std::string ("\\\\.\\NUL"), folder + "\\NUL", folder + "\\nul.pmskivpreset" })
    {
        EXPECT_EQ (statusOf (device).kind, FileKind::other) << device;
        EXPECT_EQ (readRegularFile (device, 100).outcome, ReadOutcome::notRegular) << device;
    }
}
} // namespace pemo::files
