/*
 * Creates, versions and drops the tables of the preset index, and keeps the key/value table that
 * records which schema a file holds. ensureSchema makes that table first, compares the stored
 * version with schemaVersion and rebuilds the index when the two differ, so the rows of another
 * version are discarded, not migrated. The InTransaction helpers only issue statements; their
 * callers begin and commit. Everything runs over the one Database connection given to the
 * constructor.
 */
#include "PresetIndex.h"

#include "Database.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace pemo::db
{
namespace
{
// presets_fts is an external-content table: it holds the trigram index but takes its text from
// presets, so the triggers must mirror each change. A 'delete' row has to carry the old column
// values exactly, as FTS5 works out from them which terms to remove. An update is therefore the
// old text out, then the new text in. Note that path is unique across all products, not within
// one.
constexpr const char* schemaScript = R"sql(
CREATE TABLE presets (
  id INTEGER PRIMARY KEY,
  product TEXT NOT NULL,
  path TEXT NOT NULL UNIQUE,
  root TEXT NOT NULL,
  is_factory INTEGER NOT NULL DEFAULT 0 CHECK (is_factory IN (0, 1)),
  name TEXT NOT NULL,
  author TEXT NOT NULL DEFAULT '',
  plugin_version TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  mtime INTEGER NOT NULL DEFAULT 0,
  size_bytes INTEGER NOT NULL DEFAULT 0,
  name_norm TEXT NOT NULL DEFAULT '',
  author_norm TEXT NOT NULL DEFAULT '',
  tags_norm TEXT NOT NULL DEFAULT ''
);
CREATE INDEX idx_presets_root      ON presets(root);
CREATE INDEX idx_presets_name      ON presets(name COLLATE NOCASE);
CREATE INDEX idx_presets_name_norm ON presets(name_norm COLLATE NOCASE);
CREATE INDEX idx_presets_listing   ON presets(product, is_factory, name COLLATE NOCASE, path);

CREATE TABLE preset_tags (
  preset_id INTEGER NOT NULL REFERENCES presets(id) ON DELETE CASCADE,
  tag TEXT NOT NULL,
  PRIMARY KEY (preset_id, tag)
) WITHOUT ROWID;
CREATE INDEX idx_preset_tags_tag ON preset_tags(tag COLLATE NOCASE, preset_id);

CREATE VIRTUAL TABLE presets_fts USING fts5(
  name_norm, author_norm, tags_norm,
  content='presets', content_rowid='id',
  tokenize='trigram'
);

CREATE TRIGGER presets_ai AFTER INSERT ON presets BEGIN
  INSERT INTO presets_fts(rowid, name_norm, author_norm, tags_norm)
    VALUES (new.id, new.name_norm, new.author_norm, new.tags_norm);
END;
CREATE TRIGGER presets_ad AFTER DELETE ON presets BEGIN
  INSERT INTO presets_fts(presets_fts, rowid, name_norm, author_norm, tags_norm)
    VALUES ('delete', old.id, old.name_norm, old.author_norm, old.tags_norm);
END;
CREATE TRIGGER presets_au AFTER UPDATE ON presets BEGIN
  INSERT INTO presets_fts(presets_fts, rowid, name_norm, author_norm, tags_norm)
    VALUES ('delete', old.id, old.name_norm, old.author_norm, old.tags_norm);
  INSERT INTO presets_fts(rowid, name_norm, author_norm, tags_norm)
    VALUES (new.id, new.name_norm, new.author_norm, new.tags_norm);
END;
)sql";

// preset_tags goes before presets, which it references. The LIKE pattern clears the version and
// created_by_version keys but leaves "product", which lacks the prefix.
constexpr const char* dropScript = R"sql(
DROP TRIGGER IF EXISTS presets_ai;
DROP TRIGGER IF EXISTS presets_ad;
DROP TRIGGER IF EXISTS presets_au;
DROP TABLE IF EXISTS presets_fts;
DROP TABLE IF EXISTS preset_tags;
DROP TABLE IF EXISTS presets;
DELETE FROM pemo_meta WHERE key LIKE 'presets.%';
)sql";

// In the listing's own order (PresetIndex::buildSearchQuery): the browser's first page is read
// straight from it instead of sorting every row of the product. Added to indexes made before it
// existed without a new schema version, so that every version keeps opening the same file.
constexpr const char* listingIndexSql =
    "CREATE INDEX IF NOT EXISTS idx_presets_listing ON presets(product, is_factory, name COLLATE NOCASE, path)";

// The prefix matters: dropScript deletes this key by it, after which readSchemaVersion gives 0.
constexpr const char* schemaVersionKey = "presets.schema_version";
} // namespace

// Holds a pointer to db without owning it, so db must outlive this object.
PresetIndex::PresetIndex (Database& db, std::string product)
    : database (&db),
      productName (std::move (product))
{
}

std::string PresetIndex::lastError() const
{
    return database->lastError();
}

bool PresetIndex::ensureMetaTable()
{
    return database->exec ("CREATE TABLE IF NOT EXISTS pemo_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
}

std::string PresetIndex::getMeta (std::string_view key)
{
    auto statement = database->prepare ("SELECT value FROM pemo_meta WHERE key = ?");
    statement.bindText (1, key);
    // A missing key, a failed read and a stored empty value all come out as an empty string.
    if (! statement.step())
        return {};
    return statement.columnText (0);
}

bool PresetIndex::setMeta (std::string_view key, std::string_view value)
{
    auto statement = database->prepare ("INSERT INTO pemo_meta(key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    statement.bindText (1, key).bindText (2, value);
    return statement.run();
}

int PresetIndex::readSchemaVersion()
{
    const auto value = getMeta (schemaVersionKey);
    if (value.empty())
        return 0;

    // As the standard string-to-int conversion reads it: leading space and a sign, then digits.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol (value.c_str(), &end, 10);
    // No digits leave end at the start, a number too big for long sets ERANGE, and the INT tests
    // matter where long is wider than int. Text after the digits is ignored: "1x" reads as 1, "x1"
    // gives -1.
    if (end == value.c_str() || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return -1;
    return static_cast<int> (parsed);
}

bool PresetIndex::ensureListingIndex()
{
    return database->exec (listingIndexSql);
}

bool PresetIndex::createSchemaInTransaction (std::string_view pluginVersion)
{
    // Stops at the first failure; the callers then return without committing the part already
    // built.
    return database->exec (schemaScript)
        && setMeta (schemaVersionKey, std::to_string (schemaVersion))
        && setMeta ("product", productName)
        && setMeta ("presets.created_by_version", pluginVersion);
}

bool PresetIndex::dropSchemaInTransaction()
{
    return database->exec (dropScript);
}

bool PresetIndex::createSchema (std::string_view pluginVersion)
{
    // Needs pemo_meta to exist and the preset tables not to: the script's CREATE TABLE has no IF
    // NOT EXISTS.
    Transaction transaction (*database);
    if (! transaction.begun() || ! createSchemaInTransaction (pluginVersion))
        return false;
    return transaction.commit();
}

bool PresetIndex::dropSchema()
{
    // The drop script ends with a DELETE on pemo_meta, which would fail on a file without that
    // table.
    if (! ensureMetaTable())
        return false;
    Transaction transaction (*database);
    if (! transaction.begun() || ! dropSchemaInTransaction())
        return false;
    return transaction.commit();
}

bool PresetIndex::ensureSchema (std::string_view pluginVersion)
{
    if (! ensureMetaTable())
        return false;
    if (readSchemaVersion() == schemaVersion)
        return true;

    // Another process may be creating the same new file right now: decide again once this
    // connection holds the write lock, and drop and create in that one transaction.
    Transaction transaction (*database);
    if (! transaction.begun())
        return false;

    const int version = readSchemaVersion();
    if (version == schemaVersion)
        return transaction.commit();
    // With schemaVersion 1, a stored 2 or an unreadable value (-1) is dropped first; 0 means no
    // version was found, so creation starts directly.
    if (version != 0 && ! dropSchemaInTransaction())
        return false;
    if (! createSchemaInTransaction (pluginVersion))
        return false;
    return transaction.commit();
}
} // namespace pemo::db
