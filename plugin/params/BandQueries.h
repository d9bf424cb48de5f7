#pragma once

#include "SkivParameterIds.h"

// Questions about a band that the processor, the editor and the scope ask of the raw
// parameter values. Safe from any thread; a missing parameter answers false.
namespace skiv
{
// The mid band is always active; band 0 reads "band_low_active", every other band
// "band_high_active".
bool isBandActive (const RawParameterLookup& lookup, int band);

// "skiv_enabled" of the band is on.
bool isBandEnabled (const RawParameterLookup& lookup, int band);

// "skiv_trigger" of the band is "Transient".
bool isTransientTrigger (const RawParameterLookup& lookup, int band);
} // namespace skiv
