#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Whether every sample of the buffer is a finite number: no NaN and no infinity.
bool allSamplesFinite (const juce::AudioBuffer<float>& buffer) noexcept;

// Sets every sample of the buffer that is NaN or infinite to 0.
void silenceNonFiniteSamples (juce::AudioBuffer<float>& buffer) noexcept;
