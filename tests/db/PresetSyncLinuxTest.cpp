// Linux's side of the folder sync: walks over folder links (Wine makes none: its
// CreateSymbolicLinkW reports success and leaves nothing), and stops asked for while it runs,
// which wait until the closing thread sleeps: the kernel tells whether a thread is asleep
// (ThreadState.h), which Wine does not (its threads all report one state).
#include "LibraryFixture.h"
#include "SteppedSyncFixture.h"
#include "ThreadState.h"

#include <atomic>
#include <filesystem>

using namespace pemo::db;
using namespace pemo::db::test;
namespace fs = std::filesystem;

TEST_F (LibraryTest, AStopMidWalkFlushesAndDeletesNothing)
{
    for (int i = 0; i < 5; ++i)
        writePreset (userFile (numbered ("a/p", i) + ".pmskivpreset"), numbered ("A", i));
    writePreset (userFile ("b/inner/Blocker.pmskivpreset"), "Blocker");
    writePreset (userFile ("b/inner/deeper/After.pmskivpreset"), "After");
    writePreset (userFile ("c/Gone.pmskivpreset"), "Gone");
    writePreset (userFile ("c/Later.pmskivpreset"), "Later");
    {
        FaultyFileSystem files;
        auto library = makeLibrary (files);
        ASSERT_TRUE (library->open());
        ASSERT_TRUE (syncOnce (*library));
        EXPECT_EQ (library->count(), 9);
    }
    fs::remove (userFile ("c/Gone.pmskivpreset"));
    for (int i = 0; i < 5; ++i)
        touch (userFile (numbered ("a/p", i) + ".pmskivpreset"), 3);
    touch (userFile ("b/inner/Blocker.pmskivpreset"), 3);

    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    files.blockReadsOf ("Blocker");
    library->startRescan();
    files.waitUntilBlocked();

    // The close asks the worker to stop and waits for it: asleep, it has asked.
    std::atomic<pid_t> closer { 0 };
    std::thread closing ([&library, &closer] {
        closer = gettid();
        library.reset();
    });
    while (closer == 0)
        std::this_thread::yield();
    EXPECT_TRUE (pemo::test::waitUntilAsleep (closer));
    files.release();
    closing.join();

    // The rows read before the stop were written; the vanished file's row was not deleted.
    const auto dbPath = config.dbPath;
    EXPECT_EQ (queryOne (dbPath, "SELECT COUNT(*) FROM presets"), "9");
    EXPECT_EQ (queryOne (dbPath, "SELECT COUNT(*) FROM presets WHERE name = 'Gone'"), "1");
    pemo::ui::presets::JuceFileSystem real;
    EXPECT_EQ (queryOne (dbPath, "SELECT mtime FROM presets WHERE name = 'A4'"), std::to_string (real.stat (userFile ("a/p4.pmskivpreset"))->mtime));
    EXPECT_EQ (queryOne (dbPath, "SELECT mtime FROM presets WHERE name = 'Blocker'"), std::to_string (real.stat (userFile ("b/inner/Blocker.pmskivpreset"))->mtime));
}

TEST_F (SteppedSyncTest, AStoppedWriteIsCompletedByTheNextPass)
{
    writeText (file ("Ten"), presetText ("Ten", distinctTags (10)));
    const auto size = std::to_string (fs::file_size (file ("Ten")));

    // Closed between two steps of the row: what was committed stays, marked unfinished. The
    // step waits until the close has begun: the closing thread asleep, waiting for the worker,
    // has asked it to stop.
    {
        auto sync = makeSync();
        const auto closer = gettid();
        std::atomic<bool> betweenSteps { false }, closing { false };
        int stats = 0;
        files.onStat = [&] (const std::string& statted)
        {
            if (statted == file ("Ten") && ++stats == 2)
            {
                betweenSteps = true;
                while (! closing)
                    std::this_thread::yield();
                EXPECT_TRUE (pemo::test::waitUntilAsleep (closer));
            }
        };
        sync->start();
        while (! betweenSteps)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        closing = true;
        sync.reset();
        files.onStat = nullptr;
    }
    const auto left = committed ("Ten");
    ASSERT_EQ (left.rfind ("-1/", 0), 0u) << left;
    EXPECT_GT (std::stoi (left.substr (3)), 0);
    EXPECT_LT (std::stoi (left.substr (3)), 10);

    auto sync = makeSync();
    runOnce (*sync);
    EXPECT_EQ (committed ("Ten"), size + "/10");
    EXPECT_EQ (sync->status().filesChanged, 1);
    EXPECT_TRUE (ftsIntact (db));
}

TEST_F (LibraryTest, TheWalkEndsOnLinkCyclesAndDeepTrees)
{
    writePreset (userFile ("loop/In Loop.pmskivpreset"), "In Loop");
    ASSERT_TRUE (makeFolderLink (config.userFolder, userFile ("loop/back")));
    ASSERT_TRUE (makeFolderLink (userFile ("loop"), userFile ("loop/self")));
    std::string deep = userFile ("deep");
    for (int i = 0; i < PresetSync::maxDepth + 5; ++i)
        deep += "/d";
    writePreset (deep + "/Deepest.pmskivpreset", "Deepest");

    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    ASSERT_TRUE (syncOnce (*library));
    const auto status = library->scanStatus();
    EXPECT_EQ (status.filesSeen, 1);   // neither the link to the root nor the one to itself is walked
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
    ASSERT_TRUE (makeFolderLink (config.factoryFolder, userFile ("To Factory")));

    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    ASSERT_TRUE (syncOnce (*library));
    EXPECT_EQ (rowsOf (*library), "/presets/loop/In Loop.pmskivpreset|/presets|U|In Loop\n"
                                  "/presets/Top.pmskivpreset|/presets|U|Top\n"
                                  "/presets/Factory/Theirs.pmskivpreset|/presets/Factory|F|Theirs\n");
    EXPECT_EQ (library->scanStatus().filesSeen, 3);
}
