// The yardstick of the hosted audio benchmark: a VST3 that only splits its stereo input at 250
// and 2500 Hz with JUCE's Linkwitz-Riley filters into three bands and sums them again, built with
// the plug-in's JUCE configuration and flags, so that what it costs in a host is the wrapper and
// the bare split.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

namespace
{
class SplitReferenceProcessor final : public juce::AudioProcessor
{
public:
    SplitReferenceProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "Skiv Split Reference"; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
            && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

    void prepareToPlay (double sampleRate, int maximumBlockSize) override
    {
        const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) juce::jmax (1, maximumBlockSize), 2 };
        for (auto* filter : { &lowSplit, &highSplit, &lowAllpass })
        {
            filter->prepare (spec);
            filter->reset();
        }
        lowAllpass.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
        lowSplit.setCutoffFrequency (250.0f);
        highSplit.setCutoffFrequency (2500.0f);
        lowAllpass.setCutoffFrequency (2500.0f);
        for (auto* band : { &low, &mid, &high })
            band->setSize (2, juce::jmax (1, maximumBlockSize));
    }

    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        juce::ScopedNoDenormals noDenormals;
        const int numChannels = juce::jmin (2, buffer.getNumChannels());
        const int numSamples = buffer.getNumSamples();
        for (auto* band : { &low, &mid, &high })
            band->setSize (2, numSamples, false, false, true);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* in = buffer.getReadPointer (ch);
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
            float* out = buffer.getWritePointer (ch);
            const float* l = low.getReadPointer (ch);
            const float* m = mid.getReadPointer (ch);
            const float* h = high.getReadPointer (ch);
            for (int i = 0; i < numSamples; ++i)
                out[i] = m[i] + l[i] + h[i];
        }
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }

    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    juce::dsp::LinkwitzRileyFilter<float> lowSplit, highSplit, lowAllpass;
    juce::AudioBuffer<float> low, mid, high;
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SplitReferenceProcessor();
}
