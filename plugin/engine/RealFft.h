#pragma once

#include "VectorClones.h"

#include <vector>

// The magnitude spectrum of a real frame of 2^order samples, bins 0 .. 2^(order-1). The frame
// is transformed as a complex signal of half its length (even samples real, odd samples
// imaginary) and the two halves are separated afterwards.
//
// The half-length transform is our own: a self-sorting (Stockham) radix-4 decimation in
// frequency, with one radix-2 pass last when the length is an odd power of two. It keeps real
// and imaginary parts in separate arrays, works every pass from one pair of arrays into the
// other, and has every twiddle factor worked out once in the constructor, so that each pass is a
// plain loop over contiguous samples that the compiler runs on several at once, and the bins come
// out in order.
class RealFft
{
public:
    explicit RealFft (int order);

    int getSize() const noexcept { return size; }

    // frame: getSize() samples; magnitudes: getSize() / 2 + 1 values.
    void magnitudes (const float* frame, float* magnitudes) const noexcept;

    // The magnitudes of a frame whose sample i is window[i] times the i-th of the samples of
    // first (firstLength of them, an even number) followed by those of second.
    void windowedMagnitudes (const float* window, const float* first, int firstLength, const float* second,
                             float* magnitudes) const noexcept;

private:
    // Each of the two entry points has a body built into an AVX2 copy and a plain one (see
    // VectorClones.h); the rest of the transform is part of those bodies.
    SKIV_VECTOR_BODY void magnitudesBody (const float* frame, float* magnitudes) const noexcept;
    SKIV_VECTOR_AVX2 void magnitudesAvx2 (const float* frame, float* magnitudes) const noexcept;
    void magnitudesPlain (const float* frame, float* magnitudes) const noexcept;
    SKIV_VECTOR_BODY void windowedMagnitudesBody (const float* window, const float* first, int firstLength,
                                                  const float* second, float* magnitudes) const noexcept;
    SKIV_VECTOR_AVX2 void windowedMagnitudesAvx2 (const float* window, const float* first, int firstLength,
                                                  const float* second, float* magnitudes) const noexcept;
    void windowedMagnitudesPlain (const float* window, const float* first, int firstLength, const float* second,
                                  float* magnitudes) const noexcept;

    // The spectrum of the frame read into work[0]: consecutive sample pairs as one complex sample.
    SKIV_VECTOR_BODY void magnitudesOfWork (float* magnitudes) const noexcept;

    // Transforms work[0] and returns which of the two pairs of arrays holds the result.
    SKIV_VECTOR_BODY int transformHalf() const noexcept;

    // A radix-4 pass over sub-transforms of length n, each spread at a stride of s, with the
    // twiddle factors W^p, W^2p and W^3p of W = e^(-2 pi i / n) for p < n / 4; for a stride of 4
    // they are given for every sample s p + q (q < s) of the pass.
    struct Radix4Pass
    {
        int n = 0, stride = 0;
        std::vector<float> w1Re, w1Im, w2Re, w2Im, w3Re, w3Im;
    };

    int size, half;
    std::vector<Radix4Pass> passes;
    bool endsWithRadix2 = false;
    std::vector<float> twiddleRe, twiddleIm; // e^(-2 pi i k / size), k < half

    // The two pairs of arrays the passes work between.
    struct SplitComplex
    {
        std::vector<float> re, im;
    };
    mutable SplitComplex work[2];
};
