/*
 * Joins two loaded faces into one typeface. create() loads both and reads their file facts, and
 * those facts then decide for each character which face draws it. Text that needs no fallback is
 * passed to the primary unchanged; other text is cut into runs, each laid out by its own face, and
 * the results are joined in the primary's scale. Fallback glyph numbers leave getGlyphPositions
 * marked with a bit, and the outline and edge table methods use that bit to find the face again
 * and strip it before asking.
 */
#include "FallbackTypeface.h"

namespace pemo::ui
{
namespace
{
juce::String orElse (const juce::String& fromFile, const juce::String& fromTypeface)
{
    return fromFile.isNotEmpty() ? fromFile : fromTypeface;
}
} // namespace

// The base class is built first, so the names are read from primaryFace before it is moved from.
// fallbackScale reads the two members, so it must stay declared after them. With 0.8 em per height
// in the primary and 1.0 in the fallback it is 0.8: a fallback glyph drawn at 0.8 of the height
// has the primary's em.
FallbackTypeface::FallbackTypeface (Face primaryFace, Face fallbackFace)
    : juce::Typeface (orElse (primaryFace.facts.family, primaryFace.typeface->getName()),
                      orElse (primaryFace.facts.style, primaryFace.typeface->getStyle())),
      primary (std::move (primaryFace)),
      fallback (std::move (fallbackFace)),
      fallbackScale (primary.facts.emPerHeight / fallback.facts.emPerHeight)
{
}

juce::Typeface::Ptr FallbackTypeface::create (const void* primaryData, size_t primarySize,
                                              const void* fallbackData, size_t fallbackSize)
{
    auto primaryTypeface = juce::Typeface::createSystemTypefaceFor (primaryData, primarySize);
    // Null comes back only from here, when there is no primary to draw with; later failures still
    // give a typeface.
    if (primaryTypeface == nullptr)
        return nullptr;

    auto fallbackTypeface = juce::Typeface::createSystemTypefaceFor (fallbackData, fallbackSize);
    auto primaryFacts = FontFileFacts::read (primaryData, primarySize);
    auto fallbackFacts = FontFileFacts::read (fallbackData, fallbackSize);
    if (fallbackTypeface == nullptr || ! primaryFacts || ! fallbackFacts)
    {
        jassertfalse; // the embedded files are chosen at build time: this should never happen
        return primaryTypeface;
    }

    return new FallbackTypeface ({ primaryTypeface, std::move (*primaryFacts) },
                                 { fallbackTypeface, std::move (*fallbackFacts) });
}

bool FallbackTypeface::drawsFromFallback (juce::juce_wchar character) const noexcept
{
    return ! primary.facts.mapsCharacter (character) && fallback.facts.mapsCharacter (character);
}

float FallbackTypeface::getAscent() const { return primary.typeface->getAscent(); }
float FallbackTypeface::getDescent() const { return primary.typeface->getDescent(); }
float FallbackTypeface::getHeightToPointsFactor() const { return primary.typeface->getHeightToPointsFactor(); }
bool FallbackTypeface::isHinted() const { return primary.typeface->isHinted(); }

bool FallbackTypeface::needsFallback (const juce::String& text) const noexcept
{
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
        if (drawsFromFallback (t.getAndAdvance()))
            return true;
    return false;
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    if (! needsFallback (text))
        return primary.typeface->getStringWidth (text);

    juce::Array<int> glyphs;
    juce::Array<float> xOffsets;
    getGlyphPositions (text, glyphs, xOffsets);
    // The last offset is where the text ends, so it is the width, with fallback runs already
    // scaled.
    return xOffsets.getLast();
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    if (! needsFallback (text))
    {
        primary.typeface->getGlyphPositions (text, glyphs, xOffsets);
        return;
    }

    // Runs of characters from one face go to that face whole, so kerning inside a run stays.
    // Callers expect one glyph per character and one offset more than glyphs.
    xOffsets.add (0.0f);

    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        // This copy stays at the start of the run while t moves on, and the two pointers bound the
        // substring given to the face.
        const auto runStart = t;
        const bool fromFallback = drawsFromFallback (*t);
        int length = 0;
        // The first character matches its own test, so a run takes at least one character and the
        // outer loop moves on.
        while (! t.isEmpty() && drawsFromFallback (*t) == fromFallback)
        {
            t.getAndAdvance();
            ++length;
        }

        auto& face = fromFallback ? fallback : primary;
        const float scale = fromFallback ? fallbackScale : 1.0f;
        const float runX = xOffsets.getLast();

        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        face.typeface->getGlyphPositions (juce::String (runStart, t), runGlyphs, runOffsets);

        // Counts characters, not the glyphs the face returned, to keep one glyph for each
        // character. If 3 characters give 2 glyphs and offsets 0, 5, 9, the third glyph is -1 and
        // the added offsets are 5, 9, 9 before scaling.
        for (int i = 0; i < length; ++i)
        {
            const int glyph = i < runGlyphs.size() ? runGlyphs[i] : -1;
            glyphs.add (fromFallback && glyph >= 0 ? (glyph | fallbackGlyphBit) : glyph);
            const float offset = runOffsets.isEmpty() ? 0.0f : runOffsets[juce::jmin (i + 1, runOffsets.size() - 1)];
            xOffsets.add (runX + offset * scale);
        }
    }
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    if (! isFallbackGlyph (glyphNumber))
        return primary.typeface->getOutlineForGlyph (glyphNumber, path);

    // The outline is built apart because path may already hold other shapes, which the scaling
    // must not touch.
    juce::Path glyph;
    if (! fallback.typeface->getOutlineForGlyph (glyphNumber & ~fallbackGlyphBit, glyph))
        return false;

    glyph.applyTransform (juce::AffineTransform::scale (fallbackScale));
    path.addPath (glyph);
    return true;
}

// The scale comes before the caller's transform, so it acts in the glyph's own space, about its
// origin on the baseline.
juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    if (! isFallbackGlyph (glyphNumber))
        return primary.typeface->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);

    // The fallback draws at the height that gives it the primary's em.
    return fallback.typeface->getEdgeTableForGlyph (glyphNumber & ~fallbackGlyphBit,
                                                    juce::AffineTransform::scale (fallbackScale).followedBy (transform),
                                                    fontHeight * fallbackScale);
}
} // namespace pemo::ui
