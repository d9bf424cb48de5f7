#include "LibraryFixture.h"
#include "TestProcess.h"

using namespace pemo::db;
using namespace pemo::db::test;

// A host that dies in the middle of a folder sync (killed, crashed, power gone) leaves a
// database that is whole, and the next sync completes it.
TEST_F (LibraryTest, ASyncKilledMidWayLeavesAWholeDatabase)
{
    constexpr int folders = 40;
    constexpr int perFolder = 50;
    for (int f = 0; f < folders; ++f)
        for (int i = 0; i < perFolder; ++i)
            writePreset (userFile (numbered ("f", f) + numbered ("/p", i) + ".pmskivpreset"), numbered ("P", f * perFolder + i), { "Kill", numbered ("T", i % 7) });

    for (int round = 0; round < 3; ++round)
    {
        pemo::test::TestProcess host (PEMO_DYING_SYNC, { folder });
        ASSERT_TRUE (host.started());
        ASSERT_EQ (host.answer(), "syncing");

        // Wait until the sync is well under way, then kill it without warning.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        const int target = 200 + round * 500;
        while (std::chrono::steady_clock::now() < deadline)
        {
            const auto rows = queryOne (config.dbPath, "SELECT COUNT(*) FROM presets");
            if (rows != "<no database>" && rows != "<no row>" && std::stoi (rows) >= target)
                break;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        host.kill();

        const auto rows = std::stoi (queryOne (config.dbPath, "SELECT COUNT(*) FROM presets"));
        EXPECT_GT (rows, 0);
        EXPECT_LT (rows, folders * perFolder) << "the sync ended before it was killed";
        EXPECT_EQ (queryOne (config.dbPath, "PRAGMA integrity_check"), "ok");
        Database check;
        ASSERT_TRUE (check.open (config.dbPath, OpenOptions {}));
        EXPECT_TRUE (check.exec ("INSERT INTO presets_fts(presets_fts, rank) VALUES('integrity-check', 1)")) << check.lastError();
        // Removing rows lets the next round die in the middle of a sync once more.
        ASSERT_TRUE (check.exec ("DELETE FROM presets WHERE rowid % 3 = 0"));
    }

    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    ASSERT_TRUE (syncOnce (*library));
    EXPECT_EQ (library->count(), folders * perFolder);
    EXPECT_EQ (library->scanStatus().errors, 0) << library->scanStatus().lastError;
    EXPECT_EQ (queryOne (config.dbPath, "SELECT COUNT(*) FROM preset_tags"), std::to_string (2 * folders * perFolder));
}
