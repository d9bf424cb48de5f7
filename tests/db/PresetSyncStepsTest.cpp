// Preset files with very many tags (a broken generator's, a hostile download's): indexed
// quickly, in steps short enough that a search always gets in between, and a pass that stops
// at once when asked.
#include "IndexFixture.h"
#include "LibraryFixture.h"
#include "ThreadState.h"
#include "WorkTime.h"

#include <algorithm>
#include <filesystem>
#include <functional>

using namespace pemo::db;
using namespace pemo::db::test;
using pemo::test::millisecondsSince;
namespace fs = std::filesystem;

namespace
{
// "t" and four base-36 digits: distinct tags of five characters.
std::vector<std::string> distinctTags (int count)
{
    std::vector<std::string> tags;
    tags.reserve (size_t (count));
    for (int i = 0; i < count; ++i)
    {
        std::string tag = "t0000";
        for (int n = i, at = 4; n > 0 && at > 0; n /= 36, --at)
            tag[size_t (at)] = "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
        tags.push_back (std::move (tag));
    }
    return tags;
}

constexpr int manyTags = 400'000;

// One preset file of about 3.6 MB that carries 400,000 tags.
std::string manyTagsPreset()
{
    PresetFile preset;
    preset.product = "pemo-skiv";
    preset.name = "Many Tags";
    preset.tags = distinctTags (manyTags);
    preset.data = { 1, 2, 3 };
    return PmPresetCodec::encode (preset);
}

void removeIndex (const std::string& dbPath)
{
    for (const char* suffix : { "", "-wal", "-shm" })
        fs::remove (dbPath + suffix);
}
} // namespace

TEST_F (LibraryTest, AFileOfManyTagsIndexesQuicklyWhileSearchesGetIn)
{
    writePreset (userFile ("Small.pmskivpreset"), "Small", { "Tiny" });
    const auto text = manyTagsPreset();
    ASSERT_LT (std::int64_t (text.size()), PresetSync::maxFileSize);
    writeText (userFile ("Many Tags.pmskivpreset"), text);

    FaultyFileSystem files;
    auto library = makeLibrary (files);
    ASSERT_TRUE (library->open());

    // The message thread searches all the while, far more often than anyone types. Measured as
    // held, without the searching thread's own wait for a CPU on a busy machine: a search behind
    // one step that wrote all 400,000 tags at once waited some 300 ms.
    std::atomic<bool> passEnded { false };
    double longestSearch = 0;
    int searches = 0;
    std::thread searching ([&]
    {
        PresetQuery query;
        query.text = "small";
        while (! passEnded)
        {
            std::vector<PresetRow> found;
            longestSearch = std::max (longestSearch, pemo::test::millisecondsHeld ([&] { found = library->search (query); }));
            ++searches;
            EXPECT_LE (found.size(), 1u);   // until the pass has met it, nothing
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });

    // The pass in the CPU time of the process (the searches' included), which a busy machine
    // hardly changes: about half a second; with the tags compared pairwise it took 100 s.
    bool finished = false;
    const auto pass = pemo::test::processCpuMilliseconds ([&] {
        library->startRescan();
        finished = waitForRuns (*library, 1);
    });
    passEnded = true;
    searching.join();
    ASSERT_TRUE (finished);

    EXPECT_LT (pass, 2000.0);
    EXPECT_LT (longestSearch, 150.0) << "over " << searches << " searches";
    EXPECT_EQ (library->scanStatus().errors, 0) << library->scanStatus().lastError;
    EXPECT_EQ (queryOne (config.dbPath, "SELECT COUNT(*) FROM preset_tags"), std::to_string (manyTags + 1));
    const auto row = library->findByPath (userFile ("Many Tags.pmskivpreset"));
    ASSERT_TRUE (row.has_value());
    EXPECT_EQ (row->size_bytes, std::int64_t (text.size()));
    EXPECT_EQ (row->tags.size(), size_t (manyTags));

    // Every tag is stored and filters, the last one too.
    PresetQuery byTag;
    byTag.tags = { distinctTags (manyTags).back() };
    EXPECT_EQ (library->count(), 2);
    EXPECT_EQ (library->tagCounts (byTag).size(), size_t (manyTags));
}

TEST_F (LibraryTest, ClosingDuringAPassOverManyTagsTakesATenthOfASecond)
{
    writePreset (userFile ("Small.pmskivpreset"), "Small");
    const auto text = manyTagsPreset();
    writeText (userFile ("Many Tags.pmskivpreset"), text);

    // Into the read and decoding, the tag cleaning, the writes of the tags.
    for (const int delay : { 10, 60, 200, 450 })
    {
        // The close waits for the rest of the step in progress: its CPU time, which other
        // programs' share of the machine leaves alone, is the measure (a close behind one step
        // over all the tags took 170 ms), and the wall time only has to show that nothing else
        // is waited for. A busy machine's memory traffic still slows the CPU work itself at
        // times: a slow close is tried again, which a close that waits for more than its step
        // never gets under the bound.
        double closing = 1.0e9;
        for (int attempt = 0; attempt < 3 && closing >= 100.0; ++attempt)
        {
            removeIndex (config.dbPath);
            {
                FaultyFileSystem files;
                auto library = makeLibrary (files);
                ASSERT_TRUE (library->open());
                library->startRescan();
                std::this_thread::sleep_for (std::chrono::milliseconds (delay));
                const auto start = std::chrono::steady_clock::now();
                closing = std::min (closing, pemo::test::processCpuMilliseconds ([&] { library.reset(); }));
                EXPECT_LT (millisecondsSince (start), 1000.0) << "closed " << delay << " ms into the pass";
            }

            // Whatever the stop left, the next pass completes.
            FaultyFileSystem files;
            auto library = makeLibrary (files);
            ASSERT_TRUE (library->open());
            ASSERT_TRUE (syncOnce (*library));
            EXPECT_EQ (queryOne (config.dbPath, "SELECT COUNT(*) FROM preset_tags"), std::to_string (manyTags)) << delay;
            EXPECT_EQ (queryOne (config.dbPath, "SELECT size_bytes FROM presets WHERE name = 'Many Tags'"), std::to_string (text.size()));
        }
        EXPECT_LT (closing, 100.0) << "closed " << delay << " ms into the pass";
    }
}

namespace
{
// The real file system, with a look at the index whenever the sync checks a file again under
// the library mutex: that is between two of its steps.
class WatchedFileSystem : public pemo::ui::presets::JuceFileSystem
{
public:
    std::function<void (const std::string&)> onStat;

    std::optional<FileInfo> stat (const std::string& path) override
    {
        if (onStat)
            onStat (path);
        return JuceFileSystem::stat (path);
    }
};

// A folder sync of its own over one folder, writing at most four tags per step.
struct SteppedSyncTest : IndexTest
{
    void SetUp() override
    {
        IndexTest::SetUp();
        folder = pemo::test::makeTemporaryFolder ("steps");
    }

    std::unique_ptr<PresetSync> makeSync()
    {
        return std::make_unique<PresetSync> (index, mutex, files, codec, PresetSync::Roots { folder, {}, {} }, counter,
                                             PresetSync::Tuning { 48, 0, 4 });
    }

    static void runOnce (PresetSync& sync)
    {
        const auto runs = sync.status().runsFinished;
        sync.start();
        while (sync.status().runsFinished == runs || sync.status().scanning)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // The row of a file and its tags as another connection sees them: what is committed.
    std::string committed (const std::string& name)
    {
        Database other;
        if (! other.open (path, OpenOptions {}))
            return "<no database>";
        const auto size = queryText (other, "SELECT size_bytes FROM presets WHERE name = '" + name + "'");
        const auto tags = queryText (other, "SELECT COUNT(*) FROM preset_tags WHERE preset_id = (SELECT id FROM presets WHERE name = '" + name + "')");
        return size + "/" + tags;
    }

    std::string file (const std::string& name) const { return pemo::ui::presets::JuceFileSystem().join (folder, name + ".pmskivpreset"); }

    std::string folder;
    LibraryMutex mutex;
    WatchedFileSystem files;
    PmPresetCodec codec { { ".pmskivpreset" } };
    std::atomic<std::int64_t> counter { 0 };
};
} // namespace

TEST_F (SteppedSyncTest, ARowOfManyTagsIsMarkedUnfinishedUntilItsLastStep)
{
    writeText (file ("Ten"), presetText ("Ten", distinctTags (10)));
    writeText (file ("Two"), presetText ("Two", { "a", "b" }));
    const auto size = std::to_string (fs::file_size (file ("Ten")));

    std::vector<std::string> seen;
    files.onStat = [&] (const std::string& statted)
    {
        if (statted == file ("Ten"))
            seen.push_back (committed ("Ten"));
    };
    auto sync = makeSync();
    runOnce (*sync);
    files.onStat = nullptr;

    // Four tags a step: between the steps the row is marked and its tags come in; its own size
    // comes with the last of them.
    ASSERT_GE (seen.size(), 3u);
    EXPECT_EQ (seen.front(), "<no row>/0");
    for (size_t i = 1; i < seen.size(); ++i)
    {
        EXPECT_EQ (seen[i].rfind ("-1/", 0), 0u) << seen[i];
        if (i > 1)
        {
            EXPECT_GT (std::stoi (seen[i].substr (3)), std::stoi (seen[i - 1].substr (3)));
        }
    }
    EXPECT_EQ (committed ("Ten"), size + "/10");
    EXPECT_EQ (committed ("Two"), std::to_string (fs::file_size (file ("Two"))) + "/2");
    EXPECT_EQ (sync->status().rowsWritten, 2);
    EXPECT_TRUE (ftsIntact (db));

    // A file that now carries fewer tags loses the others over several steps.
    writeText (file ("Ten"), presetText ("Ten", { "only" }));
    touch (file ("Ten"), 5);
    runOnce (*sync);
    EXPECT_EQ (index.rowByPath (file ("Ten"))->tags, std::vector<std::string> { "only" });
    EXPECT_EQ (committed ("Ten"), std::to_string (fs::file_size (file ("Ten"))) + "/1");

    // A vanished file's tags go in steps too, and its row with the last of them.
    writeText (file ("Ten"), presetText ("Ten", distinctTags (10)));
    touch (file ("Ten"), 9);
    runOnce (*sync);
    ASSERT_EQ (committed ("Ten"), size + "/10");
    fs::remove (file ("Ten"));
    runOnce (*sync);
    EXPECT_EQ (committed ("Ten"), "<no row>/0");
    EXPECT_EQ (queryText (db, "SELECT COUNT(*) FROM preset_tags"), "2");
    EXPECT_EQ (sync->status().rowsRemoved, 1);
    EXPECT_EQ (sync->status().errors, 0) << sync->status().lastError;
    EXPECT_TRUE (ftsIntact (db));
}

TEST_F (SteppedSyncTest, AStoppedWriteIsCompletedByTheNextPass)
{
    writeText (file ("Ten"), presetText ("Ten", distinctTags (10)));
    const auto size = std::to_string (fs::file_size (file ("Ten")));

    // Closed between two steps of the row: what was committed stays, marked unfinished. The
    // step waits until the close has begun: the closing thread asleep, waiting for the worker,
    // has asked it to stop.
    {
        auto sync = makeSync();
        const auto closer = pemo::test::currentThreadId();
        std::atomic<bool> betweenSteps { false }, closing { false };
        int stats = 0;
        files.onStat = [&] (const std::string& statted)
        {
            if (statted == file ("Ten") && ++stats == 2)
            {
                betweenSteps = true;
                while (! closing)
                    std::this_thread::yield();
                EXPECT_TRUE (pemo::test::waitUntilAsleep (closer));
            }
        };
        sync->start();
        while (! betweenSteps)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        closing = true;
        sync.reset();
        files.onStat = nullptr;
    }
    const auto left = committed ("Ten");
    ASSERT_EQ (left.rfind ("-1/", 0), 0u) << left;
    EXPECT_GT (std::stoi (left.substr (3)), 0);
    EXPECT_LT (std::stoi (left.substr (3)), 10);

    auto sync = makeSync();
    runOnce (*sync);
    EXPECT_EQ (committed ("Ten"), size + "/10");
    EXPECT_EQ (sync->status().filesChanged, 1);
    EXPECT_TRUE (ftsIntact (db));
}
