#include "Database.h"

#include <sqlite3.h>

namespace pemo::db
{
Database::Database()
    : failure (std::make_shared<FailureRecord>())
{
}

Database::~Database()
{
    close();
}

// The fresh record ends up in the moved-from object through the swap, so its failure pointer is
// never null and it can be opened again.
Database::Database (Database&& other) noexcept
    : failure (std::make_shared<FailureRecord>())
{
    swapWith (other);
}

Database& Database::operator= (Database&& other) noexcept
{
    if (this != &other)
    {
        // Closing first means the swap hands the other object an empty cache and a null handle,
        // not a live connection.
        close();
        swapWith (other);
    }
    return *this;
}

void Database::swapWith (Database& other) noexcept
{
    std::swap (handle, other.handle);
    std::swap (cache, other.cache);
    // Swapping lists leaves their iterators valid, so each slot's recent still points at its own
    // node.
    std::swap (recentlyUsed, other.recentlyUsed);
    std::swap (failure, other.failure);
}

bool Database::open (const std::string& path, const OpenOptions& options)
{
    const int flags = options.readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    return open (path, flags, options);
}

bool Database::open (const std::string& path, int flags, const OpenOptions& options)
{
    close();

    sqlite3* opened = nullptr;
    if (sqlite3_open_v2 (path.c_str(), &opened, flags, nullptr) != SQLITE_OK)
    {
        // SQLite usually hands back a connection even when opening fails, and it must be closed
        // too; a null one is ignored.
        sqlite3_close_v2 (opened);
        return false;
    }
    handle = opened;
    *failure = {};

    sqlite3_busy_timeout (handle, options.busyTimeoutMs);
    if (options.journalWal && ! options.readOnly)
    {
        exec ("PRAGMA journal_mode=WAL");
        // A checkpoint runs inside the commit that crosses this many pages, while the writer
        // holds whatever lock it holds: a quarter of SQLite's default keeps each one short.
        exec ("PRAGMA wal_autocheckpoint=250");
    }
    if (options.foreignKeys)
        exec ("PRAGMA foreign_keys=ON");
    exec ("PRAGMA synchronous=NORMAL");
    // A pragma that did not take is no reason to refuse the connection (a damaged file is
    // still noted as such).
    failure->text.clear();
    return true;
}

bool Database::openInMemory (const OpenOptions& options)
{
    return open (":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, options);
}

void Database::close()
{
    // Statements still in use are finalized as well; their holders see the null stmt through the
    // shared entry.
    for (auto& [text, slot] : cache)
    {
        if (slot.entry->stmt != nullptr)
        {
            sqlite3_finalize (slot.entry->stmt);
            slot.entry->stmt = nullptr;
        }
    }
    cache.clear();
    recentlyUsed.clear();

    if (handle != nullptr)
    {
        // One-off and evicted statements are not in the cache and may still be alive. The v2 close
        // lets the connection linger until the last of them is finalized, where sqlite3_close
        // would refuse.
        sqlite3_close_v2 (handle);
        handle = nullptr;
    }
    *failure = {};
}

void FailureRecord::note (sqlite3* connection)
{
    if (connection == nullptr)
    {
        text = "database not open";
        return;
    }
    text = sqlite3_errmsg (connection);
    // The low byte is the primary code, so extended codes count too: SQLITE_CORRUPT_VTAB is 267,
    // and 267 & 0xff gives 11, SQLITE_CORRUPT.
    const int code = sqlite3_errcode (connection) & 0xff;
    damaged = damaged || code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

void Database::noteFailure()
{
    failure->note (handle);
}

bool Database::exec (std::string_view sql)
{
    if (handle == nullptr)
        return false;
    const std::string text (sql);
    if (sqlite3_exec (handle, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
    {
        failure->text.clear();
        return true;
    }
    noteFailure();
    return false;
}

bool Database::execKeepingFailure (std::string_view sql)
{
    // Copied beforehand because exec overwrites the text either way: success empties it, failure
    // replaces it. With no earlier reason, the outcome of this call stands.
    const auto reason = failure->text;
    const bool ok = exec (sql);
    if (! reason.empty())
        failure->text = reason;
    return ok;
}

void Database::evictIfFull()
{
    // Least recently prepared first. A statement in use is only unlisted: its holder
    // finalizes it on release, as with any one-off statement.
    while (cache.size() >= statementCacheLimit && ! recentlyUsed.empty())
    {
        const auto found = cache.find (recentlyUsed.back());
        recentlyUsed.pop_back();
        if (found == cache.end())
            continue;

        auto& evicted = *found->second.entry;
        evicted.cached = false;
        if (! evicted.inUse && evicted.stmt != nullptr)
        {
            sqlite3_finalize (evicted.stmt);
            evicted.stmt = nullptr;
        }
        // Erased last, since this can drop the final reference to the entry that evicted refers
        // to.
        cache.erase (found);
    }
}

Statement Database::prepare (std::string_view sql)
{
    if (handle == nullptr)
        return {};

    const std::string key (sql);
    const auto found = cache.find (key);
    if (found != cache.end())
    {
        // Splicing moves the node without invalidating the iterator stored in the slot.
        recentlyUsed.splice (recentlyUsed.begin(), recentlyUsed, found->second.recent);
        auto& entry = found->second.entry;
        // A text whose cached statement is in use, such as a query prepared again while looping
        // over its own rows, falls through and gets a separate statement that is not cached.
        if (entry->stmt != nullptr && ! entry->inUse)
        {
            failure->text.clear();
            entry->inUse = true;
            return Statement (entry);
        }
    }

    sqlite3_stmt* prepared = nullptr;
    // Compiles just the first statement of the text. Empty text or a lone comment yields SQLITE_OK
    // with a null statement, which is refused here as well.
    if (sqlite3_prepare_v2 (handle, key.data(), static_cast<int> (key.size()), &prepared, nullptr) != SQLITE_OK
        || prepared == nullptr)
    {
        noteFailure();
        sqlite3_finalize (prepared);
        return {};
    }

    failure->text.clear();
    auto entry = std::make_shared<Statement::Entry>();
    entry->stmt = prepared;
    entry->inUse = true;
    entry->failure = failure;

    if (found == cache.end())
    {
        // Evicting before inserting keeps the cache at 64 at most: a full one drops to 63, then
        // takes the new entry.
        evictIfFull();
        entry->cached = true;
        // Listed before the slot is built, because the slot stores the iterator to this node.
        recentlyUsed.push_front (key);
        cache.emplace (key, CacheSlot { entry, recentlyUsed.begin() });
    }
    return Statement (std::move (entry));
}

std::string Database::lastError() const
{
    if (handle == nullptr)
        return "database not open";
    // The stored text comes first, as a rollback since then would have replaced SQLite's own
    // message.
    if (! failure->text.empty())
        return failure->text;
    return sqlite3_errmsg (handle);
}

bool Database::inTransaction() const
{
    return handle != nullptr && sqlite3_get_autocommit (handle) == 0;
}

int Database::changes() const
{
    return handle != nullptr ? sqlite3_changes (handle) : 0;
}

std::int64_t Database::lastInsertRowid() const
{
    return handle != nullptr ? sqlite3_last_insert_rowid (handle) : 0;
}

std::int64_t Database::dataVersion()
{
    // The number means something only against an earlier one from this same connection, whose own
    // commits leave it unchanged.
    auto statement = prepare ("PRAGMA data_version");
    if (! statement.step())
        return -1;
    return statement.columnInt64 (0);
}

namespace
{
void callScalar (sqlite3_context* context, int argc, sqlite3_value** argv)
{
    auto* function = static_cast<Database::ScalarFunction*> (sqlite3_user_data (context));
    // SQL NULL gives a null text and so a NULL result, without calling the function; a number
    // arrives as its text.
    const unsigned char* text = argc == 1 ? sqlite3_value_text (argv[0]) : nullptr;
    if (function == nullptr || text == nullptr)
    {
        sqlite3_result_null (context);
        return;
    }

    try
    {
        // The byte count is read after sqlite3_value_text, which may convert the value and change
        // its length.
        const auto result = (*function) (std::string_view (reinterpret_cast<const char*> (text),
                                                           static_cast<size_t> (sqlite3_value_bytes (argv[0]))));
        // SQLITE_TRANSIENT makes SQLite copy the text, since result dies with this block.
        sqlite3_result_text (context, result.data(), static_cast<int> (result.size()), SQLITE_TRANSIENT);
    }
    catch (...)
    {
        // Nothing may unwind through SQLite's C frames.
        sqlite3_result_error_nomem (context);
    }
}

void destroyScalar (void* function)
{
    delete static_cast<Database::ScalarFunction*> (function);
}
} // namespace

bool Database::createFunction (const std::string& name, ScalarFunction function, bool deterministic)
{
    if (handle == nullptr)
        return false;

    auto* owned = new ScalarFunction (std::move (function));
    const int encoding = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    // SQLite calls destroyScalar itself, also when registration fails.
    if (sqlite3_create_function_v2 (handle, name.c_str(), 1, encoding, owned, callScalar, nullptr, nullptr, destroyScalar)
        == SQLITE_OK)
    {
        failure->text.clear();
        return true;
    }
    noteFailure();
    return false;
}

//==============================================================================
namespace
{
int askInterruptTest (void* test)
{
    return (*static_cast<const std::function<bool()>*> (test))() ? 1 : 0;
}
} // namespace

InterruptScope::InterruptScope (Database& database, const std::function<bool()>& test)
{
    // Leaving handle null here also keeps the destructor from removing a handler this scope did
    // not install.
    if (! test || ! database.isOpen())
        return;
    handle = database.nativeHandle();
    // The test outlives this scope (the caller holds it), so SQLite may keep a pointer to it.
    sqlite3_progress_handler (handle, 1000, askInterruptTest, const_cast<std::function<bool()>*> (&test));
}

InterruptScope::~InterruptScope()
{
    if (handle != nullptr)
        sqlite3_progress_handler (handle, 0, nullptr, nullptr);
}

//==============================================================================
Transaction::Transaction (Database& db)
    : database (db),
      didBegin (db.exec ("BEGIN IMMEDIATE"))
{
}

Transaction::~Transaction()
{
    // SQLite refuses a BEGIN inside an open transaction, so a nested Transaction has didBegin
    // false and leaves the outer one alone.
    if (didBegin && ! finished)
        rollback();
}

bool Transaction::commit()
{
    if (! didBegin || finished)
        return false;
    finished = true;
    if (database.exec ("COMMIT"))
        return true;
    // A failed COMMIT, for instance on a busy file, can leave the transaction open; this ends it
    // while lastError still names the commit's failure.
    database.execKeepingFailure ("ROLLBACK");
    return false;
}

void Transaction::rollback()
{
    if (! didBegin || finished)
        return;
    finished = true;
    database.execKeepingFailure ("ROLLBACK");
}
} // namespace pemo::db
