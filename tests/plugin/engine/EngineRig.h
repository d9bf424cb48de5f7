#pragma once

#include "EngineParameters.h"
#include "SkivEngine.h"

#include <memory>

namespace pemo::test
{
// An engine bound to a set of raw parameters, run over whole signals in blocks.
struct EngineRig
{
    EngineParameters parameters;
    std::unique_ptr<SkivEngine> engine = std::make_unique<SkivEngine>();

    EngineRig() { engine->attachParameters (parameters.lookup()); }

    void setActiveBands (bool low, bool high)
    {
        parameters.set ("band_low_active", low ? 1.0f : 0.0f);
        parameters.set ("band_high_active", high ? 1.0f : 0.0f);
    }

    // Processes the signal in place, block by block; calls afterBlock with each block's index.
    template <typename AfterBlock>
    void run (juce::AudioBuffer<float>& signal, int blockSize, juce::AudioBuffer<float>* sidechain, AfterBlock&& afterBlock)
    {
        int index = 0;
        for (int start = 0; start < signal.getNumSamples(); start += blockSize, ++index)
        {
            const int length = std::min (blockSize, signal.getNumSamples() - start);
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, length);
            juce::AudioBuffer<float> sidechainBlock;
            if (sidechain != nullptr)
                sidechainBlock.setDataToReferTo (sidechain->getArrayOfWritePointers(), sidechain->getNumChannels(), start, length);
            engine->process (block, sidechain != nullptr ? &sidechainBlock : nullptr, nullptr);
            afterBlock (index);
        }
    }

    void run (juce::AudioBuffer<float>& signal, int blockSize, juce::AudioBuffer<float>* sidechain = nullptr)
    {
        run (signal, blockSize, sidechain, [] (int) {});
    }
};

inline juce::AudioBuffer<float> noise (int numChannels, int numSamples, int seed, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (seed);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);
    return buffer;
}

inline juce::AudioBuffer<float> sine (int numChannels, int numSamples, double frequency, double sampleRate, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
    return buffer;
}
} // namespace pemo::test
