#include "FluxOnsetDetector.h"

#include "VectorClones.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

FluxOnsetDetector::FluxOnsetDetector()
{
    // Second-order from the start, so that later coefficients are written in place.
    setPreFilterCutoff (20.0f);
}

void FluxOnsetDetector::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (int i = 0; i < frameSize; ++i)
        window[(size_t) i] = (1.0f - std::cos ((float) i * juce::MathConstants<float>::twoPi / (float) (frameSize - 1))) * 0.5f;

    preFilterGlide.reset ((int) std::floor (sampleRate * 0.02));
    preFilterGlide.setCurrentAndTargetValue (100.0f);
    updateEnvelopeCoefficients();
    updateHoldHops();
    reset();
    updatePreFilter();
}

void FluxOnsetDetector::clearAnalysis() noexcept
{
    ring.fill (0.0f);
    for (auto& spectrum : spectra)
        spectrum.fill (0.0f);
    current = 0;
    armed = true;
    writePos = hopCount = 0;
    hasPrevious = false;
    flux = mean = envelope = 0.0f;
    peak = 0.0f;
    holdCounter = 0;
    suppressed = triggeredInHop = false;
    prefilter.state1 = prefilter.state2 = 0.0f;
    ++preFilterChanges;
}

void FluxOnsetDetector::reset()
{
    clearAnalysis();
    triggeredInBlock = false;
    triggerCount = suppressedCount = 0;
    fluxPeak = 0.0f;
}

void FluxOnsetDetector::setHoldMs (float ms)
{
    const float clamped = std::clamp (ms, 0.0f, 1000.0f);
    if (clamped != holdMs)
    {
        holdMs = clamped;
        updateHoldHops();
    }
}

void FluxOnsetDetector::setAttackMs (float ms)
{
    attackMs = std::clamp (ms, 1.0f, 50.0f);
    updateEnvelopeCoefficients();
}

void FluxOnsetDetector::setReleaseMs (float ms)
{
    releaseMs = std::clamp (ms, 10.0f, 2000.0f);
    updateEnvelopeCoefficients();
}

void FluxOnsetDetector::setPreFilterFrequency (float hz)
{
    preFilterGlide.setCurrentAndTargetValue (hz);
    updatePreFilter();
}

void FluxOnsetDetector::updateEnvelopeCoefficients() noexcept
{
    if (sampleRate <= 0.0)
        return;
    const auto hopRate = (float) (sampleRate / hopSize);
    attackCoefficient = std::exp (-1.0f / (attackMs * 0.001f * hopRate));
    releaseCoefficient = std::exp (-1.0f / (releaseMs * 0.001f * hopRate));
}

void FluxOnsetDetector::updateHoldHops() noexcept
{
    holdHops = sampleRate <= 0.0 ? 4 : std::max (4, (int) std::ceil ((double) holdMs * 0.001 * sampleRate / hopSize));
}

void FluxOnsetDetector::updatePreFilter() noexcept
{
    setPreFilterCutoff (std::clamp (preFilterGlide.getCurrentValue(), 20.0f, 8000.0f));
}

void FluxOnsetDetector::setPreFilterCutoff (float hz) noexcept
{
    // The coefficients are written in place: a new coefficient object would allocate.
    preFilterCoefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (sampleRate, hz);
    const float* c = preFilterCoefficients.getRawCoefficients();
    prefilter.b0 = c[0];
    prefilter.b1 = c[1];
    prefilter.b2 = c[2];
    prefilter.a1 = c[3];
    prefilter.a2 = c[4];
    ++preFilterChanges;
}

void FluxOnsetDetector::beginBlock (int numSamples) noexcept
{
    triggeredInBlock = false;
    restarted = false;
    triggerCount = suppressedCount = 0;
    fluxPeak = 0.0f;

    if (preFilterGlide.isSmoothing())
    {
        preFilterGlide.skip (numSamples);
        updatePreFilter();
    }
}

namespace
{
// The sum of the rises of the bins over their last values, in eight interleaved partial sums
// that are added up in a fixed order at the end: the same additions in every build, run on
// eight bins at once where the processor can.
[[gnu::always_inline]] inline float spectralRise (const float* __restrict magnitudes, const float* __restrict previous) noexcept
{
    constexpr int lanes = 8;
    constexpr int whole = FluxOnsetDetector::numBins / lanes * lanes;
    float partial[lanes] {};
    for (int k = 0; k < whole; k += lanes)
        for (int lane = 0; lane < lanes; ++lane)
            partial[lane] += std::max (0.0f, magnitudes[k + lane] - previous[k + lane]);

    float rise = ((partial[0] + partial[4]) + (partial[2] + partial[6])) + ((partial[1] + partial[5]) + (partial[3] + partial[7]));
    for (int k = whole; k < FluxOnsetDetector::numBins; ++k)
        rise += std::max (0.0f, magnitudes[k] - previous[k]);
    return rise;
}
} // namespace

namespace
{
// True when every sample is 0 (of either sign). Noise tells at the first few samples.
SKIV_VECTOR_BODY bool allZero (const float* samples, int numSamples) noexcept
{
    constexpr int run = 64;
    for (int start = 0; start < numSamples; start += run)
    {
        std::uint32_t bits = 0;
        for (int i = start; i < start + run; ++i)
            bits |= std::bit_cast<std::uint32_t> (samples[i]) & 0x7fffffffu;
        if (bits != 0)
            return false;
    }
    return true;
}
} // namespace

void FluxOnsetDetector::analyseHop() noexcept
{
    if (skiv::vector::avx2InUse())
        analyseHopAvx2();
    else
        analyseHopPlain();
}

SKIV_VECTOR_AVX2 void FluxOnsetDetector::analyseHopAvx2() noexcept
{
    analyseHopBody();
}

SKIV_VECTOR_PLAIN void FluxOnsetDetector::analyseHopPlain() noexcept
{
    analyseHopBody();
}

SKIV_VECTOR_BODY void FluxOnsetDetector::analyseHopBody() noexcept
{
    current = 1 - current;
    float* magnitudes = spectra[current].data();
    const float* previous = spectra[1 - current].data();

    // A frame of digital silence (a stopped transport, a side-chain with nothing on it) has 0 in
    // every bin, to the bit, and a spectrum of zeros rises over no bin: neither needs working
    // out. Any other frame is the last 1024 samples, oldest first, windowed: the ring from the
    // write position to its end, then from its start (a hop ends with the write position on a
    // multiple of the hop).
    const bool silent = allZero (ring.data(), frameSize);
    if (silent)
        std::fill_n (magnitudes, numBins, 0.0f);
    else
        transform.windowedMagnitudes (window.data(), ring.data() + writePos, frameSize - writePos, ring.data(), magnitudes);

    // The flux leaves the Nyquist bin out: it reads as the imaginary part of bin 0, which a
    // real frame does not have.
    magnitudes[numBins - 1] = 0.0f;

    if (! hasPrevious)
    {
        hasPrevious = true;
        return;
    }

    flux = silent ? 0.0f : spectralRise (magnitudes, previous) / (float) numBins;
    fluxPeak = std::max (fluxPeak, flux);

    mean = (1.0f - meanCoefficient) * flux + meanCoefficient * mean;
    const float threshold = mean * thresholdFactor + thresholdOffset;

    if (! armed && holdCounter > 0)
        peak = std::max (peak, flux);
    if (holdCounter > 0)
        --holdCounter;
    if (! armed && (peak * 0.5f > flux || flux > peak * 2.0f))
    {
        armed = true;
        peak = 0.0f;
    }

    if (flux > threshold && armed && holdCounter == 0)
    {
        ++triggerCount;
        armed = false;
        triggeredInHop = true;
        holdCounter = holdHops;
        peak = flux;
        suppressed = false;
    }
    else
    {
        triggeredInHop = false;
        suppressed = flux > threshold;
        if (suppressed)
            ++suppressedCount;
    }
    triggeredInBlock = triggeredInBlock || triggeredInHop;

    const float e = envelope + 1.0e-25f;
    envelope = flux > e ? (1.0f - attackCoefficient) * flux + attackCoefficient * e
                        : e * releaseCoefficient;

    // A value that is not a number would stay in the mean and the envelope for good. Start
    // over instead; what this block found so far stands.
    if (! std::isfinite (mean) || ! std::isfinite (envelope))
    {
        clearAnalysis();
        restarted = true;
    }
}
