#include "BandQueries.h"

#include <cmath>

namespace skiv
{
namespace
{
float rawOrZero (const RawParameterLookup& lookup, const juce::String& id)
{
    return readRaw (lookup ? lookup (id) : nullptr, 0.0f);
}
} // namespace

bool isBandActive (const std::atomic<float>* activeFlag, int band) noexcept
{
    return band == Band::Mid || readRaw (activeFlag, 0.0f) >= 0.5f;
}

bool isTransientTrigger (const std::atomic<float>* trigger) noexcept
{
    return std::round (readRaw (trigger, 0.0f)) == 1.0f;
}

bool isBandActive (const RawParameterLookup& lookup, int band)
{
    if (band == Band::Mid)
        return true;
    return isBandActive (lookup ? lookup (band == Band::Low ? "band_low_active" : "band_high_active") : nullptr, band);
}

bool isBandEnabled (const RawParameterLookup& lookup, int band)
{
    return rawOrZero (lookup, bandParameterId ("skiv_enabled", band)) >= 0.5f;
}

bool isTransientTrigger (const RawParameterLookup& lookup, int band)
{
    return isTransientTrigger (lookup ? lookup (bandParameterId ("skiv_trigger", band)) : nullptr);
}
} // namespace skiv
