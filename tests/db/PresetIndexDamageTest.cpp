// The index is a cache of the preset files: a damaged one is set aside and built again.
#include "LibraryFixture.h"

#include <filesystem>
#include <functional>

using namespace pemo::db;
using namespace pemo::db::test;
namespace fs = std::filesystem;

namespace
{
// Opened for reading and writing, because opening for output alone would empty the file. The file
// has to exist already, and the bytes outside the range stay as they are.
void overwrite (const std::string& path, std::int64_t offset, size_t count, char byte)
{
    std::fstream file (path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp (offset);
    const std::string bytes (count, byte);
    file.write (bytes.data(), std::streamsize (bytes.size()));
}

// The page of the table that holds the preset rows, overwritten.
void damagePresetsTable (const std::string& dbPath)
{
    // SQLite numbers pages from 1, so page p starts at (p - 1) * page size: root page 3 with pages
    // of 4096 bytes starts at 8192.
    const auto root = std::stoll (queryOne (dbPath, "SELECT rootpage FROM sqlite_schema WHERE name = 'presets'"));
    const auto pageSize = std::stoll (queryOne (dbPath, "PRAGMA page_size"));
    // Page 1 holds the file header and the schema; hitting it would repeat the other kind of
    // damage.
    ASSERT_GT (root, 1);
    overwrite (dbPath, (root - 1) * pageSize, size_t (pageSize), '\xff');
}

std::vector<std::string> keptBeside (const std::string& dbPath)
{
    std::vector<std::string> kept;
    const auto prefix = fs::path (dbPath).filename().string() + ".damaged-";
    for (const auto& entry : fs::directory_iterator (fs::path (dbPath).parent_path()))
        if (entry.path().filename().string().rfind (prefix, 0) == 0)
            kept.push_back (entry.path().string());
    return kept;
}

template <typename Condition>
bool waitFor (Condition condition)
{
    // The limit only bounds a failing run, since a condition that comes true ends the wait within
    // about one poll.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return false;
}
} // namespace

TEST_F (LibraryTest, ADamagedIndexIsSetAsideAndBuiltAgainFromTheFiles)
{
    constexpr int files = 60;
    for (int i = 0; i < files; ++i)
        writePreset (userFile (numbered ("p", i) + ".pmskivpreset"), numbered ("Preset ", i), { "Tag" });

    // The first 100 bytes are the whole SQLite header. The second kind leaves header and schema
    // readable, so the damage shows only once the rows are read.
    const std::pair<const char*, std::function<void (const std::string&)>> damages[] = {
        { "its header", [] (const std::string& dbPath) { overwrite (dbPath, 0, 100, 'x'); } },
        { "the page of its preset rows", damagePresetsTable },
    };
    for (const auto& [what, damage] : damages)
    {
        SCOPED_TRACE (what);
        {
            FaultyFileSystem healthy;
            auto library = makeLibrary (healthy);
            ASSERT_TRUE (library->open());
            ASSERT_TRUE (syncOnce (*library));
            ASSERT_EQ (library->count(), files);
        }
        // The library is closed by now. Pages still waiting in a write-ahead log could stand in
        // for the damaged ones and hide the damage.
        ASSERT_FALSE (fileExists (config.dbPath + "-wal"));
        damage (config.dbPath);
        const auto damagedSize = fs::file_size (config.dbPath);

        // Opened as the plug-in opens it, then searched and saved into at once.
        FaultyFileSystem filesystem;
        auto library = makeLibrary (filesystem);
        ASSERT_TRUE (library->open());
        library->startRescan();
        library->search ({});
        PresetFile preset;
        preset.name = "Saved Meanwhile";
        preset.data = { 4 };
        const auto saved = library->saveUserPreset (preset, false);
        EXPECT_TRUE (saved.succeeded) << saved.error;

        // The fresh index fills from the folders, and says once what happened.
        ASSERT_TRUE (waitFor ([&] { return library->count() == files + 1 && ! library->scanStatus().scanning; }));
        const auto kept = keptBeside (config.dbPath);
        ASSERT_EQ (kept.size(), 1u);
        EXPECT_EQ (fs::file_size (kept[0]), damagedSize);
        EXPECT_TRUE (waitFor ([&] { return ! library->scanStatus().lastError.empty() && ! library->scanStatus().scanning; }));
        EXPECT_EQ (library->scanStatus().lastError,
                   "preset index was damaged and has been rebuilt; the damaged file is kept as " + fs::path (kept[0]).filename().string());
        EXPECT_EQ (library->search ({}).size(), size_t (files + 1));
        // Still 60 and not 61, because the preset saved meanwhile carries no tags.
        EXPECT_EQ (library->tagCounts ({}).at (0).count, files);
        EXPECT_TRUE (library->findByPath (saved.path).has_value());

        // The next sync clears the message and sets no second file aside.
        ASSERT_TRUE (syncOnce (*library));
        EXPECT_EQ (library->scanStatus().lastError, "");
        EXPECT_EQ (keptBeside (config.dbPath).size(), 1u);

        // Closed before the files are removed. The next round expects 60 presets and a single file
        // kept aside, so both leftovers have to go.
        library.reset();
        fs::remove (kept[0]);
        fs::remove (saved.path);
    }
}
