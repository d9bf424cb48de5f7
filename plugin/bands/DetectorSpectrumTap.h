#pragma once

#include "DetectorFeed.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

// One of the detector view's spectra: drains a detector feed of the engine and turns every
// 1024 samples into 256 display levels over a logarithmic frequency axis from 20 Hz to half
// the sample rate. Fixed size: nothing is allocated after construction.
class DetectorSpectrumTap
{
public:
    static constexpr int fftOrder = 10;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numLevels = 256;

    explicit DetectorSpectrumTap (DetectorFeed& feed);

    // One editor tick: counts the tick, then analyses everything ready in the feed. True when
    // the displayed levels changed.
    bool drain (double sampleRate);
    // Throws away what waits in the feed, unanalysed, and the window begun (the view switched
    // to this tap, or does not show it).
    void discard();

    const std::array<float, numLevels>& getLevels() const noexcept { return levels; }
    // Ticks since a frame last completed.
    int getStaleTicks() const noexcept { return staleTicks; }

    // The frequency of display level i at a sample rate (48 kHz when it is not positive).
    static float levelFrequency (int index, double sampleRate);
    // Display level of a transform magnitude: -80..0 dB relative to 1024 maps to 0..1.
    static float levelOfMagnitude (float magnitude);

private:
    bool analyseFrame (double sampleRate);
    void updateBins (double sampleRate);

    DetectorFeed& feed;
    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, true };
    std::array<float, fftSize> frame {};
    std::array<float, 2 * fftSize> fftData {};
    std::array<float, numLevels> levels {};
    std::array<int, numLevels> bins {};
    double binsRate = -1.0;
    int fill = 0;
    int staleTicks = 0;
};
