#include "CrossoverSplit.h"

#include <algorithm>

void CrossoverSplit::prepare (double sampleRate, int maximumBlockSize)
{
    const int samples = std::max (1, maximumBlockSize);
    const juce::dsp::ProcessSpec processSpec { sampleRate, (juce::uint32) samples, 2 };

    for (auto* filter : { &lowSplit, &highSplit, &lowAllpass })
        filter->prepare (processSpec);
    lowAllpass.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
    reset();

    for (auto& buffer : bands)
    {
        buffer.setSize (2, samples);
        buffer.clear();
    }
}

void CrossoverSplit::reset()
{
    for (auto* filter : { &lowSplit, &highSplit, &lowAllpass })
        filter->reset();
}

void CrossoverSplit::setCutoffs (float lowHz, float highHz)
{
    // Recomputing the coefficients costs a tan(); most blocks keep the cutoffs they had.
    if (lowSplit.getCutoffFrequency() != lowHz)
        lowSplit.setCutoffFrequency (lowHz);
    if (highSplit.getCutoffFrequency() != highHz)
    {
        highSplit.setCutoffFrequency (highHz);
        lowAllpass.setCutoffFrequency (highHz);
    }
}

void CrossoverSplit::sizeBands (std::initializer_list<int> indices, int numChannels, int numSamples) noexcept
{
    // Most blocks keep the size of the last one.
    for (int index : indices)
    {
        auto& buffer = bands[(size_t) index];
        if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != numSamples)
            buffer.setSize (numChannels, numSamples, false, false, true);
    }
}

void CrossoverSplit::splitThree (const juce::AudioBuffer<float>& input, int numChannels, int numSamples) noexcept
{
    sizeBands ({ 0, 1, 2 }, numChannels, numSamples);
    const int present = std::min (input.getNumChannels(), numChannels);

    for (int ch = 0; ch < present; ++ch)
    {
        const float* in = input.getReadPointer (ch);
        float* low = bands[0].getWritePointer (ch);
        float* mid = bands[1].getWritePointer (ch);
        float* high = bands[2].getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
        {
            float lowPart, upperPart;
            lowSplit.processSample (ch, in[i], lowPart, upperPart);
            highSplit.processSample (ch, upperPart, mid[i], high[i]);
            low[i] = lowAllpass.processSample (ch, lowPart);
        }
    }

    // A mono side-chain under a stereo main bus: the second channel of each band is silent.
    for (auto& buffer : bands)
        for (int ch = present; ch < numChannels; ++ch)
            buffer.clear (ch, 0, numSamples);
}

void CrossoverSplit::splitAtLow (const juce::AudioBuffer<float>& input, int numChannels, int numSamples) noexcept
{
    splitTwo (lowSplit, 0, 1, input, numChannels, numSamples);
}

void CrossoverSplit::splitAtHigh (const juce::AudioBuffer<float>& input, int numChannels, int numSamples) noexcept
{
    splitTwo (highSplit, 1, 2, input, numChannels, numSamples);
}

void CrossoverSplit::splitTwo (juce::dsp::LinkwitzRileyFilter<float>& filter, int lowerBand, int upperBand,
                               const juce::AudioBuffer<float>& input, int numChannels, int numSamples) noexcept
{
    sizeBands ({ lowerBand, upperBand }, numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* in = input.getReadPointer (ch);
        float* lower = bands[(size_t) lowerBand].getWritePointer (ch);
        float* upper = bands[(size_t) upperBand].getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            filter.processSample (ch, in[i], lower[i], upper[i]);
    }
}
