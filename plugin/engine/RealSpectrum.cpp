#include "RealSpectrum.h"

#include <cmath>

RealSpectrum::RealSpectrum (int order)
    : size (1 << order),
      halfTransform (order - 1),
      twiddles ((size_t) size / 2),
      spectrum ((size_t) size / 2)
{
    for (size_t k = 0; k < twiddles.size(); ++k)
    {
        const double phase = -juce::MathConstants<double>::twoPi * (double) k / (double) size;
        twiddles[k] = { (float) std::cos (phase), (float) std::sin (phase) };
    }
}

void RealSpectrum::magnitudes (const float* frame, float* out) const noexcept
{
    using Complex = juce::dsp::Complex<float>;
    const int half = size / 2;

    // Consecutive sample pairs read as one complex sample each.
    halfTransform.perform (reinterpret_cast<const Complex*> (frame), spectrum.data(), false);

    // With Z the half-length transform, the even samples' transform is (Z[k] + conj Z[-k]) / 2,
    // the odd samples' (Z[k] - conj Z[-k]) / 2i, and bin k of the whole frame is the first plus
    // the twiddled second.
    for (int k = 0; k < half; ++k)
    {
        const Complex z = spectrum[(size_t) k];
        const Complex m = spectrum[(size_t) ((half - k) & (half - 1))];
        const Complex w = twiddles[(size_t) k];

        // Written out in real arithmetic: a complex product would call the library's
        // infinity-safe multiplication.
        const float evenRe = 0.5f * (z.real() + m.real()), evenIm = 0.5f * (z.imag() - m.imag());
        const float oddRe = 0.5f * (z.imag() + m.imag()), oddIm = -0.5f * (z.real() - m.real());
        const float re = evenRe + w.real() * oddRe - w.imag() * oddIm;
        const float im = evenIm + w.real() * oddIm + w.imag() * oddRe;
        out[k] = std::sqrt (re * re + im * im);
    }
    out[half] = std::abs (spectrum[0].real() - spectrum[0].imag());
}
