#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace pemo::db
{
struct OpenOptions
{
    bool readOnly = false;
    int busyTimeoutMs = 5000;
    bool journalWal = true;
    bool foreignKeys = true;
};

class Database;

// What a connection last reported as failing. Shared by the connection and its statements, so
// that it survives a move of the Database.
struct FailureRecord
{
    std::string text;                      // emptied again by the next successful call
    bool damaged = false;                  // SQLite found the file corrupt or not a database;
                                           // stays until the connection closes
    void note (sqlite3* connection);
};

// A prepared statement borrowed from its connection's cache (or a one-off one). The first bind
// or step SQLite rejects makes it inert, so a caller checks once at the end.
class Statement
{
public:
    struct Entry
    {
        sqlite3_stmt* stmt = nullptr;
        bool cached = false;
        bool inUse = false;
        std::shared_ptr<FailureRecord> failure;
    };

    Statement() = default;
    explicit Statement (std::shared_ptr<Entry> entry);
    ~Statement();
    Statement (Statement&& other) noexcept;
    Statement& operator= (Statement&& other) noexcept;
    Statement (const Statement&) = delete;
    Statement& operator= (const Statement&) = delete;

    bool valid() const noexcept;

    Statement& bindText (int index, std::string_view text);
    Statement& bindInt64 (int index, std::int64_t value);
    Statement& bindBool (int index, bool value);
    Statement& bindDouble (int index, double value);
    Statement& bindBlob (int index, const std::vector<std::uint8_t>& bytes);
    Statement& bindNull (int index);

    // True on a row. False at the end, or on a failure, which also makes the statement invalid.
    bool step();
    // Steps to the end, discarding rows.
    bool run();
    void reset();

    std::int64_t columnInt64 (int index) const;
    double columnDouble (int index) const;
    std::string_view columnTextView (int index) const;
    std::string columnText (int index) const;
    std::vector<std::uint8_t> columnBlob (int index) const;
    int columnCount() const;
    bool isNull (int index) const;

private:
    void release() noexcept;
    Statement& checkBind (int result);
    void noteFailure();
    void noteSuccess();

    std::shared_ptr<Entry> entry;
    bool failed = false;
};

// One SQLite connection with a bounded cache of prepared statements. Never throws, never logs.
class Database
{
public:
    // Texts built at run time are cached too; the bound keeps a stream of distinct searches
    // from growing memory.
    static constexpr size_t statementCacheLimit = 64;

    Database();
    ~Database();
    Database (Database&& other) noexcept;
    Database& operator= (Database&& other) noexcept;
    Database (const Database&) = delete;
    Database& operator= (const Database&) = delete;

    bool open (const std::string& path, const OpenOptions& options);
    bool open (const std::string& path, int flags, const OpenOptions& options);
    bool openInMemory (const OpenOptions& options);
    void close();
    bool isOpen() const noexcept { return handle != nullptr; }

    // May hold several statements separated by semicolons.
    bool exec (std::string_view sql);
    // For the rollback or the end of a read that follows a failure: the failure stays the one
    // that lastError names.
    bool execKeepingFailure (std::string_view sql);
    Statement prepare (std::string_view sql);

    // The message of the failed call on this connection when no call has succeeded since (the
    // rollback that ends a failed transaction does not count), else SQLite's current message;
    // "database not open" when closed.
    std::string lastError() const;
    // SQLite has found the file corrupt, or not a database at all, since the connection opened.
    bool foundDamage() const noexcept { return failure->damaged; }
    bool inTransaction() const;
    int changes() const;
    std::int64_t lastInsertRowid() const;
    // Changes when another connection commits to the same file; -1 when it cannot be read.
    std::int64_t dataVersion();

    using ScalarFunction = std::function<std::string (std::string_view)>;
    bool createFunction (const std::string& name, ScalarFunction function, bool deterministic);

    size_t cachedStatementCount() const noexcept { return cache.size(); }
    sqlite3* nativeHandle() const noexcept { return handle; }

private:
    struct CacheSlot
    {
        std::shared_ptr<Statement::Entry> entry;
        std::list<std::string>::iterator recent;
    };

    void noteFailure();
    void evictIfFull();
    void swapWith (Database& other) noexcept;

    sqlite3* handle = nullptr;
    std::unordered_map<std::string, CacheSlot> cache;
    std::list<std::string> recentlyUsed;   // front: most recently prepared
    std::shared_ptr<FailureRecord> failure;
};

// While it lives, a statement running on the connection gives up, failing as "interrupted", once
// the test returns true: SQLite asks it every thousand or so steps of its virtual machine. A
// reader on another thread uses it to drop a query nobody waits for any more, so that the
// connection (and the mutex around it) is free again within a fraction of a millisecond. One at
// a time, set up by whoever holds the connection; an empty test changes nothing.
class InterruptScope
{
public:
    InterruptScope (Database& database, const std::function<bool()>& test);
    ~InterruptScope();
    InterruptScope (const InterruptScope&) = delete;
    InterruptScope& operator= (const InterruptScope&) = delete;

private:
    sqlite3* handle = nullptr;
};

// "BEGIN IMMEDIATE" on construction; rolled back on destruction unless committed.
class Transaction
{
public:
    explicit Transaction (Database& database);
    ~Transaction();
    Transaction (const Transaction&) = delete;
    Transaction& operator= (const Transaction&) = delete;

    bool begun() const noexcept { return didBegin; }
    bool active() const noexcept { return didBegin && ! finished; }
    bool commit();
    void rollback();

private:
    Database& database;
    bool didBegin = false;
    bool finished = false;
};
} // namespace pemo::db
