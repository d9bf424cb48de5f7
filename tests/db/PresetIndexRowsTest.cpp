/*
 * Checks the preset index on a real database: rows go in through upsertRow, are read back through
 * the index's own queries, and are often compared with plain SQL, which also shows what those
 * queries hide. A row lives in the presets table, in preset_tags and in the full-text index, so
 * several tests end with ftsIntact to catch the search data drifting from the rows. The later
 * tests cover tag counting, a failed write and a locked database.
 */
#include "IndexFixture.h"

#include <algorithm>
#include <map>
#include <unordered_map>

using namespace pemo::db;
using namespace pemo::db::test;

// Tags are trimmed, blank ones dropped, and those that differ only in case merged into the first
// spelling, so three forms of "Drums" leave one.
TEST_F (IndexTest, UpsertCleansTagsAndKeepsTheId)
{
    auto row = makeRow ("/presets/a.pmskivpreset", "First", { " Drums", "drums ", "DRUMS", "", "\t", "Bass", "!!!" });
    // An empty product is filled in with the index's own, as the stored row shows.
    row.product = "";
    row.author = "Ana B.";
    row.is_factory = true;
    // Larger than 32 bits can hold, so a narrowing on the way in or out would show.
    row.mtime = 1234567890123;
    row.size_bytes = 321;
    ASSERT_TRUE (index.upsertRow (row));

    auto stored = index.rowByPath (row.path);
    ASSERT_TRUE (stored.has_value());
    EXPECT_EQ (stored->product, "pemo-skiv");
    EXPECT_EQ (stored->tags, (std::vector<std::string> { "!!!", "Bass", "Drums" }));
    EXPECT_TRUE (stored->is_factory);
    EXPECT_EQ (stored->mtime, 1234567890123);
    EXPECT_EQ (stored->size_bytes, 321);
    // The normalised tags keep the order given, while the stored list is sorted. "!!!" has no
    // letters or digits left after normalising, so it adds nothing here but remains a tag.
    EXPECT_EQ (queryText (db, "SELECT tags_norm FROM presets"), "drums bass");
    EXPECT_EQ (queryText (db, "SELECT name_norm || '|' || author_norm FROM presets"), "first|anab");
    EXPECT_EQ (queryText (db, "SELECT group_concat(tag, ',') FROM preset_tags"), "!!!,Bass,Drums");

    // The path decides whether a row is new. Writing it again changes the row in place, so an id
    // held elsewhere stays good.
    const auto firstId = stored->id;
    row.name = "Second";
    row.tags = { "Keys" };
    ASSERT_TRUE (index.upsertRow (row));
    stored = index.rowByPath (row.path);
    ASSERT_TRUE (stored.has_value());
    EXPECT_EQ (stored->id, firstId);
    EXPECT_EQ (stored->name, "Second");
    EXPECT_EQ (stored->tags, std::vector<std::string> { "Keys" });
    EXPECT_EQ (index.countForProduct(), 1);
    EXPECT_TRUE (ftsIntact (db));
}

TEST_F (IndexTest, OtherProductsAreInvisible)
{
    auto foreign = makeRow ("/presets/other.pmskivpreset", "Foreign", { "Lead" });
    foreign.product = "pemo-other";
    // The index stores a row under the product it is given; the limit to one product applies when
    // reading and deleting.
    ASSERT_TRUE (index.upsertRow (foreign));
    ASSERT_TRUE (index.upsertRow (makeRow ("/presets/own.pmskivpreset", "Own", { "Lead" })));

    EXPECT_FALSE (index.rowByPath (foreign.path).has_value());
    EXPECT_EQ (index.countForProduct(), 1);
    EXPECT_EQ (names (index.list ({})), std::vector<std::string> { "Own" });
    ASSERT_EQ (index.tagCounts ({}).size(), 1u);
    EXPECT_EQ (index.tagCounts ({})[0].count, 1);
    EXPECT_TRUE (index.deleteByPath (foreign.path));   // succeeds, touching nothing
    // Plain SQL still sees both rows, so the foreign one was hidden and not removed.
    EXPECT_EQ (queryText (db, "SELECT COUNT(*) FROM presets"), "2");
    EXPECT_EQ (index.rowsForRoot ("/presets").size(), 1u);
}

TEST_F (IndexTest, DeletesStaleRoots)
{
    for (const char* root : { "/a", "/b", "/c" })
        for (int i = 0; i < 2; ++i)
        {
            auto row = makeRow (std::string (root) + "/" + std::to_string (i), "R");
            row.root = root;
            ASSERT_TRUE (index.upsertRow (row));
        }
    // Its root is in none of the lists below, yet it has to survive, because stale roots are
    // looked for only among the index's own product.
    auto foreign = makeRow ("/x/1", "Foreign");
    foreign.root = "/x";
    foreign.product = "pemo-other";
    ASSERT_TRUE (index.upsertRow (foreign));

    // An empty list deletes nothing. Taken literally it would make every root stale and empty the
    // index.
    EXPECT_EQ (index.deleteStaleRoots ({}), 0);
    EXPECT_EQ (index.countForProduct(), 6);
    EXPECT_EQ (index.deleteStaleRoots ({ "/a", "/b", "/c" }), 0);
    // Only "/b" is missing from the list, so its two rows go; the next call drops "/a" in the same
    // way.
    EXPECT_EQ (index.deleteStaleRoots ({ "/a", "/c" }), 2);
    EXPECT_EQ (index.deleteStaleRoots ({ "/c" }), 2);
    EXPECT_EQ (index.countForProduct(), 2);
    EXPECT_EQ (index.rowsForRoot ("/c").size(), 2u);
    EXPECT_EQ (queryText (db, "SELECT COUNT(*) FROM presets WHERE product = 'pemo-other'"), "1");
    EXPECT_TRUE (ftsIntact (db));
}

// The roots no longer configured are found between the configured ones, below the first and
// above the last, whatever their order in the list and however often one is listed.
TEST_F (IndexTest, StaleRootsAreFoundInEveryGapBetweenTheRoots)
{
    // Listed in byte order, the order the expected strings use. "/a" beside "/a/sub" and "/c"
    // beside "/c0" show that roots are compared whole and not as prefixes.
    const std::vector<std::string> all = { "", "/", "/a", "/a/sub", "/b", "/c", "/c0", "A", "\xc3\xa9" };
    const auto allBut = [&all] (const std::string& left)
    {
        std::vector<std::string> roots;
        for (const auto& root : all)
            if (root != left)
                roots.push_back (root);
        return roots;
    };
    // `remaining` lists the roots left after the call. A leading comma stands for the empty root,
    // which sorts first.
    const struct
    {
        std::vector<std::string> roots;
        const char* remaining;
    } cases[] = {
        { { "/b" }, "/b" },
        { { "/c", "/a", "/a" }, "/a,/c" },
        { all, ",/,/a,/a/sub,/b,/c,/c0,A,\xc3\xa9" },
        { allBut ("/a/sub"), ",/,/a,/b,/c,/c0,A,\xc3\xa9" },
        { allBut (""), "/,/a,/a/sub,/b,/c,/c0,A,\xc3\xa9" },
        { allBut ("\xc3\xa9"), ",/,/a,/a/sub,/b,/c,/c0,A" },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (db.exec ("DELETE FROM presets"));
        for (const auto& root : all)
        {
            // The slash keeps the paths apart: the root "" gives "/preset" and the root "/" gives
            // "//preset".
            auto row = makeRow (root + "/preset", "R");
            row.root = root;
            ASSERT_TRUE (index.upsertRow (row));
        }
        const auto deleted = index.deleteStaleRoots (c.roots);
        EXPECT_EQ (queryText (db, "SELECT group_concat(root, ',') FROM (SELECT root FROM presets ORDER BY root)"), c.remaining);
        // The returned number has to match what is gone: for { "/c", "/a", "/a" } seven are
        // deleted and two remain, which makes nine.
        EXPECT_EQ (deleted + index.countForProduct(), std::int64_t (all.size()));
    }
    EXPECT_TRUE (ftsIntact (db));
}

// The rows of a root in steps of a few, in id order: each step starts after the last id the one
// before read, and together they are the root's rows, as one read gives them.
TEST_F (IndexTest, RowsForRootComeInStepsToo)
{
    // The two roots take turns, so the ids of one root have gaps, and a step has to count only
    // rows of its own root.
    for (int i = 0; i < 7; ++i)
        for (const char* root : { "/presets", "/other" })
        {
            auto row = makeRow (std::string (root) + "/" + std::to_string (i), "R");
            row.root = root;
            row.mtime = i;
            ASSERT_TRUE (index.upsertRow (row));
        }

    std::unordered_map<std::string, FileStamp> stepped;
    std::vector<size_t> steps;
    std::int64_t afterId = 0;
    for (;;)
    {
        const auto before = afterId;
        // afterId goes in as the last id already seen and comes out moved on to the last one of
        // this step.
        const auto rows = index.rowsForRootAfter ("/presets", afterId, 3);
        steps.push_back (rows.size());
        if (rows.empty())
        {
            // An empty step leaves the position alone, so a caller can ask again from the same
            // place.
            EXPECT_EQ (afterId, before);
            break;
        }
        EXPECT_GT (afterId, before);
        for (const auto& [file, stamp] : rows)
            EXPECT_TRUE (stepped.emplace (file, stamp).second) << file << " came twice";
    }
    // Seven rows in steps of three. The short step of one does not end the loop; only the empty
    // one does.
    EXPECT_EQ (steps, (std::vector<size_t> { 3, 3, 1, 0 }));
    const auto whole = index.rowsForRoot ("/presets");
    ASSERT_EQ (stepped.size(), whole.size());
    for (const auto& [file, stamp] : whole)
    {
        ASSERT_EQ (stepped.count (file), 1u) << file;
        EXPECT_EQ (stepped.at (file).mtime, stamp.mtime);
    }
    // A negative limit means no limit here, unlike in list, where it gives nothing.
    afterId = 0;
    EXPECT_EQ (index.rowsForRootAfter ("/presets", afterId, -1).size(), 7u);
}

TEST_F (IndexTest, RowsForRootGivesStamps)
{
    auto row = makeRow ("/presets/a", "A");
    row.mtime = 17;
    row.size_bytes = 99;
    ASSERT_TRUE (index.upsertRow (row));
    const auto stamps = index.rowsForRoot ("/presets");
    ASSERT_EQ (stamps.count ("/presets/a"), 1u);
    EXPECT_EQ (stamps.at ("/presets/a").mtime, 17);
    EXPECT_EQ (stamps.at ("/presets/a").sizeBytes, 99);
    EXPECT_TRUE (index.rowsForRoot ("/elsewhere").empty());
}

TEST_F (IndexTest, ListPagesAndCountsTags)
{
    // Only "Alpha" spells the tag "Lead"; with the factory row's "LEAD" there are three spellings
    // of one tag.
    for (const char* name : { "delta", "Alpha", "charlie", "Bravo" })
        ASSERT_TRUE (index.upsertRow (makeRow (std::string ("/presets/") + name, name, { name[0] == 'A' ? "Lead" : "lead", "Pad" })));
    auto factory = makeRow ("/presets/Factory/aaa", "aaa", { "LEAD" });
    factory.is_factory = true;
    ASSERT_TRUE (index.upsertRow (factory));

    // Names are sorted without regard to case, but user presets come before factory ones, which
    // puts "aaa" last.
    EXPECT_EQ (names (index.list ({})), (std::vector<std::string> { "Alpha", "Bravo", "charlie", "delta", "aaa" }));

    PresetQuery page;
    page.limit = 2;
    page.offset = 1;
    EXPECT_EQ (names (index.list (page)), (std::vector<std::string> { "Bravo", "charlie" }));
    // A negative limit gives an empty page, and a negative offset, below, starts from the first
    // row.
    page.limit = -5;
    EXPECT_TRUE (index.list (page).empty());
    page.limit = 500;
    page.offset = -5;
    EXPECT_EQ (index.list (page).size(), 5u);

    const auto counts = index.tagCounts ({});
    ASSERT_EQ (counts.size(), 2u);
    // Compared in lower case, since which of the three spellings is reported is left open. The
    // count is four user presets and one factory preset.
    EXPECT_EQ (lowerAscii (counts[0].tag), "lead");
    EXPECT_EQ (counts[0].count, 5);
    EXPECT_EQ (counts[1].tag, "Pad");
    EXPECT_EQ (counts[1].count, 4);

    PresetQuery filtered;
    // 2 selects factory presets, 1 user presets and 0 both.
    filtered.factoryFilter = 2;
    ASSERT_EQ (index.tagCounts (filtered).size(), 1u);
    EXPECT_EQ (index.tagCounts (filtered)[0].count, 1);
    filtered.factoryFilter = 0;
    filtered.tags = { "pad" };
    EXPECT_EQ (index.tagCounts (filtered)[0].count, 4);
}

// Counting the tags of every preset takes a shorter road than a filtered count; both must
// agree: each tag of user and factory presets, spelt in any case, counted once per preset.
TEST_F (IndexTest, TheCountOfEveryPresetsTagsIsTheSumOfItsParts)
{
    const char* const tags[] = { "Lead", "lead", "LEAD", "Pad", "Bass", "\xc3\x96lpad", "\xc3\xb6lpad", "FX" };
    for (int i = 0; i < 60; ++i)
    {
        // Row 0 gets "Lead", "lead" and "LEAD": one tag in three spellings, which must count once
        // for that preset.
        auto row = makeRow ("/presets/" + std::to_string (i), "R" + std::to_string (i),
                            { tags[i % 8], tags[(i * 3 + 1) % 8], tags[(i * 5 + 2) % 8] });
        row.is_factory = i % 4 == 0;
        ASSERT_TRUE (index.upsertRow (row));
    }

    // Filters 1 and 2 split the presets without overlap, so their counts add up to the unfiltered
    // one.
    std::map<std::string, std::int64_t> parts;
    for (const int filter : { 1, 2 })
    {
        PresetQuery query;
        query.factoryFilter = filter;
        for (const auto& count : index.tagCounts (query))
            parts[lowerAscii (count.tag)] += count.count;
    }
    std::map<std::string, std::int64_t> whole;
    std::vector<std::string> order;
    for (const auto& count : index.tagCounts ({}))
    {
        whole[lowerAscii (count.tag)] += count.count;
        order.push_back (lowerAscii (count.tag));
    }
    EXPECT_EQ (whole, parts);
    EXPECT_EQ (whole.size(), order.size());        // one entry per tag, whatever its case
    EXPECT_TRUE (std::is_sorted (order.begin(), order.end()));
}

// However many tags the presets carry, the most used ones leave the database, and no more:
// counted over what the query finds, the most used first, then the query's own tags, then in
// tag order.
TEST_F (IndexTest, TheMostUsedTagsAreCountedOverTheQueryAndCutToTheLimit)
{
    // Counted by hand: "lead" is in all five, "pad" in the first four, "bass" and "keys" in two
    // each. "_under" tells how letters are folded for sorting, because the underscore comes before
    // the lower-case letters but after the capitals.
    const std::vector<std::vector<std::string>> presets = {
        { "Lead", "Pad", "Bass", "zed" }, { "lead", "Pad", "Keys" }, { "LEAD", "Pad", "Keys", "FX" },
        { "Lead", "Pad", "ambient" }, { "lead", "Bass", "\xc3\x96lpad", "_under" },
    };
    for (size_t i = 0; i < presets.size(); ++i)
    {
        auto row = makeRow ("/presets/" + std::to_string (i), "P" + std::to_string (i), presets[i]);
        // Only the last preset is a factory one, so the user count of "lead" drops from 5 to 4.
        row.is_factory = i == 4;
        ASSERT_TRUE (index.upsertRow (row));
    }
    const auto describe = [] (const std::vector<TagCount>& counts)
    {
        std::string text;
        for (const auto& count : counts)
            text += (text.empty() ? "" : ", ") + lowerAscii (count.tag) + " " + std::to_string (count.count);
        return text;
    };
    const auto query = [] (std::vector<std::string> tags, int factoryFilter = 0, std::string text = {})
    {
        PresetQuery q;
        q.tags = std::move (tags);
        q.factoryFilter = factoryFilter;
        q.text = std::move (text);
        return q;
    };

    // With the filter "keys" two presets remain, and "keys", "lead" and "pad" each count 2. The
    // query's own tag goes first, then tag order decides. With "PAD" and "keys" both are the
    // query's own, so "lead" is the one cut off.
    const struct
    {
        const char* what;
        PresetQuery query;
        int limit;
        const char* expected;
    } cases[] = {
        { "the three most used, a tie in tag order", {}, 3, "lead 5, pad 4, bass 2" },
        { "all of them", {}, 100, "lead 5, pad 4, bass 2, keys 2, _under 1, ambient 1, fx 1, zed 1, \xc3\x96lpad 1" },
        { "none", {}, 0, "" },
        { "a negative limit", {}, -1, "" },
        { "over a filter, its own tag before the tie", query ({ "keys" }), 3, "keys 2, lead 2, pad 2" },
        { "two filters, spelt otherwise", query ({ "PAD", "keys" }), 2, "keys 2, pad 2" },
        { "user presets only", query ({}, 1), 2, "lead 4, pad 4" },
        { "factory presets only", query ({}, 2), 9, "_under 1, bass 1, lead 1, \xc3\x96lpad 1" },
        { "over a search", query ({}, 0, "ambient"), 9, "ambient 1, lead 1, pad 1" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (describe (index.mostUsedTags (c.query, c.limit)), c.expected) << c.what;

        // All of them put in tag order are what tagCounts lists, whatever the letters' case.
        auto all = index.mostUsedTags (c.query, 1000);
        // mostUsedTags sorts by use and tagCounts by tag, so the lists are comparable only after
        // this. The limit of 1000 is far above the nine tags there are.
        sortByTag (all);
        EXPECT_EQ (describe (all), describe (index.tagCounts (c.query))) << c.what;
    }
}

TEST_F (IndexTest, AFailedUpsertChangesNothingAndSaysWhy)
{
    ASSERT_TRUE (index.upsertRow (makeRow ("/presets/a", "Before", { "Old" })));
    // Refuses a single tag, so the upsert fails while writing the tag table and has to take back
    // whatever it has written.
    ASSERT_TRUE (db.exec ("CREATE TRIGGER refuse BEFORE INSERT ON preset_tags WHEN new.tag = 'Bad' BEGIN SELECT RAISE(ABORT, 'tag refused'); END"));

    EXPECT_FALSE (index.upsertRow (makeRow ("/presets/a", "After", { "New", "Bad" })));
    EXPECT_EQ (index.lastError(), "tag refused");
    // Without a transaction of the caller's, the upsert ends its own on failure; one left open
    // would swallow the writes that follow.
    EXPECT_FALSE (db.inTransaction());

    const auto row = index.rowByPath ("/presets/a");
    ASSERT_TRUE (row.has_value());
    EXPECT_EQ (row->name, "Before");
    EXPECT_EQ (row->tags, std::vector<std::string> { "Old" });
    EXPECT_TRUE (ftsIntact (db));

    // Inside the caller's transaction the caller decides.
    Transaction transaction (db);
    // A failure here leaves the surrounding transaction open, so that the caller can still commit
    // its earlier work or roll back.
    EXPECT_FALSE (index.upsertRow (makeRow ("/presets/b", "B", { "Bad" })));
    EXPECT_TRUE (transaction.active());
    EXPECT_TRUE (db.inTransaction());
}

TEST_F (IndexTest, ABusyReadIsNotNothingFound)
{
    // A rollback-journal file, where a writer's exclusive lock keeps readers out.
    const auto file = path + ".journal.db";
    Database writer;
    ASSERT_TRUE (writer.open (file, OpenOptions { false, 0, false, true }));
    PresetIndex writerIndex (writer, "pemo-skiv");
    ASSERT_TRUE (writerIndex.ensureSchema ("v"));
    ASSERT_TRUE (writerIndex.upsertRow (makeRow ("/presets/a", "A")));

    // A second connection is needed, because a connection is not kept out by its own lock.
    Database reader;
    ASSERT_TRUE (reader.open (file, OpenOptions { false, 0, false, true }));
    PresetIndex readerIndex (reader, "pemo-skiv");

    // The flag is what tells the two empty answers apart: a path that is not in the index leaves
    // it false, a read that could not be done sets it.
    bool failed = false;
    EXPECT_TRUE (readerIndex.rowByPath ("/presets/a", &failed).has_value());
    EXPECT_FALSE (failed);
    EXPECT_FALSE (readerIndex.rowByPath ("/presets/none", &failed).has_value());
    EXPECT_FALSE (failed);

    ASSERT_TRUE (writer.exec ("BEGIN EXCLUSIVE"));
    EXPECT_FALSE (readerIndex.rowByPath ("/presets/a", &failed).has_value());
    EXPECT_TRUE (failed);
    // Cleared by hand, so that the next call has to set it itself.
    failed = false;
    EXPECT_TRUE (readerIndex.rowsForRoot ("/presets", &failed).empty());
    EXPECT_TRUE (failed);
    EXPECT_EQ (readerIndex.lastError(), "database is locked");
    ASSERT_TRUE (writer.exec ("ROLLBACK"));
}
