#include "RealFft.h"

#include "VectorClones.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace
{
constexpr size_t workGap = 16;

// e^(-2 pi i k / n), worked out in double.
float rootRe (long k, long n)
{
    return (float) std::cos (-2.0 * std::numbers::pi * (double) k / (double) n);
}

float rootIm (long k, long n)
{
    return (float) std::sin (-2.0 * std::numbers::pi * (double) k / (double) n);
}

// Eight floats, one sample in each lane. Both copies of the bodies work on these: the AVX2 one
// in one register, the plain one in two.
using Eight = float __attribute__ ((vector_size (8 * sizeof (float))));

[[gnu::always_inline]] inline Eight load (const float* samples) noexcept
{
    Eight v;
    std::memcpy (&v, samples, sizeof (Eight));
    return v;
}

[[gnu::always_inline]] inline void store (float* samples, Eight v) noexcept
{
    std::memcpy (samples, &v, sizeof (Eight));
}

[[gnu::always_inline]] inline Eight broadcast (float value) noexcept
{
    return Eight {} + value;
}

// Lane by lane; the compiler takes the eight square roots as one vector instruction (no errno to
// set, see CMakeLists.txt).
[[gnu::always_inline]] inline Eight squareRoot (Eight v) noexcept
{
    Eight roots;
    for (int lane = 0; lane < 8; ++lane)
        roots[lane] = std::sqrt (v[lane]);
    return roots;
}

[[gnu::always_inline]] inline Eight reversed (Eight v) noexcept
{
    return __builtin_shufflevector (v, v, 7, 6, 5, 4, 3, 2, 1, 0);
}

struct Complex
{
    Eight re, im;
};

[[gnu::always_inline]] inline Complex operator+ (Complex a, Complex b) noexcept { return { a.re + b.re, a.im + b.im }; }
[[gnu::always_inline]] inline Complex operator- (Complex a, Complex b) noexcept { return { a.re - b.re, a.im - b.im }; }
// a - i b and a + i b.
[[gnu::always_inline]] inline Complex minusI (Complex a, Complex b) noexcept { return { a.re + b.im, a.im - b.re }; }
[[gnu::always_inline]] inline Complex plusI (Complex a, Complex b) noexcept { return { a.re - b.im, a.im + b.re }; }
[[gnu::always_inline]] inline Complex times (Complex a, Eight wRe, Eight wIm) noexcept
{
    return { a.re * wRe - a.im * wIm, a.re * wIm + a.im * wRe };
}

// The eight-point transform of x[0..7], one in each lane: y[r] = sum of x[a] W8^(a r). Split into
// the transforms of the sums and of the differences of samples four apart, the latter turned by
// W8^j first, which for j = 1 and 3 costs two additions and two multiplications by 1/sqrt 2.
[[gnu::always_inline]] inline void eightPoint (const Complex (&x)[8], Complex (&y)[8]) noexcept
{
    const Eight rootHalf = broadcast (0.70710678118654752f);
    const Complex a0 = x[0] + x[4], a1 = x[1] + x[5], a2 = x[2] + x[6], a3 = x[3] + x[7];
    const Complex b0 = x[0] - x[4], b1 = x[1] - x[5], b2 = x[2] - x[6], b3 = x[3] - x[7];

    const Complex t0 = a0 + a2, t1 = a0 - a2, t2 = a1 + a3, t3 = a1 - a3;
    y[0] = t0 + t2;
    y[4] = t0 - t2;
    y[2] = minusI (t1, t3);
    y[6] = plusI (t1, t3);

    // b1 W8 = (b1 (1 - i)) / sqrt 2, b3 W8^3 = (b3 (-1 - i)) / sqrt 2, and b2 W8^2 = -i b2.
    const Complex c1 { (b1.re + b1.im) * rootHalf, (b1.im - b1.re) * rootHalf };
    const Complex c3 { (b3.im - b3.re) * rootHalf, (b3.re + b3.im) * -rootHalf };
    const Complex s0 = minusI (b0, b2), s1 = plusI (b0, b2), s2 = c1 + c3, s3 = c1 - c3;
    y[1] = s0 + s2;
    y[5] = s0 - s2;
    y[3] = minusI (s1, s3);
    y[7] = plusI (s1, s3);
}

// Sixteen frame samples as eight complex ones, the first of each pair real, the second
// imaginary; in the lane order 0, 1, 4, 5, 2, 3, 6, 7, which takes one shuffle within each half
// of a register rather than one across them. The first pass reads all its samples this way and
// puts each lane's results where they belong when it writes them.
constexpr int firstLaneOrder[8] = { 0, 1, 4, 5, 2, 3, 6, 7 };

[[gnu::always_inline]] inline Complex pairs (Eight low, Eight high) noexcept
{
    return { __builtin_shufflevector (low, high, 0, 2, 8, 10, 4, 6, 12, 14),
             __builtin_shufflevector (low, high, 1, 3, 9, 11, 5, 7, 13, 15) };
}

// Writes lane l of v[r] to rows[8 firstLaneOrder[l] + r]: eight results of each of eight
// butterflies, one butterfly in each lane, as the butterflies' runs of eight, transposed in
// registers.
[[gnu::always_inline]] inline void storeTransposed (const Eight (&v)[8], float* rows) noexcept
{
    const Eight t0 = __builtin_shufflevector (v[0], v[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const Eight t1 = __builtin_shufflevector (v[0], v[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const Eight t2 = __builtin_shufflevector (v[2], v[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const Eight t3 = __builtin_shufflevector (v[2], v[3], 2, 10, 3, 11, 6, 14, 7, 15);
    const Eight t4 = __builtin_shufflevector (v[4], v[5], 0, 8, 1, 9, 4, 12, 5, 13);
    const Eight t5 = __builtin_shufflevector (v[4], v[5], 2, 10, 3, 11, 6, 14, 7, 15);
    const Eight t6 = __builtin_shufflevector (v[6], v[7], 0, 8, 1, 9, 4, 12, 5, 13);
    const Eight t7 = __builtin_shufflevector (v[6], v[7], 2, 10, 3, 11, 6, 14, 7, 15);

    // u[j]: results 0..3 of lanes j and j + 4 (low and high half), w[j] results 4..7.
    const Eight u[4] = { __builtin_shufflevector (t0, t2, 0, 1, 8, 9, 4, 5, 12, 13),
                         __builtin_shufflevector (t0, t2, 2, 3, 10, 11, 6, 7, 14, 15),
                         __builtin_shufflevector (t1, t3, 0, 1, 8, 9, 4, 5, 12, 13),
                         __builtin_shufflevector (t1, t3, 2, 3, 10, 11, 6, 7, 14, 15) };
    const Eight w[4] = { __builtin_shufflevector (t4, t6, 0, 1, 8, 9, 4, 5, 12, 13),
                         __builtin_shufflevector (t4, t6, 2, 3, 10, 11, 6, 7, 14, 15),
                         __builtin_shufflevector (t5, t7, 0, 1, 8, 9, 4, 5, 12, 13),
                         __builtin_shufflevector (t5, t7, 2, 3, 10, 11, 6, 7, 14, 15) };
    for (int j = 0; j < 4; ++j)
    {
        store (rows + 8 * firstLaneOrder[j], __builtin_shufflevector (u[j], w[j], 0, 1, 2, 3, 8, 9, 10, 11));
        store (rows + 8 * firstLaneOrder[j + 4], __builtin_shufflevector (u[j], w[j], 4, 5, 6, 7, 12, 13, 14, 15));
    }
}

// Where the first pass reads its samples: a frame as it is, or a window times a frame in two
// pieces, sixteen samples from i on lying in one piece (firstLength is a multiple of sixteen).
struct FramePairs
{
    const float* frame;

    [[gnu::always_inline]] Complex operator() (int j) const noexcept { return pairs (load (frame + 2 * j), load (frame + 2 * j + 8)); }
};

struct WindowedPairs
{
    const float *window, *first;
    int firstLength;
    const float* second;

    [[gnu::always_inline]] Complex operator() (int j) const noexcept
    {
        const int i = 2 * j;
        const float* samples = i < firstLength ? first + i : second + (i - firstLength);
        return pairs (load (window + i) * load (samples), load (window + i + 8) * load (samples + 8));
    }
};

// The first pass, over sub-transforms of the whole half length n: butterfly p takes samples
// p + a n/8 (a = 0..7) and writes its eight results side by side at 8p. It runs eight
// butterflies at once, p0 .. p0 + 7, whose samples pairsAt (j) reads from j on (see pairs).
template <typename PairsAt>
[[gnu::always_inline]] inline void firstPass (PairsAt pairsAt, const float* __restrict twiddles, float* __restrict yRe,
                                              float* __restrict yIm, int n) noexcept
{
    const int eighth = n / 8;
    for (int p0 = 0; p0 < eighth; p0 += 8, twiddles += 7 * 2 * 8)
    {
        Complex x[8], y[8];
        for (int a = 0; a < 8; ++a)
            x[a] = pairsAt (p0 + a * eighth);
        eightPoint (x, y);
        for (int r = 1; r < 8; ++r)
            y[r] = times (y[r], load (twiddles + 8 * (r - 1)), load (twiddles + 8 * (r - 1 + 7)));

        Eight re[8], im[8];
        for (int r = 0; r < 8; ++r)
        {
            re[r] = y[r].re;
            im[r] = y[r].im;
        }
        storeTransposed (re, yRe + 8 * p0);
        storeTransposed (im, yIm + 8 * p0);
    }
}

// A later pass: sub-transforms of length n spread at stride s (at least 8). Butterfly (p, q)
// takes the samples q + s p + a s n/8 and writes its results at q + s (8p + r); the s butterflies
// of one p share their twiddle factors w (none for p = 0, whose factors are all 1: the whole of
// the last pass, of length 8), and eight neighbouring q run at once.
template <bool twiddled>
[[gnu::always_inline]] inline void laterRuns (const float* __restrict xRe, const float* __restrict xIm, float* __restrict yRe,
                                              float* __restrict yIm, const float* __restrict w, int n, int s, int p) noexcept
{
    Eight wRe[8] {}, wIm[8] {};
    if constexpr (twiddled)
        for (int r = 1; r < 8; ++r)
        {
            wRe[r] = broadcast (w[r - 1]);
            wIm[r] = broadcast (w[7 + r - 1]);
        }
    const int step = s * n / 8;
    for (int q = 0; q < s; q += 8)
    {
        const int in = q + s * p;
        Complex x[8], y[8];
        for (int a = 0; a < 8; ++a)
            x[a] = { load (xRe + in + a * step), load (xIm + in + a * step) };
        eightPoint (x, y);
        if constexpr (twiddled)
            for (int r = 1; r < 8; ++r)
                y[r] = times (y[r], wRe[r], wIm[r]);

        const int out = q + 8 * s * p;
        for (int r = 0; r < 8; ++r)
        {
            store (yRe + out + r * s, y[r].re);
            store (yIm + out + r * s, y[r].im);
        }
    }
}

[[gnu::always_inline]] inline void laterPass (const float* __restrict xRe, const float* __restrict xIm, float* __restrict yRe,
                                              float* __restrict yIm, const float* __restrict twiddles, int n, int s) noexcept
{
    laterRuns<false> (xRe, xIm, yRe, yIm, twiddles, n, s, 0);
    for (int p = 1; p < n / 8; ++p)
        laterRuns<true> (xRe, xIm, yRe, yIm, twiddles + 14 * p, n, s, p);
}
} // namespace

RealFft::RealFft (int order)
    : size (1 << order),
      half (size / 2)
{
    // The half length a power of eight, at least 512: order 3 m + 1 for m >= 3.
    jassert (order >= 10 && (order - 1) % 3 == 0);

    // The arrays in the order they are laid out, each rounded up to whole cache lines.
    std::vector<std::vector<float>> arrays;
    const auto add = [&arrays] (std::vector<float> values)
    {
        arrays.push_back (std::move (values));
        return arrays.size() - 1;
    };

    std::vector<float> factors;
    for (int p0 = 0; p0 < half / 8; p0 += 8)
        for (const bool imaginary : { false, true })
            for (int r = 1; r < 8; ++r)
                for (int lane = 0; lane < 8; ++lane)
                {
                    const long k = (long) r * (p0 + firstLaneOrder[lane]);
                    factors.push_back (imaginary ? rootIm (k, half) : rootRe (k, half));
                }
    const size_t firstArray = add (std::move (factors));

    std::vector<size_t> passArrays;
    for (int n = half / 8, stride = 8; n >= 8; n /= 8, stride *= 8)
    {
        Radix8Pass pass;
        pass.n = n;
        pass.stride = stride;
        factors.clear();
        for (int p = 0; p < n / 8; ++p)
        {
            for (int r = 1; r < 8; ++r)
                factors.push_back (rootRe ((long) r * p, n));
            for (int r = 1; r < 8; ++r)
                factors.push_back (rootIm ((long) r * p, n));
        }
        passArrays.push_back (add (factors));
        middlePasses.push_back (pass);
    }

    factors.clear();
    for (const bool imaginary : { false, true })
        for (int k = 0; k < half / 2 + 8; ++k)
            factors.push_back (imaginary ? rootIm (k, size) : rootRe (k, size));
    const size_t separationArray = add (factors);

    // The work arrays a cache line apart beyond their length, so that a pass's loads and the
    // stores just before them fall on different offsets within a page (a processor may take a
    // load for one of a store to the same offset in another page, and hold it up).
    size_t workArrays[4];
    for (auto& array : workArrays)
        array = add (std::vector<float> ((size_t) half + workGap, 0.0f));

    constexpr size_t line = 64 / sizeof (float);
    std::vector<size_t> offsets;
    size_t total = line; // room to move the start to a cache line
    for (const auto& array : arrays)
    {
        offsets.push_back (total);
        total += (array.size() + line - 1) / line * line;
    }
    storage.assign (total, 0.0f);
    const auto misalignment = (reinterpret_cast<std::uintptr_t> (storage.data()) / sizeof (float)) % line;
    const size_t shift = misalignment == 0 ? 0 : line - misalignment;
    for (size_t i = 0; i < arrays.size(); ++i)
    {
        offsets[i] += shift - line;
        std::copy (arrays[i].begin(), arrays[i].end(), storage.begin() + (std::ptrdiff_t) offsets[i]);
    }

    firstTwiddles = offsets[firstArray];
    for (size_t i = 0; i < middlePasses.size(); ++i)
        middlePasses[i].twiddles = offsets[passArrays[i]];
    separationTwiddles = offsets[separationArray];
    workRe[0] = offsets[workArrays[0]];
    workIm[0] = offsets[workArrays[1]];
    workRe[1] = offsets[workArrays[2]];
    workIm[1] = offsets[workArrays[3]];
}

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
    jassert (firstLength % 16 == 0);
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
    firstPass (FramePairs { frame }, at (firstTwiddles), at (workRe[0]), at (workIm[0]), half);
    separate (laterPasses(), out);
}

SKIV_VECTOR_BODY void RealFft::windowedMagnitudesBody (const float* window, const float* first, int firstLength,
                                                      const float* second, float* out) const noexcept
{
    firstPass (WindowedPairs { window, first, firstLength, second }, at (firstTwiddles), at (workRe[0]), at (workIm[0]), half);
    separate (laterPasses(), out);
}

SKIV_VECTOR_BODY int RealFft::laterPasses() const noexcept
{
    int from = 0;
    for (const auto& pass : middlePasses)
    {
        laterPass (at (workRe[from]), at (workIm[from]), at (workRe[1 - from]), at (workIm[1 - from]), at (pass.twiddles),
                   pass.n, pass.stride);
        from = 1 - from;
    }
    return from;
}

SKIV_VECTOR_BODY void RealFft::separate (int from, float* __restrict out) const noexcept
{
    const float* __restrict zRe = at (workRe[from]);
    const float* __restrict zIm = at (workIm[from]);
    const float* __restrict wRe = at (separationTwiddles);
    const float* __restrict wIm = wRe + half / 2 + 8;

    // With Z the half-length transform, the even samples' transform is (Z[k] + conj Z[-k]) / 2,
    // the odd samples' (Z[k] - conj Z[-k]) / 2i, and bin k of the whole frame is the first plus
    // the second times W^k (W = e^(-2 pi i / size)); Z[-k] is Z[half - k]. Bin half - k has the
    // same sums and differences of Z[k] and Z[half - k], and W^(half - k) = -conj W^k, so the
    // two bins are worked out together, eight pairs at a time: k from 1 up to half / 2 (that bin
    // is its own mirror, and written twice) and half - k from half - 1 down. The halves are left
    // to the magnitudes, where they are exact.
    out[0] = std::abs (zRe[0] + zIm[0]);
    out[half] = std::abs (zRe[0] - zIm[0]);
    const Eight oneHalf = broadcast (0.5f);
    for (int k = 1; k <= half / 2; k += 8)
    {
        const int mirror = half - k - 7;
        const Eight aRe = load (zRe + k), aIm = load (zIm + k);
        const Eight bRe = reversed (load (zRe + mirror)), bIm = reversed (load (zIm + mirror));
        const Eight sumRe = aRe + bRe, diffRe = aRe - bRe, sumIm = aIm + bIm, diffIm = aIm - bIm;
        const Eight twRe = load (wRe + k), twIm = load (wIm + k);
        const Eight p = twRe * sumIm + twIm * diffRe, q = twIm * sumIm - twRe * diffRe;
        const Eight binRe = sumRe + p, binIm = diffIm + q;
        const Eight mirrorRe = sumRe - p, mirrorIm = q - diffIm;
        store (out + k, squareRoot (binRe * binRe + binIm * binIm) * oneHalf);
        store (out + mirror, reversed (squareRoot (mirrorRe * mirrorRe + mirrorIm * mirrorIm) * oneHalf));
    }
}
