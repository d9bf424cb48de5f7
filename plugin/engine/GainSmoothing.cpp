/*
 * Computes the settings behind two per-sample smoothers, a linear depth ramp and a two-stage gain
 * filter. The free functions turn the smoothing control into milliseconds, which in cycle-based
 * modes depend on the rate.
 */
#include "GainSmoothing.h"

#include "CycleRate.h"
#include "SmoothedTarget.h"

#include <algorithm>
#include <cmath>

void DepthSmoother::prepare (double sampleRate, float depth) noexcept
{
    // Rounds down to whole samples: 44100 Hz gives 220 steps.
    ramp.reset ((int) std::floor (sampleRate * 0.005));
    ramp.setCurrentAndTargetValue (depth);
    value = depth;
    lastTarget = depth;
    settling = false;
}

void DepthSmoother::restart (float target) noexcept
{
    retarget (ramp, target);
    lastTarget = target;
    settling = true;
}

void GainSmoother::setTime (double sampleRate, float ms) noexcept
{
    // A rate of zero or less leaves coefficient and cache untouched, so the next valid call still
    // recomputes.
    if (sampleRate <= 0.0 || (ms == cachedMs && sampleRate == cachedRate))
        return;

    cachedMs = ms;
    cachedRate = sampleRate;
    // 3.8897 time constants of the two-stage chain reach 90 % of a step.
    const float samplesPerTimeConstant = std::max (0.01f, ms) * 0.001f / 3.8897f * (float) sampleRate;
    coefficient = 1.0f - std::exp (-1.0f / samplesPerTimeConstant);
    retain = 1.0f - coefficient;
}

float smoothSliderPosition (float ms) noexcept
{
    return std::pow ((std::clamp (ms, 0.15f, 30.0f) - 0.15f) / 29.85f, 0.25f);
}

float smoothPeriodFraction (float ms) noexcept
{
    return 0.01f * std::pow (100.0f, smoothSliderPosition (ms));
}

float effectiveSmoothingMs (int rateMode, float ms, float cyclesPerSecond) noexcept
{
    if (! isNoteOrAudioMode (rateMode))
        return ms;
    // At 2.016 ms the position is 0.5 and the share 0.1, so 2 cycles per second give 50 ms; the
    // floor prevents division by zero.
    return smoothPeriodFraction (ms) * 1000.0f / std::max (0.001f, cyclesPerSecond);
}
