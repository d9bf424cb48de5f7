#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// The magnitude spectrum of a real frame of 2^order samples, bins 0 .. 2^(order-1). The frame
// is transformed as a complex signal of half its length (even samples real, odd samples
// imaginary) and the two halves are separated afterwards: half the work of JUCE's real-only
// transform, which transforms a real frame as a complex signal of its full length.
class RealFft
{
public:
    explicit RealFft (int order);

    int getSize() const noexcept { return size; }

    // frame: getSize() samples; magnitudes: getSize() / 2 + 1 values.
    void magnitudes (const float* frame, float* magnitudes) const noexcept;

private:
    int size;
    juce::dsp::FFT halfTransform;
    std::vector<float> twiddleRe, twiddleIm;                 // e^(-2 pi i k / size), k < size / 2
    mutable std::vector<juce::dsp::Complex<float>> spectrum; // the half-length transform

    // The half-length transform apart in real and imaginary parts, forwards (Z[k]) and
    // mirrored (Z[-k]), so that the separation runs as plain arithmetic on arrays.
    mutable std::vector<float> re, im, mirroredRe, mirroredIm;
};
