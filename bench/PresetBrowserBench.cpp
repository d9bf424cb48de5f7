// Opening the preset browser over a library of 10,000 and of 100,000 presets, and over one
// preset of 350,000 distinct tags (given as -350000): the time from
// constructing the browser to its first page of rows and tag chips on screen, and the longest
// single step the message thread took meanwhile (construction, the first poll, the delivery of
// the results). For comparison, the same first query asked on the calling thread, as a browser
// that queried on the message thread would.
//
// The index is written straight into a library file (no preset files), as the folder sync
// would have left it. Run it where a display exists: `xvfb-run -a build/bench/pemo_ui_preset_browser_bench`.
#include "PresetBrowser.h"
#include "PresetIndex.h"
#include "TextFolding.h"

#include "JuceFileSystem.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>

namespace juce
{
// JUCE's own step of the Linux message loop (defined in juce_events; not in its headers).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

using namespace pemo::db;

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

const char* const words[] = { "Deep", "Warm", "Dark", "Bright", "Soft", "Wide", "Lush", "Glass", "Analog", "Broken",
                              "Frozen", "Vintage", "Hollow", "Silky", "Bass", "Lead", "Pad", "Keys", "Pluck", "Drone",
                              "Chord", "Sweep", "Gate", "Pulse", "Tremolo", "Sidechain", "Pump", "Swell", "Stutter" };
const char* const tagNames[] = { "Bass", "Lead", "Pad", "Keys", "Drums", "FX", "Ambient", "Techno", "House", "Trap",
                                 "Cinematic", "Lo-Fi", "Rhythmic", "Smooth", "Hard", "Subtle", "Extreme", "Slow",
                                 "Fast", "Sync", "Free", "MIDI", "Sidechain", "Stereo", "Mono", "Vintage" };

class SilentHost : public pemo::ui::presets::PresetHost
{
public:
    std::vector<std::uint8_t> captureState() override { return {}; }
    void applyState (const void*, std::size_t) override {}
    std::string productSlug() override { return "pemo-skiv"; }
    std::string pluginVersion() override { return "2026.10.120"; }
    std::string defaultAuthor() override { return {}; }
};

struct GeneratedLibrary
{
    std::string folder;
    pemo::ui::presets::JuceFileSystem files;
    std::unique_ptr<PresetLibrary> library;
};

LibraryConfig configurationIn (const std::string& folder)
{
    LibraryConfig config;
    config.product = "pemo-skiv";
    config.pluginVersion = "2026.10.120";
    config.dbPath = folder + "/pemo.db";
    config.userFolder = folder + "/presets";
    config.factoryFolder = folder + "/presets/Factory";
    config.extensions = { ".pmskivpreset" };
    return config;
}

// The index file as the folder sync leaves it over that many presets, a fifth of them factory
// presets, one to three tags each; then a library opened on it. A negative number: three
// presets, one of which carries that many distinct tags.
GeneratedLibrary& generatedLibrary (int presets)
{
    static std::map<int, std::unique_ptr<GeneratedLibrary>> built;
    auto& slot = built[presets];
    if (slot != nullptr)
        return *slot;
    const int manyTags = presets < 0 ? -presets : 0;
    if (manyTags > 0)
        presets = 3;

    slot = std::make_unique<GeneratedLibrary>();
    auto& g = *slot;
    auto base = (std::filesystem::temp_directory_path() / "pemo-browser-bench-XXXXXX").string();
    if (mkdtemp (base.data()) == nullptr)
        throw std::runtime_error ("no temporary folder");
    g.folder = base;
    std::atexit ([] { for (auto& [n, generated] : built) std::filesystem::remove_all (generated->folder); });

    const auto config = configurationIn (g.folder);
    {
        Database database;
        PresetIndex index (database, config.product);
        if (! database.open (config.dbPath, OpenOptions {}) || ! registerNormFunction (database) || ! index.ensureSchema (config.pluginVersion))
            throw std::runtime_error ("cannot create the index");

        std::mt19937 random (static_cast<unsigned> (presets));
        const auto pick = [&random] (const auto& list) { return list[random() % std::size (list)]; };
        Transaction transaction (database);
        for (int i = 0; i < presets; ++i)
        {
            PresetRow row;
            row.product = config.product;
            row.is_factory = i % 5 == 0;
            row.root = row.is_factory ? config.factoryFolder : config.userFolder;
            row.name = std::string (pick (words)) + " " + pick (words) + " " + std::to_string (i % 97);
            row.path = row.root + "/Folder " + std::to_string (i % 100) + "/" + row.name + " " + std::to_string (i) + ".pmskivpreset";
            row.author = i % 3 == 0 ? "Pemo" : "Bench";
            row.description = "Generated preset number " + std::to_string (i);
            row.mtime = 1700000000000 + i;
            row.size_bytes = 2000 + i % 300;
            const int tagCount = 1 + int (random() % 3);
            for (int t = 0; t < tagCount; ++t)
                row.tags.push_back (pick (tagNames));
            for (int t = 0; i == 0 && t < manyTags; ++t)
                row.tags.push_back ("tag " + std::to_string (t));
            if (! index.upsertRow (row))
                throw std::runtime_error ("cannot write a row: " + index.lastError());
        }
        if (! transaction.commit())
            throw std::runtime_error ("cannot commit");
    }

    g.library = std::make_unique<PresetLibrary> (config, g.files);
    if (! g.library->open())
        throw std::runtime_error ("cannot open the library: " + g.library->lastError());
    return g;
}

void reportPercentiles (benchmark::State& state, const char* name, std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    state.counters[std::string (name) + "_p50_ms"] = values[values.size() / 2];
    state.counters[std::string (name) + "_max_ms"] = values.back();
}

// From constructing the browser until it shows its first page, as the editor opens it: built,
// sized and shown, then polled from a 30 Hz timer while the messages run.
void openToFirstPage (benchmark::State& state)
{
    auto& g = generatedLibrary (static_cast<int> (state.range (0)));
    SilentHost host;
    std::vector<double> firstPage, longestStep;
    size_t rows = 0, chips = 0;

    for (auto _ : state)
    {
        double longest = 0.0;
        const auto timedStep = [&longest] (auto&& step)
        {
            const auto start = Clock::now();
            auto result = step();
            longest = std::max (longest, millisecondsSince (start));
            return result;
        };

        const auto opened = Clock::now();
        auto browser = timedStep ([&]
        {
            auto made = std::make_unique<pemo::ui::presets::PresetBrowser> (*g.library, host, "PRESETS", "Pemo Skiv");
            made->setSize (1000, 700);
            made->setVisible (true);
            made->poll();
            return made;
        });
        auto nextPoll = Clock::now() + std::chrono::milliseconds (33);
        while (browser->isWaitingForResults())
        {
            if (! timedStep ([] { return juce::dispatchNextMessageOnSystemQueue (true); }))
                std::this_thread::sleep_for (std::chrono::microseconds (100));
            if (Clock::now() >= nextPoll)
            {
                timedStep ([&] { browser->poll(); return true; });
                nextPoll += std::chrono::milliseconds (33);
            }
        }
        firstPage.push_back (millisecondsSince (opened));
        longestStep.push_back (longest);
        rows = browser->getListState().rows.size();
        chips = browser->getListState().tagCounts.size();

        state.PauseTiming();
        browser.reset();
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = double (rows);
    state.counters["tag_chips"] = double (chips);
    reportPercentiles (state, "first_page", firstPage);
    reportPercentiles (state, "message_thread_step", longestStep);
}

// The same first page asked on the calling thread: the listing, the tag counts and the total.
void firstQueryOnTheCallingThread (benchmark::State& state)
{
    auto& g = generatedLibrary (static_cast<int> (state.range (0)));
    std::vector<double> latencies;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        benchmark::DoNotOptimize (g.library->search (PresetQuery {}));
        benchmark::DoNotOptimize (g.library->tagCounts (PresetQuery {}));
        benchmark::DoNotOptimize (g.library->count());
        latencies.push_back (millisecondsSince (start));
    }
    reportPercentiles (state, "query", latencies);
}
} // namespace

BENCHMARK (openToFirstPage)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->Iterations (20);
// One preset of 350,000 distinct tags.
BENCHMARK (openToFirstPage)->Arg (-350000)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (firstQueryOnTheCallingThread)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->Iterations (20);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // A GUI program without a JUCE application: otherwise the first X error ends the process.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
