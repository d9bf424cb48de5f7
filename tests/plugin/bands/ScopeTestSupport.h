#pragma once

// Pieces the scope and analyser tests share: a scope history filled with entries of chosen
// levels, and a processor playing noise (or a sine) into its scope history and analyser FIFO.
#include "BandColours.h"
#include "PemoSkivProcessor.h"
#include "ScopeHistory.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <memory>

namespace skiv::test
{
// One band's values in the entries written.
struct EntryLevels
{
    float in = 0.0f;
    float out = 0.0f;
    float gain = 1.0f;
};

// Heap-held: the rings are too large for a test's stack.
inline std::unique_ptr<ScopeHistory> makeScopeHistory (double sampleRate)
{
    auto history = std::make_unique<ScopeHistory>();
    history->prepare (sampleRate);
    return history;
}

// Writes count entries, each a block of one entry's samples of constant level per band, as the
// engine records them; triggerBand (if any) is marked on every entry.
inline void writeEntries (ScopeHistory& history, int count, const std::array<EntryLevels, 3>& levels, int triggerBand = -1)
{
    const int samples = history.getDecimation();
    std::array<juce::AudioBuffer<float>, 3> in, out;
    for (size_t b = 0; b < 3; ++b)
    {
        in[b].setSize (1, samples);
        out[b].setSize (1, samples);
        juce::FloatVectorOperations::fill (in[b].getWritePointer (0), levels[b].in, samples);
        juce::FloatVectorOperations::fill (out[b].getWritePointer (0), levels[b].out, samples);
    }
    for (int e = 0; e < count; ++e)
    {
        history.beginBlock (samples);
        for (int b = 0; b < 3; ++b)
        {
            history.setDetectorValues (b, 0.0f, 0.0f, b == triggerBand);
            history.captureInputPeaks (b, in[(size_t) b]);
            history.captureOutputPeaks (b, out[(size_t) b], levels[(size_t) b].gain);
        }
        history.endBlock (nullptr);
    }
}

inline void setParameter (PemoSkivProcessor& processor, const juce::String& id, float normalised)
{
    auto* parameter = processor.getParameterTree().getParameter (id);
    if (parameter == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

// Plays audio through the processor block by block, as a host's audio thread would.
class AudioPlayer
{
public:
    AudioPlayer (PemoSkivProcessor& p, double rate, int block) : processor (p), sampleRate (rate), blockSize (block)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        buffer.setSize (2, blockSize);
    }

    ~AudioPlayer() { processor.releaseResources(); }

    // White noise at the level, with bursts twice as loud for 20 ms every half second, so
    // that detectors listening for transients fire.
    void playNoise (double seconds, float level = 0.25f)
    {
        play (seconds, [this, level] (juce::int64 n) {
            const bool burst = (n % (juce::int64) (sampleRate / 2)) < (juce::int64) (sampleRate / 50);
            return (random.nextFloat() * 2.0f - 1.0f) * level * (burst ? 2.5f : 1.0f);
        });
    }

    void playSine (double seconds, double hz, float amplitude)
    {
        play (seconds, [this, hz, amplitude] (juce::int64 n) {
            return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) n / sampleRate);
        });
    }

    // Exactly this many samples, in one block.
    void playSilence (int numSamples)
    {
        juce::AudioBuffer<float> block (2, numSamples);
        block.clear();
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
        position += numSamples;
    }

    template <typename Source>
    void play (double seconds, Source&& source)
    {
        const auto total = (juce::int64) std::llround (seconds * sampleRate);
        juce::MidiBuffer midi;
        for (juce::int64 done = 0; done < total; done += blockSize)
        {
            const int n = (int) std::min<juce::int64> (blockSize, total - done);
            buffer.setSize (2, n, false, false, true);
            for (int i = 0; i < n; ++i)
            {
                const float v = source (position + i);
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }
            processor.processBlock (buffer, midi);
            position += n;
        }
    }

private:
    PemoSkivProcessor& processor;
    double sampleRate;
    int blockSize;
    juce::AudioBuffer<float> buffer;
    juce::Random random { 7 };
    juce::int64 position = 0;
};
} // namespace skiv::test
