// What the library meets on disk besides presets: named pipes and devices under a preset name,
// which neither hang a sync nor its shutdown nor exhaust memory; and saves of one new name
// racing in several processes, of which exactly one may win.
#include "LibraryFixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

using namespace pemo::db;
using namespace pemo::db::test;
namespace fs = std::filesystem;

namespace
{
// A process of pemo_db_race_saver with a pipe to its stdin and one from its stdout.
class RaceSaver
{
public:
    RaceSaver (const std::string& folder, int writer)
    {
        // Closed on exec: a saver started later must not hold another one's stdin open.
        int toChild[2], fromChild[2];
        if (::pipe2 (toChild, O_CLOEXEC) != 0 || ::pipe2 (fromChild, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2 (&actions, fromChild[1], 1);

        const std::string program = PEMO_RACE_SAVER;
        const auto number = std::to_string (writer);
        char* const arguments[] = { const_cast<char*> (program.c_str()), const_cast<char*> (folder.c_str()),
                                    const_cast<char*> (number.c_str()), nullptr };
        if (posix_spawn (&pid, program.c_str(), &actions, nullptr, arguments, environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
        ::close (toChild[0]);
        ::close (fromChild[1]);
        input = ::fdopen (toChild[1], "w");
        output = ::fdopen (fromChild[0], "r");
    }

    ~RaceSaver()
    {
        if (input != nullptr)
            std::fclose (input);
        if (output != nullptr)
            std::fclose (output);
        if (pid > 0)
            ::waitpid (pid, nullptr, 0);
    }

    bool started() const { return pid > 0 && input != nullptr && output != nullptr; }

    void send (const std::string& line)
    {
        std::fputs ((line + "\n").c_str(), input);
        std::fflush (input);
    }

    // The next line it answered, without its line end; empty when it ended.
    std::string answer()
    {
        char line[512] = {};
        if (std::fgets (line, sizeof (line), output) == nullptr)
            return {};
        std::string text = line;
        if (! text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

private:
    pid_t pid = -1;
    FILE* input = nullptr;
    FILE* output = nullptr;
};

// Everything in the folder that is not a preset file or a folder: temporaries left behind.
std::vector<std::string> strayFiles (const std::string& folder)
{
    std::vector<std::string> stray;
    for (const auto& entry : fs::directory_iterator (folder))
        if (! entry.is_directory() && entry.path().extension() != ".pmskivpreset")
            stray.push_back (entry.path().filename().string());
    return stray;
}
} // namespace

TEST_F (LibraryTest, PipesAndDevicesUnderAPresetNameNeitherHangNorExhaustTheSync)
{
    fs::create_directories (config.userFolder);
    writePreset (userFile ("Good.pmskivpreset"), "Good");
    ASSERT_EQ (::mkfifo (userFile ("x.pmskivpreset").c_str(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", userFile ("zero.pmskivpreset").c_str()), 0);
    ASSERT_EQ (::symlink ((config.userFolder + "/x.pmskivpreset").c_str(), userFile ("to-pipe.pmskivpreset").c_str()), 0);
    // Larger than any preset, and a link to it: read no further than the limit.
    writeText (userFile ("huge.pmskivpreset"), std::string (static_cast<size_t> (PresetSync::maxFileSize) + 1, ' '));

    pemo::ui::presets::JuceFileSystem files;
    {
        auto library = makeLibrary (files);
        ASSERT_TRUE (library->open());
        ASSERT_TRUE (syncOnce (*library)) << "the sync finishes";
        EXPECT_EQ (library->count(), 1);
        EXPECT_TRUE (library->findByPath (userFile ("Good.pmskivpreset")).has_value());
        const auto status = library->scanStatus();
        EXPECT_EQ (status.filesSeen, 2) << "the pipe and the device are not listed; the huge file is";
        EXPECT_EQ (status.lastError, "file too large: " + userFile ("huge.pmskivpreset"));

        for (const char* name : { "x.pmskivpreset", "zero.pmskivpreset", "to-pipe.pmskivpreset", "huge.pmskivpreset" })
            EXPECT_EQ (library->loadPreset (userFile (name)).error, "could not read " + userFile (name)) << name;

        // A second run is under way when the library goes: its shutdown waits on nothing.
        library->startRescan();
    }
    EXPECT_TRUE (fs::exists (userFile ("x.pmskivpreset")));
}

TEST_F (LibraryTest, OfFourProcessesSavingOneNewNameExactlyOneSucceeds)
{
    constexpr int processes = 4;
    constexpr int rounds = 50;
    std::vector<std::unique_ptr<RaceSaver>> savers;
    for (int p = 0; p < processes; ++p)
    {
        savers.push_back (std::make_unique<RaceSaver> (folder, p));
        ASSERT_TRUE (savers.back()->started());
    }
    // Each has its library open before the first round starts.
    for (auto& saver : savers)
        ASSERT_EQ (saver->answer(), "open");

    for (int round = 0; round < rounds; ++round)
    {
        for (auto& saver : savers)
            saver->send (std::to_string (round));

        const auto name = "Race " + std::to_string (round);
        int saved = 0, winner = -1;
        for (int p = 0; p < processes; ++p)
        {
            const auto answer = savers[p]->answer();
            if (answer == "saved")
            {
                ++saved;
                winner = p;
            }
            else
            {
                EXPECT_EQ (answer, "exists a preset named \"" + name + "\" already exists") << "round " << round;
            }
        }
        ASSERT_EQ (saved, 1) << "round " << round;

        // The file on disk is the winner's: no save replaced another's.
        const auto text = readText (userFile (name + ".pmskivpreset"));
        const auto loaded = PmPresetCodec::decodeFile (ByteView (reinterpret_cast<const std::uint8_t*> (text.data()), text.size()));
        ASSERT_TRUE (loaded.succeeded) << loaded.error;
        EXPECT_EQ (loaded.file.author, "writer " + std::to_string (winner)) << "round " << round;
    }
    savers.clear();

    EXPECT_TRUE (strayFiles (config.userFolder).empty());
    pemo::ui::presets::JuceFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    EXPECT_EQ (library->count(), rounds) << "every winner indexed its preset";
}
