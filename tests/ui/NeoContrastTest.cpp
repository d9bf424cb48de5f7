#include "NeoContrast.h"

#include <gtest/gtest.h>

using juce::Colour;

TEST (NeoContrast, LuminanceAndRatio)
{
    EXPECT_FLOAT_EQ (pemo::ui::neoRelativeLuminance (Colour (0xFF000000u)), 0.0f);
    EXPECT_NEAR (pemo::ui::neoRelativeLuminance (Colour (0xFFFFFFFFu)), 1.0f, 1.0e-6f);
    // The channels weigh 0.2126, 0.7152 and 0.0722; alpha does not count.
    EXPECT_NEAR (pemo::ui::neoRelativeLuminance (Colour (0xFFFF0000u)), 0.2126f, 1.0e-6f);
    EXPECT_NEAR (pemo::ui::neoRelativeLuminance (Colour (0x2000FF00u)), 0.7152f, 1.0e-6f);
    // Below 0.03928 the channel is linear: 10 / 255 / 12.92.
    EXPECT_NEAR (pemo::ui::neoRelativeLuminance (Colour (0xFF0A0A0Au)), 10.0f / 255.0f / 12.92f, 1.0e-7f);

    EXPECT_NEAR (pemo::ui::neoContrastRatio (Colour (0xFF000000u), Colour (0xFFFFFFFFu)), 21.0f, 1.0e-4f);
    EXPECT_NEAR (pemo::ui::neoContrastRatio (Colour (0xFFFFFFFFu), Colour (0xFF000000u)), 21.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (pemo::ui::neoContrastRatio (Colour (0xFF808080u), Colour (0x00808080u)), 1.0f);
}

TEST (NeoContrast, ReadableTextColour)
{
    struct Row { juce::uint32 background, text; float ratio; };
    const Row rows[] = {
        { 0xFF808080, 0xFF121216, 4.73f }, // near-black reaches 4.5
        { 0xFF777777, 0xFF000000, 4.69f }, // near-black only 4.17: pure black, the better of the two
        { 0xFF6E6E6E, 0xFFF5F5F7, 4.68f }, // near-white
        { 0xFF141414, 0xFFF5F5F7, 16.92f },
        { 0xFFFFFFFF, 0xFF121216, 18.69f },
        { 0xFF000000, 0xFFF5F5F7, 19.29f },
    };
    for (const auto& row : rows)
    {
        const auto text = pemo::ui::neoReadableTextColour (Colour (row.background));
        EXPECT_EQ (text.getARGB(), row.text) << std::hex << row.background;
        EXPECT_NEAR (pemo::ui::neoContrastRatio (text, Colour (row.background)), row.ratio, 0.05f) << std::hex << row.background;
    }

    // The near-black candidate on 0x777777, the one that is not good enough.
    EXPECT_NEAR (pemo::ui::neoContrastRatio (Colour (0xFF121216u), Colour (0xFF777777u)), 4.17f, 0.01f);
}

TEST (NeoContrast, EnsureContrast)
{
    struct Row { juce::uint32 colour, background; float minimum; juce::uint32 result; const char* why; };
    const Row rows[] = {
        // Black has no hue or saturation: greys of round(255 i / 24), the first at 3:1 is i = 10.
        { 0xFF000000, 0xFF141414, 3.0f, 0xFF6A6A6A, "lightened through greys" },
        { 0xFFFF2D78, 0xFF141414, 3.0f, 0xFFFF2D78, "already passes" },
        { 0x40FF2D78, 0xFF141414, 3.0f, 0x40FF2D78, "passes translucent, unchanged" },
        { 0xFFEDEDED, 0xFFEFEDE8, 4.5f, 0xFF636363, "darkened on a light background, i = 14" },
        // No candidate of a hue with saturation reaches 21:1: the readable colour, alpha kept.
        { 0x80FF0000, 0xFF000000, 21.0f, 0x80F5F5F7, "falls back to the readable colour" },
    };
    for (const auto& row : rows)
    {
        const auto result = pemo::ui::neoEnsureContrast (Colour (row.colour), Colour (row.background), row.minimum);
        EXPECT_EQ (result.getARGB(), row.result) << row.why << ": got " << result.toDisplayString (true);
        EXPECT_EQ (result.getAlpha(), Colour (row.colour).getAlpha()) << row.why;
    }

    // A lightened colour keeps its hue.
    const auto blue = pemo::ui::neoEnsureContrast (Colour (0xFF1A3AFFu), Colour (0xFF141414u), 4.5f);
    EXPECT_GE (pemo::ui::neoContrastRatio (blue, Colour (0xFF141414u)), 4.5f);
    EXPECT_NEAR (blue.getHue(), Colour (0xFF1A3AFFu).getHue(), 0.01f);
}
