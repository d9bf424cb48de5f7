#pragma once

#include <juce_dsp/juce_dsp.h>

// The yardstick of the audio benchmarks: a stereo block split at 250 and 2500 Hz with JUCE's
// Linkwitz-Riley filters into three band buffers and summed again, as plainly as JUCE's filters
// do it. The engine benchmark runs it in-process; the reference VST3 wraps it for the hosted one.
class BareSplit
{
public:
    void prepare (double sampleRate, int maximumBlockSize)
    {
        const juce::dsp::ProcessSpec processSpec { sampleRate, (juce::uint32) juce::jmax (1, maximumBlockSize), 2 };
        for (auto* filter : { &lowSplit, &highSplit, &lowAllpass })
        {
            filter->prepare (processSpec);
            filter->reset();
        }
        lowAllpass.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
        lowSplit.setCutoffFrequency (250.0f);
        highSplit.setCutoffFrequency (2500.0f);
        lowAllpass.setCutoffFrequency (2500.0f);
        for (auto* band : { &low, &mid, &high })
            band->setSize (2, juce::jmax (1, maximumBlockSize));
    }

    // Splits and sums the block's first two channels in place.
    void process (juce::AudioBuffer<float>& block)
    {
        const int numChannels = juce::jmin (2, block.getNumChannels());
        const int numSamples = block.getNumSamples();
        for (auto* band : { &low, &mid, &high })
            band->setSize (2, numSamples, false, false, true);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* in = block.getReadPointer (ch);
            float* l = low.getWritePointer (ch);
            float* m = mid.getWritePointer (ch);
            float* h = high.getWritePointer (ch);
            for (int i = 0; i < numSamples; ++i)
            {
                float lowPart, upperPart;
                lowSplit.processSample (ch, in[i], lowPart, upperPart);
                highSplit.processSample (ch, upperPart, m[i], h[i]);
                l[i] = lowAllpass.processSample (ch, lowPart);
            }
        }
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* out = block.getWritePointer (ch);
            const float* l = low.getReadPointer (ch);
            const float* m = mid.getReadPointer (ch);
            const float* h = high.getReadPointer (ch);
            for (int i = 0; i < numSamples; ++i)
                out[i] = m[i] + l[i] + h[i];
        }
    }

private:
    juce::dsp::LinkwitzRileyFilter<float> lowSplit, highSplit, lowAllpass;
    juce::AudioBuffer<float> low, mid, high;
};
