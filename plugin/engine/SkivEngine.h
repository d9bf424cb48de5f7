#pragma once

#include "BandState.h"
#include "SkivParameterIds.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The three-band shaping engine. Everything but the read accessors runs on the audio thread.
class SkivEngine
{
public:
    SkivEngine() = default;

    void prepare (double sampleRate, int maximumBlockSize);
    void release();

    // One block, in place. sidechain and midi may be null.
    void process (juce::AudioBuffer<float>& main,
                  juce::AudioBuffer<float>* sidechain,
                  juce::MidiBuffer* midi);

    // Binds the engine to the parameter tree's raw values; called once after the tree exists.
    void attachParameters (const RawParameterLookup& lookup);

    BandState& bandState (int band) noexcept { return bands[(size_t) clampBand (band)]; }
    const BandState& bandState (int band) const noexcept { return bands[(size_t) clampBand (band)]; }

    double getSampleRate() const noexcept { return sampleRate; }

private:
    static int clampBand (int band) noexcept { return band == Band::Low || band == Band::High ? band : Band::Mid; }

    std::array<BandState, numBands> bands;
    double sampleRate = 44100.0;
};
