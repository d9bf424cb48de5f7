// The folder sync over 10,000 generated preset files in 100 folders, a fifth of them factory
// presets inside the user folder as the plug-in lays them out: the first index, a pass with
// nothing changed, and a pass after touching 1 % of the files. Each is measured without the
// pause between folders and with it (25 ms, as the library runs it). Then one file of 400,000
// tags: the library's first pass over it while a search runs every 5 ms (the longest search a
// counter), and the library closed at points into that pass.
#include "Database.h"
#include "JuceFileSystem.h"
#include "PresetCodec.h"
#include "PresetIndex.h"
#include "PresetLibrary.h"
#include "PresetSync.h"
#include "TextFolding.h"

#include <benchmark/benchmark.h>

#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

using namespace pemo::db;
namespace fs = std::filesystem;

namespace
{
// Together 10,000 files. Every fifth folder is a factory folder, which makes 20 folders and 2,000
// files.
constexpr int folderCount = 100;
constexpr int filesPerFolder = 100;

struct Tree
{
    std::string base, user, factory;
    std::vector<std::string> files;
};

// Writes the files on the first call only; later calls return the same tree. The benchmarks share
// it, and touchOnePercent changes file times in it but neither paths nor contents.
const Tree& presetTree()
{
    static Tree tree = []
    {
        Tree t;
        auto base = (fs::temp_directory_path() / "pemo-sync-bench-XXXXXX").string();
        if (mkdtemp (base.data()) == nullptr)
            throw std::runtime_error ("no temporary folder");
        t.base = base;
        t.user = base + "/presets";
        t.factory = t.user + "/Factory";
        std::atexit ([] { fs::remove_all (presetTree().base); });

        std::mt19937 random (1);
        const char* tags[] = { "Bass", "Lead", "Pad", "Keys", "Drums", "FX", "Ambient", "Techno" };
        for (int f = 0; f < folderCount; ++f)
        {
            // 20 % of the folders are factory folders.
            const auto folder = (f % 5 == 0 ? t.factory : t.user) + "/Folder " + std::to_string (f);
            fs::create_directories (folder);
            for (int i = 0; i < filesPerFolder; ++i)
            {
                PresetFile preset;
                preset.product = "pemo-skiv";
                preset.pluginVersion = "2026.10.120";
                // Numbered across the whole tree: folder 5, file 7 is "Preset 507", stored under
                // Factory. The file is named after the preset, so no two files share a name.
                preset.name = "Preset " + std::to_string (f * filesPerFolder + i);
                preset.author = "Bench";
                preset.description = "Generated for the folder sync benchmark";
                preset.tags = { tags[random() % 8], tags[random() % 8] };
                preset.data.assign (1500, static_cast<std::uint8_t> (i));
                const auto path = folder + "/" + preset.name + ".pmskivpreset";
                // The temporary stream is destroyed at the end of this statement, which flushes
                // and closes the file before its path is recorded.
                std::ofstream (path, std::ios::binary) << PmPresetCodec::encode (preset);
                t.files.push_back (path);
            }
        }
        return t;
    }();
    return tree;
}

struct SyncSetup
{
    // Starts from an empty index, so the first runOnce has every file to read. The write-ahead log
    // and shared-memory files go with the database, since they belong to the old one. All setups
    // use the same path, so one must be destroyed before the next is made.
    explicit SyncSetup (int pauseMs)
    {
        const auto& tree = presetTree();
        fs::remove (tree.base + "/pemo.db");
        fs::remove (tree.base + "/pemo.db-wal");
        fs::remove (tree.base + "/pemo.db-shm");
        if (! database.open (tree.base + "/pemo.db", OpenOptions {}) || ! registerNormFunction (database) || ! index.ensureSchema ("bench"))
            throw std::runtime_error ("cannot open the index");
        sync = std::make_unique<PresetSync> (index, mutex, files, codec, PresetSync::Roots { tree.user, tree.factory, {} }, counter,
                                             PresetSync::Tuning { 48, pauseMs });
    }

    // Runs one pass and returns its length in seconds, the unit SetIterationTime expects. The
    // count of finished runs is read before start(), so the loop waits for this pass and not for
    // an earlier one. Polling can add about 0.2 ms to the result.
    double runOnce()
    {
        const auto runs = sync->status().runsFinished;
        const auto start = std::chrono::steady_clock::now();
        sync->start();
        while (sync->status().runsFinished == runs || sync->status().scanning)
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    // The order matters: the index is built on the database, and sync, which works with the
    // members above it, comes last so that it is destroyed first.
    Database database;
    PresetIndex index { database, "pemo-skiv" };
    LibraryMutex mutex;
    pemo::ui::presets::JuceFileSystem files;
    PmPresetCodec codec { { ".pmskivpreset" } };
    std::atomic<std::int64_t> counter { 0 };
    std::unique_ptr<PresetSync> sync;
};

// Makes 100 random picks from the 10,000 files. A file can be picked twice, so slightly fewer than
// 100 may really change.
void touchOnePercent (std::mt19937& random)
{
    const auto& files = presetTree().files;
    for (size_t i = 0; i < files.size() / 100; ++i)
    {
        timeval now {};
        gettimeofday (&now, nullptr);
        // The first entry is the access time, the second the modification time. The latter lands 1
        // to 1000 seconds ahead of now, so it differs from the time the file was written even when
        // that was a moment ago.
        const timeval times[2] = { now, { now.tv_sec + 1 + long (random() % 1000), 0 } };
        utimes (files[random() % files.size()].c_str(), times);
    }
}

void firstIndex (benchmark::State& state)
{
    presetTree();
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new setup in each iteration, as a second pass over the same index would find nothing
        // new to read.
        SyncSetup setup (static_cast<int> (state.range (0)));
        state.ResumeTiming();
        state.SetIterationTime (setup.runOnce());
        state.counters["rows"] = double (setup.index.countForProduct());
        state.counters["errors"] = double (setup.sync->status().errors);
    }
}

void unchangedPass (benchmark::State& state)
{
    // This first pass fills the index and is not timed.
    SyncSetup setup (static_cast<int> (state.range (0)));
    setup.runOnce();
    for (auto _ : state)
        state.SetIterationTime (setup.runOnce());
    state.counters["rows_written"] = double (setup.sync->status().rowsWritten);
}

void passAfterTouchingOnePercent (benchmark::State& state)
{
    SyncSetup setup (static_cast<int> (state.range (0)));
    setup.runOnce();
    std::mt19937 random (5);
    // Read after the filling pass, so the difference below covers the timed passes alone.
    const auto before = setup.sync->status().rowsWritten;
    for (auto _ : state)
    {
        state.PauseTiming();
        touchOnePercent (random);
        state.ResumeTiming();
        state.SetIterationTime (setup.runOnce());
    }
    state.counters["rows_per_pass"] = double (setup.sync->status().rowsWritten - before) / double (state.iterations());
}

//==============================================================================
double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

// A library whose user folder holds one preset of 400,000 distinct five-letter tags (3.6 MB) and
// one small one; each library made starts without an index.
struct ManyTagsFolder
{
    ManyTagsFolder()
    {
        auto base = (fs::temp_directory_path() / "pemo-many-tags-bench-XXXXXX").string();
        if (mkdtemp (base.data()) == nullptr)
            throw std::runtime_error ("no temporary folder");
        config.product = "pemo-skiv";
        config.pluginVersion = "2026.10.120";
        // The index has a folder of its own, apart from the presets, so freshLibrary can delete it
        // whole without touching them.
        config.dbPath = base + "/data/pemo.db";
        config.userFolder = base + "/presets";
        config.factoryFolder = base + "/presets/Factory";
        config.extensions = { ".pmskivpreset" };
        fs::create_directories (config.userFolder);

        PresetFile preset;
        preset.product = "pemo-skiv";
        preset.name = "Many Tags";
        preset.data = { 1, 2, 3 };
        for (int i = 0; i < 400'000; ++i)
        {
            // Writes i in base 36 into the four places after the "t", from the right: 1000 is 27 *
            // 36 + 28, giving "t00rs". Four digits reach 1,679,615, so the 400,000 tags are all
            // distinct.
            std::string tag = "t0000";
            for (int n = i, at = 4; n > 0 && at > 0; n /= 36, --at)
                tag[size_t (at)] = "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
            preset.tags.push_back (std::move (tag));
        }
        std::ofstream (config.userFolder + "/Many Tags.pmskivpreset", std::ios::binary) << PmPresetCodec::encode (preset);
        // The same object is reused: product and data carry over, while name and tags are
        // replaced.
        preset.name = "Small";
        preset.tags = { "Tiny" };
        std::ofstream (config.userFolder + "/Small.pmskivpreset", std::ios::binary) << PmPresetCodec::encode (preset);
        folder = base;
    }

    ~ManyTagsFolder() { fs::remove_all (folder); }

    // Deletes the index folder, so the library returned by an earlier call must be destroyed
    // first. The new one uses the files member and must not outlive this object.
    std::unique_ptr<PresetLibrary> freshLibrary()
    {
        fs::remove_all (fs::path (config.dbPath).parent_path());
        auto library = std::make_unique<PresetLibrary> (config, files);
        if (! library->open())
            throw std::runtime_error ("cannot open the library");
        return library;
    }

    // Meant for a library from freshLibrary after its first startRescan: it compares with one
    // finished run, not with a count taken beforehand as SyncSetup::runOnce does.
    static void waitForFirstRun (PresetLibrary& library)
    {
        while (library.scanStatus().runsFinished < 1 || library.scanStatus().scanning)
            std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    std::string folder;
    LibraryConfig config;
    pemo::ui::presets::JuceFileSystem files;
};

void manyTagsPass (benchmark::State& state)
{
    ManyTagsFolder folder;
    // Plain variables written by the search thread; this thread reads them only after a join.
    double longestSearch = 0.0;
    int searches = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto library = folder.freshLibrary();
        std::atomic<bool> ended { false };
        // The thread uses the library through the local pointer, so it has to be joined before the
        // library is reset. It starts before the pass, so the first searches may meet an empty
        // index.
        std::thread searching ([&]
        {
            PresetQuery query;
            query.text = "small";
            while (! ended)
            {
                const auto start = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize (library->search (query));
                longestSearch = std::max (longestSearch, millisecondsSince (start));
                ++searches;
                // The pause follows each search, so the interval is 5 ms plus the time the search
                // took.
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        library->startRescan();
        ManyTagsFolder::waitForFirstRun (*library);
        state.SetIterationTime (millisecondsSince (start) / 1000.0);

        state.PauseTiming();
        ended = true;
        searching.join();
        // Closes the library before the next freshLibrary deletes its database.
        library.reset();
        state.ResumeTiming();
    }
    state.counters["longest_search_ms"] = longestSearch;
    state.counters["searches_per_pass"] = double (searches) / double (state.iterations());
}

// The argument is how many milliseconds into the pass the library closes.
void closeDuringManyTagsPass (benchmark::State& state)
{
    ManyTagsFolder folder;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto library = folder.freshLibrary();
        library->startRescan();
        std::this_thread::sleep_for (std::chrono::milliseconds (state.range (0)));
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        // Only the destructor is timed. If the pass has already ended by then, this measures
        // closing an idle library.
        library.reset();
        state.SetIterationTime (millisecondsSince (start) / 1000.0);
    }
}
} // namespace

// The argument is the pause between folders in milliseconds.
BENCHMARK (firstIndex)->Arg (0)->Arg (25)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (unchangedPass)->Arg (0)->Arg (25)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (passAfterTouchingOnePercent)->Arg (0)->Arg (25)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (manyTagsPass)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
// Four points spread over the pass, as the cost of closing may depend on what the pass is doing at
// that moment.
BENCHMARK (closeDuringManyTagsPass)->Arg (10)->Arg (60)->Arg (200)->Arg (450)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);

BENCHMARK_MAIN();
