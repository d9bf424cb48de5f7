#pragma once

#include "FastMath.h"
#include "SameBits.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

// A linear 5 ms ramp of a band's depth, so that moving the depth never clicks.
class DepthSmoother
{
public:
    // Sets the ramp length and puts the smoother at rest on the given depth.
    void prepare (double sampleRate, float depth) noexcept;

    // One sample towards the target; the ramp restarts whenever the target moves.
    float next (float target) noexcept
    {
        if (lastTarget != target) // also true while lastTarget is NaN
            restart (target);

        if (settling)
        {
            value = ramp.getNextValue();
            if (std::abs (value - ramp.getTargetValue()) < 0.000001f)
                settling = false;
        }
        return value;
    }

    // next (target) would give the same value again and change nothing.
    bool restsAt (float target) const noexcept { return ! settling && lastTarget == target; }

private:
    void restart (float target) noexcept;

    juce::SmoothedValue<float> ramp { 0.0f };
    float value = 0.0f;
    float lastTarget = std::numeric_limits<float>::quiet_NaN();
    bool settling = true;
};

// Two one-pole stages in series with one coefficient: a step of the target covers 90 % in the
// smoothing time.
class GainSmoother
{
public:
    void setTime (double sampleRate, float ms) noexcept;

    // stage += (target - stage) * k, written as stage * (1 - k) + target * k: the same
    // step with a shorter chain from one sample to the next. In float the stages would come to
    // rest a few steps short of a target, where every step rounds back to where it started,
    // and a band back at unity would stay a hair below 0 dB for good: a step that moves
    // neither stage lands both on the target, and stages on their target stay there.
    float next (float target) noexcept
    {
        if (! isOn (target))
            step (target);
        return stage2;
    }

    // next for a run of targets, into gains; returns the smallest of minimum and the gains.
    // The stages form a chain from sample to sample that no two samples can share. Once they
    // are on a target (from the start, or landed by a step), as they are at unity and on any
    // flat stretch of a curve, every further sample of that same target takes it without the
    // chain.
    float smooth (const float* targets, float* gains, int numSamples, float minimum) noexcept
    {
        bool standing = numSamples > 0 && isOn (targets[0]);
        for (int i = 0; i < numSamples;)
        {
            const float target = targets[i];
            if (! standing)
                standing = ! step (target);
            gains[i++] = stage2;
            minimum = std::min (minimum, stage2);

            if (standing)
            {
                for (; i < numSamples && sameBits (targets[i], target); ++i)
                    gains[i] = target;
                standing = false;
            }
        }
        return minimum;
    }

    void resetToUnity() noexcept { stage1 = stage2 = 1.0f; }

    // Both stages stand on target: every next (target) gives it and changes nothing.
    bool standsOn (float target) const noexcept { return isOn (target); }

    float getCoefficient() const noexcept { return coefficient; }

private:
    bool isOn (float target) const noexcept { return sameBits (stage1, target) && sameBits (stage2, target); }

    // One step of both stages; false when it moved neither, which lands them on the target.
    bool step (float target) noexcept
    {
        const float before1 = stage1, before2 = stage2;
        stage1 = stage1 * retain + target * coefficient;
        stage2 = stage2 * retain + stage1 * coefficient;
        if (sameBits (stage1, before1) && sameBits (stage2, before2))
        {
            stage1 = stage2 = target;
            return false;
        }
        return true;
    }

    float coefficient = 1.0f;
    float retain = 0.0f; // 1 - coefficient
    float stage1 = 1.0f, stage2 = 1.0f;
    float cachedMs = -1.0f;
    double cachedRate = 0.0;
};

// The gain a curve value gives at a depth: 0 dB at value 1, -100 x depth^2 dB at value 0, and
// silence from -100 dB down. Without branches, so that a run of samples goes at once.
inline float gainForCurveValue (float value, float depth) noexcept
{
    const float d = std::min (std::max (depth, 0.0f), 1.0f);
    const float decibels = juce::jmap (value, 0.0f, 1.0f, -(100.0f * d * d), 0.0f);
    const float gain = fastExp2 (decibels * 0.16609640474f); // 10^(dB / 20)
    return decibels > -100.0f ? gain : 0.0f;
}

// The 0..1 position of the smoothing control (its skewed range, 0.15 .. 30 ms).
float smoothSliderPosition (float ms) noexcept;

// In "Note" and "Audio" modes the smoothing control is a share of one cycle: 1 % .. 100 %.
float smoothPeriodFraction (float ms) noexcept;

// The smoothing time in ms that a band actually uses.
float effectiveSmoothingMs (int rateMode, float ms, float cyclesPerSecond) noexcept;
