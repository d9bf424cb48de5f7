// Bounded reads of regular files only: folders are answered at once, and a file is read whole
// up to its limit. (Pipes, devices and links: ReadFileLinuxTest.cpp and FilesWindowsTest.cpp.)
#include "ReadFile.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using pemo::files::FileKind;
using pemo::files::readRegularFile;
using pemo::files::ReadOutcome;

namespace
{
void writeText (const std::string& path, const std::string& text)
{
    std::ofstream (path, std::ios::binary) << text;
}

const char* nameOf (ReadOutcome outcome)
{
    switch (outcome)
    {
        case ReadOutcome::read: return "read";
        case ReadOutcome::missing: return "missing";
        case ReadOutcome::notRegular: return "not regular";
        case ReadOutcome::tooLarge: return "too large";
        case ReadOutcome::failed: return "failed";
    }
    return "?";
}

struct ReadRegularFile : ::testing::Test
{
    std::string folder = pemo::test::makeTemporaryFolder ("read");

    void SetUp() override
    {
        writeText (folder + "/abc", "abc");
        writeText (folder + "/empty", "");
        ASSERT_TRUE (std::filesystem::create_directory (folder + "/sub"));
    }
};
} // namespace

TEST_F (ReadRegularFile, AnswersEveryKindOfPathWithoutWaiting)
{
    struct Case
    {
        std::string path;
        std::size_t maxBytes;
        ReadOutcome outcome;
        const char* bytes;
    };
    const Case cases[] = {
        { folder + "/abc", 3, ReadOutcome::read, "abc" },
        { folder + "/abc", 1000, ReadOutcome::read, "abc" },
        { folder + "/abc", 2, ReadOutcome::tooLarge, "" },
        { folder + "/empty", 0, ReadOutcome::read, "" },
        { folder + "/missing", 10, ReadOutcome::missing, "" },
        { folder + "/abc/below-a-file", 10, ReadOutcome::missing, "" },
        { "", 10, ReadOutcome::missing, "" },
        { folder + "/sub", 10, ReadOutcome::notRegular, "" },
    };
    for (const auto& c : cases)
    {
        const auto result = readRegularFile (c.path, c.maxBytes);
        EXPECT_STREQ (nameOf (result.outcome), nameOf (c.outcome)) << c.path << " at most " << c.maxBytes;
        EXPECT_EQ (result.bytes, c.bytes) << c.path;
        EXPECT_EQ (result.wasRead(), c.outcome == ReadOutcome::read) << c.path;
    }
}

TEST_F (ReadRegularFile, ReadsLargeFilesWholeUpToTheirExactLimit)
{
    // A file larger than the buffer it starts with.
    const std::string big (300000, 'x');
    writeText (folder + "/big", big);
    EXPECT_EQ (readRegularFile (folder + "/big", big.size()).bytes, big);
    EXPECT_EQ (readRegularFile (folder + "/big", big.size() - 1).outcome, ReadOutcome::tooLarge);
}

TEST_F (ReadRegularFile, StatusTellsKindsAndSizes)
{
    struct Case
    {
        std::string path;
        FileKind kind;
        std::int64_t size;
    };
    const Case cases[] = {
        { folder + "/abc", FileKind::regular, 3 },
        { folder + "/sub", FileKind::folder, 0 },
        { folder + "/missing", FileKind::missing, 0 },
        { "", FileKind::missing, 0 },
    };
    for (const auto& c : cases)
    {
        const auto status = pemo::files::statusOf (c.path);
        EXPECT_EQ (static_cast<int> (status.kind), static_cast<int> (c.kind)) << c.path;
        EXPECT_EQ (status.size, c.size) << c.path;
        EXPECT_EQ (status.inode != 0, c.kind != FileKind::missing) << c.path;
    }
}
