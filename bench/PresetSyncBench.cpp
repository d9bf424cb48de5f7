// The folder sync over 10,000 generated preset files in 100 folders, a fifth of them factory
// presets inside the user folder as the plug-in lays them out: the first index, a pass with
// nothing changed, and a pass after touching 1 % of the files. Each is measured without the
// pause between folders and with it (25 ms, as the library runs it).
#include "Database.h"
#include "JuceFileSystem.h"
#include "PresetCodec.h"
#include "PresetIndex.h"
#include "PresetSync.h"
#include "TextFolding.h"

#include <benchmark/benchmark.h>

#include <sys/time.h>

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
constexpr int folderCount = 100;
constexpr int filesPerFolder = 100;

struct Tree
{
    std::string base, user, factory;
    std::vector<std::string> files;
};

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
                preset.name = "Preset " + std::to_string (f * filesPerFolder + i);
                preset.author = "Bench";
                preset.description = "Generated for the folder sync benchmark";
                preset.tags = { tags[random() % 8], tags[random() % 8] };
                preset.data.assign (1500, static_cast<std::uint8_t> (i));
                const auto path = folder + "/" + preset.name + ".pmskivpreset";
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

    double runOnce()
    {
        const auto runs = sync->status().runsFinished;
        const auto start = std::chrono::steady_clock::now();
        sync->start();
        while (sync->status().runsFinished == runs || sync->status().scanning)
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    Database database;
    PresetIndex index { database, "pemo-skiv" };
    LibraryMutex mutex;
    pemo::ui::presets::JuceFileSystem files;
    PmPresetCodec codec { { ".pmskivpreset" } };
    std::atomic<std::int64_t> counter { 0 };
    std::unique_ptr<PresetSync> sync;
};

void touchOnePercent (std::mt19937& random)
{
    const auto& files = presetTree().files;
    for (size_t i = 0; i < files.size() / 100; ++i)
    {
        timeval now {};
        gettimeofday (&now, nullptr);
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
        SyncSetup setup (static_cast<int> (state.range (0)));
        state.ResumeTiming();
        state.SetIterationTime (setup.runOnce());
        state.counters["rows"] = double (setup.index.countForProduct());
        state.counters["errors"] = double (setup.sync->status().errors);
    }
}

void unchangedPass (benchmark::State& state)
{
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
} // namespace

// The argument is the pause between folders in milliseconds.
BENCHMARK (firstIndex)->Arg (0)->Arg (25)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (unchangedPass)->Arg (0)->Arg (25)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (passAfterTouchingOnePercent)->Arg (0)->Arg (25)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

BENCHMARK_MAIN();
