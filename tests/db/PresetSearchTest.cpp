/*
 * Tests how a preset query becomes SQL and which rows that SQL returns. A query's text is split
 * into words, buildSearchQuery picks a source table and emits clauses with parameter lists, and
 * the helpers here bind those lists and run the statement directly. Hand-written cases pin down
 * folding, limits, placeholder order and ranking. The closing randomised test then runs each
 * full-text search a second time over the plain table, so the two routes must agree on both rows
 * and order.
 */
#include "IndexFixture.h"

#include <algorithm>
#include <random>
#include <tuple>

using namespace pemo::db;
using namespace pemo::db::test;

namespace
{
PresetQuery textQuery (std::string text)
{
    PresetQuery query;
    query.text = std::move (text);
    return query;
}

// The search's parameters in placeholder order: its WHERE clause, then its ORDER BY.
void bindSearch (Statement& statement, const SearchSql& search)
{
    // SQLite numbers placeholders from 1, and the one counter runs on through the three loops.
    // Integers follow all WHERE texts, so an integer placeholder must come after the last text one
    // in the clause, or values land in the wrong slots.
    int index = 1;
    for (const auto& text : search.textParams)
        statement.bindText (index++, text);
    for (const auto value : search.intParams)
        statement.bindInt64 (index++, value);
    for (const auto& text : search.orderParams)
        statement.bindText (index++, text);
}

std::vector<std::string> queryPlan (Database& database, const std::string& sql, const SearchSql& search)
{
    auto statement = database.prepare ("EXPLAIN QUERY PLAN " + sql);
    bindSearch (statement, search);
    std::vector<std::string> details;
    // Column 3 of an EXPLAIN QUERY PLAN row is its readable detail text. The statement is only
    // planned, not run, yet the parameters are bound as for a real search.
    while (statement.step())
        details.push_back (statement.columnText (3));
    return details;
}

std::vector<std::int64_t> ids (Database& database, const SearchSql& search)
{
    auto statement = database.prepare ("SELECT p.id FROM " + search.from + " " + search.where + " " + search.orderBy);
    bindSearch (statement, search);
    std::vector<std::int64_t> result;
    while (statement.step())
        result.push_back (statement.columnInt64 (0));
    EXPECT_TRUE (statement.valid() || result.empty()) << database.lastError();
    return result;
}

// The same search over the plain table, as it runs for short words.
SearchSql plainVersion (SearchSql search)
{
    // The alias p stays, so the remaining conditions and the ORDER BY still resolve without the
    // join. The LIKE conditions stay too, and they alone must select the same rows.
    search.from = "presets p";
    const std::string match = " AND fts.presets_fts MATCH ?";
    const auto at = search.where.find (match);
    if (at != std::string::npos)
    {
        // The MATCH expression is the last WHERE text, so dropping its placeholder and the last
        // text parameter together keeps the rest aligned. A search without MATCH passes through
        // unchanged.
        search.where.erase (at, match.size());
        search.textParams.pop_back();
    }
    return search;
}
} // namespace

TEST (TextFolding, NormalisesAndSplits)
{
    EXPECT_EQ (normaliseText ("Mr. Fuzz-Box 3000!"), "mrfuzzbox3000");
    EXPECT_EQ (normaliseText ("\xc3\x84RGER"), "\xc3\x84rger");
    EXPECT_EQ (normaliseText ("Deep Bass 2"), "deepbass2");
    // The explicit length of 6 carries the string past its embedded NUL. The literal is split
    // before "c" because a hex escape would otherwise swallow that letter as another digit.
    EXPECT_EQ (normaliseText (std::string ("a\0b\x7f\x1b" "c", 6)), "abc");

    // A piece made only of punctuation yields no word, a no-break space doesn't separate words,
    // and repeated words are kept.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        { "   lead   pad  ", { "lead", "pad" } },
        { "-- + - ++", {} },
        { "ab c", { "ab", "c" } },
        { "a\tb\nc\vd\fe\rf", { "a", "b", "c", "d", "e", "f" } },
        { "no\xc2\xa0" "break", { "no\xc2\xa0" "break" } },
        { "Lead lead LEAD", { "lead", "lead", "lead" } },
        { "", {} },
    };
    for (const auto& [text, words] : cases)
        EXPECT_EQ (splitWords (text), words) << text;

    EXPECT_EQ (lowerAscii ("\xc3\x84" "Bc"), "\xc3\x84" "bc");
    EXPECT_EQ (countCharacters ("\xc3\xb6l"), 2u);
    EXPECT_EQ (countCharacters ("\xf0\x9f\x8e\xb9" "ab"), 3u);
}

TEST_F (IndexTest, ChoosesTheSourceByCharacters)
{
    // fullText is the expected source, and groups is the number of words that should each get a
    // LIKE group. One word under three characters, such as "de" in "abc de", sends the whole query
    // to the plain table. Length is taken after folding, so "a.b.c" counts as "abc".
    struct Case
    {
        const char* text;
        bool fullText;
        size_t groups;
    };
    const Case cases[] = {
        { "", false, 0 },
        { " .,;-- ", false, 0 },
        { "ab", false, 1 },
        { "abc de", false, 2 },
        { "abc def", true, 2 },
        { "a.b.c", true, 1 },
        { "\xc3\xb6l", false, 1 },          // two characters, three bytes
        { "\xc3\xb6lp", true, 1 },
        { "\xf0\x9f\x8e\xb9", false, 1 },   // one emoji
    };
    for (const auto& c : cases)
    {
        const auto s = index.buildSearchQuery (textQuery (c.text));
        EXPECT_EQ (s.from, c.fullText ? "presets_fts fts JOIN presets p ON p.id = fts.rowid" : "presets p") << c.text;
        size_t groups = 0;
        // Each word is tried against three LIKE patterns joined by two ORs, hence two hits per
        // group: "abc de" gives four.
        for (auto at = s.where.find (" LIKE ? OR "); at != std::string::npos; at = s.where.find (" LIKE ? OR ", at + 1))
            ++groups;
        EXPECT_EQ (groups, c.groups * 2) << c.text;
        EXPECT_EQ (s.where.rfind ("WHERE p.product = ?", 0), 0u);
        if (c.groups == 0)
        {
            EXPECT_EQ (s.orderBy, "ORDER BY p.is_factory ASC, p.name COLLATE NOCASE ASC, p.path ASC");
        }
    }
}

TEST_F (IndexTest, EveryWordOfAQueryMustMatchAndTooManyWordsMatchNothing)
{
    // One preset holds the first sixteen words, another holds one more.
    std::string sixteen, seventeen;
    for (size_t i = 0; i < PresetIndex::maxSearchWords; ++i)
        sixteen += "word" + std::to_string (i) + " ";
    seventeen = sixteen + "extra";
    ASSERT_TRUE (index.upsertRow (makeRow ("/presets/16", sixteen, { "Tag" })));
    ASSERT_TRUE (index.upsertRow (makeRow ("/presets/17", seventeen, { "Tag" })));

    EXPECT_EQ (index.list (textQuery (sixteen)).size(), 2u);
    EXPECT_EQ (index.tagCounts (textQuery (sixteen)).at (0).count, 2);

    // Beyond the cap nothing is found, not even the preset that holds every word; the extra
    // words never widen a search.
    std::string many = seventeen;
    for (int i = 0; i < 40; ++i)
        many += " more" + std::to_string (i);
    // With one word over the cap, the two orders catch different ways of cutting the list: keeping
    // only the first sixteen words would find both presets for the first text, and the larger
    // preset for the second. The last text has 57 words.
    for (const auto& text : { seventeen, "extra " + sixteen, many })
    {
        EXPECT_TRUE (index.list (textQuery (text)).empty()) << text;
        EXPECT_TRUE (index.tagCounts (textQuery (text)).empty()) << text;
        // However much is typed, the statement stays small.
        const auto s = index.buildSearchQuery (textQuery (text));
        // There is room for the product at most, with no LIKE, MATCH or ranking values.
        EXPECT_LE (s.textParams.size(), 1u);
        EXPECT_TRUE (s.orderParams.empty());
    }
}

TEST_F (IndexTest, ParametersComeInPlaceholderOrder)
{
    PresetQuery query = textQuery ("ABC  def!");
    query.tags = { "Drums", "drums", " Keys " };
    query.factoryFilter = 1;
    const auto s = index.buildSearchQuery (query);
    // Product first, then three patterns per word, then tags, then the full-text expression: 1 + 6
    // + 2 + 1 = 10 texts. Tags are trimmed, and those differing only in case collapse to the first
    // spelling.
    EXPECT_EQ (s.textParams, (std::vector<std::string> { "pemo-skiv", "%abc%", "%abc%", "%abc%", "%def%", "%def%", "%def%",
                                                          "Drums", "Keys", "\"abc\" AND \"def\"" }));
    EXPECT_EQ (s.intParams, std::vector<std::int64_t> { 0 });
    EXPECT_EQ (s.orderParams, (std::vector<std::string> { "abcdef", "abcdef", "abc", "def", "abc", "def" }));
    EXPECT_EQ (std::count (s.where.begin(), s.where.end(), '?'), 10 + 1);
    EXPECT_EQ (std::count (s.orderBy.begin(), s.orderBy.end(), '?'), 6);

    // Filter 2 asks for factory presets and 1 for the user's own; an unknown value such as 7 acts
    // like 1. Zero, tested below, drops the condition and its parameter altogether.
    for (const auto& [filter, value] : std::vector<std::pair<int, std::int64_t>> { { 2, 1 }, { 1, 0 }, { 7, 0 } })
    {
        query.factoryFilter = filter;
        EXPECT_EQ (index.buildSearchQuery (query).intParams, std::vector<std::int64_t> { value });
    }
    query.factoryFilter = 0;
    EXPECT_TRUE (index.buildSearchQuery (query).intParams.empty());
    EXPECT_EQ (index.buildSearchQuery (query).where.find ("is_factory"), std::string::npos);
}

TEST_F (IndexTest, RanksAndFilters)
{
    ASSERT_TRUE (index.upsertRow (makeRow ("/presets/1", "Bass Lead", { "Mono" })));
    ASSERT_TRUE (index.upsertRow (makeRow ("/presets/2", "Lead Bass", { "Mono", "Drums" })));
    ASSERT_TRUE (index.upsertRow (makeRow ("/presets/3", "Pad", { "lead" })));
    ASSERT_TRUE (index.upsertRow (makeRow ("/presets/4", "Keys", {}, "Leadwell")));
    auto factory = makeRow ("/presets/Factory/5", "Lead Bass", { "drums" });
    factory.is_factory = true;
    ASSERT_TRUE (index.upsertRow (factory));

    // Names starting with the word come before names that merely contain it. The two "Lead Bass"
    // rows tie on that, and the user's preset precedes the factory one.
    const auto lead = index.list (textQuery ("lead"));
    ASSERT_EQ (lead.size(), 5u);
    EXPECT_EQ (lead[0].path, "/presets/2");
    EXPECT_EQ (lead[1].path, "/presets/Factory/5");
    EXPECT_EQ (lead[2].path, "/presets/1");
    EXPECT_EQ (lead[3].name, "Keys");   // the author's hit ranks before a tag's
    EXPECT_EQ (lead[4].name, "Pad");

    // Word order doesn't restrict the match, so "Lead Bass" is found as well.
    EXPECT_EQ (names (index.list (textQuery ("bass lead"))), (std::vector<std::string> { "Bass Lead", "Lead Bass", "Lead Bass" }));

    PresetQuery drums;
    drums.tags = { "Drums", "drums" };
    EXPECT_EQ (index.list (drums).size(), 2u);
    drums.factoryFilter = 2;
    EXPECT_EQ (names (index.list (drums)), std::vector<std::string> { "Lead Bass" });
    EXPECT_TRUE (index.list (drums)[0].is_factory);
    drums.factoryFilter = 1;
    EXPECT_EQ (index.list (drums).size(), 1u);
    EXPECT_FALSE (index.list (drums)[0].is_factory);
    // Several tags must all be present: of the two presets tagged Drums, just one also has Mono.
    drums.tags = { "Drums", "Mono" };
    drums.factoryFilter = 0;
    EXPECT_EQ (names (index.list (drums)), std::vector<std::string> { "Lead Bass" });

    // Hostile text is only ever a bound value.
    EXPECT_TRUE (index.list (textQuery ("'; DROP TABLE presets; --")).empty());
    EXPECT_TRUE (index.list (textQuery ("\" OR \"a")).empty());
    EXPECT_EQ (index.countForProduct(), 5);
}

TEST_F (IndexTest, FullTextPathMatchesThePlainPathExactly)
{
    // A fixed seed makes the engine's number sequence repeatable, so a failing query can be
    // reproduced.
    std::mt19937 random (20261231);
    const std::vector<std::string> pieces {
        "Lead", "lead", "BASS", "Pad", "Arp", "Keys", "Pluck", "Drone", "Ab", "x", "42", "Mr.", "Fuzz-Box",
        "\xc3\x96l", "\xc3\xb6lpad", "Cr\xc3\xa8me", "CR\xc3\x88ME", "\xc3\x84rger", "\xc3\xa4rger", "Na\xc3\xafve",
        "\xf0\x9f\x8e\xb9", "\xf0\x9f\x94\xa5Hot", "\xf0\x9f\x8e\xb9\xf0\x9f\x8e\xb9\xf0\x9f\x8e\xb9", "\xe2\x80\x94",
        "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
    };
    const auto pick = [&] { return pieces[random() % pieces.size()]; };
    const auto phrase = [&] (int maxWords)
    {
        std::string text;
        const int count = 1 + int (random() % unsigned (maxWords));
        for (int i = 0; i < count; ++i)
        {
            // Sometimes two pieces run together into one word.
            if (i > 0 && random() % 3 != 0)
                text += ' ';
            text += pick();
        }
        return text;
    };

    for (int i = 0; i < 400; ++i)
    {
        auto row = makeRow ("/presets/" + std::to_string (i), phrase (4), { phrase (2), phrase (1) }, random() % 2 ? phrase (2) : "");
        row.is_factory = random() % 5 == 0;
        ASSERT_TRUE (index.upsertRow (row));
    }

    int fullTextQueries = 0;
    for (int q = 0; q < 600; ++q)
    {
        // One to three words: whole pieces, or bits of them in another case.
        std::string text;
        const int words = 1 + int (random() % 3);
        for (int w = 0; w < words; ++w)
        {
            auto word = pick();
            // Drops either the last or the first byte, so "Lead" becomes "Lea" or "ead". The cut
            // ignores character boundaries, so it can leave broken UTF-8, on which both routes
            // must still agree.
            if (random() % 2 && word.size() > 3)
                word = word.substr (random() % 2, word.size() - 1);
            if (random() % 3 == 0)
                std::transform (word.begin(), word.end(), word.begin(), [] (char c) { return c >= 'a' && c <= 'z' ? char (c - 32) : c; });
            text += (w > 0 ? " " : "") + word;
        }

        PresetQuery query = textQuery (text);
        if (random() % 4 == 0)
            query.tags = { pick() };
        query.factoryFilter = int (random() % 3);

        const auto search = index.buildSearchQuery (query);
        // Run before the check below, so short-word queries are at least executed, though they
        // have no second route to compare with.
        const auto plain = ids (db, plainVersion (search));
        if (search.from == "presets p")
            continue;

        ++fullTextQueries;
        EXPECT_EQ (ids (db, search), plain) << "query \"" << text << "\"";

        const auto sql = "SELECT p.id FROM " + search.from + " " + search.where + " " + search.orderBy;
        const auto plan = queryPlan (db, sql, search);
        ASSERT_FALSE (plan.empty());
        // The first plan row is the outer loop. It has to be the full-text table, with ":M"
        // showing that MATCH drives it; otherwise results could still be right while the index
        // brought no gain.
        EXPECT_EQ (plan[0].rfind ("SCAN fts VIRTUAL TABLE INDEX", 0), 0u) << plan[0];
        EXPECT_NE (plan[0].find (":M"), std::string::npos) << plan[0];
    }
    // Guards against a hollow pass: if most queries took the plain route, the comparisons above
    // would be skipped unnoticed.
    EXPECT_GT (fullTextQueries, 200);
}
