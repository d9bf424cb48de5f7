// The engine's cost per stereo frame at 48 kHz, beside a bare three-band split and sum built
// from the same JUCE filters: the defaults, three bands cycling freely, three bands each with
// an audio detector, and three bands restarted by MIDI; and the detectors' own parts: one
// spectrum, and one detector with and without its band-pass. Run by hand, pinned to one core:
//   taskset -c 3 build/bench/skiv_engine_bench --benchmark_counters_tabular=true
#include "BareSplit.h"
#include "EngineParameters.h"
#include "FluxOnsetDetector.h"
#include "RealFft.h"
#include "SkivEngine.h"
#include "TransientDetector.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

// One second of stereo noise that every case plays from, block after block.
const juce::AudioBuffer<float>& sourceAudio()
{
    static const auto audio = []
    {
        juce::AudioBuffer<float> buffer (2, (int) sampleRate);
        juce::Random random (1);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
        return buffer;
    }();
    return audio;
}

// Copies the next block of the source into the work buffer.
struct BlockFeed
{
    int position = 0;

    void next (juce::AudioBuffer<float>& block)
    {
        const auto& source = sourceAudio();
        const int n = block.getNumSamples();
        if (position + n > source.getNumSamples())
            position = 0;
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, source, ch, position, n);
        position += n;
    }
};

void reportFrames (benchmark::State& state, int blockSize)
{
    const double frames = (double) state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t) frames);
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}

// The baseline: split at 250 and 2500 Hz into three band buffers and sum them again.
void bareSplit (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    const int blockSize = (int) state.range (0);

    BareSplit split;
    split.prepare (sampleRate, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    BlockFeed feed;
    for (auto _ : state)
    {
        feed.next (block);
        split.process (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    reportFrames (state, blockSize);
}

void runEngine (benchmark::State& state, pemo::test::EngineParameters& parameters, const juce::MidiBuffer& midi = {})
{
    juce::ScopedNoDenormals noDenormals;
    const int blockSize = (int) state.range (0);

    auto engine = std::make_unique<SkivEngine>();
    engine->attachParameters (parameters.lookup());
    engine->prepare (sampleRate, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    auto blockMidi = midi;
    BlockFeed feed;
    for (auto _ : state)
    {
        feed.next (block);
        engine->process (block, nullptr, &blockMidi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    reportFrames (state, blockSize);
}

// The defaults: only the mid band, "Sync" at a quarter note, no split.
void engineDefaults (benchmark::State& state)
{
    pemo::test::EngineParameters parameters;
    runEngine (state, parameters);
}

// All three bands, each cycling freely.
void engineThreeBandsFree (benchmark::State& state)
{
    pemo::test::EngineParameters parameters;
    parameters.set ("band_low_active", 1.0f);
    parameters.set ("band_high_active", 1.0f);
    runEngine (state, parameters);
}

void activateAllBands (pemo::test::EngineParameters& parameters)
{
    parameters.set ("band_low_active", 1.0f);
    parameters.set ("band_high_active", 1.0f);
    parameters.setForAllBands ("skiv_trigger", 1.0f);
}

// The worst case: all three bands restarted by their own audio detector, each behind a
// band-pass of its own.
void engineThreeDetectors (benchmark::State& state)
{
    pemo::test::EngineParameters parameters;
    activateAllBands (parameters);
    const float lowEdges[] = { 60.0f, 500.0f, 3000.0f };
    for (int band = 0; band < numBands; ++band)
    {
        parameters.setForBand ("sc_freq", band, lowEdges[band]);
        parameters.setForBand ("sc_size", band, 0.4f);
    }
    runEngine (state, parameters);
}

// All three bands restarted by MIDI, with four note-ons in every block.
void engineMidiTriggers (benchmark::State& state)
{
    pemo::test::EngineParameters parameters;
    activateAllBands (parameters);
    parameters.setForAllBands ("sc_source", 2.0f);
    parameters.setForAllBands ("skiv_env_mode", 0.0f);

    juce::MidiBuffer midi;
    const int blockSize = (int) state.range (0);
    for (int i = 0; i < 4; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 5 * i, (juce::uint8) 100), i * blockSize / 4);
    runEngine (state, parameters, midi);
}

// One detector spectrum: the magnitudes of a 1024-sample frame, as every hop computes them.
void detectorSpectrum (benchmark::State& state)
{
    RealFft transform (FluxOnsetDetector::fftOrder);
    std::vector<float> frame ((size_t) transform.getSize()), magnitudes ((size_t) transform.getSize() / 2 + 1);
    const auto& source = sourceAudio();
    std::copy_n (source.getReadPointer (0), frame.size(), frame.begin());
    for (auto _ : state)
    {
        transform.magnitudes (frame.data(), magnitudes.data());
        benchmark::DoNotOptimize (magnitudes.data());
        benchmark::ClobberMemory();
    }
}

// One band's detector on its own, hearing the stereo input: the whole range (the pre-filter and
// the analysis alone) and behind the band-pass the detectors of the three-detector rows use.
void oneDetector (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    const bool bandPassed = state.range (0) != 0;
    const int blockSize = (int) state.range (1);
    pemo::test::EngineParameters parameters;
    if (bandPassed)
    {
        parameters.setForBand ("sc_freq", Band::Mid, 500.0f);
        parameters.setForBand ("sc_size", Band::Mid, 0.4f);
    }
    TransientDetector detector;
    detector.attachParameters (parameters.lookup(), Band::Mid);
    detector.prepare (sampleRate, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    BlockFeed feed;
    for (auto _ : state)
    {
        feed.next (block);
        benchmark::DoNotOptimize (detector.processBlock (block, false, true));
    }
    reportFrames (state, blockSize);
}
} // namespace

BENCHMARK (bareSplit)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (engineDefaults)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (engineThreeBandsFree)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (engineThreeDetectors)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (engineMidiTriggers)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (detectorSpectrum);
BENCHMARK (oneDetector)->ArgNames ({ "bandPass", "block" })->Args ({ 0, 32 })->Args ({ 1, 32 })->Args ({ 0, 512 })->Args ({ 1, 512 });

BENCHMARK_MAIN();
