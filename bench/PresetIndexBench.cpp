// Search latency of the preset index over generated libraries of 10,000 and 100,000 presets.
// Each iteration runs the same 200 queries of one to three words; the counters give the
// median and 95th percentile of one query in milliseconds.
#include "Database.h"
#include "PresetIndex.h"
#include "TextFolding.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>

using namespace pemo::db;

namespace
{
// The last two adjectives hold a letter outside ASCII, written as UTF-8 bytes, so the generated
// names are not all plain ASCII.
const char* const adjectives[] = { "Deep", "Warm", "Dark", "Bright", "Soft", "Hard", "Wide", "Lush", "Dusty", "Glass",
                                   "Metal", "Analog", "Digital", "Broken", "Frozen", "Liquid", "Vintage", "Modern",
                                   "Hollow", "Rough", "Silky", "Crisp", "Fat", "Thin", "Noisy", "Clean", "Wet", "Dry",
                                   "Rising", "Falling", "Cr\xc3\xa8me", "\xc3\x96lpad" };
const char* const nouns[] = { "Bass", "Lead", "Pad", "Keys", "Pluck", "Arp", "Drone", "Chord", "Stab", "Sweep", "Gate",
                              "Pulse", "Wobble", "Choir", "Strings", "Brass", "Organ", "Bell", "Kick", "Snare", "Hats",
                              "Groove", "Shuffle", "Tremolo", "Sidechain", "Pump", "Swell", "Ducker", "Stutter", "Glitch" };
// "Ambient" must stay in this list, because two modes of searchLatency filter by it. With 30 names
// and one to three picks per preset, about 6.5 % of the presets carry it.
const char* const tagNames[] = { "Bass", "Lead", "Pad", "Keys", "Drums", "FX", "Ambient", "Techno", "House", "Trap",
                                 "Cinematic", "Lo-Fi", "Rhythmic", "Smooth", "Hard", "Subtle", "Extreme", "Slow",
                                 "Fast", "Sync", "Free", "MIDI", "Sidechain", "Stereo", "Mono", "Vintage", "Modern",
                                 "Experimental", "Classic", "Init" };
const char* const authors[] = { "Ana Berg", "Jon Lake", "Mia Stone", "Pemo", "Kai Wu", "Lea Roth", "Sam Oak",
                                "Ida Fern", "Olle Dahl", "Noor Haddad", "Taro Ito", "Eva Lind" };

// Taking the array by reference lets N be deduced, so a list can grow without a separate count to
// keep in step.
template <size_t N>
const char* pick (const char* const (&list)[N], std::mt19937& random)
{
    return list[random() % N];
}

// The index works on the database, so the database is declared first and destroyed last.
struct GeneratedIndex
{
    std::string folder;
    Database database;
    std::unique_ptr<PresetIndex> index;
    std::vector<PresetQuery> queries;
};

// Builds the library for a size on the first call and returns the same one afterwards, so the
// benchmarks of one size share it and must leave its rows and queries unchanged. Callers fetch it
// before their timing loop, which keeps the build out of the figures.
GeneratedIndex& generatedIndex (int presets)
{
    static std::map<int, std::unique_ptr<GeneratedIndex>> built;
    auto& slot = built[presets];
    if (slot != nullptr)
        return *slot;

    slot = std::make_unique<GeneratedIndex>();
    auto& g = *slot;
    auto base = (std::filesystem::temp_directory_path() / "pemo-bench-XXXXXX").string();
    if (mkdtemp (base.data()) == nullptr)
        throw std::runtime_error ("no temporary folder");
    g.folder = base;
    // Registered after the static map was constructed, so it runs before the map is destroyed.
    // Each size registers it again; a second run finds the folders gone, which remove_all accepts.
    std::atexit ([] { for (auto& [n, index] : built) std::filesystem::remove_all (index->folder); });

    if (! g.database.open (g.folder + "/pemo.db", OpenOptions {}) || ! registerNormFunction (g.database))
        throw std::runtime_error ("cannot open the index");
    g.index = std::make_unique<PresetIndex> (g.database, "pemo-skiv");
    if (! g.index->ensureSchema ("2026.10.120"))
        throw std::runtime_error ("cannot create the schema");

    std::mt19937 random (static_cast<unsigned> (presets));
    Transaction transaction (g.database);
    for (int i = 0; i < presets; ++i)
    {
        PresetRow row;
        row.is_factory = i % 5 == 0;
        row.root = row.is_factory ? "/presets/Factory" : "/presets";
        row.name = std::string (pick (adjectives, random)) + " " + pick (nouns, random) + " " + std::to_string (i % 97);
        // The running number keeps paths distinct where names repeat. Preset 205 is a factory row
        // in /presets/Factory/folder5, its name ends in 11 (205 % 97) and its file name in "11
        // 205".
        row.path = row.root + "/folder" + std::to_string (i % 100) + "/" + row.name + " " + std::to_string (i) + ".pmskivpreset";
        row.author = pick (authors, random);
        row.description = "Generated preset number " + std::to_string (i);
        row.mtime = 1700000000000 + i;
        row.size_bytes = 2000 + i % 300;
        const int tagCount = 1 + int (random() % 3);
        for (int t = 0; t < tagCount; ++t)
            row.tags.push_back (pick (tagNames, random));
        if (! g.index->upsertRow (row))
            throw std::runtime_error ("cannot write a row: " + g.index->lastError());
    }
    if (! transaction.commit())
        throw std::runtime_error ("cannot commit");
    // Gathers the statistics SQLite's query planner uses, so it has to follow the inserts.
    g.database.exec ("ANALYZE");

    // A fixed seed, not the library size, so both sizes answer the same 200 queries and their
    // times can be compared.
    std::mt19937 queryRandom (200);
    for (int q = 0; q < 200; ++q)
    {
        PresetQuery query;
        const int words = 1 + int (queryRandom() % 3);
        for (int w = 0; w < words; ++w)
        {
            // The cut below leaves at least three bytes and removes at least one: "Sidechain" has
            // nine, so a draw of 10 gives 3 + 10 % 6 = 7, "Sidecha". Words of up to four bytes
            // stay whole.
            std::string word = queryRandom() % 2 ? pick (nouns, queryRandom) : pick (adjectives, queryRandom);
            // People type the start of a word as often as the whole of it.
            if (queryRandom() % 2 && word.size() > 4)
                word.resize (3 + queryRandom() % (word.size() - 3));
            if (w > 0)
                query.text += ' ';
            query.text += lowerAscii (word);
        }
        g.queries.push_back (std::move (query));
    }
    return g;
}

// Sorts the caller's vector in place and needs at least one value. With 600 latencies (200
// queries, three iterations) p50 is element 300 and p95 element 570.
void reportPercentiles (benchmark::State& state, std::vector<double>& latencies)
{
    std::sort (latencies.begin(), latencies.end());
    const auto at = [&] (double fraction) { return latencies[std::min (latencies.size() - 1, size_t (fraction * double (latencies.size())))]; };
    state.counters["p50_ms"] = at (0.50);
    state.counters["p95_ms"] = at (0.95);
    state.counters["max_ms"] = latencies.back();
}

enum class Mode
{
    page,
    pageWithTag,
    tagCounts,
    tagCountsWithTag,
    mostUsedTags,                          // the browser's filter chips: the 500 most used
};

void searchLatency (benchmark::State& state, Mode mode)
{
    auto& g = generatedIndex (static_cast<int> (state.range (0)));
    std::vector<double> latencies;
    size_t rows = 0;
    for (auto _ : state)
    {
        // A copy, so the tag set below does not stay in the shared queries for the modes that run
        // later.
        for (auto query : g.queries)
        {
            if (mode == Mode::pageWithTag || mode == Mode::tagCountsWithTag)
                query.tags = { "Ambient" };

            // The clock starts after the copy and the tag, but the result is destroyed before it
            // is read again, so freeing the rows counts towards the latency.
            const auto start = std::chrono::steady_clock::now();
            if (mode == Mode::page || mode == Mode::pageWithTag)
                rows += g.index->list (query).size();
            else if (mode == Mode::mostUsedTags)
                rows += g.index->mostUsedTags (query, 500).size();
            else
                rows += g.index->tagCounts (query).size();
            latencies.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        }
    }
    benchmark::DoNotOptimize (rows);
    // In the tag modes this is the average number of tags returned, not of presets.
    state.counters["rows_per_query"] = double (rows) / double (latencies.size());
    reportPercentiles (state, latencies);
}

// One latency covers the listing and the tag counts together, so it is not comparable with a
// single query of searchLatency.
void emptyQueryLatency (benchmark::State& state)
{
    auto& g = generatedIndex (static_cast<int> (state.range (0)));
    std::vector<double> latencies;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (g.index->list (PresetQuery {}));
        benchmark::DoNotOptimize (g.index->tagCounts (PresetQuery {}));
        latencies.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }
    reportPercentiles (state, latencies);
}
} // namespace

BENCHMARK_CAPTURE (searchLatency, page, Mode::page)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (searchLatency, page_with_tag, Mode::pageWithTag)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (searchLatency, tag_counts, Mode::tagCounts)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (searchLatency, tag_counts_with_tag, Mode::tagCountsWithTag)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (searchLatency, most_used_tags, Mode::mostUsedTags)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->Iterations (3);
// An iteration yields one latency here instead of 200, hence the higher count: with 50 values p95
// is element 47.
BENCHMARK (emptyQueryLatency)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->Iterations (50);

BENCHMARK_MAIN();
