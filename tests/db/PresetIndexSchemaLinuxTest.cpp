// A second creator of the schema that waits for the first, seen asleep in its busy handler
// while the first commits: the kernel tells whether a thread is asleep (ThreadState.h), which
// Wine does not (its threads all report one state).
#include "IndexFixture.h"
#include "ThreadState.h"

#include <sqlite3.h>

#include <atomic>
#include <thread>

using namespace pemo::db;
using namespace pemo::db::test;

namespace
{
std::string meta (Database& database, const std::string& key)
{
    auto statement = database.prepare ("SELECT value FROM pemo_meta WHERE key = ?");
    statement.bindText (1, key);
    return statement.step() ? statement.columnText (0) : "<missing>";
}
} // namespace

TEST (PresetIndexSchema, ASecondCreatorWaitsForTheFirst)
{
    // The second connection looks at the schema while the first is committing it: it must not
    // create it again once it gets the write lock.
    const auto file = pemo::test::makeTemporaryFolder ("creator") + "/pemo.db";
    Database first;
    ASSERT_TRUE (first.open (file, OpenOptions {}));
    PresetIndex firstIndex (first, "pemo-skiv");
    ASSERT_TRUE (firstIndex.ensureMetaTable());

    struct Race
    {
        std::string file;
        std::thread second;
        bool secondResult = false;
        std::atomic<pid_t> secondThread { 0 };
    } race { file, {}, false };

    sqlite3_commit_hook (first.nativeHandle(), [] (void* context) -> int
    {
        auto& r = *static_cast<Race*> (context);
        if (! r.second.joinable())
        {
            r.second = std::thread ([&r]
            {
                r.secondThread = gettid();
                Database database;
                r.secondResult = database.open (r.file, OpenOptions {}) && PresetIndex (database, "pemo-skiv").ensureSchema ("second");
            });
            // The commit waits until the second connection waits for it, asleep in its busy
            // handler.
            while (r.secondThread == 0)
                std::this_thread::yield();
            EXPECT_TRUE (pemo::test::waitUntilAsleep (r.secondThread));
        }
        return 0;
    }, &race);

    EXPECT_TRUE (firstIndex.ensureSchema ("first"));
    sqlite3_commit_hook (first.nativeHandle(), nullptr, nullptr);
    ASSERT_TRUE (race.second.joinable());
    race.second.join();
    EXPECT_TRUE (race.secondResult);
    EXPECT_EQ (meta (first, "presets.created_by_version"), "first");
}
