#include "GainSmoothing.h"

#include "CycleRate.h"
#include "SmoothedTarget.h"

#include <algorithm>
#include <cmath>

void DepthSmoother::prepare (double sampleRate, float depth) noexcept
{
    ramp.reset ((int) std::floor (sampleRate * 0.005));
    ramp.setCurrentAndTargetValue (depth);
    value = depth;
    lastTarget = depth;
    settling = false;
}

float DepthSmoother::next (float target) noexcept
{
    if (std::isnan (lastTarget) || lastTarget != target)
    {
        retarget (ramp, target);
        lastTarget = target;
        settling = true;
    }

    if (settling)
    {
        value = ramp.getNextValue();
        if (std::abs (value - ramp.getTargetValue()) < 0.000001f)
            settling = false;
    }
    return value;
}

void GainSmoother::setTime (double sampleRate, float ms) noexcept
{
    if (sampleRate <= 0.0 || (ms == cachedMs && sampleRate == cachedRate))
        return;

    cachedMs = ms;
    cachedRate = sampleRate;
    // 3.8897 time constants of the two-stage chain reach 90 % of a step.
    const float samplesPerTimeConstant = std::max (0.01f, ms) * 0.001f / 3.8897f * (float) sampleRate;
    coefficient = 1.0f - std::exp (-1.0f / samplesPerTimeConstant);
}

float gainForCurveValue (float value, float depth) noexcept
{
    const float d = std::clamp (depth, 0.0f, 1.0f);
    const float decibels = juce::jmap (value, 0.0f, 1.0f, -(100.0f * d * d), 0.0f);
    if (decibels <= -100.0f)
        return 0.0f;
    // 10^(dB / 20), written as a power of two.
    return std::exp2 (decibels * 0.16609640474f);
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
    return smoothPeriodFraction (ms) * 1000.0f / std::max (0.001f, cyclesPerSecond);
}
