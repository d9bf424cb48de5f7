// The tags of index rows. A preset file may carry hundreds of thousands of them, so nothing
// here is worse than n log n.
#include "PresetIndex.h"

#include "Database.h"
#include "TextFolding.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace pemo::db
{
namespace
{
// The folded tag text a row is searched by ends, at a whole tag, after this many bytes: the
// full-text index takes it in one statement, which must stay short. Every tag is still
// stored, shown, counted and filtered on.
constexpr size_t maxTagSearchBytes = 64 * 1024;

constexpr size_t tagsPerInsert = 32;


// Sorted: an index takes its keys in order about three times as fast. The first eight bytes,
// read as one big-endian number, decide most comparisons without touching the texts.
std::vector<std::string> inInsertOrder (std::vector<std::string> tags)
{
    struct Key
    {
        std::uint64_t prefix;
        std::uint32_t index;
    };
    std::vector<Key> keys;
    keys.reserve (tags.size());
    for (size_t i = 0; i < tags.size(); ++i)
    {
        std::uint64_t prefix = 0;
        for (size_t b = 0; b < 8; ++b)
            prefix = (prefix << 8) | (b < tags[i].size() ? static_cast<unsigned char> (tags[i][b]) : 0u);
        keys.push_back ({ prefix, static_cast<std::uint32_t> (i) });
    }
    std::sort (keys.begin(), keys.end(), [&tags] (const Key& a, const Key& b)
    {
        return a.prefix != b.prefix ? a.prefix < b.prefix : tags[a.index] < tags[b.index];
    });

    std::vector<std::string> sorted;
    sorted.reserve (tags.size());
    for (const auto& key : keys)
        sorted.push_back (std::move (tags[key.index]));
    return sorted;
}

std::vector<TagCount> readTagCounts (Statement& statement)
{
    std::vector<TagCount> counts;
    while (statement.step())
        counts.push_back (TagCount { statement.columnText (0), statement.columnInt64 (1) });
    return counts;
}
} // namespace

std::vector<std::string> cleanTags (const std::vector<std::string>& tags)
{
    // The kept ones in an open-addressing table of their positions (plus one, so that 0 is a
    // free slot), at most half full.
    size_t tableSize = 16;
    while (tableSize < 2 * tags.size())
        tableSize *= 2;
    std::vector<std::uint32_t> table (tableSize, 0);
    const auto mask = tableSize - 1;

    std::vector<std::string_view> kept;
    for (const auto& tag : tags)
    {
        const auto first = tag.find_first_not_of (" \t\r\n");
        if (first == std::string::npos)
            continue;
        const auto last = tag.find_last_not_of (" \t\r\n");
        const auto trimmed = std::string_view (tag).substr (first, last - first + 1);

        auto slot = foldedHash (trimmed) & mask;
        while (table[slot] != 0 && ! foldedEqual (kept[table[slot] - 1], trimmed))
            slot = (slot + 1) & mask;
        if (table[slot] != 0)
            continue;
        kept.push_back (trimmed);
        table[slot] = static_cast<std::uint32_t> (kept.size());
    }
    return { kept.begin(), kept.end() };
}

StoredTags storedTags (std::vector<std::string> cleaned)
{
    StoredTags stored;
    stored.tags = std::move (cleaned);
    for (const auto& tag : stored.tags)
    {
        const auto folded = normaliseText (tag);
        if (folded.empty())
            continue;
        if (stored.searchText.size() + 1 + folded.size() > maxTagSearchBytes)
            break;
        if (! stored.searchText.empty())
            stored.searchText += ' ';
        stored.searchText += folded;
    }
    stored.tags = inInsertOrder (std::move (stored.tags));
    return stored;
}

std::vector<TagCount> PresetIndex::tagCounts (const PresetQuery& query)
{
    return countTags (query, -1);
}

std::vector<TagCount> PresetIndex::mostUsedTags (const PresetQuery& query, int limit)
{
    return limit > 0 ? countTags (query, limit) : std::vector<TagCount> {};
}

std::vector<TagCount> PresetIndex::countTags (const PresetQuery& query, int mostUsed)
{
    // The most used first; among as many, the query's own tags (every listed preset carries
    // them, so they are among the most used) before the rest, which come in tag order. SQLite
    // keeps only the limit's worth of groups while it sorts.
    const auto selected = cleanTags (query.tags);
    std::string order = " ORDER BY t.tag COLLATE NOCASE ASC";
    if (mostUsed >= 0)
    {
        order = " ORDER BY n DESC";
        if (! selected.empty())
        {
            order += ", t.tag COLLATE NOCASE IN (?";
            for (size_t i = 1; i < selected.size(); ++i)
                order += ", ?";
            order += ") DESC";
        }
        order += ", t.tag COLLATE NOCASE ASC LIMIT ?";
    }
    const auto bindOrder = [&] (Statement& statement, int index)
    {
        if (mostUsed < 0)
            return;
        for (const auto& tag : selected)
            statement.bindText (index++, tag);
        statement.bindInt64 (index, mostUsed);
    };

    // Counting the tags of every preset needs no look at the presets when they are all this
    // product's: every tag row belongs to a preset (the foreign key deletes it with its preset).
    // Joining would look up each of 100,000 presets one by one, ten times as long.
    const bool everyPreset = splitWords (query.text).empty() && selected.empty() && query.factoryFilter == 0;
    if (everyPreset && ! holdsOtherProducts())
    {
        auto statement = database->prepare ("SELECT t.tag, COUNT(*) AS n FROM preset_tags t GROUP BY t.tag COLLATE NOCASE" + order);
        bindOrder (statement, 1);
        return readTagCounts (statement);
    }

    const auto search = buildSearchQuery (query);
    auto statement = database->prepare ("SELECT t.tag, COUNT(*) AS n FROM preset_tags t JOIN (SELECT p.id AS id FROM " + search.from
                                        + " " + search.where + ") m ON m.id = t.preset_id GROUP BY t.tag COLLATE NOCASE" + order);
    int index = 1;
    bindSearch (statement, search, index, false);
    bindOrder (statement, index);
    return readTagCounts (statement);
}

void sortByTag (std::vector<TagCount>& counts)
{
    // As SQLite's NOCASE collation orders them: ASCII letters folded, then byte by byte.
    const auto before = [] (char x, char y)
    {
        return static_cast<unsigned char> (foldAscii (x)) < static_cast<unsigned char> (foldAscii (y));
    };
    std::sort (counts.begin(), counts.end(), [&before] (const TagCount& a, const TagCount& b)
    {
        return std::lexicographical_compare (a.tag.begin(), a.tag.end(), b.tag.begin(), b.tag.end(), before);
    });
}

void PresetIndex::tagsOf (PresetRow& row)
{
    row.tags.clear();
    auto statement = database->prepare ("SELECT tag FROM preset_tags WHERE preset_id = ? ORDER BY tag COLLATE NOCASE");
    statement.bindInt64 (1, row.id);
    while (statement.step())
        row.tags.push_back (statement.columnText (0));
}

std::int64_t PresetIndex::removeTags (std::int64_t id, std::int64_t limit)
{
    // At most limit of them: those up to the limit-th in key order, a range of the primary key.
    // (A DELETE over a LIMITed subquery takes seven times as long for a row of a few tags.)
    std::optional<std::string> last;
    if (limit >= 0)
    {
        auto select = database->prepare ("SELECT tag FROM preset_tags WHERE preset_id = ? ORDER BY tag LIMIT 1 OFFSET ?");
        select.bindInt64 (1, id).bindInt64 (2, limit - 1);
        if (select.step())
            last = select.columnText (0);
        else if (! select.valid())
            return -1;
    }

    auto statement = last ? database->prepare ("DELETE FROM preset_tags WHERE preset_id = ? AND tag <= ?")
                          : database->prepare ("DELETE FROM preset_tags WHERE preset_id = ?");
    statement.bindInt64 (1, id);
    if (last)
        statement.bindText (2, *last);
    return statement.run() ? database->changes() : -1;
}

bool PresetIndex::addTags (std::int64_t id, const std::vector<std::string>& tags, size_t from, size_t to)
{
    // Many rows to a statement: one statement a tag would take twice as long.
    static const std::string severalRows = []
    {
        std::string sql = "INSERT OR IGNORE INTO preset_tags (preset_id, tag) VALUES (?1, ?2)";
        for (size_t i = 1; i < tagsPerInsert; ++i)
            sql += ", (?1, ?" + std::to_string (i + 2) + ")";
        return sql;
    }();

    while (to - from >= tagsPerInsert)
    {
        auto insert = database->prepare (severalRows);
        insert.bindInt64 (1, id);
        for (size_t i = 0; i < tagsPerInsert; ++i)
            insert.bindText (static_cast<int> (i) + 2, tags[from + i]);
        if (! insert.run())
            return false;
        from += tagsPerInsert;
    }
    for (; from < to; ++from)
    {
        auto insert = database->prepare ("INSERT OR IGNORE INTO preset_tags (preset_id, tag) VALUES (?, ?)");
        insert.bindInt64 (1, id).bindText (2, tags[from]);
        if (! insert.run())
            return false;
    }
    return true;
}
} // namespace pemo::db
