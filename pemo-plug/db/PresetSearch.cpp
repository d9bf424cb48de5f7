#include "PresetIndex.h"

#include "TextFolding.h"

#include <algorithm>

namespace pemo::db
{
namespace
{
// The trigram index holds three-character pieces: shorter words cannot be looked up in it.
constexpr size_t trigramLength = 3;

std::string ftsPhrase (const std::string& word)
{
    std::string phrase = "\"";
    for (const char c : word)
    {
        if (c == '"')
            phrase += '"';
        phrase += c;
    }
    phrase += '"';
    return phrase;
}
} // namespace

SearchSql PresetIndex::buildSearchQuery (const PresetQuery& query) const
{
    auto words = splitWords (query.text);
    // Every word typed must occur in what is found: dropping the words beyond the cap would
    // widen the search, so such a query finds nothing (and binds none of its words).
    const bool tooManyWords = words.size() > maxSearchWords;
    if (tooManyWords)
        words.clear();

    // Counted in characters: on SQLite 3.40 the trigram index misses a word of three or more
    // bytes but fewer than three characters.
    const bool fullText = ! words.empty()
                       && std::all_of (words.begin(), words.end(), [] (const std::string& w) { return countCharacters (w) >= trigramLength; });

    SearchSql s;
    s.from = fullText ? "presets_fts fts JOIN presets p ON p.id = fts.rowid" : "presets p";
    s.where = tooManyWords ? "WHERE p.product = ? AND 0" : "WHERE p.product = ?";
    s.textParams.push_back (productName);

    // The LIKE groups define the result; on the full-text path MATCH only narrows the rows
    // they are tested on (a trigram phrase matches a superset of the substring).
    for (const auto& word : words)
    {
        s.where += " AND (p.name_norm LIKE ? OR p.author_norm LIKE ? OR p.tags_norm LIKE ?)";
        const auto pattern = "%" + word + "%";
        s.textParams.insert (s.textParams.end(), 3, pattern);
    }

    for (const auto& tag : cleanTags (query.tags))
    {
        s.where += " AND p.id IN (SELECT preset_id FROM preset_tags WHERE tag = ? COLLATE NOCASE)";
        s.textParams.push_back (tag);
    }

    if (fullText)
    {
        std::string match;
        for (const auto& word : words)
            match += (match.empty() ? "" : " AND ") + ftsPhrase (word);
        s.where += " AND fts.presets_fts MATCH ?";
        s.textParams.push_back (match);
    }

    if (query.factoryFilter != 0)
    {
        s.where += " AND p.is_factory = ?";
        s.intParams.push_back (query.factoryFilter == 2 ? 1 : 0);
    }

    if (words.empty())
    {
        s.orderBy = "ORDER BY p.is_factory ASC, p.name COLLATE NOCASE ASC, p.path ASC";
        return s;
    }

    std::string joined, nameHits, authorHits;
    for (const auto& word : words)
    {
        joined += word;
        nameHits += (nameHits.empty() ? "" : " + ") + std::string ("(instr(p.name_norm, ?) > 0)");
        authorHits += (authorHits.empty() ? "" : " + ") + std::string ("(instr(p.author_norm, ?) > 0)");
    }
    s.orderBy = "ORDER BY (instr(p.name_norm, ?) = 1) DESC,          (instr(p.name_norm, ?) > 0) DESC,          ("
              + nameHits + ") DESC,          (" + authorHits
              + ") DESC,          p.is_factory ASC, p.name COLLATE NOCASE ASC, p.path ASC";
    s.orderParams = { joined, joined };
    s.orderParams.insert (s.orderParams.end(), words.begin(), words.end());
    s.orderParams.insert (s.orderParams.end(), words.begin(), words.end());
    return s;
}
} // namespace pemo::db
