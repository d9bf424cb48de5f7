#include "ComponentImages.h"
#include "SvgIcon.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* square = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
  <rect x="0" y="0" width="10" height="10" fill="currentColor"/></svg>)";

juce::Image drawn (const juce::Drawable* icon)
{
    juce::Image image (juce::Image::ARGB, 20, 20, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    pemo::ui::drawSvgIcon (g, icon, image.getBounds());
    return image;
}
} // namespace

TEST (SvgIcon, FillsWithTheGivenColour)
{
    // The alpha is dropped: the icon is opaque in the colour's RGB (the far edge is
    // antialiased by a hair).
    auto icon = pemo::ui::makeSvgIcon (square, juce::Colour (0x80FF2D78u));
    ASSERT_NE (icon, nullptr);
    const auto image = drawn (icon.get());
    EXPECT_EQ (pemo::test::countPixels (image, image.getBounds(), juce::Colour (0xFFFF2D78u), 3), 20 * 20);

    // Markup without "currentColor" keeps its own colours; the replacement is case-sensitive.
    auto own = pemo::ui::makeSvgIcon (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
        <rect width="10" height="10" fill="#00CC44"/></svg>)", juce::Colours::red);
    ASSERT_NE (own, nullptr);
    EXPECT_EQ (pemo::test::pixelAt (drawn (own.get()), 10, 10).getARGB(), 0xFF00CC44u);

    // Drawn centred: a wide icon in a square area leaves bands above and below.
    auto wide = pemo::ui::makeSvgIcon (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10">
        <rect width="20" height="10" fill="currentColor"/></svg>)", juce::Colours::white);
    const auto centred = drawn (wide.get());
    EXPECT_EQ (pemo::test::boundsOfColour (centred, juce::Colours::white, 3), juce::Rectangle<int> (0, 5, 20, 10));
}

TEST (SvgIcon, InvalidTextGivesNull)
{
    EXPECT_EQ (pemo::ui::makeSvgIcon ("not an icon", juce::Colours::white), nullptr);
    EXPECT_EQ (pemo::ui::makeSvgIcon ("<html><body/></html>", juce::Colours::white), nullptr);
    EXPECT_EQ (pemo::ui::makeSvgIcon ("", juce::Colours::white), nullptr);
    EXPECT_EQ (pemo::ui::makeSvgIcon (nullptr, juce::Colours::white), nullptr);

    // Drawing no icon draws nothing.
    const auto image = drawn (nullptr);
    EXPECT_EQ (pemo::test::countPixels (image, image.getBounds(), juce::Colours::transparentBlack), 20 * 20);
}
