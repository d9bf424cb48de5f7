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

bool isBandActive (const RawParameterLookup& lookup, int band)
{
    if (band == Band::Mid)
        return true;
    return rawOrZero (lookup, band == Band::Low ? "band_low_active" : "band_high_active") >= 0.5f;
}

bool isBandEnabled (const RawParameterLookup& lookup, int band)
{
    return rawOrZero (lookup, bandParameterId ("skiv_enabled", band)) >= 0.5f;
}

bool isTransientTrigger (const RawParameterLookup& lookup, int band)
{
    return std::round (rawOrZero (lookup, bandParameterId ("skiv_trigger", band))) == 1.0f;
}
} // namespace skiv
