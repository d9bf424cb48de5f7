#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// Splits a signal into low, mid and high band buffers with fourth-order Linkwitz-Riley filters.
// The low band also passes an all-pass at the high crossover, so the three bands sum to a flat
// magnitude. One splitter serves the main input, another the side-chain.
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

private:
    void sizeBands (std::initializer_list<int> indices, int numChannels, int numSamples) noexcept;
    // One crossover, its low output into lowerBand and its high output into upperBand.
    void splitTwo (juce::dsp::LinkwitzRileyFilter<float>& filter, int lowerBand, int upperBand,
                   const juce::AudioBuffer<float>& input, int numChannels, int numSamples) noexcept;

    juce::dsp::LinkwitzRileyFilter<float> lowSplit, highSplit, lowAllpass;
    std::array<juce::AudioBuffer<float>, 3> bands;
};
