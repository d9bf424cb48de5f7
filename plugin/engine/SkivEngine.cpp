#include "SkivEngine.h"

void SkivEngine::prepare (double newSampleRate, int /*maximumBlockSize*/)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    for (auto& band : bands)
        band.sampleRate = sampleRate;
}

void SkivEngine::release()
{
}

void SkivEngine::process (juce::AudioBuffer<float>& /*main*/,
                          juce::AudioBuffer<float>* /*sidechain*/,
                          juce::MidiBuffer* /*midi*/)
{
    // The shaping stages arrive with the band engine; until then audio passes untouched.
}

void SkivEngine::attachParameters (const RawParameterLookup& /*lookup*/)
{
}
