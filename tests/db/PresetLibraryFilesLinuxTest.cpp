// Named pipes and devices under a preset name (Linux: Windows puts neither in a folder), which
// neither hang a sync nor its shutdown nor exhaust memory.
#include "LibraryFixture.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace pemo::db;
using namespace pemo::db::test;
namespace fs = std::filesystem;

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
