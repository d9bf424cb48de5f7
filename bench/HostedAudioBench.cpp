// What the plug-in's audio costs as a host runs it: the built VST3 loaded through JUCE's VST3
// hosting, beside a bare Linkwitz-Riley three-band split and sum built as a VST3 with the same
// JUCE configuration and flags (SplitReferencePlugin.cpp). Stereo noise at 48 kHz goes through
// each in blocks of 32, 512 and 4096 samples on one thread pinned to one core; what counts is
// that thread's CPU time per second of audio, the median of five runs (the runs of all cases
// take turns, so that a change in the machine's load falls on all of them alike). Cases: the
// defaults, three bands cycling freely, and three bands each restarted by its own transient
// detector behind a band-pass of its own (the engine benchmark's cases).
//
//   build/bench/skiv_hosted_audio_bench [--cpu=N] [--seconds=S] [--runs=N]
//                                       [--plugin=other/Pemo Skiv.vst3] [--reference=other.vst3]
//
// --cpu picks the core (default: the last one the program may run on), --seconds the audio per
// run (default 30), --plugin another build of the bundle to measure against the same reference.
// It shows no window, but JUCE's GUI side connects to an X display when it starts (":0.0" when
// DISPLAY is unset) and the program dies if that display goes away: run it under xvfb-run -a on a
// shared machine. The plug-in runs with HOME and XDG_CONFIG_HOME in a temporary folder, so
// that no user default state changes what it does, and without its update check.
#include <juce_audio_processors/juce_audio_processors.h>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSizes[] = { 32, 512, 4096 };

struct Options
{
    juce::String plugin = PEMO_SKIV_VST3_BUNDLE;
    juce::String reference = SKIV_SPLIT_REFERENCE_VST3_BUNDLE;
    int cpu = -1;
    double seconds = 30.0;
    int runs = 5;
};

bool parse (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        const auto value = argument.fromFirstOccurrenceOf ("=", false, false);
        if (argument.startsWith ("--plugin="))
            options.plugin = value;
        else if (argument.startsWith ("--reference="))
            options.reference = value;
        else if (argument.startsWith ("--cpu="))
            options.cpu = value.getIntValue();
        else if (argument.startsWith ("--seconds="))
            options.seconds = value.getDoubleValue();
        else if (argument.startsWith ("--runs="))
            options.runs = value.getIntValue();
        else
        {
            std::fprintf (stderr, "unknown argument %s\n", argv[i]);
            return false;
        }
    }
    return options.seconds > 0.0 && options.runs > 0;
}

// The last core this program may run on: with nothing else pinned there, often the quietest.
int lastAllowedCpu()
{
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    if (sched_getaffinity (0, sizeof (allowed), &allowed) != 0)
        return 0;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
        if (CPU_ISSET (cpu, &allowed))
            return cpu;
    return 0;
}

bool pinCallingThread (int cpu)
{
    cpu_set_t set;
    CPU_ZERO (&set);
    CPU_SET (cpu, &set);
    return sched_setaffinity (0, sizeof (set), &set) == 0;
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& bundle, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle);
    if (found.isEmpty())
    {
        std::fprintf (stderr, "no VST3 plug-in in %s\n", bundle.toRawUTF8());
        return nullptr;
    }
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);
    if (instance == nullptr)
        std::fprintf (stderr, "%s does not load: %s\n", bundle.toRawUTF8(), error.toRawUTF8());
    return instance;
}

// Sets a parameter of a hosted instance by the plug-in's string id, through the VST3 id the
// wrapper makes of it (the id's hash with the top bit cleared), from the text a user would type.
bool setParameter (juce::AudioPluginInstance& instance, const juce::String& id, const juce::String& text)
{
    const auto vst3Id = juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
    for (auto* parameter : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == vst3Id)
            {
                parameter->setValueNotifyingHost (parameter->getValueForText (text));
                return true;
            }
    std::fprintf (stderr, "the plug-in has no parameter %s\n", id.toRawUTF8());
    return false;
}

struct Case
{
    const char* name;
    bool reference; // the bare split rather than the plug-in
    std::vector<std::pair<juce::String, juce::String>> parameters;
};

std::vector<Case> cases()
{
    std::vector<std::pair<juce::String, juce::String>> threeBands { { "band_low_active", "1" }, { "band_high_active", "1" } };
    auto detectors = threeBands;
    const char* suffixes[] = { "_low", "_mid", "_high" };
    const char* lowEdges[] = { "60", "500", "3000" };
    for (int band = 0; band < 3; ++band)
    {
        detectors.push_back ({ juce::String ("skiv_trigger") + suffixes[band], "Transient" });
        detectors.push_back ({ juce::String ("sc_freq") + suffixes[band], lowEdges[band] });
        detectors.push_back ({ juce::String ("sc_size") + suffixes[band], "0.4" });
    }
    return { { "bare split", true, {} },
             { "defaults", false, {} },
             { "three bands Free", false, threeBands },
             { "three detectors", false, detectors } };
}

// One instance at one block size, fed from one second of noise, block after block.
struct Player
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    const juce::AudioBuffer<float>* source = nullptr;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    int position = 0;
    std::vector<double> msPerSecond;

    void play (int numBlocks)
    {
        const int n = block.getNumSamples();
        for (int b = 0; b < numBlocks; ++b)
        {
            if (position + n > source->getNumSamples())
                position = 0;
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, *source, ch, position, n);
            position += n;
            midi.clear();
            instance->processBlock (block, midi);
        }
    }
};

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const size_t m = values.size() / 2;
    return values.size() % 2 == 1 ? values[m] : 0.5 * (values[m - 1] + values[m]);
}

int run (const Options& options)
{
    juce::AudioBuffer<float> noise (2, (int) sampleRate);
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);

    const auto allCases = cases();
    std::vector<std::vector<Player>> players (allCases.size());
    for (size_t c = 0; c < allCases.size(); ++c)
        for (const int blockSize : blockSizes)
        {
            Player player;
            player.instance = load (allCases[c].reference ? options.reference : options.plugin, blockSize);
            if (player.instance == nullptr)
                return 1;
            for (const auto& [id, text] : allCases[c].parameters)
                if (! setParameter (*player.instance, id, text))
                    return 1;
            player.instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
            player.instance->prepareToPlay (sampleRate, blockSize);
            player.source = &noise;
            player.block.setSize (2, blockSize);
            players[c].push_back (std::move (player));
        }

    const int cpu = options.cpu >= 0 ? options.cpu : lastAllowedCpu();
    bool pinned = false;
    std::thread audio ([&]
    {
        pinned = pinCallingThread (cpu);
        const juce::ScopedNoDenormals noDenormals;
        // A second of audio first: the parameters arrive and the detectors' thresholds settle.
        for (auto& row : players)
            for (auto& player : row)
                player.play ((int) sampleRate / player.block.getNumSamples());

        for (int r = 0; r < options.runs; ++r)
            for (auto& row : players)
                for (auto& player : row)
                {
                    const int numBlocks = std::max (1, (int) (options.seconds * sampleRate) / player.block.getNumSamples());
                    const double audioSeconds = numBlocks * player.block.getNumSamples() / sampleRate;
                    const double start = threadCpuSeconds();
                    player.play (numBlocks);
                    player.msPerSecond.push_back ((threadCpuSeconds() - start) * 1000.0 / audioSeconds);
                }
    });
    audio.join();

    std::printf ("CPU time of the audio thread per second of audio, 48 kHz stereo noise, median of %d runs of %g s\n",
                 options.runs, options.seconds);
    std::printf ("%s, %s\n", pinned ? ("pinned to CPU " + std::to_string (cpu)).c_str() : "NOT pinned", options.plugin.toRawUTF8());
    std::printf ("%-18s %6s %10s %17s %12s %9s\n", "case", "block", "ms per s", "runs' range", "x bare split", "x Free");
    for (size_t b = 0; b < std::size (blockSizes); ++b)
    {
        const double reference = median (players[0][b].msPerSecond);
        const double free = median (players[2][b].msPerSecond);
        for (size_t c = 0; c < allCases.size(); ++c)
        {
            const auto& times = players[c][b].msPerSecond;
            const double value = median (times);
            const auto [low, high] = std::minmax_element (times.begin(), times.end());
            std::printf ("%-18s %6d %10.3f %8.3f..%-8.3f %12.2f", allCases[c].name, blockSizes[b], value, *low, *high, value / reference);
            if (c == 3)
                std::printf (" %9.2f", value / free);
            std::printf ("\n");
        }
    }

    for (auto& row : players)
        for (auto& player : row)
            player.instance->releaseResources();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parse (argc, argv, options))
        return 2;

    const auto home = juce::File::createTempFile ("skiv-hosted-audio");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("PEMO_SKIV_UPDATE_CHECK", "off", 1);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = run (options);
    }
    home.deleteRecursively();
    return result;
}
