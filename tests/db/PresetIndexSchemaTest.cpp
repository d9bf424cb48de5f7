/*
 * Checks how the preset index creates, recognises, rebuilds and refuses its SQLite schema, and how
 * the tables hanging off a preset row follow changes to it. The fixture hands most tests an open
 * database whose schema was made as version "2026.10.120"; a test then alters the file through SQL
 * or a second connection and asks ensureSchema what it makes of it. The version recorded in
 * pemo_meta decides between leaving the tables alone, replacing them and refusing. Two tests use
 * files of their own, because they need several connections creating one schema at the same time.
 */
#include "IndexFixture.h"
#include "ThreadState.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <random>
#include <tuple>

using namespace pemo::db;
using namespace pemo::db::test;

namespace
{
std::vector<std::tuple<std::string, std::string, std::string>> schemaObjects (Database& database)
{
    std::vector<std::tuple<std::string, std::string, std::string>> objects;
    auto statement = database.prepare ("SELECT type, name, tbl_name FROM sqlite_master ORDER BY type, name");
    while (statement.step())
        objects.emplace_back (statement.columnText (0), statement.columnText (1), statement.columnText (2));
    return objects;
}

// A missing key comes back as "<missing>", so that it can be told from a key stored with an empty
// value.
std::string meta (Database& database, const std::string& key)
{
    auto statement = database.prepare ("SELECT value FROM pemo_meta WHERE key = ?");
    statement.bindText (1, key);
    return statement.step() ? statement.columnText (0) : "<missing>";
}
} // namespace

TEST_F (IndexTest, CreatesTheSchema)
{
    // In the order of the query, by type and then bytewise by name: idx_preset_tags_tag precedes
    // idx_presets_listing because '_' sorts before 's'. The comparison is exact, so a new table,
    // index or trigger needs its line here, in its place. SQLite itself adds the sqlite_autoindex
    // entries for unique keys, and FTS5 adds the presets_fts_ tables.
    const std::vector<std::tuple<std::string, std::string, std::string>> expected {
        { "index", "idx_preset_tags_tag", "preset_tags" },
        { "index", "idx_presets_listing", "presets" },
        { "index", "idx_presets_name", "presets" },
        { "index", "idx_presets_name_norm", "presets" },
        { "index", "idx_presets_root", "presets" },
        { "index", "sqlite_autoindex_pemo_meta_1", "pemo_meta" },
        { "index", "sqlite_autoindex_presets_1", "presets" },
        { "table", "pemo_meta", "pemo_meta" },
        { "table", "preset_tags", "preset_tags" },
        { "table", "presets", "presets" },
        { "table", "presets_fts", "presets_fts" },
        { "table", "presets_fts_config", "presets_fts_config" },
        { "table", "presets_fts_data", "presets_fts_data" },
        { "table", "presets_fts_docsize", "presets_fts_docsize" },
        { "table", "presets_fts_idx", "presets_fts_idx" },
        { "trigger", "presets_ad", "presets" },
        { "trigger", "presets_ai", "presets" },
        { "trigger", "presets_au", "presets" },
    };
    EXPECT_EQ (schemaObjects (db), expected);

    // The list of objects does not show how a table was declared, so the stored SQL text is
    // searched. The match is literal, spacing and case included.
    EXPECT_NE (queryText (db, "SELECT sql FROM sqlite_master WHERE name = 'presets_fts'").find ("tokenize='trigram'"), std::string::npos);
    EXPECT_NE (queryText (db, "SELECT sql FROM sqlite_master WHERE name = 'preset_tags'").find ("WITHOUT ROWID"), std::string::npos);
    EXPECT_EQ (queryText (db, "SELECT group_concat(name, ',') FROM pragma_table_info('presets')"),
               "id,product,path,root,is_factory,name,author,plugin_version,description,mtime,size_bytes,name_norm,author_norm,tags_norm");

    EXPECT_EQ (meta (db, "presets.schema_version"), "1");
    EXPECT_EQ (meta (db, "product"), "pemo-skiv");
    EXPECT_EQ (meta (db, "presets.created_by_version"), "2026.10.120");
    EXPECT_EQ (index.readSchemaVersion(), 1);
}

// A newer plugin opening a file of the same schema version must change nothing: the row stays, and
// so does the version that created the file.
TEST_F (IndexTest, AnUpToDateSchemaIsLeftAlone)
{
    ASSERT_TRUE (index.upsertRow (makeRow ("/presets/a.pmskivpreset", "Kept")));
    Database again;
    ASSERT_TRUE (openIndex (again));
    PresetIndex reopened (again, "pemo-skiv");
    EXPECT_TRUE (reopened.ensureSchema ("2027.1.1"));
    EXPECT_EQ (meta (again, "presets.created_by_version"), "2026.10.120");
    EXPECT_EQ (reopened.countForProduct(), 1);
}

namespace
{
// How SQLite would run the listing's query for the query: one line per step of its plan.
std::string listingPlan (Database& database, PresetIndex& index, const PresetQuery& query)
{
    const auto search = index.buildSearchQuery (query);
    auto statement = database.prepare ("EXPLAIN QUERY PLAN SELECT p.id FROM " + search.from + " " + search.where + " "
                                       + search.orderBy + " LIMIT 500");
    // One counter runs through all three lists, because SQLite numbers the placeholders from 1 in
    // the order they stand in the statement: text and then integers in FROM and WHERE, and ORDER
    // BY last.
    int i = 1;
    for (const auto& text : search.textParams)
        statement.bindText (i++, text);
    for (const auto value : search.intParams)
        statement.bindInt64 (i++, value);
    for (const auto& text : search.orderParams)
        statement.bindText (i++, text);
    std::string plan;
    // Column 3 of EXPLAIN QUERY PLAN is the readable description of the step.
    while (statement.step())
        plan += std::string (statement.columnTextView (3)) + "\n";
    return plan;
}
} // namespace

// The page the browser opens on is read from an index in the listing's own order, not sorted
// out of every row; an index file made before that index existed gets it without a new schema
// version, so older and newer versions keep sharing one file.
TEST_F (IndexTest, TheFirstPageComesStraightFromTheListingIndex)
{
    // Seven names over 50 rows give many ties ("Row 0" alone has eight rows), so the index must
    // cover the tie-breaking part of the order as well. ANALYZE then lets the planner choose from
    // real statistics.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE (index.upsertRow (makeRow ("/presets/" + std::to_string (i) + ".pmskivpreset", "Row " + std::to_string (i % 7))));
    ASSERT_TRUE (db.exec ("ANALYZE"));

    const auto plan = listingPlan (db, index, {});
    EXPECT_NE (plan.find ("idx_presets_listing"), std::string::npos) << plan;
    // "TEMP B-TREE" is how SQLite's plan reports a separate sorting step.
    EXPECT_EQ (plan.find ("TEMP B-TREE"), std::string::npos) << plan;

    PresetQuery factoryOnly;
    factoryOnly.factoryFilter = 2;
    EXPECT_EQ (listingPlan (db, index, factoryOnly).find ("TEMP B-TREE"), std::string::npos);

    // A file from before: the index is missing and the schema version is the same.
    ASSERT_TRUE (db.exec ("DROP INDEX idx_presets_listing"));
    // Taken while the index is missing: the listing must work without it, and the same order is
    // expected once the index is back.
    const auto firstPage = names (index.list ({}));
    ASSERT_EQ (firstPage.size(), 50u);
    Database again;
    ASSERT_TRUE (openIndex (again));
    PresetIndex reopened (again, "pemo-skiv");
    EXPECT_TRUE (reopened.ensureSchema ("2026.10.120"));
    EXPECT_EQ (reopened.countForProduct(), 50);
    EXPECT_TRUE (reopened.ensureListingIndex());
    // The second call finds the index in place and must succeed without adding another.
    EXPECT_TRUE (reopened.ensureListingIndex());
    EXPECT_EQ (queryText (again, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_presets_listing'"), "1");
    EXPECT_EQ (names (reopened.list ({})), firstPage);
    EXPECT_EQ (meta (again, "presets.schema_version"), "1");
}

// The stored text is read as a leading number: "1abc" gives 1, text without a number or out of
// range gives -1, and an empty or missing value gives 0. Version 1 is accepted as it is. Any other
// non-zero version has the preset tables dropped and made anew, which loses the rows. 0 means that
// no schema is recorded, so creation is tried and fails on the tables already there, leaving them
// untouched.
TEST_F (IndexTest, StoredSchemaVersions)
{
    struct Case
    {
        const char* stored;                // nullptr: the key is deleted
        int readsAs;
        bool ensured;
        bool rowsKept;
    };
    const Case cases[] = {
        { "1", 1, true, true },
        { " 1", 1, true, true },
        { "1 ", 1, true, true },
        { "1abc", 1, true, true },
        { "2", 2, true, false },
        { "-4", -4, true, false },
        { "abc", -1, true, false },
        { "99999999999", -1, true, false },
        { "", 0, false, true },            // no schema recorded, but the tables exist: refused
        { nullptr, 0, false, true },
        { "0", 0, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored != nullptr ? std::string ("\"") + c.stored + "\"" : std::string ("missing"));
        ASSERT_TRUE (index.upsertRow (makeRow ("/presets/a.pmskivpreset", "Row")));
        if (c.stored != nullptr)
            ASSERT_TRUE (index.setMeta ("presets.schema_version", c.stored));
        else
            ASSERT_TRUE (db.exec ("DELETE FROM pemo_meta WHERE key = 'presets.schema_version'"));
        // A marker: creating the schema writes the product again, so "changed" survives only where
        // nothing was rebuilt or where the refused creation left no trace.
        ASSERT_TRUE (index.setMeta ("product", "changed"));

        EXPECT_EQ (index.readSchemaVersion(), c.readsAs);
        EXPECT_EQ (index.ensureSchema ("v2"), c.ensured);
        EXPECT_EQ (index.countForProduct(), c.rowsKept ? 1 : 0);
        EXPECT_EQ (meta (db, "product"), c.rowsKept ? "changed" : "pemo-skiv");
        if (! c.rowsKept)
        {
            EXPECT_EQ (meta (db, "presets.created_by_version"), "v2");
        }

        // Put the file back the way it was for the next case.
        index.setMeta ("presets.schema_version", "1");
        // With the version back at 1 this accepts the tables as they stand, whether they were
        // kept, rebuilt or refused.
        ASSERT_TRUE (index.ensureSchema ("2026.10.120"));
        ASSERT_TRUE (ftsIntact (db));
    }
}

// Dropping takes the preset tables and the recorded version but leaves the rest of pemo_meta, such
// as the product. Version 0 is no obstacle here, unlike in the cases above, because no tables
// stand in the way of creating them.
TEST_F (IndexTest, DropAndCreateWithoutTables)
{
    ASSERT_TRUE (index.dropSchema());
    EXPECT_EQ (index.readSchemaVersion(), 0);
    EXPECT_EQ (queryText (db, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'preset%'"), "0");
    EXPECT_EQ (meta (db, "product"), "pemo-skiv");
    ASSERT_TRUE (index.ensureSchema ("v3"));
    EXPECT_EQ (meta (db, "presets.created_by_version"), "v3");
}

TEST (PresetIndexSchema, TwoConnectionsCreateOneNewFileAtOnce)
{
    const auto folder = pemo::test::makeTemporaryFolder ("concurrent");
    for (int round = 0; round < 10; ++round)
    {
        const auto file = folder + "/pemo" + std::to_string (round) + ".db";
        std::atomic<int> ready { 0 };
        bool results[2] = { false, false };
        std::thread threads[2];
        // Each thread writes only its own element of results, which is read after the join. t is
        // captured by value since the loop goes on changing it.
        for (int t = 0; t < 2; ++t)
        {
            threads[t] = std::thread ([&, t]
            {
                // Both connections are open before either looks at the schema.
                Database database;
                const bool opened = database.open (file, OpenOptions {}) && registerNormFunction (database);
                // Counted even when opening failed, or the other thread would spin for ever.
                ++ready;
                while (ready.load() < 2) {}
                results[t] = opened && PresetIndex (database, "pemo-skiv").ensureSchema ("v" + std::to_string (t));
            });
        }
        for (auto& thread : threads)
            thread.join();
        EXPECT_TRUE (results[0]) << "round " << round;
        EXPECT_TRUE (results[1]) << "round " << round;

        Database check;
        ASSERT_TRUE (check.open (file, OpenOptions {}));
        EXPECT_EQ (queryText (check, "SELECT value FROM pemo_meta WHERE key = 'presets.schema_version'"), "1");
        // One set of triggers: the connection that came second found the schema made and did not
        // repeat it.
        EXPECT_EQ (queryText (check, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"), "3");
    }
}

TEST (PresetIndexSchema, ASecondCreatorWaitsForTheFirst)
{
    // The second connection looks at the schema while the first is committing it: it must not
    // create it again once it gets the write lock.
    const auto file = pemo::test::makeTemporaryFolder ("creator") + "/pemo.db";
    Database first;
    ASSERT_TRUE (first.open (file, OpenOptions {}));
    PresetIndex firstIndex (first, "pemo-skiv");
    // Made before the hook is installed, so that the commit of this table is not the one the hook
    // catches.
    ASSERT_TRUE (firstIndex.ensureMetaTable());

    struct Race
    {
        std::string file;
        std::thread second;
        // A plain bool is enough, as it is read only after the join. The thread id is atomic
        // because the hook polls it while the second thread is starting; 0 means not started yet.
        bool secondResult = false;
        std::atomic<pemo::test::ThreadId> secondThread { 0 };
    } race { file, {}, false };

    // SQLite calls the hook on the committing thread, before the commit is done and with the write
    // lock still held. It takes a plain function pointer, so the lambda captures nothing and gets
    // its state through the context pointer.
    sqlite3_commit_hook (first.nativeHandle(), [] (void* context) -> int
    {
        auto& r = *static_cast<Race*> (context);
        // Only the first commit starts a thread; assigning over a joinable std::thread would end
        // the process.
        if (! r.second.joinable())
        {
            r.second = std::thread ([&r]
            {
                r.secondThread = pemo::test::currentThreadId();
                Database database;
                r.secondResult = database.open (r.file, OpenOptions {}) && PresetIndex (database, "pemo-skiv").ensureSchema ("second");
            });
            // The commit waits until the second connection waits for it, asleep in its busy
            // handler.
            while (r.secondThread == 0)
                std::this_thread::yield();
            EXPECT_TRUE (pemo::test::waitUntilAsleep (r.secondThread));
        }
        // Any other value would turn the commit into a rollback.
        return 0;
    }, &race);

    EXPECT_TRUE (firstIndex.ensureSchema ("first"));
    // The hook points at race, which is destroyed before the connection is, so it is taken off
    // first.
    sqlite3_commit_hook (first.nativeHandle(), nullptr, nullptr);
    // Shows that the hook ran at all; without it the checks below would prove nothing about
    // waiting.
    ASSERT_TRUE (race.second.joinable());
    race.second.join();
    EXPECT_TRUE (race.secondResult);
    EXPECT_EQ (meta (first, "presets.created_by_version"), "first");
}

// The text index must follow the row through insert, replacement and deletion. After the second
// upsert of the same path the old word "glass" must no longer match; a leftover entry would find a
// preset by a name it no longer has.
TEST_F (IndexTest, RowsTakeTheirTagsAndTextEntryAlong)
{
    ASSERT_TRUE (index.upsertRow (makeRow ("/presets/a.pmskivpreset", "Glass Pad", { "Pad", "Soft" })));
    EXPECT_EQ (queryText (db, "SELECT COUNT(*) FROM presets_fts WHERE presets_fts MATCH '\"glass\"'"), "1");

    ASSERT_TRUE (index.upsertRow (makeRow ("/presets/a.pmskivpreset", "Metal Pad", { "Pad" })));
    EXPECT_EQ (queryText (db, "SELECT COUNT(*) FROM presets_fts WHERE presets_fts MATCH '\"glass\"'"), "0");
    EXPECT_EQ (queryText (db, "SELECT COUNT(*) FROM presets_fts WHERE presets_fts MATCH '\"metal\"'"), "1");

    ASSERT_TRUE (index.deleteByPath ("/presets/a.pmskivpreset"));
    EXPECT_EQ (queryText (db, "SELECT COUNT(*) FROM preset_tags"), "0");
    EXPECT_EQ (queryText (db, "SELECT COUNT(*) FROM presets_fts WHERE presets_fts MATCH '\"metal\"'"), "0");
    EXPECT_TRUE (ftsIntact (db));
}

TEST_F (IndexTest, FullTextIndexStaysIntactThroughChurn)
{
    // A fixed seed repeats the same random sequence on each run. 300 paths over 3000 steps make
    // most actions hit rows that exist already, and the words mix scripts, an emoji and one word
    // shorter than a trigram.
    std::mt19937 random (7);
    const char* words[] = { "Lead", "Bass", "Pad", "Ölpad", "Crème", "🎹Keys", "Arp", "x", "Dark", "Soft" };
    const auto pick = [&] { return std::string (words[random() % std::size (words)]); };

    for (int step = 0; step < 3000; ++step)
    {
        const auto file = "/presets/p" + std::to_string (random() % 300) + ".pmskivpreset";
        const int action = int (random() % 10);
        if (action < 6)
        {
            ASSERT_TRUE (index.upsertRow (makeRow (file, pick() + " " + pick(), { pick(), pick() }, pick())));
        }
        else if (action < 8)
        {
            // A rename: the row moves to a new path in one transaction.
            Transaction transaction (db);
            ASSERT_TRUE (transaction.begun());
            // Read before the delete, which would leave nothing to copy. The path may hold no row;
            // deleting it must succeed all the same, and the transaction then commits without a
            // change.
            auto row = index.rowByPath (file);
            ASSERT_TRUE (index.deleteByPath (file));
            if (row)
            {
                row->path = "/presets/r" + std::to_string (step) + ".pmskivpreset";
                row->name += " renamed";
                ASSERT_TRUE (index.upsertRow (*row));
            }
            ASSERT_TRUE (transaction.commit());
        }
        else
        {
            ASSERT_TRUE (index.deleteByPath (file));
        }

        // Checking at intervals narrows down which steps did the damage, without paying for a
        // check at each one.
        if (step % 500 == 0)
        {
            ASSERT_TRUE (ftsIntact (db)) << db.lastError();
        }
    }
    EXPECT_TRUE (ftsIntact (db)) << db.lastError();
    EXPECT_EQ (queryText (db, "PRAGMA integrity_check"), "ok");
}
