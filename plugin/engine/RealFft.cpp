#include "RealFft.h"

#include "VectorClones.h"

#include <cmath>

RealFft::RealFft (int order)
    : size (1 << order),
      halfTransform (order - 1),
      twiddleRe ((size_t) size / 2),
      twiddleIm ((size_t) size / 2),
      spectrum ((size_t) size / 2),
      re ((size_t) size / 2),
      im ((size_t) size / 2),
      mirroredRe ((size_t) size / 2),
      mirroredIm ((size_t) size / 2)
{
    for (size_t k = 0; k < twiddleRe.size(); ++k)
    {
        const double phase = -juce::MathConstants<double>::twoPi * (double) k / (double) size;
        twiddleRe[k] = (float) std::cos (phase);
        twiddleIm[k] = (float) std::sin (phase);
    }
}

SKIV_VECTOR_CLONES void RealFft::magnitudes (const float* frame, float* out) const noexcept
{
    using Complex = juce::dsp::Complex<float>;
    const int half = size / 2;

    // Consecutive sample pairs read as one complex sample each.
    halfTransform.perform (reinterpret_cast<const Complex*> (frame), spectrum.data(), false);

    // Z[-k] is Z[half - k], and Z[0] for k = 0.
    for (int k = 0; k < half; ++k)
    {
        re[(size_t) k] = spectrum[(size_t) k].real();
        im[(size_t) k] = spectrum[(size_t) k].imag();
    }
    mirroredRe[0] = re[0];
    mirroredIm[0] = im[0];
    for (int k = 1; k < half; ++k)
    {
        mirroredRe[(size_t) k] = re[(size_t) (half - k)];
        mirroredIm[(size_t) k] = im[(size_t) (half - k)];
    }

    // With Z the half-length transform, the even samples' transform is (Z[k] + conj Z[-k]) / 2,
    // the odd samples' (Z[k] - conj Z[-k]) / 2i, and bin k of the whole frame is the first plus
    // the twiddled second; written out in real arithmetic.
    const float* zRe = re.data();
    const float* zIm = im.data();
    const float* mRe = mirroredRe.data();
    const float* mIm = mirroredIm.data();
    const float* wRe = twiddleRe.data();
    const float* wIm = twiddleIm.data();
    for (int k = 0; k < half; ++k)
    {
        const float evenRe = 0.5f * (zRe[k] + mRe[k]), evenIm = 0.5f * (zIm[k] - mIm[k]);
        const float oddRe = 0.5f * (zIm[k] + mIm[k]), oddIm = -0.5f * (zRe[k] - mRe[k]);
        const float binRe = evenRe + wRe[k] * oddRe - wIm[k] * oddIm;
        const float binIm = evenIm + wRe[k] * oddIm + wIm[k] * oddRe;
        out[k] = std::sqrt (binRe * binRe + binIm * binIm);
    }
    out[half] = std::abs (re[0] - im[0]);
}
