#pragma once

#include "PresetRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pemo::db
{
class Database;
class Statement;

struct FileStamp
{
    std::int64_t mtime = 0;
    std::int64_t sizeBytes = 0;
};

// The tags as a row stores them: cleaned, sorted (an index takes keys in order fastest), and
// the folded text they are searched by, in the preset's own order.
struct StoredTags
{
    std::vector<std::string> tags;
    std::string searchText;
};

// Whether a read of rows fills in their tags. A preset may carry hundreds of thousands of tags;
// a caller that shows names only (the preset bar) leaves them out.
enum class RowTags
{
    read,
    leftOut
};

// The clauses of one search, for list and tagCounts to wrap.
struct SearchSql
{
    std::string from;
    std::string where;                     // begins with "WHERE p.product = ?"
    std::vector<std::string> textParams;
    std::vector<std::int64_t> intParams;   // after every text placeholder of where
    std::string orderBy;
    std::vector<std::string> orderParams;
};

// The preset index: a cache of the preset folders, queried over the library's connection.
// Every query sees the rows of its own product only. Nothing here locks; the library's mutex
// serialises every call.
class PresetIndex
{
public:
    static constexpr int schemaVersion = 1;
    // More words than a person types; the bound keeps hostile search text cheap. A query of
    // more words finds nothing.
    static constexpr size_t maxSearchWords = 16;

    PresetIndex (Database& database, std::string product);

    const std::string& product() const noexcept { return productName; }
    Database& connection() const noexcept { return *database; }

    // Schema and metadata
    bool ensureSchema (std::string_view pluginVersion);
    bool createSchema (std::string_view pluginVersion);
    bool dropSchema();
    int readSchemaVersion();               // 0 when missing, -1 when unreadable
    // The index that serves the listing's order, for an index file made without it (it takes
    // a moment over many rows: the folder sync adds it, off the message thread).
    bool ensureListingIndex();
    bool ensureMetaTable();
    std::string getMeta (std::string_view key);
    bool setMeta (std::string_view key, std::string_view value);
    std::string lastError() const;

    // Rows. A read that fails (a busy or broken database) sets *failed when asked, so that a
    // caller can tell it from "nothing there".
    std::optional<PresetRow> rowByPath (const std::string& path, bool* failed = nullptr, RowTags tags = RowTags::read);
    std::unordered_map<std::string, FileStamp> rowsForRoot (const std::string& root, bool* failed = nullptr);
    // The same in steps: at most limit rows (all of them for a negative limit) whose ids follow
    // afterId, in id order; afterId becomes the last id read.
    std::vector<std::pair<std::string, FileStamp>> rowsForRootAfter (const std::string& root, std::int64_t& afterId,
                                                                     std::int64_t limit, bool* failed = nullptr);
    std::int64_t countForProduct();
    void tagsOf (PresetRow& row);
    bool deleteByPath (const std::string& path);
    int deleteStaleRoots (const std::vector<std::string>& roots);
    std::vector<PresetRow> list (const PresetQuery& query, RowTags tags = RowTags::read);
    // Every tag of the presets the query finds, with how many carry it, in tag order.
    std::vector<TagCount> tagCounts (const PresetQuery& query);
    // The limit's worth of them that the most presets carry, the most used first (among as
    // many: the query's own tags, then tag order). However many tags there are, no more than
    // the limit leave the database.
    std::vector<TagCount> mostUsedTags (const PresetQuery& query, int limit);
    // Whether any row belongs to another product than this index's.
    bool holdsOtherProducts();
    bool upsertRow (const PresetRow& row);

    // The pieces of upsertRow, for the folder sync, which spreads a row of many tags over
    // several short transactions so that the connection is free in between. Each runs in the
    // caller's transaction. Until its last piece such a row carries unfinishedSize, which no
    // file has: a pass that stops half way leaves a row the next pass writes again.
    static constexpr std::int64_t unfinishedSize = -1;
    // The row's columns with the given size, its tags untouched; the row's id, or 0 on failure.
    std::int64_t writeColumns (const PresetRow& row, const std::string& tagSearchText, std::int64_t sizeBytes);
    // At most limit of the row's tags go (all of them for a negative limit); how many went, or
    // -1 on failure.
    std::int64_t removeTags (std::int64_t id, std::int64_t limit);
    bool addTags (std::int64_t id, const std::vector<std::string>& tags, size_t from, size_t to);
    bool setSize (std::int64_t id, std::int64_t sizeBytes);
    // The id of this product's row of the path: 0 when there is none, -1 when the read failed.
    std::int64_t idOf (const std::string& path);

    // Search
    SearchSql buildSearchQuery (const PresetQuery& query) const;

private:
    bool createSchemaInTransaction (std::string_view pluginVersion);
    bool dropSchemaInTransaction();
    static void bindSearch (Statement& statement, const SearchSql& search, int& index, bool withOrder);
    // Whether a row of this product lies under none of the roots (or the look failed).
    bool holdsStaleRoots (std::vector<std::string> roots);
    // In tag order when mostUsed is negative, else that many of the most used.
    std::vector<TagCount> countTags (const PresetQuery& query, int mostUsed);

    Database* database;
    std::string productName;
};

// Trimmed, empty ones dropped, and one of each when they differ only in ASCII letter case.
std::vector<std::string> cleanTags (const std::vector<std::string>& tags);

// From tags cleaned already.
StoredTags storedTags (std::vector<std::string> cleanedTags);

// Into the order tagCounts gives (ASCII letter case aside, byte by byte).
void sortByTag (std::vector<TagCount>& counts);
} // namespace pemo::db
