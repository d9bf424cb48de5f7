#include "RealFft.h"

#include "VectorClones.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <type_traits>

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

// Eight floats, one sample in each lane, in one of two forms: a vector of eight for the AVX2
// copy of the bodies, which holds it in one register, and a pair of vectors of four for the
// plain copy, whose registers hold four (the compiler would take a vector of eight through
// memory there). Both have the same lanes and the same operations on each, so give the same bits;
// the bodies are written once for either (V).
using Eight = float __attribute__ ((vector_size (8 * sizeof (float))));
using Four = float __attribute__ ((vector_size (4 * sizeof (float))));

struct Halves
{
    Four low, high; // lanes 0..3 and 4..7
};

[[gnu::always_inline]] inline Halves operator+ (Halves a, Halves b) noexcept { return { a.low + b.low, a.high + b.high }; }
[[gnu::always_inline]] inline Halves operator- (Halves a, Halves b) noexcept { return { a.low - b.low, a.high - b.high }; }
[[gnu::always_inline]] inline Halves operator* (Halves a, Halves b) noexcept { return { a.low * b.low, a.high * b.high }; }
[[gnu::always_inline]] inline Halves operator- (Halves a) noexcept { return { -a.low, -a.high }; }

template <typename V>
[[gnu::always_inline]] inline V load (const float* samples) noexcept
{
    V v;
    if constexpr (std::is_same_v<V, Eight>)
        std::memcpy (&v, samples, sizeof (Eight));
    else
    {
        std::memcpy (&v.low, samples, sizeof (Four));
        std::memcpy (&v.high, samples + 4, sizeof (Four));
    }
    return v;
}

[[gnu::always_inline]] inline void store (float* samples, Eight v) noexcept
{
    std::memcpy (samples, &v, sizeof (Eight));
}

[[gnu::always_inline]] inline void store (float* samples, Halves v) noexcept
{
    std::memcpy (samples, &v.low, sizeof (Four));
    std::memcpy (samples + 4, &v.high, sizeof (Four));
}

template <typename V>
[[gnu::always_inline]] inline V broadcast (float value) noexcept
{
    if constexpr (std::is_same_v<V, Eight>)
        return Eight {} + value;
    else
        return { Four {} + value, Four {} + value };
}

// Lane by lane; the compiler takes the square roots as one vector instruction (no errno to set,
// see CMakeLists.txt).
template <typename Vector>
[[gnu::always_inline]] inline Vector lanesSquareRoot (Vector v) noexcept
{
    Vector roots;
    for (int lane = 0; lane < (int) (sizeof (Vector) / sizeof (float)); ++lane)
        roots[lane] = std::sqrt (v[lane]);
    return roots;
}

[[gnu::always_inline]] inline Eight squareRoot (Eight v) noexcept { return lanesSquareRoot (v); }
[[gnu::always_inline]] inline Halves squareRoot (Halves v) noexcept { return { lanesSquareRoot (v.low), lanesSquareRoot (v.high) }; }

// Lanes i0..i3 of the four made of a's and b's lanes 0..3 (b's numbered 4..7), and the same of
// their lanes 4..7: a shuffle within each half.
template <int i0, int i1, int i2, int i3>
[[gnu::always_inline]] inline Eight withinHalves (Eight a, Eight b) noexcept
{
    return __builtin_shufflevector (a, b, i0 < 4 ? i0 : i0 + 4, i1 < 4 ? i1 : i1 + 4, i2 < 4 ? i2 : i2 + 4, i3 < 4 ? i3 : i3 + 4,
                                    i0 < 4 ? i0 + 4 : i0 + 8, i1 < 4 ? i1 + 4 : i1 + 8, i2 < 4 ? i2 + 4 : i2 + 8,
                                    i3 < 4 ? i3 + 4 : i3 + 8);
}

template <int i0, int i1, int i2, int i3>
[[gnu::always_inline]] inline Halves withinHalves (Halves a, Halves b) noexcept
{
    return { __builtin_shufflevector (a.low, b.low, i0, i1, i2, i3), __builtin_shufflevector (a.high, b.high, i0, i1, i2, i3) };
}

// The low halves of a and b side by side, and their high halves.
[[gnu::always_inline]] inline Eight lowHalves (Eight a, Eight b) noexcept
{
    return __builtin_shufflevector (a, b, 0, 1, 2, 3, 8, 9, 10, 11);
}

[[gnu::always_inline]] inline Halves lowHalves (Halves a, Halves b) noexcept { return { a.low, b.low }; }

[[gnu::always_inline]] inline Eight highHalves (Eight a, Eight b) noexcept
{
    return __builtin_shufflevector (a, b, 4, 5, 6, 7, 12, 13, 14, 15);
}

[[gnu::always_inline]] inline Halves highHalves (Halves a, Halves b) noexcept { return { a.high, b.high }; }

[[gnu::always_inline]] inline Eight reversed (Eight v) noexcept
{
    return __builtin_shufflevector (v, v, 7, 6, 5, 4, 3, 2, 1, 0);
}

[[gnu::always_inline]] inline Halves reversed (Halves v) noexcept
{
    return { __builtin_shufflevector (v.high, v.high, 3, 2, 1, 0), __builtin_shufflevector (v.low, v.low, 3, 2, 1, 0) };
}

template <typename V>
struct Complex
{
    V re, im;
};

template <typename V>
[[gnu::always_inline]] inline Complex<V> operator+ (Complex<V> a, Complex<V> b) noexcept
{
    return { a.re + b.re, a.im + b.im };
}

template <typename V>
[[gnu::always_inline]] inline Complex<V> operator- (Complex<V> a, Complex<V> b) noexcept
{
    return { a.re - b.re, a.im - b.im };
}

// a - i b and a + i b.
template <typename V>
[[gnu::always_inline]] inline Complex<V> minusI (Complex<V> a, Complex<V> b) noexcept
{
    return { a.re + b.im, a.im - b.re };
}

template <typename V>
[[gnu::always_inline]] inline Complex<V> plusI (Complex<V> a, Complex<V> b) noexcept
{
    return { a.re - b.im, a.im + b.re };
}

template <typename V>
[[gnu::always_inline]] inline Complex<V> times (Complex<V> a, V wRe, V wIm) noexcept
{
    return { a.re * wRe - a.im * wIm, a.re * wIm + a.im * wRe };
}

// The eight-point transform of x[0..7], one in each lane: y[r] = sum of x[a] W8^(a r). Split into
// the transforms of the sums and of the differences of samples four apart, the latter turned by
// W8^j first, which for j = 1 and 3 costs two additions and two multiplications by 1/sqrt 2.
template <typename V>
[[gnu::always_inline]] inline void eightPoint (const Complex<V> (&x)[8], Complex<V> (&y)[8]) noexcept
{
    using C = Complex<V>;
    const V rootHalf = broadcast<V> (0.70710678118654752f);
    const C a0 = x[0] + x[4], a1 = x[1] + x[5], a2 = x[2] + x[6], a3 = x[3] + x[7];
    const C b0 = x[0] - x[4], b1 = x[1] - x[5], b2 = x[2] - x[6], b3 = x[3] - x[7];

    const C t0 = a0 + a2, t1 = a0 - a2, t2 = a1 + a3, t3 = a1 - a3;
    y[0] = t0 + t2;
    y[4] = t0 - t2;
    y[2] = minusI (t1, t3);
    y[6] = plusI (t1, t3);

    // b1 W8 = (b1 (1 - i)) / sqrt 2, b3 W8^3 = (b3 (-1 - i)) / sqrt 2, and b2 W8^2 = -i b2.
    const C c1 { (b1.re + b1.im) * rootHalf, (b1.im - b1.re) * rootHalf };
    const C c3 { (b3.im - b3.re) * rootHalf, (b3.re + b3.im) * -rootHalf };
    const C s0 = minusI (b0, b2), s1 = plusI (b0, b2), s2 = c1 + c3, s3 = c1 - c3;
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

template <typename V>
[[gnu::always_inline]] inline Complex<V> pairs (V low, V high) noexcept
{
    return { withinHalves<0, 2, 4, 6> (low, high), withinHalves<1, 3, 5, 7> (low, high) };
}

// Writes lane l of v[r] to rows[8 firstLaneOrder[l] + r]: eight results of each of eight
// butterflies, one butterfly in each lane, as the butterflies' runs of eight, transposed in
// registers.
template <typename V>
[[gnu::always_inline]] inline void storeTransposed (const V (&v)[8], float* rows) noexcept
{
    const V t0 = withinHalves<0, 4, 1, 5> (v[0], v[1]);
    const V t1 = withinHalves<2, 6, 3, 7> (v[0], v[1]);
    const V t2 = withinHalves<0, 4, 1, 5> (v[2], v[3]);
    const V t3 = withinHalves<2, 6, 3, 7> (v[2], v[3]);
    const V t4 = withinHalves<0, 4, 1, 5> (v[4], v[5]);
    const V t5 = withinHalves<2, 6, 3, 7> (v[4], v[5]);
    const V t6 = withinHalves<0, 4, 1, 5> (v[6], v[7]);
    const V t7 = withinHalves<2, 6, 3, 7> (v[6], v[7]);

    // u[j]: results 0..3 of lanes j and j + 4 (low and high half), w[j] results 4..7.
    const V u[4] = { withinHalves<0, 1, 4, 5> (t0, t2), withinHalves<2, 3, 6, 7> (t0, t2),
                         withinHalves<0, 1, 4, 5> (t1, t3), withinHalves<2, 3, 6, 7> (t1, t3) };
    const V w[4] = { withinHalves<0, 1, 4, 5> (t4, t6), withinHalves<2, 3, 6, 7> (t4, t6),
                         withinHalves<0, 1, 4, 5> (t5, t7), withinHalves<2, 3, 6, 7> (t5, t7) };
    for (int j = 0; j < 4; ++j)
    {
        store (rows + 8 * firstLaneOrder[j], lowHalves (u[j], w[j]));
        store (rows + 8 * firstLaneOrder[j + 4], highHalves (u[j], w[j]));
    }
}

// Where the first pass reads its samples: a frame as it is, or a window times a frame in two
// pieces. Pairs p0 .. p0 + 7 of row a are pairs p0 + a n/8 of the frame (n the half length); a
// row lies in one piece, the first piece's length being a multiple of a row's.
template <typename V>
struct FramePairs
{
    const float* frame;
    int rowLength; // in samples: 2 n/8

    [[gnu::always_inline]] Complex<V> operator() (int a, int p0) const noexcept
    {
        const float* samples = frame + a * rowLength + 2 * p0;
        return pairs (load<V> (samples), load<V> (samples + 8));
    }
};

template <typename V>
struct WindowedPairs
{
    const float* window;
    int rowLength;
    const float* rows[8];

    WindowedPairs (const float* windowToUse, const float* first, int firstLength, const float* second, int length) noexcept
        : window (windowToUse),
          rowLength (length)
    {
        for (int a = 0; a < 8; ++a)
        {
            const int start = a * rowLength;
            rows[a] = start < firstLength ? first + start : second + (start - firstLength);
        }
    }

    [[gnu::always_inline]] Complex<V> operator() (int a, int p0) const noexcept
    {
        const float* factors = window + a * rowLength + 2 * p0;
        const float* samples = rows[a] + 2 * p0;
        return pairs (load<V> (factors) * load<V> (samples), load<V> (factors + 8) * load<V> (samples + 8));
    }
};

// The first pass, over sub-transforms of the whole half length n: butterfly p takes samples
// p + a n/8 (a = 0..7) and writes its eight results side by side at 8p. It runs eight
// butterflies at once, p0 .. p0 + 7, whose samples pairsAt (a, p0) reads (see pairs).
template <typename V, typename PairsAt>
[[gnu::always_inline]] inline void firstPass (PairsAt pairsAt, const float* __restrict twiddles, float* __restrict yRe,
                                              float* __restrict yIm, int n) noexcept
{
    const int eighth = n / 8;
    for (int p0 = 0; p0 < eighth; p0 += 8, twiddles += 7 * 2 * 8)
    {
        Complex<V> x[8], y[8];
        for (int a = 0; a < 8; ++a)
            x[a] = pairsAt (a, p0);
        eightPoint (x, y);
        for (int r = 1; r < 8; ++r)
            y[r] = times (y[r], load<V> (twiddles + 8 * (r - 1)), load<V> (twiddles + 8 * (r - 1 + 7)));

        V re[8], im[8];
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
template <typename V, bool twiddled>
[[gnu::always_inline]] inline void laterRuns (const float* __restrict xRe, const float* __restrict xIm, float* __restrict yRe,
                                              float* __restrict yIm, const float* __restrict w, int n, int s, int p) noexcept
{
    V wRe[8] {}, wIm[8] {};
    if constexpr (twiddled)
        for (int r = 1; r < 8; ++r)
        {
            wRe[r] = broadcast<V> (w[r - 1]);
            wIm[r] = broadcast<V> (w[7 + r - 1]);
        }
    const int step = s * n / 8;
    for (int q = 0; q < s; q += 8)
    {
        const int in = q + s * p;
        Complex<V> x[8], y[8];
        for (int a = 0; a < 8; ++a)
            x[a] = { load<V> (xRe + in + a * step), load<V> (xIm + in + a * step) };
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

template <typename V>
[[gnu::always_inline]] inline void laterPass (const float* __restrict xRe, const float* __restrict xIm, float* __restrict yRe,
                                              float* __restrict yIm, const float* __restrict twiddles, int n, int s) noexcept
{
    laterRuns<V, false> (xRe, xIm, yRe, yIm, twiddles, n, s, 0);
    for (int p = 1; p < n / 8; ++p)
        laterRuns<V, true> (xRe, xIm, yRe, yIm, twiddles + 14 * p, n, s, p);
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
    jassert (firstLength % (size / 8) == 0);
    if (skiv::vector::avx2InUse())
        windowedMagnitudesAvx2 (window, first, firstLength, second, out);
    else
        windowedMagnitudesPlain (window, first, firstLength, second, out);
}

SKIV_VECTOR_AVX2 void RealFft::magnitudesAvx2 (const float* frame, float* out) const noexcept
{
    magnitudesBody<true> (frame, out);
}

SKIV_VECTOR_PLAIN void RealFft::magnitudesPlain (const float* frame, float* out) const noexcept
{
    magnitudesBody<false> (frame, out);
}

SKIV_VECTOR_AVX2 void RealFft::windowedMagnitudesAvx2 (const float* window, const float* first, int firstLength,
                                                      const float* second, float* out) const noexcept
{
    windowedMagnitudesBody<true> (window, first, firstLength, second, out);
}

SKIV_VECTOR_PLAIN void RealFft::windowedMagnitudesPlain (const float* window, const float* first, int firstLength, const float* second,
                                       float* out) const noexcept
{
    windowedMagnitudesBody<false> (window, first, firstLength, second, out);
}

namespace
{
template <bool wide>
using VectorFor = std::conditional_t<wide, Eight, Halves>;
} // namespace

template <bool wide>
SKIV_VECTOR_BODY void RealFft::magnitudesBody (const float* frame, float* out) const noexcept
{
    firstPass<VectorFor<wide>> (FramePairs<VectorFor<wide>> { frame, size / 8 }, at (firstTwiddles), at (workRe[0]), at (workIm[0]), half);
    separate<wide> (laterPasses<wide>(), out);
}

template <bool wide>
SKIV_VECTOR_BODY void RealFft::windowedMagnitudesBody (const float* window, const float* first, int firstLength,
                                                      const float* second, float* out) const noexcept
{
    firstPass<VectorFor<wide>> (WindowedPairs<VectorFor<wide>> (window, first, firstLength, second, size / 8), at (firstTwiddles), at (workRe[0]), at (workIm[0]), half);
    separate<wide> (laterPasses<wide>(), out);
}

template <bool wide>
SKIV_VECTOR_BODY int RealFft::laterPasses() const noexcept
{
    int from = 0;
    for (const auto& pass : middlePasses)
    {
        laterPass<VectorFor<wide>> (at (workRe[from]), at (workIm[from]), at (workRe[1 - from]), at (workIm[1 - from]), at (pass.twiddles),
                   pass.n, pass.stride);
        from = 1 - from;
    }
    return from;
}

template <bool wide>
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
    using V = VectorFor<wide>;
    const V oneHalf = broadcast<V> (0.5f);
    for (int k = 1; k <= half / 2; k += 8)
    {
        const int mirror = half - k - 7;
        const V aRe = load<V> (zRe + k), aIm = load<V> (zIm + k);
        const V bRe = reversed (load<V> (zRe + mirror)), bIm = reversed (load<V> (zIm + mirror));
        const V sumRe = aRe + bRe, diffRe = aRe - bRe, sumIm = aIm + bIm, diffIm = aIm - bIm;
        const V twRe = load<V> (wRe + k), twIm = load<V> (wIm + k);
        const V p = twRe * sumIm + twIm * diffRe, q = twIm * sumIm - twRe * diffRe;
        const V binRe = sumRe + p, binIm = diffIm + q;
        const V mirrorRe = sumRe - p, mirrorIm = q - diffIm;
        store (out + k, squareRoot (binRe * binRe + binIm * binIm) * oneHalf);
        store (out + mirror, reversed (squareRoot (mirrorRe * mirrorRe + mirrorIm * mirrorIm) * oneHalf));
    }
}
