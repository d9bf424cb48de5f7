#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// Splits a signal into low, mid and high band buffers with fourth-order Linkwitz-Riley filters.
// The low band also passes an all-pass at the high crossover, so the three bands sum to a flat
// magnitude. One splitter serves the main input, another the side-chain.
//
// The filters are JUCE's Linkwitz-Riley filters, worked to the bit as JUCE works them sample by
// sample (the same coefficients, the same operations in the same order), but with both channels
// side by side in the lanes of one vector and every state in a register for the whole block:
// JUCE's filter reads and writes its states in memory at every sample, one channel after the
// other, which costs the split more than its arithmetic.
class CrossoverSplit
{
public:
    void prepare (double sampleRate, int maximumBlockSize);
    void reset();

    void setCutoffs (float lowHz, float highHz);

    // Each sets the band buffers it fills to numChannels channels (at most two) and numSamples
    // samples. splitThree leaves channels the input lacks silent; the two-band splits need an
    // input with numChannels channels.
    void splitThree (const juce::AudioBuffer<float>& input, int numChannels, int numSamples) noexcept;
    void splitAtLow (const juce::AudioBuffer<float>& input, int numChannels, int numSamples) noexcept;  // low, mid
    void splitAtHigh (const juce::AudioBuffer<float>& input, int numChannels, int numSamples) noexcept; // mid, high

    juce::AudioBuffer<float>& band (int index) noexcept { return bands[(size_t) index]; }
    const juce::AudioBuffer<float>& band (int index) const noexcept { return bands[(size_t) index]; }

    // A Linkwitz-Riley filter's coefficients and, per channel, the states of its two
    // state-variable sections (an all-pass uses the first only), as JUCE keeps them.
    struct Filter
    {
        void setCutoff (float hz, double sampleRate) noexcept;
        void reset() noexcept;

        float cutoff = 2000.0f;
        float g = 0.0f, r2 = 0.0f, h = 0.0f;
        float s1[2] {}, s2[2] {}, s3[2] {}, s4[2] {};
    };

private:
    void sizeBands (std::initializer_list<int> indices, int numChannels, int numSamples) noexcept;
    // One crossover, its low output into lowerBand and its high output into upperBand.
    void splitTwo (Filter& filter, int lowerBand, int upperBand, const juce::AudioBuffer<float>& input, int numChannels,
                   int numSamples) noexcept;

    double sampleRate = 44100.0;
    Filter lowSplit, highSplit, lowAllpass;
    std::array<juce::AudioBuffer<float>, 3> bands;
};
