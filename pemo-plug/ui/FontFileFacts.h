#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace pemo::ui
{
// What a TrueType or OpenType font file says about itself that juce::Typeface does not tell, or
// tells differently per platform: which characters it really draws (its cmap maps them to a
// glyph other than .notdef), how big its em is, and its family and style names. Read from the
// file's bytes, so the answers are the same everywhere: FreeType would draw .notdef for a
// missing character and GDI an empty glyph, and neither says so; a face loaded from memory on
// Windows is named by its full name and has no style at all.
struct FontFileFacts
{
    // Reads the cmap, head and hhea tables; nothing when they are missing, truncated or in
    // no format understood here (cmap formats 4 and 12, Unicode or Windows encodings).
    static std::optional<FontFileFacts> read (const void* data, size_t size);

    bool mapsCharacter (juce::juce_wchar character) const noexcept;

    // Units per em over (ascender - descender): the em as a fraction of the height that JUCE
    // scales a font's glyphs to.
    float emPerHeight = 1.0f;

    // The typographic family and style ("Manrope", "ExtraBold"), else the legacy ones, from
    // the Windows Unicode names; empty when the file has none.
    juce::String family, style;

    // Inclusive, sorted, disjoint runs of mapped characters.
    std::vector<std::pair<juce::juce_wchar, juce::juce_wchar>> characterRuns;
};
} // namespace pemo::ui
