#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// JUCE 7's SmoothedValue restarts its ramp for any target that is not exactly the current one;
// a parameter that jitters in its last bit would keep a ramp running forever. Only a target
// that differs beyond float rounding starts a new ramp.
template <typename Smoother>
void retarget (Smoother& smoother, float target) noexcept
{
    if (! juce::approximatelyEqual (target, smoother.getTargetValue()))
        smoother.setTargetValue (target);
}
