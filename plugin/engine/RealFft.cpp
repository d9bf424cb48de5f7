#include "RealFft.h"

#include "VectorClones.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace
{
// e^(-2 pi i k step / n) for k < count, worked out in double.
void twiddles (int count, int n, int step, std::vector<float>& re, std::vector<float>& im)
{
    re.resize ((size_t) count);
    im.resize ((size_t) count);
    for (int k = 0; k < count; ++k)
    {
        const double phase = -2.0 * std::numbers::pi * (double) k * step / (double) n;
        re[(size_t) k] = (float) std::cos (phase);
        im[(size_t) k] = (float) std::sin (phase);
    }
}

// The passes are written as functions of separate, non-overlapping arrays, so that the compiler
// knows it may run them on several samples at once; they are inlined where they are called.

// One radix-4 butterfly of the inputs a, b, c, d: a + b + c + d, and (a - c) - i (b - d),
// (a + c) - (b + d) and (a - c) + i (b - d) times W^p, W^2p and W^3p; of floats, or of vectors
// of them, one butterfly per lane.
template <typename Value>
struct ButterflyOf
{
    Value re[4], im[4];

    [[gnu::always_inline]] ButterflyOf (Value aRe, Value aIm, Value bRe, Value bIm, Value cRe, Value cIm, Value dRe, Value dIm,
                                         Value w1Re, Value w1Im, Value w2Re, Value w2Im, Value w3Re, Value w3Im) noexcept
    {
        const Value sumAcRe = aRe + cRe, sumAcIm = aIm + cIm;
        const Value diffAcRe = aRe - cRe, diffAcIm = aIm - cIm;
        const Value sumBdRe = bRe + dRe, sumBdIm = bIm + dIm;
        const Value iDiffBdRe = dIm - bIm, iDiffBdIm = bRe - dRe; // i (b - d)
        const Value y1Re = diffAcRe - iDiffBdRe, y1Im = diffAcIm - iDiffBdIm;
        const Value y2Re = sumAcRe - sumBdRe, y2Im = sumAcIm - sumBdIm;
        const Value y3Re = diffAcRe + iDiffBdRe, y3Im = diffAcIm + iDiffBdIm;
        re[0] = sumAcRe + sumBdRe;
        im[0] = sumAcIm + sumBdIm;
        re[1] = y1Re * w1Re - y1Im * w1Im;
        im[1] = y1Re * w1Im + y1Im * w1Re;
        re[2] = y2Re * w2Re - y2Im * w2Im;
        im[2] = y2Re * w2Im + y2Im * w2Re;
        re[3] = y3Re * w3Re - y3Im * w3Im;
        im[3] = y3Re * w3Im + y3Im * w3Re;
    }
};
using Butterfly = ButterflyOf<float>;

// The first pass (stride 1): butterfly p takes samples p, p + n/4, p + n/2 and p + 3n/4 and
// writes its four results side by side at 4p.
[[gnu::always_inline]] inline void firstRadix4Pass (const float* __restrict xRe, const float* __restrict xIm,
                                                    float* __restrict yRe, float* __restrict yIm,
                                                    const float* __restrict w1Re, const float* __restrict w1Im,
                                                    const float* __restrict w2Re, const float* __restrict w2Im,
                                                    const float* __restrict w3Re, const float* __restrict w3Im, int n) noexcept
{
    const int quarter = n / 4;
    for (int p = 0; p < quarter; ++p)
    {
        const Butterfly y (xRe[p], xIm[p], xRe[p + quarter], xIm[p + quarter], xRe[p + 2 * quarter], xIm[p + 2 * quarter],
                           xRe[p + 3 * quarter], xIm[p + 3 * quarter], w1Re[p], w1Im[p], w2Re[p], w2Im[p], w3Re[p], w3Im[p]);
        for (int r = 0; r < 4; ++r)
        {
            yRe[4 * p + r] = y.re[r];
            yIm[4 * p + r] = y.im[r];
        }
    }
}

// s butterflies that share their twiddle factors: the inputs a, b, c, d and the outputs 0..3
// each a run of s neighbouring samples.
[[gnu::always_inline]] inline void radix4Run (const float* __restrict aRe, const float* __restrict aIm,
                                              const float* __restrict bRe, const float* __restrict bIm,
                                              const float* __restrict cRe, const float* __restrict cIm,
                                              const float* __restrict dRe, const float* __restrict dIm,
                                              float* __restrict y0Re, float* __restrict y0Im, float* __restrict y1Re,
                                              float* __restrict y1Im, float* __restrict y2Re, float* __restrict y2Im,
                                              float* __restrict y3Re, float* __restrict y3Im, const float (&w)[6], int s) noexcept
{
    for (int q = 0; q < s; ++q)
    {
        const Butterfly y (aRe[q], aIm[q], bRe[q], bIm[q], cRe[q], cIm[q], dRe[q], dIm[q], w[0], w[1], w[2], w[3], w[4], w[5]);
        y0Re[q] = y.re[0];
        y0Im[q] = y.im[0];
        y1Re[q] = y.re[1];
        y1Im[q] = y.im[1];
        y2Re[q] = y.re[2];
        y2Im[q] = y.im[2];
        y3Re[q] = y.re[3];
        y3Im[q] = y.im[3];
    }
}

// A later pass: sub-transforms of length n spread at stride s. Butterfly (p, q) takes the
// samples q + s p + k s n/4 and writes its results at q + s (4p + r); the s butterflies of one p
// share their twiddle factors.
[[gnu::always_inline]] inline void radix4Pass (const float* xRe, const float* xIm, float* yRe, float* yIm,
                                               const float* w1Re, const float* w1Im, const float* w2Re, const float* w2Im,
                                               const float* w3Re, const float* w3Im, int n, int s) noexcept
{
    const int quarter = n / 4;
    const int step = s * quarter;
    for (int p = 0; p < quarter; ++p)
    {
        const float* aRe = xRe + s * p;
        const float* aIm = xIm + s * p;
        float* outRe = yRe + 4 * s * p;
        float* outIm = yIm + 4 * s * p;
        const float w[6] = { w1Re[p], w1Im[p], w2Re[p], w2Im[p], w3Re[p], w3Im[p] };
        radix4Run (aRe, aIm, aRe + step, aIm + step, aRe + 2 * step, aIm + 2 * step, aRe + 3 * step, aIm + 3 * step,
                   outRe, outIm, outRe + s, outIm + s, outRe + 2 * s, outIm + 2 * s, outRe + 3 * s, outIm + 3 * s, w, s);
    }
}

// A pass of stride 4 has runs of only four butterflies that share their twiddle factors. It goes
// eight samples at a time instead, two runs, with twiddle factors given for every sample
// (w[k][s p + q] = W^((k + 1) p)); each vector of results is written as the two runs it holds.
using Eight = float __attribute__ ((vector_size (8 * sizeof (float))));

[[gnu::always_inline]] inline void load (Eight& v, const float* samples) noexcept
{
    std::memcpy (&v, samples, sizeof (Eight));
}

// The lanes 0..3 of first and then of second, and the lanes 4..7 of first and then of second.
[[gnu::always_inline]] inline void storeRuns (const Eight& first, const Eight& second, float* lowRuns, float* highRuns) noexcept
{
    const Eight lows = __builtin_shufflevector (first, second, 0, 1, 2, 3, 8, 9, 10, 11);
    const Eight highs = __builtin_shufflevector (first, second, 4, 5, 6, 7, 12, 13, 14, 15);
    std::memcpy (lowRuns, &lows, sizeof (Eight));
    std::memcpy (highRuns, &highs, sizeof (Eight));
}

[[gnu::always_inline]] inline void radix4PassOfStride4 (const float* __restrict xRe, const float* __restrict xIm,
                                                        float* __restrict yRe, float* __restrict yIm,
                                                        const float* const (&w)[6], int n) noexcept
{
    const int step = n; // s n / 4 with s = 4
    for (int j = 0; j < step; j += 8)
    {
        Eight aRe, aIm, bRe, bIm, cRe, cIm, dRe, dIm, w1Re, w1Im, w2Re, w2Im, w3Re, w3Im;
        load (aRe, xRe + j);
        load (aIm, xIm + j);
        load (bRe, xRe + j + step);
        load (bIm, xIm + j + step);
        load (cRe, xRe + j + 2 * step);
        load (cIm, xIm + j + 2 * step);
        load (dRe, xRe + j + 3 * step);
        load (dIm, xIm + j + 3 * step);
        load (w1Re, w[0] + j);
        load (w1Im, w[1] + j);
        load (w2Re, w[2] + j);
        load (w2Im, w[3] + j);
        load (w3Re, w[4] + j);
        load (w3Im, w[5] + j);
        const ButterflyOf<Eight> y (aRe, aIm, bRe, bIm, cRe, cIm, dRe, dIm, w1Re, w1Im, w2Re, w2Im, w3Re, w3Im);

        // Sample (p, q) = (j / 4 + e / 4, e % 4) of output r goes to q + 4 (4 p + r): the first
        // four lanes of the outputs side by side from 4 j on, the last four from 4 j + 16.
        storeRuns (y.re[0], y.re[1], yRe + 4 * j, yRe + 4 * j + 16);
        storeRuns (y.re[2], y.re[3], yRe + 4 * j + 8, yRe + 4 * j + 24);
        storeRuns (y.im[0], y.im[1], yIm + 4 * j, yIm + 4 * j + 16);
        storeRuns (y.im[2], y.im[3], yIm + 4 * j + 8, yIm + 4 * j + 24);
    }
}

// The last pass of an odd power of two: (a, b) -> (a + b, a - b) for samples half a length apart.
[[gnu::always_inline]] inline void lastRadix2Pass (const float* __restrict xRe, const float* __restrict xIm,
                                                   float* __restrict yRe, float* __restrict yIm, int n) noexcept
{
    const int h = n / 2;
    for (int q = 0; q < h; ++q)
    {
        yRe[q] = xRe[q] + xRe[q + h];
        yIm[q] = xIm[q] + xIm[q + h];
        yRe[q + h] = xRe[q] - xRe[q + h];
        yIm[q + h] = xIm[q] - xIm[q + h];
    }
}
} // namespace

RealFft::RealFft (int order)
    : size (1 << order),
      half (size / 2)
{
    for (auto& samples : work)
    {
        samples.re.resize ((size_t) half);
        samples.im.resize ((size_t) half);
    }

    int n = half, stride = 1;
    for (; n >= 4; n /= 4, stride *= 4)
    {
        Radix4Pass radix4;
        radix4.n = n;
        radix4.stride = stride;
        twiddles (n / 4, n, 1, radix4.w1Re, radix4.w1Im);
        twiddles (n / 4, n, 2, radix4.w2Re, radix4.w2Im);
        twiddles (n / 4, n, 3, radix4.w3Re, radix4.w3Im);
        if (stride == 4 && n >= 8)
        {
            // One twiddle factor for every sample of the pass (see radix4PassOfStride4).
            for (auto* factors : { &radix4.w1Re, &radix4.w1Im, &radix4.w2Re, &radix4.w2Im, &radix4.w3Re, &radix4.w3Im })
            {
                std::vector<float> perSample ((size_t) n);
                for (int j = 0; j < n; ++j)
                    perSample[(size_t) j] = (*factors)[(size_t) (j / 4)];
                *factors = std::move (perSample);
            }
        }
        passes.push_back (std::move (radix4));
    }
    endsWithRadix2 = n == 2;

    twiddles (half, size, 1, twiddleRe, twiddleIm);
}

SKIV_VECTOR_BODY int RealFft::transformHalf() const noexcept
{
    int from = 0;
    for (const auto& radix4 : passes)
    {
        const auto& x = work[from];
        auto& y = work[1 - from];
        if (radix4.stride == 1)
            firstRadix4Pass (x.re.data(), x.im.data(), y.re.data(), y.im.data(), radix4.w1Re.data(), radix4.w1Im.data(),
                             radix4.w2Re.data(), radix4.w2Im.data(), radix4.w3Re.data(), radix4.w3Im.data(), radix4.n);
        else if (radix4.stride == 4 && radix4.n >= 8)
        {
            const float* w[6] = { radix4.w1Re.data(), radix4.w1Im.data(), radix4.w2Re.data(),
                                  radix4.w2Im.data(), radix4.w3Re.data(), radix4.w3Im.data() };
            radix4PassOfStride4 (x.re.data(), x.im.data(), y.re.data(), y.im.data(), w, radix4.n);
        }
        else
            radix4Pass (x.re.data(), x.im.data(), y.re.data(), y.im.data(), radix4.w1Re.data(), radix4.w1Im.data(),
                        radix4.w2Re.data(), radix4.w2Im.data(), radix4.w3Re.data(), radix4.w3Im.data(), radix4.n, radix4.stride);
        from = 1 - from;
    }
    if (endsWithRadix2)
    {
        lastRadix2Pass (work[from].re.data(), work[from].im.data(), work[1 - from].re.data(), work[1 - from].im.data(), half);
        from = 1 - from;
    }
    return from;
}

namespace
{
// Sample pairs, each as one complex sample: the first of a pair real, the second imaginary.
[[gnu::always_inline]] inline void readPairs (const float* __restrict samples, float* __restrict re, float* __restrict im,
                                              int numPairs) noexcept
{
    for (int n = 0; n < numPairs; ++n)
    {
        re[n] = samples[2 * n];
        im[n] = samples[2 * n + 1];
    }
}

[[gnu::always_inline]] inline void readWindowedPairs (const float* __restrict window, const float* __restrict samples,
                                                      float* __restrict re, float* __restrict im, int numPairs) noexcept
{
    for (int n = 0; n < numPairs; ++n)
    {
        re[n] = window[2 * n] * samples[2 * n];
        im[n] = window[2 * n + 1] * samples[2 * n + 1];
    }
}
} // namespace

void RealFft::magnitudes (const float* frame, float* out) const noexcept
{
    if (skiv::vector::avx2InUse())
        magnitudesAvx2 (frame, out);
    else
        magnitudesPlain (frame, out);
}

void RealFft::windowedMagnitudes (const float* window, const float* first, int firstLength, const float* second,
                                  float* out) const noexcept
{
    if (skiv::vector::avx2InUse())
        windowedMagnitudesAvx2 (window, first, firstLength, second, out);
    else
        windowedMagnitudesPlain (window, first, firstLength, second, out);
}

SKIV_VECTOR_AVX2 void RealFft::magnitudesAvx2 (const float* frame, float* out) const noexcept
{
    magnitudesBody (frame, out);
}

void RealFft::magnitudesPlain (const float* frame, float* out) const noexcept
{
    magnitudesBody (frame, out);
}

SKIV_VECTOR_AVX2 void RealFft::windowedMagnitudesAvx2 (const float* window, const float* first, int firstLength,
                                                      const float* second, float* out) const noexcept
{
    windowedMagnitudesBody (window, first, firstLength, second, out);
}

void RealFft::windowedMagnitudesPlain (const float* window, const float* first, int firstLength, const float* second,
                                       float* out) const noexcept
{
    windowedMagnitudesBody (window, first, firstLength, second, out);
}

SKIV_VECTOR_BODY void RealFft::magnitudesBody (const float* frame, float* out) const noexcept
{
    readPairs (frame, work[0].re.data(), work[0].im.data(), half);
    magnitudesOfWork (out);
}

SKIV_VECTOR_BODY void RealFft::windowedMagnitudesBody (const float* window, const float* first, int firstLength,
                                                      const float* second, float* out) const noexcept
{
    const int firstPairs = firstLength / 2;
    readWindowedPairs (window, first, work[0].re.data(), work[0].im.data(), firstPairs);
    readWindowedPairs (window + firstLength, second, work[0].re.data() + firstPairs, work[0].im.data() + firstPairs,
                       half - firstPairs);
    magnitudesOfWork (out);
}

SKIV_VECTOR_BODY void RealFft::magnitudesOfWork (float* out) const noexcept
{
    const auto& z = work[transformHalf()];
    const float* __restrict zRe = z.re.data();
    const float* __restrict zIm = z.im.data();

    // With Z the half-length transform, the even samples' transform is (Z[k] + conj Z[-k]) / 2,
    // the odd samples' (Z[k] - conj Z[-k]) / 2i, and bin k of the whole frame is the first plus
    // the twiddled second; written out in real arithmetic. Z[-k] is Z[half - k].
    out[0] = std::abs (zRe[0] + zIm[0]);
    out[half] = std::abs (zRe[0] - zIm[0]);
    const float* __restrict mirroredRe = zRe + half;
    const float* __restrict mirroredIm = zIm + half;
    const float* __restrict wRe = twiddleRe.data();
    const float* __restrict wIm = twiddleIm.data();
    for (int k = 1; k < half; ++k)
    {
        const float evenRe = 0.5f * (zRe[k] + mirroredRe[-k]), evenIm = 0.5f * (zIm[k] - mirroredIm[-k]);
        const float oddRe = 0.5f * (zIm[k] + mirroredIm[-k]), oddIm = -0.5f * (zRe[k] - mirroredRe[-k]);
        const float binRe = evenRe + wRe[k] * oddRe - wIm[k] * oddIm;
        const float binIm = evenIm + wRe[k] * oddIm + wIm[k] * oddRe;
        out[k] = std::sqrt (binRe * binRe + binIm * binIm);
    }
}
