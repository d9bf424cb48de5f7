#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pemo::ui
{
// The kit's fonts. Every one is made from typefaces embedded in the module, never looked up by
// name: a missing system font would otherwise fall back glyph by glyph to some regular face, so
// bold would not be bold and text would measure differently from machine to machine.
//
// The text face is Liberation Sans Regular and Bold, which sets text to Helvetica's widths; the
// brand face is Manrope ExtraBold. Characters a face lacks come from DejaVu Sans of the same
// weight (see FallbackTypeface).
//
// Call these, not the juce::Font setters for style: setBold or withStyle on a kit font drops
// its embedded typeface and looks the family up among the system fonts. withHeight is safe.

// The shared regular or bold typeface (created on first use, kept for the life of the module).
juce::Typeface::Ptr neoTypeface (bool bold);

// The kit font at a height in pixels.
juce::Font makeNeoFont (float height, bool bold);

// The brand typeface the product title is set in, and a font of it at a height.
juce::Typeface::Ptr brandTypeface();
juce::Font makeBrandFont (float height);
} // namespace pemo::ui
