/*
 * Answers yes-or-no questions about a band from its raw float parameters. The lookup overloads
 * find the value and pass it to the atomic ones, where the thresholds live.
 */
#include "BandQueries.h"

#include <cmath>

namespace skiv
{
bool isBandActive (const std::atomic<float>* activeFlag, int band) noexcept
{
    return band == Band::Mid || readRaw (activeFlag, 0.0f) >= 0.5f;
}

bool isBandEnabled (const std::atomic<float>* enabled) noexcept
{
    return readRaw (enabled, 0.0f) >= 0.5f;
}

bool isTransientTrigger (const std::atomic<float>* trigger) noexcept
{
    // Choice values arrive as float indices, so rounding precedes the comparison: 0.9 counts as 1.
    return std::round (readRaw (trigger, 0.0f)) == 1.0f;
}

bool isBandActive (const RawParameterLookup& lookup, int band)
{
    if (band == Band::Mid)
        return true;
    // An empty lookup passes null, which reads as 0 and so as inactive.
    return isBandActive (lookup ? lookup (band == Band::Low ? "band_low_active" : "band_high_active") : nullptr, band);
}

bool isBandEnabled (const RawParameterLookup& lookup, int band)
{
    return isBandEnabled (lookup ? lookup (bandParameterId ("skiv_enabled", band)) : nullptr);
}

bool isTransientTrigger (const RawParameterLookup& lookup, int band)
{
    return isTransientTrigger (lookup ? lookup (bandParameterId ("skiv_trigger", band)) : nullptr);
}
} // namespace skiv
