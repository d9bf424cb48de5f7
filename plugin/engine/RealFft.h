#pragma once

#include "VectorClones.h"

#include <cstddef>
#include <vector>

// The magnitude spectrum of a real frame of 2^order samples, bins 0 .. 2^(order-1). The frame
// is transformed as a complex signal of half its length (even samples real, odd samples
// imaginary) and the two halves are separated afterwards.
//
// The half-length transform is our own: a self-sorting (Stockham) radix-8 decimation in
// frequency, so the half length is a power of eight, at least 512 (an order of 10, 13 ...).
// It keeps real and imaginary parts in separate arrays and works on eight samples at once in
// explicit vectors. The first pass reads the frame itself (windowed, from its two pieces) and
// writes its results transposed, so that every later pass reads and writes runs of eight
// neighbouring samples; the last one needs no twiddle factors, and the bins come out in order.
// The separation then takes bins k and half - k together, which share most of their arithmetic.
// Every twiddle factor is worked out once, in the constructor, laid out in the order the passes
// read them.
class RealFft
{
public:
    explicit RealFft (int order);

    int getSize() const noexcept { return size; }

    // frame: getSize() samples; magnitudes: getSize() / 2 + 1 values.
    void magnitudes (const float* frame, float* magnitudes) const noexcept;

    // The magnitudes of a frame whose sample i is window[i] times the i-th of the samples of
    // first (firstLength of them, a multiple of getSize() / 8) followed by those of second.
    void windowedMagnitudes (const float* window, const float* first, int firstLength, const float* second,
                             float* magnitudes) const noexcept;

private:
    // Each of the two entry points has a body built into an AVX2 copy and a plain one (see
    // VectorClones.h); the rest of the transform is part of those bodies. The AVX2 copy is the
    // wide one, which works on vectors of eight floats; the plain one works on pairs of vectors
    // of four, as its registers hold four.
    template <bool wide>
    SKIV_VECTOR_BODY void magnitudesBody (const float* frame, float* magnitudes) const noexcept;
    SKIV_VECTOR_AVX2 void magnitudesAvx2 (const float* frame, float* magnitudes) const noexcept;
    void magnitudesPlain (const float* frame, float* magnitudes) const noexcept;
    template <bool wide>
    SKIV_VECTOR_BODY void windowedMagnitudesBody (const float* window, const float* first, int firstLength,
                                                  const float* second, float* magnitudes) const noexcept;
    SKIV_VECTOR_AVX2 void windowedMagnitudesAvx2 (const float* window, const float* first, int firstLength,
                                                  const float* second, float* magnitudes) const noexcept;
    void windowedMagnitudesPlain (const float* window, const float* first, int firstLength, const float* second,
                                  float* magnitudes) const noexcept;

    // The passes after the first, from its results in the first pair of work arrays; returns
    // which of the two pairs holds the half-length transform.
    template <bool wide>
    SKIV_VECTOR_BODY int laterPasses() const noexcept;

    // Bins 0 .. half of the frame from the half-length transform in work pair from.
    template <bool wide>
    SKIV_VECTOR_BODY void separate (int from, float* magnitudes) const noexcept;

    int size, half;

    // Every array of the transform lives in storage, each from a 64-byte boundary so that no
    // load of eight samples straddles two cache lines, and is named by where it starts there.
    // The offsets rather than pointers keep a copy of the object right.
    mutable std::vector<float> storage;
    float* at (size_t offset) const noexcept { return storage.data() + offset; }

    // The first pass's twiddle factors W^(r p) (W = e^(-2 pi i / half), r = 1..7), for each run of
    // eight butterflies p the seven factors' real parts and then their imaginary parts, in the
    // lane order the first pass reads its samples in.
    size_t firstTwiddles = 0;

    // A pass after the first: sub-transforms of length n at a stride of s, with
    // W^(r p) (W = e^(-2 pi i / n), r = 1..7) for each p < n / 8 as seven real and then seven
    // imaginary parts.
    struct Radix8Pass
    {
        int n = 0, stride = 0;
        size_t twiddles = 0;
    };
    std::vector<Radix8Pass> middlePasses;

    // The separation's W^k (W = e^(-2 pi i / size)) for k < half / 2 + 8: their real parts, then
    // their imaginary ones.
    size_t separationTwiddles = 0;

    // The two pairs of arrays the passes work between.
    size_t workRe[2] {}, workIm[2] {};
};
