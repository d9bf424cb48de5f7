#include "SkivEngine.h"

DetectionSnapshot SkivEngine::buildDetectionSnapshot (bool /*sidechainPresent*/) const noexcept
{
    return {};
}

void SkivEngine::detectBeforeSplit (const DetectionSnapshot&, const juce::AudioBuffer<float>&,
                                    const juce::AudioBuffer<float>*, const NoteTriggerList&) noexcept
{
}

void SkivEngine::detectAfterSplit (int, const DetectionSnapshot&, const juce::AudioBuffer<float>&,
                                   const juce::AudioBuffer<float>*) noexcept
{
}
