// Linux's side of the folder sync: walks over folder links (Wine makes none: its
// CreateSymbolicLinkW reports success and leaves nothing).
#include "LibraryFixture.h"

#include <filesystem>

using namespace pemo::db;
using namespace pemo::db::test;
namespace fs = std::filesystem;

// Neither the two links nor the chain of folders may keep the pass running or cost it the one
// preset it can reach. Following either link would lead back to In Loop.pmskivpreset by another
// path and raise filesSeen above 1.
TEST_F (LibraryTest, TheWalkEndsOnLinkCyclesAndDeepTrees)
{
    writePreset (userFile ("loop/In Loop.pmskivpreset"), "In Loop");
    ASSERT_TRUE (makeFolderLink (config.userFolder, userFile ("loop/back")));
    ASSERT_TRUE (makeFolderLink (userFile ("loop"), userFile ("loop/self")));
    std::string deep = userFile ("deep");
    // The five extra levels leave a margin, so the outcome does not hang on whether the root
    // itself counts as a level.
    for (int i = 0; i < PresetSync::maxDepth + 5; ++i)
        deep += "/d";
    writePreset (deep + "/Deepest.pmskivpreset", "Deepest");

    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    ASSERT_TRUE (syncOnce (*library));
    const auto status = library->scanStatus();
    EXPECT_EQ (status.filesSeen, 1);   // neither the link to the root nor the one to itself is walked
    // rfind with position 0 matches only at the start, so this compares the prefix and leaves the
    // path behind it open.
    EXPECT_EQ (status.lastError.rfind ("folder nested too deeply: ", 0), 0u) << status.lastError;
    EXPECT_TRUE (library->findByPath (userFile ("loop/In Loop.pmskivpreset")).has_value());
    EXPECT_FALSE (library->findByPath (deep + "/Deepest.pmskivpreset").has_value());
}

TEST_F (LibraryTest, ALinkToARootIsNotWalkedAsPartOfAnother)
{
    writePreset (userFile ("Top.pmskivpreset"), "Top");
    writePreset (userFile ("loop/In Loop.pmskivpreset"), "In Loop");
    writePreset (factoryFile ("Theirs.pmskivpreset"), "Theirs");
    ASSERT_TRUE (makeFolderLink (config.userFolder, userFile ("loop/back")));
    // Followed from the user root, this link would index Theirs a second time, as a user preset
    // under To Factory.
    ASSERT_TRUE (makeFolderLink (config.factoryFolder, userFile ("To Factory")));

    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    ASSERT_TRUE (syncOnce (*library));
    EXPECT_EQ (rowsOf (*library), "/presets/loop/In Loop.pmskivpreset|/presets|U|In Loop\n"
                                  "/presets/Top.pmskivpreset|/presets|U|Top\n"
                                  "/presets/Factory/Theirs.pmskivpreset|/presets/Factory|F|Theirs\n");
    // Top, In Loop and Theirs, each counted once although the links offer further paths to them.
    EXPECT_EQ (library->scanStatus().filesSeen, 3);
}
