#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace pemo::ui
{
// What a TrueType or OpenType font file says about itself that juce::Typeface does not tell:
// which characters it really draws (its cmap maps them to a glyph other than .notdef) and how
// big its em is. Read from the file's bytes, so the answers are the same on every platform:
// FreeType would draw .notdef for a missing character and GDI an empty glyph, and neither says
// so.
struct FontFileFacts
{
    // Reads the cmap, head and hhea tables; nothing when they are missing, truncated or in
    // no format understood here (cmap formats 4 and 12, Unicode or Windows encodings).
    static std::optional<FontFileFacts> read (const void* data, size_t size);

    bool mapsCharacter (juce::juce_wchar character) const noexcept;

    // Units per em over (ascender - descender): the em as a fraction of the height that JUCE
    // scales a font's glyphs to.
    float emPerHeight = 1.0f;

    // Inclusive, sorted, disjoint runs of mapped characters.
    std::vector<std::pair<juce::juce_wchar, juce::juce_wchar>> characterRuns;
};
} // namespace pemo::ui
