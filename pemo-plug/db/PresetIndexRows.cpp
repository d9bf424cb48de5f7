/*
 * Reads and writes the rows of presets: one by path, a page of a search, a root in steps, upserts
 * and deletions. Full rows are read through one shared column list, and their tags, which live in
 * another table, are fetched row by row with tagsOf. upsertRow chains writeColumns, removeTags and
 * addTags inside one transaction, its own unless the connection is already in one. A false step()
 * can mean the end of the rows or an error, and several methods ask valid() to tell the two apart.
 */
#include "PresetIndex.h"

#include "Database.h"
#include "TextFolding.h"

#include <algorithm>
#include <optional>

namespace pemo::db
{
namespace
{
// readPresetRow takes these by position, so both must change together. The query has to alias
// presets as p.
constexpr const char* rowColumns =
    "p.id, p.product, p.path, p.root, p.is_factory, p.name, p.author, p.plugin_version, p.description, p.mtime, p.size_bytes";

// DO UPDATE keeps the row's id, which preset_tags and presets_fts refer to; a REPLACE would give
// the row a new one. As path is unique over all products, writing a path that another product
// holds moves that row to the new product.
constexpr const char* upsertSql =
    "INSERT INTO presets (product, path, root, is_factory, name, author, plugin_version,"
    "  description, mtime, size_bytes, name_norm, author_norm, tags_norm) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(path) DO UPDATE SET"
    "  product = excluded.product, root = excluded.root, is_factory = excluded.is_factory,"
    "  name = excluded.name, author = excluded.author, plugin_version = excluded.plugin_version,"
    "  description = excluded.description, mtime = excluded.mtime, size_bytes = excluded.size_bytes,"
    "  name_norm = excluded.name_norm, author_norm = excluded.author_norm, tags_norm = excluded.tags_norm";

PresetRow readPresetRow (const Statement& statement)
{
    PresetRow row;
    row.id = statement.columnInt64 (0);
    row.product = statement.columnText (1);
    row.path = statement.columnText (2);
    row.root = statement.columnText (3);
    row.is_factory = statement.columnInt64 (4) != 0;
    row.name = statement.columnText (5);
    row.author = statement.columnText (6);
    row.plugin_version = statement.columnText (7);
    row.description = statement.columnText (8);
    row.mtime = statement.columnInt64 (9);
    row.size_bytes = statement.columnInt64 (10);
    return row;
}

// One read transaction around a query and its per-row tag queries: one snapshot, and one
// round of file locking instead of one per statement.
class ReadScope
{
public:
    // SQLite does not nest BEGIN, so an open transaction is simply used, and own records whether
    // the destructor has one to end. If BEGIN fails, own is false and the queries still run,
    // without the shared snapshot.
    explicit ReadScope (Database& db) : database (db), own (! db.inTransaction() && db.exec ("BEGIN")) {}
    ~ReadScope()
    {
        if (own)
            database.execKeepingFailure ("COMMIT");
    }
    ReadScope (const ReadScope&) = delete;
    ReadScope& operator= (const ReadScope&) = delete;

private:
    Database& database;
    bool own;
};

// Sets the flag but never clears it, so the caller must start it as false and may gather several
// reads in one flag.
void markFailed (bool* failed, const Statement& statement)
{
    if (failed != nullptr && ! statement.valid())
        *failed = true;
}
} // namespace

std::optional<PresetRow> PresetIndex::rowByPath (const std::string& path, bool* failed, RowTags tags)
{
    // Declared before the statement so that it is destroyed after it: the COMMIT comes once the
    // statement is gone.
    const ReadScope read (*database);
    auto statement = database->prepare (std::string ("SELECT ") + rowColumns + " FROM presets p WHERE p.path = ? AND p.product = ?");
    statement.bindText (1, path).bindText (2, productName);
    if (! statement.step())
    {
        markFailed (failed, statement);
        return std::nullopt;
    }
    auto row = readPresetRow (statement);
    if (tags == RowTags::read)
        tagsOf (row);
    return row;
}

std::unordered_map<std::string, FileStamp> PresetIndex::rowsForRoot (const std::string& root, bool* failed)
{
    // SQLite hands out ids from 1 and takes a negative LIMIT as none, so this single step reads
    // the whole root.
    std::int64_t afterId = 0;
    auto found = rowsForRootAfter (root, afterId, -1, failed);
    std::unordered_map<std::string, FileStamp> rows;
    rows.reserve (found.size());
    for (auto& [path, stamp] : found)
        rows[std::move (path)] = stamp;
    return rows;
}

std::vector<std::pair<std::string, FileStamp>> PresetIndex::rowsForRootAfter (const std::string& root, std::int64_t& afterId,
                                                                               std::int64_t limit, bool* failed)
{
    // In id order, which the root's index keeps within each root.
    auto statement = database->prepare ("SELECT id, path, mtime, size_bytes FROM presets WHERE product = ? AND root = ? AND id > ? ORDER BY id LIMIT ?");
    statement.bindText (1, productName).bindText (2, root).bindInt64 (3, afterId).bindInt64 (4, limit);
    std::vector<std::pair<std::string, FileStamp>> rows;
    // With ids 3, 7 and 9 and a limit of 2, a call from 0 returns 3 and 7 and leaves afterId at 7;
    // the next returns 9. When no row comes, afterId stays as it was.
    while (statement.step())
    {
        afterId = statement.columnInt64 (0);
        rows.emplace_back (statement.columnText (1), FileStamp { statement.columnInt64 (2), statement.columnInt64 (3) });
    }
    // Rows read before a failure are still returned, so a short list proves nothing until failed
    // has been checked.
    markFailed (failed, statement);
    return rows;
}

std::int64_t PresetIndex::countForProduct()
{
    auto statement = database->prepare ("SELECT COUNT(*) FROM presets WHERE product = ?");
    statement.bindText (1, productName);
    // COUNT(*) yields a row even when nothing matches, so this 0 stands for a failed read.
    return statement.step() ? statement.columnInt64 (0) : 0;
}

bool PresetIndex::deleteByPath (const std::string& path)
{
    // The row's tags go by the cascade on preset_tags, its search text by the presets_ad trigger.
    auto statement = database->prepare ("DELETE FROM presets WHERE path = ? AND product = ?");
    statement.bindText (1, path).bindText (2, productName);
    return statement.run();
}

bool PresetIndex::holdsStaleRoots (std::vector<std::string> roots)
{
    // The gaps between the configured roots, as ranges of the root index: a few lookups, where
    // a NOT IN reads every row (some 45 ms over 100,000 presets, at the start of every pass).
    // The product is tested on the rows found only.
    std::sort (roots.begin(), roots.end());
    // For the roots a, c and e the ranges are below a, above e, a to c and c to e. std::string
    // orders by unsigned bytes, as SQLite's default collation does; in another order a range could
    // be reversed and match nothing.
    roots.erase (std::unique (roots.begin(), roots.end()), roots.end());
    // The unary plus keeps product out of index use, which leaves the root index for the ranges.
    std::string sql = "SELECT 1 FROM presets WHERE +product = ? AND (root < ? OR root > ?";
    for (size_t i = 1; i < roots.size(); ++i)
        sql += " OR (root > ? AND root < ?)";
    sql += ") LIMIT 1";

    auto statement = database->prepare (sql);
    int index = 1;
    // One bind per statement, so that the numbers plainly follow the placeholders' order.
    statement.bindText (index++, productName);
    // front and back need at least one root; deleteStaleRoots returns early on an empty list.
    statement.bindText (index++, roots.front());
    statement.bindText (index++, roots.back());
    for (size_t i = 1; i < roots.size(); ++i)
    {
        statement.bindText (index++, roots[i - 1]);
        statement.bindText (index++, roots[i]);
    }
    // A failed look counts as stale, so the DELETE is tried anyway.
    return statement.step() || ! statement.valid();
}

int PresetIndex::deleteStaleRoots (const std::vector<std::string>& roots)
{
    // An empty list deletes nothing, rather than every row of the product.
    if (roots.empty() || ! holdsStaleRoots (roots))
        return 0;

    std::string sql = "DELETE FROM presets WHERE product = ? AND root NOT IN (?";
    for (size_t i = 1; i < roots.size(); ++i)
        sql += ", ?";
    sql += ")";

    auto statement = database->prepare (sql);
    statement.bindText (1, productName);
    for (size_t i = 0; i < roots.size(); ++i)
        statement.bindText (static_cast<int> (i) + 2, roots[i]);
    return statement.run() ? database->changes() : 0;
}

void PresetIndex::bindSearch (Statement& statement, const SearchSql& search, int& index, bool withOrder)
{
    // Follows the placeholders' order: the texts of where, its integers, then those of ORDER BY.
    // index ends at the next free placeholder, where the caller goes on binding. withOrder must be
    // false when the SQL leaves orderBy out, as in countTags.
    for (const auto& text : search.textParams)
        statement.bindText (index++, text);
    for (const auto value : search.intParams)
        statement.bindInt64 (index++, value);
    if (withOrder)
        for (const auto& text : search.orderParams)
            statement.bindText (index++, text);
}

std::vector<PresetRow> PresetIndex::list (const PresetQuery& query, RowTags tags)
{
    const ReadScope read (*database);
    const auto search = buildSearchQuery (query);
    auto statement = database->prepare (std::string ("SELECT ") + rowColumns + " FROM " + search.from + " " + search.where
                                        + " " + search.orderBy + " LIMIT ? OFFSET ?");
    int index = 1;
    bindSearch (statement, search, index, true);
    // SQLite would read a negative LIMIT as no limit; turned into 0, it gives an empty page.
    statement.bindInt64 (index++, query.limit < 0 ? 0 : query.limit);
    statement.bindInt64 (index++, query.offset < 0 ? 0 : query.offset);

    std::vector<PresetRow> rows;
    while (statement.step())
        rows.push_back (readPresetRow (statement));
    if (tags == RowTags::leftOut)
        return rows;
    // The page's statement goes back to the cache before the tag queries run.
    statement = Statement();

    for (auto& row : rows)
        tagsOf (row);
    return rows;
}

bool PresetIndex::holdsOtherProducts()
{
    // Two ranges of the listing index rather than a scan for "<>".
    auto statement = database->prepare ("SELECT 1 FROM presets WHERE product < ? OR product > ? LIMIT 1");
    statement.bindText (1, productName).bindText (2, productName);
    // A failed look answers yes, which sends countTags through the join that filters by product.
    return statement.step() || ! statement.valid();
}

bool PresetIndex::upsertRow (const PresetRow& row)
{
    // Inside a caller's transaction nothing is undone here: after a false return the columns may
    // be written without their tags, and the caller must not commit that.
    std::optional<Transaction> own;
    if (! database->inTransaction())
    {
        own.emplace (*database);
        if (! own->begun())
            return false;
    }

    const auto stored = storedTags (cleanTags (row.tags));
    const auto id = writeColumns (row, stored.searchText, row.size_bytes);
    // The old tags all go before the new ones come, so tags the preset no longer has disappear.
    // The real size can be written at once because the pieces share one transaction.
    if (id == 0 || removeTags (id, -1) < 0 || ! addTags (id, stored.tags, 0, stored.tags.size()))
        return false;
    return own ? own->commit() : true;
}

std::int64_t PresetIndex::writeColumns (const PresetRow& row, const std::string& tagSearchText, std::int64_t sizeBytes)
{
    {
        auto upsert = database->prepare (upsertSql);
        // A row without a product takes this index's own.
        upsert.bindText (1, row.product.empty() ? productName : row.product)
            .bindText (2, row.path)
            .bindText (3, row.root)
            .bindInt64 (4, row.is_factory ? 1 : 0)
            .bindText (5, row.name)
            .bindText (6, row.author)
            .bindText (7, row.plugin_version)
            .bindText (8, row.description)
            .bindInt64 (9, row.mtime)
            .bindInt64 (10, sizeBytes)
            .bindText (11, normaliseText (row.name))
            .bindText (12, normaliseText (row.author))
            .bindText (13, tagSearchText);
        if (! upsert.run())
            return 0;
    }

    // The id is read back by path because an upsert that updates does not set SQLite's last insert
    // id.
    auto select = database->prepare ("SELECT id FROM presets WHERE path = ?");
    select.bindText (1, row.path);
    return select.step() ? select.columnInt64 (0) : 0;
}

bool PresetIndex::setSize (std::int64_t id, std::int64_t sizeBytes)
{
    // presets_au fires on an update of any column, so even this takes the row's search text out of
    // presets_fts and puts it back.
    auto update = database->prepare ("UPDATE presets SET size_bytes = ? WHERE id = ?");
    update.bindInt64 (1, sizeBytes).bindInt64 (2, id);
    return update.run();
}

std::int64_t PresetIndex::idOf (const std::string& path)
{
    auto select = database->prepare ("SELECT id FROM presets WHERE path = ? AND product = ?");
    select.bindText (1, path).bindText (2, productName);
    if (select.step())
        return select.columnInt64 (0);
    return select.valid() ? 0 : -1;
}
} // namespace pemo::db
