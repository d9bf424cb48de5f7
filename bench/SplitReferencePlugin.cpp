// The yardstick of the hosted audio benchmark: a VST3 that only splits its stereo input at 250
// and 2500 Hz with JUCE's Linkwitz-Riley filters into three bands and sums them again, built with
// the plug-in's JUCE configuration and flags, so that what it costs in a host is the wrapper and
// the bare split.
#include "BareSplit.h"

#include <juce_audio_processors/juce_audio_processors.h>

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

    void prepareToPlay (double sampleRate, int maximumBlockSize) override { split.prepare (sampleRate, maximumBlockSize); }

    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        juce::ScopedNoDenormals noDenormals;
        split.process (buffer);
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
    BareSplit split;
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SplitReferenceProcessor();
}
