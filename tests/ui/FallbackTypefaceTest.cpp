#include "ComponentImages.h"
#include "FallbackTypeface.h"
#include "FontFileFacts.h"
#include "NeoFonts.h"
#include "PemoUiFonts.h"

#include <gtest/gtest.h>

#include <cstring>

using pemo::ui::FallbackTypeface;
using pemo::ui::FontFileFacts;

namespace
{
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

struct EmbeddedFile
{
    const char* name;
    const char* data;
    int size;
};

const EmbeddedFile liberationRegular { "LiberationSans-Regular", PemoUiFonts::LiberationSansRegular_ttf, PemoUiFonts::LiberationSansRegular_ttfSize };
const EmbeddedFile liberationBold { "LiberationSans-Bold", PemoUiFonts::LiberationSansBold_ttf, PemoUiFonts::LiberationSansBold_ttfSize };
const EmbeddedFile manrope { "Manrope-ExtraBold", PemoUiFonts::ManropeExtraBold_ttf, PemoUiFonts::ManropeExtraBold_ttfSize };
const EmbeddedFile dejaVu { "DejaVuSans", PemoUiFonts::DejaVuSans_ttf, PemoUiFonts::DejaVuSans_ttfSize };
const EmbeddedFile dejaVuBold { "DejaVuSans-Bold", PemoUiFonts::DejaVuSansBold_ttf, PemoUiFonts::DejaVuSansBold_ttfSize };

FontFileFacts factsOf (const EmbeddedFile& file)
{
    auto facts = FontFileFacts::read (file.data, (size_t) file.size);
    if (! facts)
        ADD_FAILURE() << file.name << " unreadable";
    return facts.value_or (FontFileFacts {});
}

juce::Typeface::Ptr alone (const EmbeddedFile& file)
{
    return juce::Typeface::createSystemTypefaceFor (file.data, (size_t) file.size);
}

juce::Typeface::Ptr uiRegular()
{
    return FallbackTypeface::create (liberationRegular.data, (size_t) liberationRegular.size, dejaVu.data, (size_t) dejaVu.size);
}

struct Positions
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
};

Positions positionsOf (juce::Typeface& typeface, const juce::String& text)
{
    Positions p;
    typeface.getGlyphPositions (text, p.glyphs, p.offsets);
    return p;
}

// The ink of text drawn black on white with its baseline at y = 60, so that faces of
// different ascents share one baseline.
juce::Rectangle<int> inkOf (const juce::Font& font, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 400, 100, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    g.setFont (font);
    g.drawSingleLineText (text, 20, 60);
    return pemo::test::boundsOfColour (image, juce::Colours::black, 128);
}

// Characters that the UI face has and those it leaves to DejaVu, and ones neither has.
const char* const inLiberation[] = { "A", "g", "\xe2\x80\xa6", "\xc3\x97", "\xe2\x86\x92", "\xc2\xb7", "\xe2\x80\x94",
                                     "\xc3\xa9", "\xce\xa9", "\xd0\x96", "\xd7\x90" }; // é Ω Ж א
const char* const onlyInDejaVu[] = { "\xd8\xa8", "\xd4\xb1", "\xe1\x83\x90", "\xe2\x98\x85", "\xe2\x9c\x93" }; // ب Ա ა ★ ✓
const char* const inNeither[] = { "\xe9\x9f\xb3", "\xf0\x9f\x8e\xb5" }; // 音 🎵
} // namespace

TEST (FontFileFacts, ReadsTheCharactersAndEmOfEveryEmbeddedFile)
{
    for (const auto& file : { liberationRegular, liberationBold, manrope, dejaVu, dejaVuBold })
    {
        SCOPED_TRACE (file.name);
        const auto facts = factsOf (file);
        for (const auto c : { 'A', 'Z', 'a', 'z', '0', '9', ' ', '.', '(' })
            EXPECT_TRUE (facts.mapsCharacter ((juce::juce_wchar) c)) << (char) c;
        for (const auto c : { 0x0000, 0x0008, 0x001F })
            EXPECT_FALSE (facts.mapsCharacter ((juce::juce_wchar) c)) << c;
        EXPECT_FALSE (facts.mapsCharacter (utf8 (inNeither[0])[0]));
        EXPECT_FALSE (facts.mapsCharacter ((juce::juce_wchar) 0x10FFFF));
    }

    // The typographic names where the file has them, else the legacy ones.
    const std::pair<EmbeddedFile, const char*> names[] = { { liberationRegular, "Liberation Sans/Regular" },
                                                           { liberationBold, "Liberation Sans/Bold" },
                                                           { manrope, "Manrope/ExtraBold" },
                                                           { dejaVu, "DejaVu Sans/Book" },
                                                           { dejaVuBold, "DejaVu Sans/Bold" } };
    for (const auto& [file, name] : names)
        EXPECT_EQ (factsOf (file).family + "/" + factsOf (file).style, name);

    // Units per em over ascender minus descender, from head and hhea.
    EXPECT_FLOAT_EQ (factsOf (liberationRegular).emPerHeight, 2048.0f / (1854.0f + 434.0f));
    EXPECT_FLOAT_EQ (factsOf (dejaVu).emPerHeight, 2048.0f / (1901.0f + 483.0f));
    EXPECT_FLOAT_EQ (factsOf (manrope).emPerHeight, 2000.0f / (2132.0f + 600.0f));

    // Liberation's cmap is 16-bit (format 4), DejaVu's full-range (format 12): both read alike.
    for (const auto& file : { liberationRegular, liberationBold })
    {
        const auto facts = factsOf (file);
        for (const auto* text : inLiberation)
            EXPECT_TRUE (facts.mapsCharacter (utf8 (text)[0])) << file.name << " " << text;
        for (const auto* text : onlyInDejaVu)
            EXPECT_FALSE (facts.mapsCharacter (utf8 (text)[0])) << file.name << " " << text;
    }
    for (const auto& file : { dejaVu, dejaVuBold })
        for (const auto* text : onlyInDejaVu)
            EXPECT_TRUE (factsOf (file).mapsCharacter (utf8 (text)[0])) << file.name << " " << text;
}

TEST (FontFileFacts, BadDataReadsAsNothingAndNeverPastTheEnd)
{
    EXPECT_FALSE (FontFileFacts::read (nullptr, 100));
    const char header[] = { 0, 1, 0, 0, 0x7F, 0x7F, 0, 0, 0, 0, 0, 0 }; // claims 32639 tables
    EXPECT_FALSE (FontFileFacts::read (header, sizeof (header)));
    const juce::MemoryBlock noise (4096, true);
    EXPECT_FALSE (FontFileFacts::read (noise.getData(), noise.getSize()));

    // Cut anywhere, the file reads as nothing or as a prefix that holds every table read; a
    // table offset or count pointing past the end is caught, not followed.
    for (const auto& file : { liberationRegular, dejaVu })
        for (int size = 0; size < file.size; size += 997)
        {
            if (const auto facts = FontFileFacts::read (file.data, (size_t) size))
            {
                EXPECT_GT (facts->emPerHeight, 0.0f) << file.name << " cut at " << size;
            }
        }

    // A table record whose table runs past the end of the file.
    for (const char* tag : { "cmap", "head", "hhea" })
    {
        juce::MemoryBlock corrupt (dejaVu.data, (size_t) dejaVu.size);
        auto* bytes = static_cast<juce::uint8*> (corrupt.getData());
        const int tables = (bytes[4] << 8) | bytes[5];
        for (int table = 0; table < tables; ++table)
        {
            auto* record = bytes + 12 + 16 * table;
            if (std::memcmp (record, tag, 4) == 0)
            {
                const auto pastTheEnd = (juce::uint32) corrupt.getSize() - 8;
                for (int byte = 0; byte < 4; ++byte)
                    record[8 + byte] = (juce::uint8) (pastTheEnd >> (24 - 8 * byte));
            }
        }
        EXPECT_FALSE (FontFileFacts::read (corrupt.getData(), corrupt.getSize())) << tag;
    }
}

TEST (FallbackTypeface, TextTheUiFaceHasIsSetExactlyAsByThatFaceAlone)
{
    const auto ui = uiRegular();
    const auto liberation = alone (liberationRegular);
    ASSERT_NE (dynamic_cast<FallbackTypeface*> (ui.get()), nullptr);

    const auto text = utf8 ("AVATAR Depth 0.40 \xc3\x97 2 \xe2\x86\x92 ALL \xe2\x80\x94 Scanning\xe2\x80\xa6 \xc2\xb7 \xd0\x96\xd7\x90");
    const auto mixed = positionsOf (*ui, text), plain = positionsOf (*liberation, text);
    EXPECT_EQ (mixed.glyphs, plain.glyphs);
    EXPECT_EQ (mixed.offsets, plain.offsets) << "kerning and advances of the face itself";
    EXPECT_FLOAT_EQ (ui->getStringWidth (text), liberation->getStringWidth (text));
    EXPECT_FLOAT_EQ (ui->getAscent(), liberation->getAscent());
    EXPECT_EQ (ui->getName(), "Liberation Sans");
}

TEST (FallbackTypeface, MissingCharactersComeFromDejaVuAtTheUiFacesEm)
{
    const auto ui = uiRegular();
    const auto deja = alone (dejaVu);
    const auto liberation = alone (liberationRegular);
    const float scale = factsOf (liberationRegular).emPerHeight / factsOf (dejaVu).emPerHeight;
    auto& fallback = dynamic_cast<FallbackTypeface&> (*ui);

    for (const auto* text : onlyInDejaVu)
    {
        SCOPED_TRACE (text);
        const auto c = utf8 (text);
        EXPECT_TRUE (fallback.drawsFromFallback (c[0]));

        // Between two of the face's own letters: one glyph per character, the letters keep
        // their advances and the fallback character takes DejaVu's advance at the shared em.
        const auto p = positionsOf (*ui, "A" + c + "B");
        ASSERT_EQ (p.glyphs.size(), 3);
        ASSERT_EQ (p.offsets.size(), 4);
        EXPECT_FLOAT_EQ (p.offsets[1], liberation->getStringWidth ("A"));
        EXPECT_NEAR (p.offsets[2] - p.offsets[1], deja->getStringWidth (c) * scale, 1.0e-5f);
        EXPECT_NEAR (p.offsets[3] - p.offsets[2], liberation->getStringWidth ("B"), 1.0e-5f);

        // Drawn, it is DejaVu's glyph at the height that gives the same em, on the same baseline.
        const auto drawn = inkOf (juce::Font (ui).withHeight (40.0f), c);
        const auto expected = inkOf (juce::Font (deja).withHeight (40.0f * scale), c);
        EXPECT_FALSE (drawn.isEmpty());
        EXPECT_NEAR (drawn.getX(), expected.getX(), 1);
        EXPECT_NEAR (drawn.getY(), expected.getY(), 1);
        EXPECT_NEAR (drawn.getRight(), expected.getRight(), 1);
        EXPECT_NEAR (drawn.getBottom(), expected.getBottom(), 1);

        juce::Path outline;
        EXPECT_TRUE (ui->getOutlineForGlyph (p.glyphs[1], outline));
        EXPECT_FALSE (outline.isEmpty());
    }

    for (const auto* text : inLiberation)
        EXPECT_FALSE (fallback.drawsFromFallback (utf8 (text)[0])) << text;

    // Characters neither face has stay with the UI face (its .notdef box), one glyph each.
    for (const auto* text : inNeither)
    {
        const auto p = positionsOf (*ui, utf8 (text) + "x");
        EXPECT_EQ (p.glyphs.size(), 2) << text;
        EXPECT_EQ (p.offsets.size(), 3) << text;
        EXPECT_FALSE (fallback.drawsFromFallback (utf8 (text)[0])) << text;
    }
}

TEST (FallbackTypeface, EveryKitFontDrawsNamesInManyScripts)
{
    // Preset names and release titles come from users and servers in any script: no letter of
    // these may come out as the face's .notdef box.
    const char* const names[] = { "Pr\xc3\xa9sence", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82",
                                  "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",
                                  "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", "\xd4\xb2\xd5\xa1\xd6\x80\xd5\xa5\xd6\x82",
                                  "\xe1\x83\x92\xe1\x83\x90\xe1\x83\x9b\xe1\x83\x90\xe1\x83\xa0\xe1\x83\xaf\xe1\x83\x9d\xe1\x83\x91\xe1\x83\x90",
                                  "\xe2\x80\xa6\xc3\x97\xe2\x86\x92\xc2\xb7\xe2\x80\x94" };

    for (const auto& typeface : { pemo::ui::neoTypeface (false), pemo::ui::neoTypeface (true), pemo::ui::brandTypeface() })
    {
        const auto outlineOf = [&] (juce::juce_wchar c) {
            const auto p = positionsOf (*typeface, juce::String::charToString (c));
            juce::Path path;
            typeface->getOutlineForGlyph (p.glyphs[0], path);
            return path.getBounds();
        };
        const auto box = outlineOf (utf8 (inNeither[0])[0]);
        // A missing letter comes out as the face's .notdef: a box through FreeType (Linux), nothing
        // at all through GDI (Windows). Either way it is told from a drawn letter below.

        for (const auto* name : names)
        {
            const auto text = utf8 (name);
            SCOPED_TRACE (typeface->getName() + " " + typeface->getStyle() + ": " + text);
            for (const auto c : text)
            {
                const auto bounds = outlineOf (c);
                EXPECT_FALSE (bounds.isEmpty()) << juce::String::charToString (c);
                EXPECT_NE (bounds, box) << juce::String::charToString (c);
            }
            EXPECT_GT (inkOf (juce::Font (typeface).withHeight (20.0f), text).getWidth(), 5 * text.length());
        }
    }
}
