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

// The same questions on raw values looked up once (null reads as 0), for callers that ask on
// every editor tick: the lookups above build an id each time. activeFlag is the band's
// "band_low_active" or "band_high_active"; the mid band ignores it.
bool isBandActive (const std::atomic<float>* activeFlag, int band) noexcept;
bool isBandEnabled (const std::atomic<float>* enabled) noexcept;
bool isTransientTrigger (const std::atomic<float>* trigger) noexcept;
} // namespace skiv
