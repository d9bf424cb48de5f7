/*
 * Gives tests the palette's colours as a list they can walk, with a name for each one to print or
 * look up. The list is built anew at each call, but its entries refer to the palette variables
 * themselves, so a list made earlier still shows the colours of the latest recompute.
 */
#pragma once

#include "SkivPalette.h"

#include <vector>

namespace skiv::test
{
struct PaletteEntry
{
    const char* name;
    // A reference, not a copy: writing through it would change the palette itself.
    juce::Colour& colour;
};

// The 27 palette entries in declaration order, by name.
inline std::vector<PaletteEntry> paletteEntries()
{
    namespace p = skiv::palette;
    return { { "background", p::background }, { "handleFill", p::handleFill }, { "handleText", p::handleText },
             { "outline", p::outline }, { "accent", p::accent }, { "accentReadable", p::accentReadable },
             { "text", p::text }, { "textDim", p::textDim }, { "well", p::well }, { "divider", p::divider },
             { "surface", p::surface }, { "surfaceRaised", p::surfaceRaised }, { "surfaceHigh", p::surfaceHigh },
             { "track", p::track }, { "textOnSurface", p::textOnSurface }, { "accentDeep", p::accentDeep },
             { "error", p::error }, { "shadow", p::shadow }, { "card", p::card }, { "cardText", p::cardText },
             { "wellText", p::wellText }, { "playhead", p::playhead }, { "inputTrace", p::inputTrace },
             { "thresholdMarker", p::thresholdMarker }, { "bandLow", p::bandLow }, { "bandMid", p::bandMid },
             { "bandHigh", p::bandHigh } };
}
} // namespace skiv::test
