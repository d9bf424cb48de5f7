/*
 * Runs the SQLite wrapper against a real file in a fresh temporary folder, holding one table, t,
 * that the fixture creates before a test body starts. Where the wrapper's own answers prove too
 * little, the tests go to the raw connection: they count its live prepared statements or trace the
 * SQL it starts. Some tests open a second connection on the same file, to meet a lock or a commit
 * from outside.
 */
#include "Database.h"
#include "TemporaryHome.h"
#include "TextFolding.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace pemo::db;

namespace
{
// Walks SQLite's own list of statements not yet finalized, so idle cached ones count as well as
// those in use. Tests therefore compare differences, not absolute numbers.
int liveStatements (const Database& database)
{
    int count = 0;
    for (auto* s = sqlite3_next_stmt (database.nativeHandle(), nullptr); s != nullptr; s = sqlite3_next_stmt (database.nativeHandle(), s))
        ++count;
    return count;
}

// Records every statement SQLite starts on the connection.
struct StatementTrace
{
    explicit StatementTrace (Database& database)
    {
        // SQLite keeps this object's address as the callback's context, so the object has to stay
        // in place while statements start on the connection.
        sqlite3_trace_v2 (database.nativeHandle(), SQLITE_TRACE_STMT, &StatementTrace::callback, this);
    }

    static int callback (unsigned, void* context, void*, void* x)
    {
        // For this trace event x points to the SQL text with its parameters unexpanded; the string
        // takes a copy, as the pointer belongs to SQLite.
        static_cast<StatementTrace*> (context)->texts.push_back (static_cast<const char*> (x));
        return 0;
    }

    // Compares whole texts: "ROLLBACK" does not match "ROLLBACK;" or a longer statement.
    int count (const std::string& text) const
    {
        int n = 0;
        for (const auto& t : texts)
            n += t == text ? 1 : 0;
        return n;
    }

    std::vector<std::string> texts;
};

// Gives the first column of the first row. A statement that fails to prepare also ends as "<no
// row>", because step() on an invalid one returns false.
std::string queryText (Database& database, const std::string& sql)
{
    auto statement = database.prepare (sql);
    return statement.step() ? statement.columnText (0) : "<no row>";
}

struct DatabaseTest : ::testing::Test
{
    void SetUp() override
    {
        // A failed assertion here makes GoogleTest skip the test body, so the tests can rely on db
        // being open and t existing.
        path = pemo::test::makeTemporaryFolder ("database") + "/index.db";
        ASSERT_TRUE (db.open (path, OpenOptions {}));
        ASSERT_TRUE (db.exec ("CREATE TABLE t (a INTEGER, b TEXT)"));
    }

    std::string path;
    Database db;
};
} // namespace

TEST_F (DatabaseTest, OpensWithWalAndForeignKeys)
{
    EXPECT_EQ (queryText (db, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ (queryText (db, "PRAGMA foreign_keys"), "1");
    // SQLite reports the level as a number: 1 is NORMAL.
    EXPECT_EQ (queryText (db, "PRAGMA synchronous"), "1");

    // SQLite creates a missing file but not a missing folder, so this open fails. The calls after
    // it must then answer with their failure values instead of reaching a null connection.
    Database missingFolder;
    EXPECT_FALSE (missingFolder.open (path + ".d/none/index.db", OpenOptions {}));
    EXPECT_FALSE (missingFolder.isOpen());
    EXPECT_EQ (missingFolder.lastError(), "database not open");
    EXPECT_EQ (missingFolder.dataVersion(), -1);
    EXPECT_FALSE (missingFolder.exec ("SELECT 1"));
    EXPECT_FALSE (missingFolder.prepare ("SELECT 1").valid());
}

TEST_F (DatabaseTest, ReadOnlyNeverSwitchesTheJournal)
{
    const auto other = path + ".rollback.db";
    {
        // The inner block closes this connection before the reader opens the file, which is left
        // in SQLite's default rollback mode, "delete".
        Database writer;
        ASSERT_TRUE (writer.open (other, OpenOptions { false, 5000, false, true }));
        ASSERT_TRUE (writer.exec ("CREATE TABLE x (a)"));
    }
    Database reader;
    ASSERT_TRUE (reader.open (other, OpenOptions { true, 5000, true, true }));
    EXPECT_EQ (queryText (reader, "PRAGMA journal_mode"), "delete");
    EXPECT_FALSE (reader.exec ("INSERT INTO x VALUES (1)"));
}

TEST_F (DatabaseTest, EmptyTextIsAnInvalidStatement)
{
    // SQLite compiles blank or comment-only text without error but yields no statement. The result
    // is thus invalid while lastError() stays at "not an error", unlike the misspelt SELECT below,
    // which leaves a syntax error.
    for (const char* text : { "   ", "-- only a comment", "" })
    {
        auto statement = db.prepare (text);
        EXPECT_FALSE (statement.valid());
        EXPECT_FALSE (statement.step());
        EXPECT_FALSE (statement.run());
        EXPECT_EQ (statement.columnInt64 (0), 0);
        EXPECT_TRUE (statement.isNull (0));
        EXPECT_EQ (db.lastError(), "not an error");
    }
    auto broken = db.prepare ("SELEKT 1");
    EXPECT_FALSE (broken.valid());
    EXPECT_NE (db.lastError().find ("syntax error"), std::string::npos);
}

TEST_F (DatabaseTest, CachesStatementsAndHandsOutOneOffsWhileInUse)
{
    // Taken first because the connection may already hold cached statements from SetUp.
    const int before = liveStatements (db);
    {
        auto first = db.prepare ("SELECT ?");
        // The same text while the first is still in use must give a separate statement: the values
        // 7 and 8 would otherwise overwrite each other, and the count would rise by 1 instead of
        // 2.
        auto second = db.prepare ("SELECT ?");
        ASSERT_TRUE (first.valid());
        ASSERT_TRUE (second.valid());
        first.bindInt64 (1, 7);
        second.bindInt64 (1, 8);
        ASSERT_TRUE (first.step());
        ASSERT_TRUE (second.step());
        EXPECT_EQ (first.columnInt64 (0), 7);
        EXPECT_EQ (second.columnInt64 (0), 8);
        EXPECT_EQ (liveStatements (db), before + 2);

        second = Statement();   // the one-off is finalized, the cached one stays
        EXPECT_EQ (liveStatements (db), before + 1);
        EXPECT_EQ (first.columnInt64 (0), 7);
    }
    EXPECT_EQ (liveStatements (db), before + 1);

    // Reuses the cached statement, so the count does not move. It was last bound to 7; reading
    // NULL shows that the binding was cleared in between.
    auto third = db.prepare ("SELECT ?");
    EXPECT_EQ (liveStatements (db), before + 1);
    ASSERT_TRUE (third.step());
    EXPECT_TRUE (third.isNull (0));   // no binding left over
}

TEST_F (DatabaseTest, StatementCacheIsBounded)
{
    std::vector<Statement> held;
    held.push_back (db.prepare ("SELECT 'held'"));
    for (int i = 0; i < 500; ++i)
    {
        auto statement = db.prepare ("SELECT " + std::to_string (i));
        ASSERT_TRUE (statement.step());
        EXPECT_EQ (statement.columnInt64 (0), i);
        EXPECT_LE (db.cachedStatementCount(), Database::statementCacheLimit);
    }
    // The extra one is the held statement, which may be alive outside the cache.
    EXPECT_LE (liveStatements (db), int (Database::statementCacheLimit) + 1);

    // An evicted statement that is still held keeps working and is finalized on release.
    ASSERT_TRUE (held.front().step());
    EXPECT_EQ (held.front().columnText (0), "held");
    const int live = liveStatements (db);
    held.clear();
    EXPECT_EQ (liveStatements (db), live - 1);

    // Recently used texts stay.
    auto again = db.prepare ("SELECT 499");
    EXPECT_EQ (liveStatements (db), live - 1);
}

TEST_F (DatabaseTest, AFailedBindIsSticky)
{
    auto statement = db.prepare ("INSERT INTO t (a, b) VALUES (?, ?)");
    // The statement has two parameters, so index 5 fails. The valid bind after it must not hide
    // that: run() refuses and the table stays empty until reset() clears the failure.
    statement.bindInt64 (1, 1).bindText (5, "out of range").bindText (2, "x");
    EXPECT_FALSE (statement.valid());
    EXPECT_FALSE (statement.run());
    EXPECT_EQ (queryText (db, "SELECT COUNT(*) FROM t"), "0");

    statement.reset();
    EXPECT_TRUE (statement.valid());
    statement.bindInt64 (1, 1).bindText (2, std::string());
    EXPECT_TRUE (statement.run());
    EXPECT_EQ (queryText (db, "SELECT typeof(b) FROM t"), "text");   // an empty text is not NULL
}

TEST_F (DatabaseTest, ClosingInvalidatesLiveStatements)
{
    auto statement = db.prepare ("SELECT 1");
    ASSERT_TRUE (statement.valid());
    db.close();
    EXPECT_FALSE (statement.valid());
    EXPECT_FALSE (statement.step());
    EXPECT_EQ (db.lastError(), "database not open");
    EXPECT_EQ (db.dataVersion(), -1);
    // Releasing a statement after the close must not finalize its handle again.
    statement = Statement();
}

TEST_F (DatabaseTest, MovingTakesTheConnection)
{
    Database moved (std::move (db));
    EXPECT_FALSE (db.isOpen());
    EXPECT_TRUE (moved.isOpen());
    EXPECT_TRUE (moved.exec ("INSERT INTO t VALUES (1, 'a')"));

    // The target already has an open connection, which the assignment must replace: only the moved
    // one has the row 'a'.
    Database target;
    ASSERT_TRUE (target.openInMemory (OpenOptions {}));
    target = std::move (moved);
    EXPECT_EQ (queryText (target, "SELECT b FROM t"), "a");
}

TEST_F (DatabaseTest, TransactionRollsBackExactlyOnce)
{
    // Outlives both blocks, so its counts add up: the second block must leave ROLLBACK at 1,
    // although it calls rollback() after the commit and then runs the destructor.
    StatementTrace trace (db);
    {
        Transaction transaction (db);
        ASSERT_TRUE (transaction.begun());
        EXPECT_TRUE (db.inTransaction());
        db.exec ("INSERT INTO t VALUES (1, 'a')");
    }
    EXPECT_EQ (trace.count ("ROLLBACK"), 1);
    EXPECT_FALSE (db.inTransaction());
    EXPECT_EQ (queryText (db, "SELECT COUNT(*) FROM t"), "0");

    {
        Transaction transaction (db);
        db.exec ("INSERT INTO t VALUES (1, 'a')");
        EXPECT_TRUE (transaction.commit());
        EXPECT_FALSE (transaction.commit());
        EXPECT_FALSE (transaction.active());
        transaction.rollback();
    }
    EXPECT_EQ (trace.count ("COMMIT"), 1);
    EXPECT_EQ (trace.count ("ROLLBACK"), 1);
    EXPECT_EQ (queryText (db, "SELECT COUNT(*) FROM t"), "1");
}

TEST_F (DatabaseTest, BusyIsAnErrorAndNamedAfterTheRollback)
{
    Database other;
    ASSERT_TRUE (other.open (path, OpenOptions { false, 0, true, true }));
    // Nothing is written here, so the begin alone must take the write lock. With SQLite's plain
    // deferred BEGIN the second connection's begin would succeed too.
    Transaction holding (db);
    ASSERT_TRUE (holding.begun());

    {
        Transaction blocked (other);
        EXPECT_FALSE (blocked.begun());
    }
    auto insert = other.prepare ("INSERT INTO t VALUES (2, 'b')");
    // False from step() also means "no more rows"; valid() tells the two apart.
    EXPECT_FALSE (insert.step());
    EXPECT_FALSE (insert.valid());   // not "no more rows"
    EXPECT_EQ (other.lastError(), "database is locked");
}

TEST_F (DatabaseTest, AFailureIsNamedUntilTheNextSuccessfulCall)
{
    ASSERT_TRUE (db.exec ("CREATE TRIGGER refuse BEFORE INSERT ON t WHEN new.a = 9 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Locals go in reverse order: the insert is released first, then the transaction rolls back.
    // The trigger's message has to survive both.
    const auto fail = [this]
    {
        Transaction transaction (db);
        ASSERT_TRUE (transaction.begun());
        auto insert = db.prepare ("INSERT INTO t VALUES (9, 'x')");
        EXPECT_FALSE (insert.run());
    };

    // The rollback that ends the failed transaction is a successful call that keeps the reason;
    // every other successful call replaces it with SQLite's own text.
    const std::pair<const char*, std::function<bool()>> successes[] = {
        { "exec", [this] { return db.exec ("INSERT INTO t VALUES (4, 'd')"); } },
        { "step", [this] { auto s = db.prepare ("SELECT COUNT(*) FROM t"); return s.step(); } },
        { "run", [this] { auto s = db.prepare ("DELETE FROM t WHERE a = 4"); return s.run(); } },
        { "dataVersion", [this] { return db.dataVersion() >= 0; } },
        { "commit", [this] { Transaction t (db); return t.begun() && t.commit(); } },
    };
    for (const auto& [name, succeed] : successes)
    {
        // A fresh failure before each entry, so that each success is what clears the message.
        fail();
        EXPECT_EQ (db.lastError(), "refused") << name;
        EXPECT_TRUE (succeed()) << name;
        EXPECT_EQ (db.lastError(), "not an error") << name;
    }
}

TEST_F (DatabaseTest, DataVersionMovesOnOtherConnectionsCommits)
{
    Database other;
    ASSERT_TRUE (other.open (path, OpenOptions {}));
    const auto start = db.dataVersion();
    ASSERT_GE (start, 0);

    ASSERT_TRUE (db.exec ("INSERT INTO t VALUES (1, 'own')"));
    EXPECT_EQ (db.dataVersion(), start);

    ASSERT_TRUE (other.exec ("INSERT INTO t VALUES (2, 'other')"));
    EXPECT_NE (db.dataVersion(), start);
    // Both values belong to this connection: the other's insert got rowid 2, yet the last rowid
    // here stays 1.
    EXPECT_EQ (db.changes(), 1);
    EXPECT_EQ (db.lastInsertRowid(), 1);
}

TEST_F (DatabaseTest, ScalarFunctions)
{
    ASSERT_TRUE (registerNormFunction (db));
    EXPECT_EQ (queryText (db, "SELECT pemo_norm('A b-C')"), "abc");
    // The number arrives as the text "-12.5" and loses its sign and point.
    EXPECT_EQ (queryText (db, "SELECT pemo_norm(-12.5)"), "125");
    EXPECT_EQ (queryText (db, "SELECT typeof(pemo_norm(NULL))"), "null");
    // The two escaped bytes are a capital A umlaut in UTF-8: it stays as it is while the ASCII
    // letters are lowered.
    EXPECT_EQ (queryText (db, "SELECT pemo_norm('\xc3\x84RGER')"), "\xc3\x84rger");

    int destroyed = 0;
    struct Counter
    {
        explicit Counter (int* c) : count (c) {}
        ~Counter() { ++*count; }
        int* count;
    };
    auto counter = std::make_shared<Counter> (&destroyed);
    ASSERT_TRUE (db.createFunction ("twice", [counter] (std::string_view t) { return std::string (t) + std::string (t); }, false));
    // Drops the test's own reference, so the copy captured by the registered function is the last
    // one and its end shows in destroyed.
    counter.reset();
    EXPECT_EQ (queryText (db, "SELECT twice('ab')"), "abab");
    EXPECT_EQ (destroyed, 0);
    db.close();
    EXPECT_EQ (destroyed, 1);   // SQLite owns the function object

    EXPECT_FALSE (db.createFunction ("late", [] (std::string_view t) { return std::string (t); }, true));
}
