#include "RealFft.h"

#include "VectorClones.h"

#include <cmath>
#include <numbers>

namespace
{
// e^(-2 pi i k / n), worked out in double.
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

int reverseBits (int value, int bits)
{
    int reversed = 0;
    for (int b = 0; b < bits; ++b)
        reversed |= ((value >> b) & 1) << (bits - 1 - b);
    return reversed;
}

// The butterflies are written as functions of separate, non-overlapping arrays, so that the
// compiler knows it may run them on several samples at once; they are inlined into the stages.

// (a, b) -> (a + b, (a - b) w) for n samples.
[[gnu::always_inline]] inline void radix2Butterflies (float* __restrict aRe, float* __restrict aIm, float* __restrict bRe,
                                                      float* __restrict bIm, const float* __restrict wRe,
                                                      const float* __restrict wIm, int n) noexcept
{
    for (int j = 0; j < n; ++j)
    {
        const float dRe = aRe[j] - bRe[j], dIm = aIm[j] - bIm[j];
        aRe[j] = aRe[j] + bRe[j];
        aIm[j] = aIm[j] + bIm[j];
        bRe[j] = dRe * wRe[j] - dIm * wIm[j];
        bIm[j] = dRe * wIm[j] + dIm * wRe[j];
    }
}

// One radix-4 block of 4 n samples, a0..a3 its quarters: t0 = a0 + a2, t1 = a0 - a2,
// t2 = a1 + a3, t3 = -i (a1 - a3); then t0 + t2 stays in the first quarter, and (t0 - t2) W^2j,
// (t1 + t3) W^j and (t1 - t3) W^3j go to the second, third and fourth (bit-reversed order).
[[gnu::always_inline]] inline void radix4Butterflies (float* __restrict a0Re, float* __restrict a0Im, float* __restrict a1Re,
                                                      float* __restrict a1Im, float* __restrict a2Re, float* __restrict a2Im,
                                                      float* __restrict a3Re, float* __restrict a3Im,
                                                      const float* __restrict w1Re, const float* __restrict w1Im,
                                                      const float* __restrict w2Re, const float* __restrict w2Im,
                                                      const float* __restrict w3Re, const float* __restrict w3Im, int n) noexcept
{
    for (int j = 0; j < n; ++j)
    {
        const float t0Re = a0Re[j] + a2Re[j], t0Im = a0Im[j] + a2Im[j];
        const float t1Re = a0Re[j] - a2Re[j], t1Im = a0Im[j] - a2Im[j];
        const float t2Re = a1Re[j] + a3Re[j], t2Im = a1Im[j] + a3Im[j];
        const float t3Re = a1Im[j] - a3Im[j], t3Im = a3Re[j] - a1Re[j];
        const float y2Re = t0Re - t2Re, y2Im = t0Im - t2Im;
        const float y1Re = t1Re + t3Re, y1Im = t1Im + t3Im;
        const float y3Re = t1Re - t3Re, y3Im = t1Im - t3Im;
        a0Re[j] = t0Re + t2Re;
        a0Im[j] = t0Im + t2Im;
        a1Re[j] = y2Re * w2Re[j] - y2Im * w2Im[j];
        a1Im[j] = y2Re * w2Im[j] + y2Im * w2Re[j];
        a2Re[j] = y1Re * w1Re[j] - y1Im * w1Im[j];
        a2Im[j] = y1Re * w1Im[j] + y1Im * w1Re[j];
        a3Re[j] = y3Re * w3Re[j] - y3Im * w3Im[j];
        a3Im[j] = y3Re * w3Im[j] + y3Im * w3Re[j];
    }
}

// The last radix-4 stage: blocks of four neighbouring samples, where every twiddle is 1.
[[gnu::always_inline]] inline void lastRadix4Stage (float* __restrict re, float* __restrict im, int n) noexcept
{
    for (int b = 0; b < n; b += 4)
    {
        const float t0Re = re[b] + re[b + 2], t0Im = im[b] + im[b + 2];
        const float t1Re = re[b] - re[b + 2], t1Im = im[b] - im[b + 2];
        const float t2Re = re[b + 1] + re[b + 3], t2Im = im[b + 1] + im[b + 3];
        const float t3Re = im[b + 1] - im[b + 3], t3Im = re[b + 3] - re[b + 1];
        re[b] = t0Re + t2Re;
        im[b] = t0Im + t2Im;
        re[b + 1] = t0Re - t2Re;
        im[b + 1] = t0Im - t2Im;
        re[b + 2] = t1Re + t3Re;
        im[b + 2] = t1Im + t3Im;
        re[b + 3] = t1Re - t3Re;
        im[b + 3] = t1Im - t3Im;
    }
}
} // namespace

RealFft::RealFft (int order)
    : size (1 << order),
      half (size / 2),
      re ((size_t) half), im ((size_t) half),
      zRe ((size_t) half), zIm ((size_t) half),
      mirroredRe ((size_t) half), mirroredIm ((size_t) half)
{
    const int halfOrder = order - 1;
    int quarter = half / 4;
    if (halfOrder % 2 != 0)
    {
        twiddles (half / 2, half, 1, radix2Re, radix2Im);
        quarter = half / 8;
    }
    for (; quarter >= 1; quarter /= 4)
    {
        Radix4Stage stage;
        stage.quarter = quarter;
        twiddles (quarter, 4 * quarter, 1, stage.w1Re, stage.w1Im);
        twiddles (quarter, 4 * quarter, 2, stage.w2Re, stage.w2Im);
        twiddles (quarter, 4 * quarter, 3, stage.w3Re, stage.w3Im);
        stages.push_back (std::move (stage));
    }

    bitReversed.resize ((size_t) half);
    mirroredBitReversed.resize ((size_t) half);
    for (int k = 0; k < half; ++k)
    {
        bitReversed[(size_t) k] = reverseBits (k, halfOrder);
        mirroredBitReversed[(size_t) k] = reverseBits ((half - k) & (half - 1), halfOrder);
    }

    twiddles (half, size, 1, twiddleRe, twiddleIm);
}

SKIV_VECTOR_CLONES void RealFft::transformHalf() const noexcept
{
    float* const r = re.data();
    float* const i = im.data();

    if (! radix2Re.empty())
    {
        const int h = half / 2;
        radix2Butterflies (r, i, r + h, i + h, radix2Re.data(), radix2Im.data(), h);
    }

    for (const auto& stage : stages)
    {
        const int h = stage.quarter;
        if (h == 1)
        {
            lastRadix4Stage (r, i, half);
            continue;
        }
        for (int b = 0; b < half; b += 4 * h)
            radix4Butterflies (r + b, i + b, r + b + h, i + b + h, r + b + 2 * h, i + b + 2 * h, r + b + 3 * h, i + b + 3 * h,
                               stage.w1Re.data(), stage.w1Im.data(), stage.w2Re.data(), stage.w2Im.data(),
                               stage.w3Re.data(), stage.w3Im.data(), h);
    }
}

SKIV_VECTOR_CLONES void RealFft::magnitudes (const float* frame, float* out) const noexcept
{
    // Consecutive sample pairs read as one complex sample each.
    {
        float* __restrict r = re.data();
        float* __restrict i = im.data();
        for (int n = 0; n < half; ++n)
        {
            r[n] = frame[2 * n];
            i[n] = frame[2 * n + 1];
        }
    }

    transformHalf();

    // Z[k] and Z[-k] (Z[half - k], and Z[0] for k = 0) in order.
    {
        const float* __restrict r = re.data();
        const float* __restrict i = im.data();
        const int* __restrict forwards = bitReversed.data();
        const int* __restrict backwards = mirroredBitReversed.data();
        float* __restrict zr = zRe.data();
        float* __restrict zi = zIm.data();
        float* __restrict mr = mirroredRe.data();
        float* __restrict mi = mirroredIm.data();
        for (int k = 0; k < half; ++k)
        {
            zr[k] = r[forwards[k]];
            zi[k] = i[forwards[k]];
            mr[k] = r[backwards[k]];
            mi[k] = i[backwards[k]];
        }
    }

    // With Z the half-length transform, the even samples' transform is (Z[k] + conj Z[-k]) / 2,
    // the odd samples' (Z[k] - conj Z[-k]) / 2i, and bin k of the whole frame is the first plus
    // the twiddled second; written out in real arithmetic.
    const float* __restrict zr = zRe.data();
    const float* __restrict zi = zIm.data();
    const float* __restrict mr = mirroredRe.data();
    const float* __restrict mi = mirroredIm.data();
    const float* __restrict wr = twiddleRe.data();
    const float* __restrict wi = twiddleIm.data();
    for (int k = 0; k < half; ++k)
    {
        const float evenRe = 0.5f * (zr[k] + mr[k]), evenIm = 0.5f * (zi[k] - mi[k]);
        const float oddRe = 0.5f * (zi[k] + mi[k]), oddIm = -0.5f * (zr[k] - mr[k]);
        const float binRe = evenRe + wr[k] * oddRe - wi[k] * oddIm;
        const float binIm = evenIm + wr[k] * oddIm + wi[k] * oddRe;
        out[k] = std::sqrt (binRe * binRe + binIm * binIm);
    }
    out[half] = std::abs (zr[0] - zi[0]);
}
