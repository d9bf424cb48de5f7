/*
 * Paints icon buttons into images and compares runs of named colours along a row, the bounds of
 * the ink and single pixels with what style, state, size and padding should give. The helpers at
 * the top supply the icons, the colours and a backdrop that shows through wherever a button paints
 * nothing. Hover and press are reached in two ways: by setting the button's state directly, and
 * through mouse input sent to a window on the desktop. Other tests compare the pointers from
 * getIcon to see when the markup is parsed again, and check what is painted when no icon can be
 * made from it.
 */
#include "ComponentImages.h"
#include "IconButton.h"
#include "PeerInput.h"

#include <gtest/gtest.h>

using pemo::test::describeRow;
using pemo::ui::IconButton;

namespace
{
// A square that fills its whole view box, so the icon's square shows exactly.
constexpr const char* square = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
  <rect x="0" y="0" width="24" height="24" fill="currentColor"/></svg>)";
// Strokes only, near the middle of the view box. The tests that use it read a corner pixel or
// count ink loosely, never exact runs.
constexpr const char* chevron = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none"
  stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="m15 18-6-6 6-6"/></svg>)";

const juce::Colour backdrop (0xFF3050A0u), background (0xFF120716u), ink (0xFFFFE135u);

// The button looks up its background and icon colours under TextButton's colour ids, so these two
// calls are enough to give it both.
void colour (IconButton& button, juce::Colour back = background, juce::Colour icon = ink)
{
    button.setColour (juce::TextButton::buttonColourId, back);
    button.setColour (juce::TextButton::textColourOffId, icon);
}

juce::Image paint (IconButton& button)
{
    return pemo::test::paintComponent (button, backdrop);
}
} // namespace

TEST (IconButton, BackgroundAndIconPerStyleAndState)
{
    // An icon at 40 % has a different colour on each ground: about (113, 94, 34) over the
    // background and about (131, 138, 117) over the backdrop. Both get a name in the table, so a
    // row also tells what lies beneath the icon.
    const auto dimmed = background.interpolatedWith (ink, 0.4f);
    const pemo::test::ColourNames names {
        { "backdrop", backdrop }, { "bg", background }, { "lit", background.brighter (0.1f) },
        { "pressed", background.darker (0.15f) }, { "ink", ink }, { "dim", dimmed },
        { "dimOnBackdrop", backdrop.interpolatedWith (ink, 0.4f) },
    };
    // 40 x 30 with padding 8: a 22 px icon square at (9, 4); row 15 crosses it.
    struct Row { const char* what; int style; bool enabled; juce::Button::ButtonState state; const char* row15; };
    // The runs in each text add up to the full width, 9 + 22 + 9 = 40, so no pixel of the row goes
    // unchecked.
    const Row rows[] = {
        { "filled, idle", IconButton::filledStyle, true, juce::Button::buttonNormal, "bg 9, ink 22, bg 9" },
        { "filled, hovered: 0.1 brighter", IconButton::filledStyle, true, juce::Button::buttonOver, "lit 9, ink 22, lit 9" },
        { "filled, pressed: 0.15 darker", IconButton::filledStyle, true, juce::Button::buttonDown, "pressed 9, ink 22, pressed 9" },
        { "filled, disabled: plain background, icon at 40 %", IconButton::filledStyle, false, juce::Button::buttonNormal, "bg 9, dim 22, bg 9" },
        { "flat, idle: no background", IconButton::flatStyle, true, juce::Button::buttonNormal, "backdrop 9, ink 22, backdrop 9" },
        { "flat, hovered", IconButton::flatStyle, true, juce::Button::buttonOver, "lit 9, ink 22, lit 9" },
        { "flat, pressed", IconButton::flatStyle, true, juce::Button::buttonDown, "pressed 9, ink 22, pressed 9" },
    };
    for (const auto& row : rows)
    {
        IconButton button ("Icon", square, row.style);
        colour (button);
        button.setSize (40, 30);
        button.setEnabled (row.enabled);
        // Set after setEnabled: JUCE works out the button state again when enablement changes,
        // which would discard a state set earlier.
        button.setState (row.state);
        EXPECT_EQ (describeRow (paint (button), 15, names, 2), row.row15) << row.what;
    }

    // A disabled flat button shows no hover background, even when asked to paint hovered.
    struct Hovered : IconButton
    {
        using IconButton::IconButton;
        juce::Image paintHovered()
        {
            juce::Image image (juce::Image::ARGB, getWidth(), getHeight(), true, juce::SoftwareImageType());
            juce::Graphics g (image);
            g.fillAll (backdrop);
            // Called directly with both the hover and the press flag on, so it is paintButton
            // itself that has to ignore them for a disabled button, whatever state JUCE would have
            // passed in.
            paintButton (g, true, true);
            return image;
        }
    };
    Hovered flat ("Icon", square, IconButton::flatStyle);
    colour (flat);
    flat.setSize (40, 30);
    flat.setEnabled (false);
    // With no background painted, the dimmed icon blends with the backdrop.
    EXPECT_EQ (describeRow (flat.paintHovered(), 15, names, 2), "backdrop 9, dimOnBackdrop 22, backdrop 9");
    Hovered filled ("Icon", square, IconButton::filledStyle);
    colour (filled);
    filled.setSize (40, 30);
    filled.setEnabled (false);
    // The filled style keeps its plain background here, neither brighter nor darker, although both
    // flags were set.
    EXPECT_EQ (describeRow (filled.paintHovered(), 15, names, 2), "bg 9, dim 22, bg 9");
}

TEST (IconButton, HoverAndPressThroughThePeer)
{
    juce::Component window;
    IconButton button ("Next preset", chevron, IconButton::flatStyle);
    colour (button);
    window.addAndMakeVisible (button);
    button.setBounds (10, 10, 30, 30);
    window.setSize (100, 60);
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };
    // Both helpers refer to the window, so they are declared after it and are gone before it is
    // destroyed. The window goes on the desktop first, since a JUCE component has a peer of its
    // own only then.
    pemo::test::ShownOnDesktop shown (window);
    pemo::test::PeerInput input (window);

    // The chevron leaves the corner free, so pixel (1, 1) shows the ground alone: the backdrop for
    // an idle flat button, then the hover and press shades.
    EXPECT_EQ (pemo::test::pixelAt (paint (button), 1, 1), backdrop);
    input.moveTo (button, { 3, 3 });
    EXPECT_EQ (pemo::test::pixelAt (paint (button), 1, 1), background.brighter (0.1f));
    input.press (button, { 3, 3 });
    EXPECT_EQ (pemo::test::pixelAt (paint (button), 1, 1), background.darker (0.15f));
    input.release (button, { 3, 3 });
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (button.getButtonText(), "Next preset");
}

TEST (IconButton, IconSquareFromPadding)
{
    // The icon's side is the shorter side less the padding, but at least 6, and the square is
    // centred in the button. For 10 x 12 with padding 8, 10 - 8 = 2 is raised to 6, which puts the
    // corner at ((10 - 6) / 2, (12 - 6) / 2) = (2, 3).
    struct Row { int width, height; float padding; juce::Rectangle<int> icon; };
    const Row rows[] = {
        { 40, 30, 8.0f, { 9, 4, 22, 22 } },
        { 30, 30, 16.0f, { 8, 8, 14, 14 } },   // the preset bar's padding
        { 31, 30, 15.0f, { 8, 8, 15, 15 } },   // x = round (8.0), y = round (7.5)
        { 10, 12, 8.0f, { 2, 3, 6, 6 } },      // smaller than padding + 6: 6 px, centred
    };
    for (const auto& row : rows)
    {
        IconButton button ("Icon", square, IconButton::filledStyle);
        colour (button);
        button.setSize (row.width, row.height);
        button.setPadding (row.padding);
        EXPECT_FLOAT_EQ (button.getPadding(), row.padding);
        // Room for the widest button, 40 px, drawn 10 px in from the corner. The expected square
        // is moved by the same 10 px.
        juce::Image image (juce::Image::ARGB, 60, 60, true, juce::SoftwareImageType());
        {
            // The inner scope ends the Graphics before the image's pixels are read.
            juce::Graphics g (image);
            g.setOrigin ({ 10, 10 });
            button.paintEntireComponent (g, true);
        }
        // The far edge is antialiased by a hair: count nearly covered pixels as the icon's.
        EXPECT_EQ (pemo::test::boundsOfColour (image, ink, 48), row.icon.translated (10, 10))
            << pemo::test::describeRow (image, 10 + row.height / 2, { { "ink", ink }, { "bg", background } })
            << row.width << " x " << row.height << ", padding " << row.padding;
    }
}

TEST (IconButton, IconIsParsedOncePerColour)
{
    IconButton button ("Save preset", chevron, IconButton::filledStyle);
    colour (button);
    button.setSize (30, 30);

    EXPECT_EQ (button.getIcon (ink), button.getIcon (ink));
    // Kept as a mark of identity: the same address later means that no new icon was made.
    const auto* first = button.getIcon (ink);
    ASSERT_NE (first, nullptr);

    // Repaints, hovering and disabling keep the parsed icon: only the alpha or background change.
    paint (button);
    button.setState (juce::Button::buttonOver);
    paint (button);
    button.setEnabled (false);
    paint (button);
    EXPECT_EQ (button.getIcon (ink), first);
    // Alpha plays no part in the lookup. A disabled button asks for the ink at 40 %, and parsing
    // anew for that would repeat the work on each change of enablement.
    EXPECT_EQ (button.getIcon (ink.withAlpha (0.4f)), first);

    // A new text colour parses again once, with the colour filled in.
    button.setEnabled (true);
    button.setState (juce::Button::buttonNormal);
    colour (button, background, juce::Colour (0xFF20E0C0u));
    const auto image = paint (button);
    const auto* second = button.getIcon (juce::Colour (0xFF20E0C0u));
    EXPECT_NE (second, first);
    // Shows that the new icon is also drawn, not merely parsed. The bound is low because
    // antialiased edges fall outside the tolerance.
    EXPECT_GT (pemo::test::countPixels (image, image.getBounds(), juce::Colour (0xFF20E0C0u), 8), 8);
    paint (button);
    EXPECT_EQ (button.getIcon (juce::Colour (0xFF20E0C0u)), second);
}

TEST (IconButton, MarkupThatDoesNotParsePaintsTheBackgroundOnly)
{
    IconButton button ("Broken", "not an icon", IconButton::filledStyle);
    colour (button);
    button.setSize (30, 30);
    // Markup that cannot be parsed gives a null icon, which painting has to allow for.
    EXPECT_EQ (button.getIcon (ink), nullptr);
    const auto image = paint (button);
    EXPECT_EQ (pemo::test::countPixels (image, image.getBounds(), background), 30 * 30);

    // Null markup is accepted as well. A flat button then has nothing to paint, so all 900 pixels
    // keep the backdrop.
    IconButton none ("None", nullptr, IconButton::flatStyle);
    colour (none);
    none.setSize (30, 30);
    EXPECT_EQ (pemo::test::countPixels (paint (none), { 0, 0, 30, 30 }, backdrop), 30 * 30);
}
