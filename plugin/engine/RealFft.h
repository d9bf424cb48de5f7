#pragma once

#include <vector>

// The magnitude spectrum of a real frame of 2^order samples, bins 0 .. 2^(order-1). The frame
// is transformed as a complex signal of half its length (even samples real, odd samples
// imaginary) and the two halves are separated afterwards.
//
// The half-length transform is our own: radix-4 decimation in frequency (one radix-2 stage
// first when the length is an odd power of two) over separate arrays of real and imaginary
// parts, with every twiddle factor worked out once in the constructor. Each stage is a plain
// loop over contiguous samples that the compiler runs on several at once; the result comes out
// in bit-reversed order, which the separation reads through a table.
class RealFft
{
public:
    explicit RealFft (int order);

    int getSize() const noexcept { return size; }

    // frame: getSize() samples; magnitudes: getSize() / 2 + 1 values.
    void magnitudes (const float* frame, float* magnitudes) const noexcept;

private:
    void transformHalf() const noexcept;

    // One radix-4 stage: butterflies over four samples a quarter block apart, and the twiddle
    // factors W^j, W^2j, W^3j of W = e^(-2 pi i / block) for j < quarter.
    struct Radix4Stage
    {
        int quarter = 0;
        std::vector<float> w1Re, w1Im, w2Re, w2Im, w3Re, w3Im;
    };

    int size, half;
    std::vector<float> radix2Re, radix2Im; // e^(-2 pi i j / half), j < half / 2; empty without a radix-2 stage
    std::vector<Radix4Stage> stages;       // largest quarter first
    std::vector<int> bitReversed;          // where bin k of the half-length transform ends up
    std::vector<int> mirroredBitReversed;  // where bin (half - k) mod half ends up
    std::vector<float> twiddleRe, twiddleIm; // e^(-2 pi i k / size), k < half

    // The half-length transform, in place, and its bins in order, forwards (Z[k]) and mirrored
    // (Z[-k]), so that the separation runs as plain arithmetic on arrays.
    mutable std::vector<float> re, im, zRe, zIm, mirroredRe, mirroredIm;
};
