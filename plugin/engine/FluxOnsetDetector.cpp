#include "FluxOnsetDetector.h"

#include "VectorClones.h"

#include <algorithm>
#include <cmath>

FluxOnsetDetector::FluxOnsetDetector()
    : preFilterCoefficients (juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (sampleRate, 20.0f))
{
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
    frame.fill (0.0f);
    magnitudes.fill (0.0f);
    previous.fill (0.0f);
    armed = true;
    writePos = hopCount = 0;
    hasPrevious = false;
    flux = mean = envelope = 0.0f;
    peak = 0.0f;
    holdCounter = 0;
    suppressed = triggeredInHop = false;
    preFilterState1 = preFilterState2 = 0.0f;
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
    // The coefficients are written in place: a new coefficient object would allocate.
    const float hz = std::clamp (preFilterGlide.getCurrentValue(), 20.0f, 8000.0f);
    preFilterCoefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (sampleRate, hz);
}

void FluxOnsetDetector::beginBlock() noexcept
{
    triggeredInBlock = false;
    restarted = false;
    triggerCount = suppressedCount = 0;
    fluxPeak = 0.0f;
}

SKIV_VECTOR_CLONES void FluxOnsetDetector::analyseHop() noexcept
{
    // The last 1024 samples, oldest first, windowed: the ring from the write position to its
    // end, then from its start.
    const int older = frameSize - writePos;
    for (int i = 0; i < older; ++i)
        frame[(size_t) i] = window[(size_t) i] * ring[(size_t) (writePos + i)];
    for (int i = older; i < frameSize; ++i)
        frame[(size_t) i] = window[(size_t) i] * ring[(size_t) (i - older)];

    transform.magnitudes (frame.data(), magnitudes.data());

    // The flux leaves the Nyquist bin out: it reads as the imaginary part of bin 0, which a
    // real frame does not have.
    magnitudes[numBins - 1] = 0.0f;

    if (! hasPrevious)
    {
        previous = magnitudes;
        hasPrevious = true;
        return;
    }

    float rise = 0.0f;
    for (int k = 0; k < numBins; ++k)
        rise += std::max (0.0f, magnitudes[(size_t) k] - previous[(size_t) k]);
    flux = rise / (float) numBins;
    fluxPeak = std::max (fluxPeak, flux);
    previous = magnitudes;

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
