/*
 * Checks the one set of band colours a process holds and the palette computed from it. Setting a
 * ThemeConfig rewrites the skiv::palette colours, and bandColours() hands out a reference to the
 * shared set. Because that state outlives a test, a test that changes it puts the defaults back at
 * its end.
 */
#include "BandColours.h"
#include "SkivPalette.h"

#include <gtest/gtest.h>

namespace
{
// Taken while the test program starts, before any editor (or test) set the colours.
const skiv::theme::ThemeConfig coloursAtLoad = skiv::theme::bandColours();
} // namespace

TEST (BandColours, StartAtThePemoTheme)
{
    EXPECT_EQ (coloursAtLoad.low, 0xFF1A73FFu);
    EXPECT_EQ (coloursAtLoad.mid, 0xFFFF2D78u);
    EXPECT_EQ (coloursAtLoad.high, 0xFF00CC44u);
    EXPECT_TRUE (coloursAtLoad.dark);
}

TEST (BandColours, SettingThemRecomputesThePalette)
{
    // A fresh ThemeConfig holds the default bands, so this changes the mode alone: bandMid stays
    // 0xFFFF2D78 while the background turns light.
    skiv::theme::ThemeConfig light;
    light.dark = false;
    skiv::theme::setBandColours (light);
    EXPECT_EQ (skiv::palette::bandMid.getARGB(), 0xFFFF2D78u);
    EXPECT_EQ (skiv::palette::background.getARGB(), 0xFFEFEDE8u);

    // One set per process: whoever holds it sees the change another editor made.
    const auto& seenByFirstEditor = skiv::theme::bandColours();
    // The palette's accent follows the mid band, so a new mid must show up in both.
    auto changed = light;
    changed.mid = 0xFF00FFFF;
    skiv::theme::setBandColours (changed);
    EXPECT_EQ (seenByFirstEditor, changed);
    EXPECT_EQ (skiv::palette::accent.getARGB(), 0xFF00FFFFu);

    skiv::theme::setBandColours ({});
    EXPECT_EQ (skiv::theme::bandColours(), skiv::theme::ThemeConfig {});
}

TEST (BandColours, ThemeTable)
{
    struct Row { const char* name; juce::uint32 low, mid, high; bool dark; };
    const Row rows[] = {
        { "Pemo", 0xFF1A73FF, 0xFFFF2D78, 0xFF00CC44, true },  { "Void", 0xFF6C6CFF, 0xFFB388FF, 0xFF7DF9FF, true },
        { "Nord", 0xFF81A1C1, 0xFF88C0D0, 0xFFA3BE8C, true },  { "Gruvbox", 0xFF83A598, 0xFFFE8019, 0xFFB8BB26, true },
        { "Sunset", 0xFFFF6B6B, 0xFFFFD93D, 0xFFFF8CC8, true }, { "Mono", 0xFF9A9A9A, 0xFFE6E6E6, 0xFF6E6E6E, true },
        { "Paper", 0xFF2F6F4F, 0xFFD6453D, 0xFF8A5A00, false }, { "Daylight", 0xFF2563EB, 0xFFD62D6B, 0xFF0F7A3D, false },
    };
    const auto& themes = skiv::theme::themes();
    // Stops the test here on a length mismatch, since the loop indexes rows by the size of themes.
    ASSERT_EQ (themes.size(), std::size (rows));
    for (size_t i = 0; i < themes.size(); ++i)
    {
        EXPECT_STREQ (themes[i].name, rows[i].name);
        EXPECT_EQ (themes[i].config, (skiv::theme::ThemeConfig { rows[i].low, rows[i].mid, rows[i].high, rows[i].dark }))
            << rows[i].name;
    }
    // The first is the default set, which a reset restores.
    EXPECT_EQ (themes[0].config, skiv::theme::ThemeConfig {});
    EXPECT_EQ (&skiv::theme::themes(), &themes);
}
