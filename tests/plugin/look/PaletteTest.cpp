/*
 * Checks the colours that setBandColours derives from a theme config: against fixed values for the
 * default theme, and against contrast and equality rules for every theme in both modes. The
 * palette is global and keeps its colours from one test to the next, so each test after the
 * load-time one applies its own config before it reads anything. The load-time test instead reads
 * a snapshot taken before main, which makes it independent of the order the tests run in. One test
 * also writes all the palettes it visits to a CSV table.
 */
#include "BandColours.h"
#include "ComponentImages.h"
#include "NeoContrast.h"
#include "PaletteEntries.h"

#include <gtest/gtest.h>

#include <map>

using pemo::ui::neoContrastRatio;
using Values = std::map<std::string, juce::uint32>;

namespace
{
// Copies the ARGB numbers out, so the result stays as it was when the palette is recomputed. The
// map is keyed by name, and two entries of the same name would leave only the later one.
Values currentPalette()
{
    Values values;
    for (const auto& entry : skiv::test::paletteEntries())
        values[entry.name] = entry.colour.getARGB();
    return values;
}

// Taken while the test program starts, before any test recomputes the palette.
const Values paletteAtLoad = currentPalette();

void expectValues (const Values& actual, const Values& expected, const std::string& what)
{
    // An entry forgotten or listed twice in an expected table makes its map smaller than 27 and
    // stops here. The ASSERT leaves only this helper; the calling test goes on. Values are then
    // compared as hex text so that a failure prints readable colours, and a name absent from the
    // actual palette makes at() throw.
    ASSERT_EQ (expected.size(), 27u) << what;
    for (const auto& [name, value] : expected)
        EXPECT_EQ (juce::String::toHexString (actual.at (name)), juce::String::toHexString (value)) << what << ": " << name;
}

// The config is taken by value, so the caller's theme keeps its own mode. With {} it gives the
// default theme in the wanted mode.
skiv::theme::ThemeConfig inMode (skiv::theme::ThemeConfig config, bool dark)
{
    config.dark = dark;
    return config;
}
} // namespace

TEST (Palette, LoadTimeValues)
{
    // Not a recompute's result: the accents and the raised surfaces start elsewhere.
    expectValues (paletteAtLoad,
                  { { "background", 0xFF141414 }, { "handleFill", 0xFFF8F5F0 }, { "handleText", 0xFF121216 },
                    { "outline", 0xFF000000 }, { "accent", 0xFFFF006E }, { "accentReadable", 0xFFFF006E },
                    { "text", 0xFFEDEDED }, { "textDim", 0xFF888888 }, { "well", 0xFF0A0A0A },
                    { "divider", 0xFF222222 }, { "surface", 0xFF1E1E1E }, { "surfaceRaised", 0xFF252525 },
                    { "surfaceHigh", 0xFF383838 }, { "track", 0xFF444444 }, { "textOnSurface", 0xFFCCCCCC },
                    { "accentDeep", 0xFF7A0034 }, { "error", 0xFFFF6666 }, { "shadow", 0xFF000000 },
                    { "card", 0xFF32323A }, { "cardText", 0xFFF5F5F7 }, { "wellText", 0xFFEDEDED },
                    { "playhead", 0xFFEDEDED }, { "inputTrace", 0xFF4A4A4A }, { "thresholdMarker", 0xFFFFB020 },
                    { "bandLow", 0xFF1A73FF }, { "bandMid", 0xFFFF2D78 }, { "bandHigh", 0xFF00CC44 } },
                  "at load");
}

TEST (Palette, DefaultThemeDarkAndLight)
{
    // Dark: the greys pass their contrast checks unchanged; textDim is 0xEDEDED moved 45 % to
    // the background (0x8B); the raised surfaces are 0x1E1E1E brighter by 0.05 and 0.18.
    skiv::theme::setBandColours ({});
    expectValues (currentPalette(),
                  { { "background", 0xFF141414 }, { "handleFill", 0xFFF8F5F0 }, { "handleText", 0xFF121216 },
                    { "outline", 0xFF000000 }, { "accent", 0xFFFF2D78 }, { "accentReadable", 0xFFFF2D78 },
                    { "text", 0xFFEDEDED }, { "textDim", 0xFF8B8B8B }, { "well", 0xFF0A0A0A },
                    { "divider", 0xFF222222 }, { "surface", 0xFF1E1E1E }, { "surfaceRaised", 0xFF282828 },
                    { "surfaceHigh", 0xFF404040 }, { "track", 0xFF444444 }, { "textOnSurface", 0xFFC3C3C3 },
                    { "accentDeep", 0xFF4C0B23 }, { "error", 0xFFFF6666 }, { "shadow", 0xFF000000 },
                    { "card", 0xFF32323A }, { "cardText", 0xFFF5F5F7 }, { "wellText", 0xFFEDEDED },
                    { "playhead", 0xFFEDEDED }, { "inputTrace", 0xFF4A4A4A }, { "thresholdMarker", 0xFFFFB020 },
                    { "bandLow", 0xFF1A73FF }, { "bandMid", 0xFFFF2D78 }, { "bandHigh", 0xFF00CC44 } },
                  "default dark");

    // brighter divides the distance to white by 1 + amount: 0x1E is 30, 225 below white, so 255 -
    // 225 / 1.05 = 40.7 is cut to 40 (0x28), and 255 - 225 / 1.18 = 64.3 to 64 (0x40).
    EXPECT_EQ (juce::Colour (0xFF1E1E1Eu).brighter (0.05f).getARGB(), 0xFF282828u);
    EXPECT_EQ (juce::Colour (0xFF1E1E1Eu).brighter (0.18f).getARGB(), 0xFF404040u);

    // Light: paper greys. textDim, 0x141419 moved 45 % to the background (0x767575), reaches
    // only 3.9:1 and is darkened to 0x6C6B6B (4.54:1).
    skiv::theme::setBandColours (inMode ({}, false));
    // The light surface is already white, so its raised steps go down instead: 255 / 1.05 = 242
    // (0xF2) and 255 / 1.18 = 216 (0xD8). The three band colours are the same as in dark mode.
    expectValues (currentPalette(),
                  { { "background", 0xFFEFEDE8 }, { "handleFill", 0xFFFFFFFF }, { "handleText", 0xFF121216 },
                    { "outline", 0xFF141419 }, { "accent", 0xFFFF2D78 }, { "accentReadable", 0xFFFF2D78 },
                    { "text", 0xFF141419 }, { "textDim", 0xFF6C6B6B }, { "well", 0xFFFCFBF8 },
                    { "divider", 0xFFD6D3CC }, { "surface", 0xFFFFFFFF }, { "surfaceRaised", 0xFFF2F2F2 },
                    { "surfaceHigh", 0xFFD8D8D8 }, { "track", 0xFFBDBAB3 }, { "textOnSurface", 0xFF424246 },
                    { "accentDeep", 0xFFEB99B6 }, { "error", 0xFFC42B2B }, { "shadow", 0xFF141419 },
                    { "card", 0xFFFFFFFF }, { "cardText", 0xFF121216 }, { "wellText", 0xFF141419 },
                    { "playhead", 0xFF141419 }, { "inputTrace", 0xFFB0ADA6 }, { "thresholdMarker", 0xFFB35C00 },
                    { "bandLow", 0xFF1A73FF }, { "bandMid", 0xFFFF2D78 }, { "bandHigh", 0xFF00CC44 } },
                  "default light");
}

TEST (Palette, EveryThemeDarkAndLight)
{
    // The header and the rows below both walk paletteEntries(), which keeps names and colours in
    // the same column order.
    juce::String table = "theme,mode";
    for (const auto& entry : skiv::test::paletteEntries())
        table << "," << entry.name;
    table << "\n";

    namespace p = skiv::palette;
    for (const auto& theme : skiv::theme::themes())
    {
        // Both modes are forced on each theme, whatever mode its own config asks for.
        for (const bool dark : { true, false })
        {
            const auto config = inMode (theme.config, dark);
            skiv::theme::setBandColours (config);
            const std::string what = std::string (theme.name) + (dark ? " dark" : " light");

            // These hold for every theme: the accent, shadow and playhead follow another entry,
            // the bands are taken from the config unchanged, and background and well depend on the
            // mode alone.
            EXPECT_EQ (p::accent, p::bandMid) << what;
            EXPECT_EQ (p::shadow, p::outline) << what;
            EXPECT_EQ (p::playhead, p::wellText) << what;
            EXPECT_EQ (p::bandLow.getARGB(), config.low) << what;
            EXPECT_EQ (p::bandMid.getARGB(), config.mid) << what;
            EXPECT_EQ (p::bandHigh.getARGB(), config.high) << what;
            EXPECT_EQ (p::background.getARGB(), dark ? 0xFF141414u : 0xFFEFEDE8u) << what;
            EXPECT_EQ (p::well.getARGB(), dark ? 0xFF0A0A0Au : 0xFFFCFBF8u) << what;

            // Text at least 4.5:1 on what it is drawn on, marks at least 3:1.
            struct Pair { const char* name; juce::Colour colour, background; float minimum; };
            // The pairs copy their colours, so they have to be built after setBandColours, inside
            // the loop; a table made once outside would keep testing the first palette.
            const Pair pairs[] = {
                { "text on background", p::text, p::background, 4.5f },
                { "textDim on background", p::textDim, p::background, 4.5f },
                { "textOnSurface on surface", p::textOnSurface, p::surface, 4.5f },
                { "error on surface", p::error, p::surface, 4.5f },
                { "cardText on card", p::cardText, p::card, 4.5f },
                { "wellText on well", p::wellText, p::well, 4.5f },
                { "handleText on handleFill", p::handleText, p::handleFill, 4.5f },
                { "accentReadable on background", p::accentReadable, p::background, 3.0f },
                { "thresholdMarker on well", p::thresholdMarker, p::well, 3.0f },
            };
            for (const auto& pair : pairs)
                EXPECT_GE (neoContrastRatio (pair.colour, pair.background), pair.minimum) << what << ": " << pair.name;

            // The accent stays the band colour; only its readable form is adjusted.
            const juce::Colour mid (config.mid);
            // Checked in both directions: a mid that already reaches 3:1 must come through
            // untouched, and one that does not must have been changed.
            if (neoContrastRatio (mid, p::background) >= 3.0f)
                EXPECT_EQ (p::accentReadable, mid) << what;
            else
                EXPECT_NE (p::accentReadable, mid) << what;

            table << theme.name << "," << (dark ? "dark" : "light");
            for (const auto& entry : skiv::test::paletteEntries())
                table << "," << entry.colour.toDisplayString (true);
            table << "\n";
        }
    }

    // For people: every palette in one table beside the screenshots.
    EXPECT_TRUE (pemo::test::screenshotFolder().getChildFile ("palettes.csv").replaceWithText (table));
    // The palette outlives this test, so the default theme is put back in place of the last one
    // visited.
    skiv::theme::setBandColours ({});
}

TEST (Palette, LowContrastMidAdjustsOnlyTheReadableAccent)
{
    // A dark blue mid on the dark background: the accent keeps it, the readable accent is lighter.
    skiv::theme::ThemeConfig config;
    // Almost as dark as the background 0x141414, about 1.1:1 by the WCAG formula, so the 3:1
    // adjustment has to act.
    config.mid = 0xFF101060;
    skiv::theme::setBandColours (config);
    EXPECT_EQ (skiv::palette::accent.getARGB(), 0xFF101060u);
    EXPECT_EQ (skiv::palette::accentReadable,
               pemo::ui::neoEnsureContrast (juce::Colour (0xFF101060u), skiv::palette::background, 3.0f));
    // The adjustment may change lightness but not tint: getHue runs from 0 to 1, so 0.01 allows a
    // shift of 3.6 degrees.
    EXPECT_GT (skiv::palette::accentReadable.getBrightness(), juce::Colour (0xFF101060u).getBrightness());
    EXPECT_NEAR (skiv::palette::accentReadable.getHue(), juce::Colour (0xFF101060u).getHue(), 0.01f);
    skiv::theme::setBandColours ({});
}
