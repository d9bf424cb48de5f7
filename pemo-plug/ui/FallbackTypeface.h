#pragma once

#include "FontFileFacts.h"

#include <juce_graphics/juce_graphics.h>

namespace pemo::ui
{
// A typeface that draws each character with a primary face when that face has it and with a
// fallback face otherwise, glyph by glyph: a preset named in Armenian or Arabic still reads
// when the UI face covers only Latin, Greek, Cyrillic and Hebrew. JUCE's own fallback does not
// serve here: a FreeType face loaded from memory draws its .notdef box for a missing character
// and a GDI one an empty glyph.
//
// The fallback's glyphs are scaled so that both faces share one em, and sit on the primary's
// baseline. Metrics are the primary's; so are the family and style names, as its file gives them,
// the same on every platform (a JUCE typeface loaded from memory on Windows has its full name and
// no style, so a bold font would not say it is bold). Characters neither face has are left to
// the primary.
class FallbackTypeface final : public juce::Typeface
{
public:
    struct Face
    {
        juce::Typeface::Ptr typeface;
        FontFileFacts facts;
    };

    FallbackTypeface (Face primary, Face fallback);

    // Both faces loaded from font file data with juce::Typeface::createSystemTypefaceFor;
    // the primary alone when the fallback does not load or either file cannot be read.
    static juce::Typeface::Ptr create (const void* primaryData, size_t primarySize,
                                       const void* fallbackData, size_t fallbackSize);

    // True when the character comes from the fallback face.
    bool drawsFromFallback (juce::juce_wchar character) const noexcept;

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override;
    bool isHinted() const override;

private:
    // Fallback glyph numbers carry this bit, so the two faces' numbers never meet (in the
    // renderer's glyph cache among others). Both platforms number glyphs well below it.
    static constexpr int fallbackGlyphBit = 1 << 29;

    // Most texts need no fallback at all: they go to the primary as they are.
    bool needsFallback (const juce::String& text) const noexcept;

    static bool isFallbackGlyph (int glyphNumber) noexcept { return glyphNumber >= 0 && (glyphNumber & fallbackGlyphBit) != 0; }

    Face primary, fallback;
    float fallbackScale; // fallback heights to primary heights, for one shared em
};
} // namespace pemo::ui
