/*
 * Gives tests a preset index in a fresh temporary database, with helpers that build rows and read
 * results back.
 */
#pragma once

#include "Database.h"
#include "PresetIndex.h"
#include "TemporaryHome.h"
#include "TextFolding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pemo::db::test
{
inline std::string queryText (Database& database, const std::string& sql)
{
    auto statement = database.prepare (sql);
    return statement.step() ? statement.columnText (0) : "<no row>";
}

// An FTS5 command written as an insert; it adds no row. Rank 1 also compares the index with an
// external content table, and a mismatch fails the statement.
inline bool ftsIntact (Database& database)
{
    return database.exec ("INSERT INTO presets_fts(presets_fts, rank) VALUES('integrity-check', 1)");
}

inline PresetRow makeRow (std::string path, std::string name, std::vector<std::string> tags = {}, std::string author = {})
{
    PresetRow row;
    row.path = std::move (path);
    row.root = "/presets";
    row.name = std::move (name);
    row.author = std::move (author);
    row.tags = std::move (tags);
    return row;
}

inline std::vector<std::string> names (const std::vector<PresetRow>& rows)
{
    std::vector<std::string> result;
    for (const auto& row : rows)
        result.push_back (row.name);
    return result;
}

// A fresh index file with the current schema, opened as the library opens it.
struct IndexTest : ::testing::Test
{
    void SetUp() override
    {
        path = pemo::test::makeTemporaryFolder ("index") + "/pemo.db";
        ASSERT_TRUE (openIndex (db));
        ASSERT_TRUE (index.ensureSchema ("2026.10.120"));
    }

    // SQL functions belong to one connection, so a test that opens the file again should come
    // through here to have the norm function there too.
    bool openIndex (Database& database)
    {
        return database.open (path, OpenOptions {}) && registerNormFunction (database);
    }

    std::string path;
    Database db;
    // Refers to db, so it must stay declared after it: built later, destroyed earlier.
    PresetIndex index { db, "pemo-skiv" };
};
} // namespace pemo::db::test
