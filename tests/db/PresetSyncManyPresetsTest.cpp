// A library of 100,000 presets and the folder sync: the rows the index holds for a root are
// read in steps, so that what an editor asks of the library as it opens never waits long for
// a pass, and every step counts.
#include "LibraryFixture.h"
#include "WorkTime.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <iostream>

using namespace pemo::db;
using namespace pemo::db::test;
using pemo::test::millisecondsSince;
namespace fs = std::filesystem;

namespace
{
// An index of that many presets under the user folder, as a sync leaves it, written in one
// statement; their files are not there.
void writeIndexOf (const LibraryConfig& config, int presets)
{
    fs::create_directories (fs::path (config.dbPath).parent_path());
    Database database;
    PresetIndex index (database, config.product);
    ASSERT_TRUE (database.open (config.dbPath, OpenOptions {}));
    ASSERT_TRUE (index.ensureSchema (config.pluginVersion));
    auto insert = database.prepare (
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?3)"
        " INSERT INTO presets (product, path, root, name, mtime, size_bytes, name_norm)"
        " SELECT ?1, ?2 || '/Folder ' || (i % 100) || '/Preset ' || i || '.pmskivpreset', ?2, 'Preset ' || i,"
        " 1700000000000 + i, 2000 + i % 300, 'preset ' || i FROM n");
    insert.bindText (1, config.product).bindText (2, config.userFolder).bindInt64 (3, presets);
    ASSERT_TRUE (insert.run()) << database.lastError();
}
// The real file system, but for the user folder of writeIndexOf's index: it lists the hundred
// folders and their thousand presets each, unchanged since the index read them, without a file
// on the disk. A pass over it reads no file and writes no row.
class ListedPresets : public FaultyFileSystem
{
public:
    explicit ListedPresets (std::string folder) : userFolder (std::move (folder)) {}

    std::vector<Entry> list (const std::string& dir) override
    {
        const auto entries = listed (dir);
        ++lists;
        return entries;
    }

private:
    std::vector<Entry> listed (const std::string& dir)
    {
        std::vector<Entry> entries;
        if (dir == userFolder || dir == userFolder + "/")
        {
            for (int f = 0; f < 100; ++f)
            {
                Entry entry;
                entry.name = numbered ("Folder ", f);
                entry.path = userFolder + "/" + entry.name;
                entry.isDirectory = true;
                entry.inode = std::uint64_t (1000 + f);
                entries.push_back (std::move (entry));
            }
            return entries;
        }
        const auto prefix = userFolder + "/Folder ";
        if (dir.compare (0, prefix.size(), prefix) != 0)
            return FaultyFileSystem::list (dir);
        const int folder = std::stoi (dir.substr (prefix.size()));
        for (int i = folder == 0 ? 100 : folder; i <= presetsListed; i += 100)
        {
            Entry entry;
            entry.name = numbered ("Preset ", i) + ".pmskivpreset";
            entry.path = dir + "/" + entry.name;
            entry.mtime = 1700000000000 + i;
            entry.size = 2000 + i % 300;
            entries.push_back (std::move (entry));
        }
        return entries;
    }

    static constexpr int presetsListed = 100'000;
    const std::string userFolder;
};
} // namespace

// A library closed while its folder sync walks a root of 100,000 known presets: what the pass
// gathered (every known row, every file seen) goes with it at once, so that the last instance of
// the plug-in closes without waiting for a hundred thousand paths to be freed one by one.
TEST_F (LibraryTest, ALibraryClosedDuringAPassOver100000PresetsIsGoneAtOnce)
{
    writeIndexOf (config, 100'000);
    ListedPresets files (config.userFolder);
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    ASSERT_EQ (library->count(), 100'000);
    ASSERT_TRUE (syncOnce (*library));
    ASSERT_EQ (library->scanStatus().lastError, "");
    ASSERT_EQ (library->count(), 100'000) << "every listed preset is known";
    ASSERT_EQ (files.reads, 0);

    // Half way through the next pass: every known row read, half of the folders listed.
    const int listsBefore = files.lists;
    library->startRescan();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (files.lists < listsBefore + 50 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    ASSERT_GE (files.lists, listsBefore + 50);
    ASSERT_TRUE (library->scanStatus().scanning);

    // CPU time, which a busy machine hardly changes, of every thread: the closing one's and the
    // worker's while it is waited for.
    double wallMs = 0;
    const double cpuMs = pemo::test::processCpuMilliseconds ([&]
    {
        const auto start = std::chrono::steady_clock::now();
        library.reset();
        wallMs = millisecondsSince (start);
    });
    std::cout << "Library closed during a pass over 100,000 presets: " << cpuMs << " ms of CPU, " << wallMs << " ms\n";
    RecordProperty ("close_cpu_ms", std::to_string (cpuMs));
    EXPECT_LT (cpuMs, 15.0);
    EXPECT_LT (wallMs, 1000.0);
}

// What an editor asks of the library as it opens (whether it is open, the instance's current
// preset), while the folder sync begins a pass over a root of 100,000 indexed presets: it never
// waits for the sync's reading of what the index holds.
TEST_F (LibraryTest, TheEditorsOpeningWaitsAtMost50MillisecondsBesideASyncOf100000Presets)
{
    writeIndexOf (config, 100'000);
    // One file, read once the root's rows are in and its folder is listed: the read waits, so
    // that the pass writes nothing while the openings are timed.
    writePreset (userFile ("New.pmskivpreset"), "New");

    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    ASSERT_EQ (library->count(), 100'000);

    const auto current = config.userFolder + "/Folder 7/Preset 4207.pmskivpreset";
    double longest = 0;
    int openingsDuringTheRead = 0;
    files.blockReadsOf ("New.pmskivpreset");
    const struct ReleaseAtTheEnd
    {
        FaultyFileSystem& files;
        ~ReleaseAtTheEnd() { files.release(); }
    } releaseAtTheEnd { files };
    library->startRescan();
    while (files.reads == 0)
    {
        const bool syncRunning = library->scanStatus().scanning;
        bool opened = false;
        std::optional<PresetRow> row;
        // Time waiting for a CPU on a busy machine is left out; a wait for the lock counts.
        const double waited = pemo::test::millisecondsHeld ([&]
        {
            opened = library->isOpen();
            row = library->findByPath (current);
        });
        ASSERT_TRUE (opened);
        ASSERT_TRUE (row.has_value());
        longest = std::max (longest, waited);
        if (syncRunning && files.reads == 0)
            ++openingsDuringTheRead;
    }
    std::cout << "Longest opening beside the sync: " << longest << " ms (" << openingsDuringTheRead << " while it read the index)\n";
    RecordProperty ("longest_opening_ms", std::to_string (longest));
    EXPECT_GE (openingsDuringTheRead, 3);
    EXPECT_LE (longest, 50.0) << "over " << openingsDuringTheRead << " openings";
}

// The root's rows are read in steps, and every step counts: a second pass over more unchanged
// files than one step reads finds each of them known, reads none and deletes none.
TEST_F (LibraryTest, ARootOfMoreRowsThanOneReadingStepIsKnownWhole)
{
    const int presets = int (PresetSync::knownRowsPerStep) + 150;
    for (int i = 0; i < presets; ++i)
        writePreset (userFile ("Folder " + std::to_string (i % 3) + "/P" + std::to_string (i) + ".pmskivpreset"), "P" + std::to_string (i));

    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());
    ASSERT_TRUE (syncOnce (*library));
    ASSERT_EQ (library->count(), presets);
    ASSERT_EQ (library->scanStatus().errors, 0) << library->scanStatus().lastError;

    const auto before = library->scanStatus();
    files.reads = 0;
    ASSERT_TRUE (syncOnce (*library));
    const auto after = library->scanStatus();
    EXPECT_EQ (files.reads, 0);
    EXPECT_EQ (after.filesSeen - before.filesSeen, presets);
    EXPECT_EQ (after.filesChanged, before.filesChanged);
    EXPECT_EQ (after.rowsWritten, before.rowsWritten);
    EXPECT_EQ (after.rowsRemoved, before.rowsRemoved);
    EXPECT_EQ (library->count(), presets);
}
