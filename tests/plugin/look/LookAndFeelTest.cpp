/*
 * Checks the values the plug-in's look-and-feel gives out: colours by id, shared colour functions,
 * fonts, button and card geometry, and mouse cursors. Most of it is compared as tables of rows
 * without painting; the boxes with shadows are drawn and read back pixel by pixel. The look copies
 * the shared palette when it is built or refreshed, so a test sets the band colours before either.
 * Static helpers read the palette directly and need no refresh.
 */
#include "BandColours.h"
#include "ComponentImages.h"
#include "NeoFonts.h"
#include "NeoPalette.h"
#include "PemoSkivLookAndFeel.h"
#include "SkivPalette.h"

#include <gtest/gtest.h>

namespace p = skiv::palette;
using Laf = PemoSkivLookAndFeel;

TEST (PemoSkivLookAndFeel, RefreshColoursCopiesThePalette)
{
    // A light theme, so that no two of the colours below coincide by accident of the defaults.
    skiv::theme::setBandColours (skiv::theme::themes()[6].config);
    Laf lookAndFeel;

    // Pairs a colour id with its expected number and with a pointer to the palette entry it should
    // hold; none stands in where the colour is transparent.
    struct Row { int id; int value; const juce::Colour* entry; };
    const juce::Colour none = juce::Colours::transparentBlack;
    const Row rows[] = {
        { juce::ResizableWindow::backgroundColourId, 0x1005700, &p::background },
        { juce::Slider::thumbColourId, 0x1001300, &p::accentReadable },
        { juce::Slider::trackColourId, 0x1001310, &p::track },
        { juce::Slider::rotarySliderFillColourId, 0x1001311, &p::accentReadable },
        { juce::Slider::rotarySliderOutlineColourId, 0x1001312, &p::track },
        { juce::Slider::textBoxTextColourId, 0x1001400, &p::textDim },
        { juce::Slider::textBoxBackgroundColourId, 0x1001500, &none },
        { juce::Slider::textBoxOutlineColourId, 0x1001700, &none },
        { juce::Label::textColourId, 0x1000281, &p::text },
        { juce::ComboBox::backgroundColourId, 0x1000b00, &p::surface },
        { juce::ComboBox::textColourId, 0x1000a00, &p::text },
        { juce::ComboBox::outlineColourId, 0x1000c00, &p::outline },
        { juce::ComboBox::arrowColourId, 0x1000e00, &p::textDim },
        { juce::PopupMenu::backgroundColourId, 0x1000700, &p::surface },
        { juce::PopupMenu::textColourId, 0x1000600, &p::text },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x1000900, &p::accent },
        { juce::ToggleButton::textColourId, 0x1006501, &p::text },
        { juce::ToggleButton::tickColourId, 0x1006502, &p::accentReadable },
        { juce::ToggleButton::tickDisabledColourId, 0x1006503, &p::track },
        { pemo::ui::backdropColourId, 0x6bc10000, &p::background },
        { pemo::ui::panelColourId, 0x6bc10001, &p::surface },
        { pemo::ui::raisedColourId, 0x6bc10002, &p::surfaceRaised },
        { pemo::ui::dividerColourId, 0x6bc10003, &p::surfaceHigh },
        { pemo::ui::accentColourId, 0x6bc10004, &p::accent },
        { pemo::ui::accentDarkColourId, 0x6bc10005, &p::accentDeep },
        { pemo::ui::strongTextColourId, 0x6bc10006, &p::text },
        { pemo::ui::textColourId, 0x6bc10007, &p::textOnSurface },
        { pemo::ui::mutedTextColourId, 0x6bc10008, &p::textDim },
        { pemo::ui::outlineColourId, 0x6bc10009, &p::outline },
        { pemo::ui::errorColourId, 0x6bc1000a, &p::error },
        { pemo::ui::fieldColourId, 0x6bc1000b, &p::well },
    };
    for (const auto& row : rows)
    {
        // Pins the number of the id itself, so that a renumbered id is noticed even when the
        // colour stored under it still matches.
        EXPECT_EQ (row.id, row.value);
        EXPECT_EQ (lookAndFeel.findColour (row.id), *row.entry) << std::hex << row.value;
    }

    // A copy: a new palette shows only after the next refresh.
    const auto paperBackground = p::background;
    skiv::theme::setBandColours ({});
    EXPECT_EQ (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId), paperBackground);
    lookAndFeel.refreshColours();
    // After the refresh the look holds the default dark background, and the accent equals the
    // default mid band.
    EXPECT_EQ (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xFF141414u);
    EXPECT_EQ (lookAndFeel.findColour (pemo::ui::accentColourId).getARGB(), 0xFFFF2D78u);
}

TEST (PemoSkivLookAndFeel, SharedColourFunctions)
{
    skiv::theme::setBandColours ({});
    struct BandRow { int band; const juce::Colour* colour; };
    // Bands 0, 1 and 2 have their own colours; an index outside them, such as 5 or -1, falls back
    // to the mid band.
    for (const auto& row : { BandRow { 0, &p::bandLow }, { 1, &p::bandMid }, { 2, &p::bandHigh }, { 5, &p::bandMid }, { -1, &p::bandMid } })
        EXPECT_EQ (Laf::bandColour (row.band), *row.colour) << row.band;

    const juce::Colour accent (0xFF00FFAAu);
    const auto browser = Laf::presetBrowserColours (accent);
    // The slots are positional, so their order is part of the contract. The accent passed in fills
    // slots 4, 11 and 13, counted from 0, in place of the palette's own.
    const std::array<juce::Colour, 14> expected { p::background, p::surface, p::surfaceRaised, p::surfaceHigh, accent,
                                                  p::text, p::textOnSurface, p::textDim, p::outline, p::well,
                                                  p::error, accent, p::card, accent };
    EXPECT_EQ (browser, expected);
    EXPECT_EQ (Laf::presetTagColours(), (std::vector<juce::Colour> { p::bandLow, p::bandMid, p::bandHigh, p::accent, p::thresholdMarker }));

    // The contrast functions are the kit's.
    EXPECT_EQ (Laf::readableTextColour (juce::Colour (0xFF808080u)).getARGB(), 0xFF121216u);
    EXPECT_EQ (Laf::readableTextColour (juce::Colour (0xFF777777u)).getARGB(), 0xFF000000u);
    EXPECT_EQ (Laf::readableTextColour (juce::Colour (0xFF6E6E6Eu)).getARGB(), 0xFFF5F5F7u);
    // Black on this background has a ratio of only about 1.1, so it is lightened until it passes
    // 3:1; the grey returned gives about 3.4.
    EXPECT_EQ (Laf::ensureContrast (juce::Colour (0xFF000000u), juce::Colour (0xFF141414u), 3.0f).getARGB(), 0xFF6A6A6Au);
    // The largest possible ratio: (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR (Laf::contrastRatio (juce::Colours::white, juce::Colours::black), 21.0f, 1.0e-4f);
    EXPECT_NEAR (Laf::relativeLuminance (juce::Colours::white), 1.0f, 1.0e-6f);
}

TEST (PemoSkivLookAndFeel, Fonts)
{
    Laf lookAndFeel;
    juce::ComboBox box;
    juce::Label label;
    juce::TextButton button;
    // Lists the font each method returns, with its expected height and weight. Button text steps
    // from 10 to 12 between a height of 26 and 27 px.
    struct Row { const char* what; juce::Font font; float height; bool bold; };
    const Row rows[] = {
        { "makeUiFont", Laf::makeUiFont (11.0f, false), 11.0f, false },
        { "popup menu", lookAndFeel.getPopupMenuFont(), 12.0f, false },
        { "combo box", lookAndFeel.getComboBoxFont (box), 11.0f, true },
        { "label", lookAndFeel.getLabelFont (label), 10.0f, true },
        { "text button 26 px", lookAndFeel.getTextButtonFont (button, 26), 10.0f, true },
        { "text button 27 px", lookAndFeel.getTextButtonFont (button, 27), 12.0f, true },
        { "buttonFont 26", Laf::buttonFont (26), 10.0f, true },
        { "buttonFont 40", Laf::buttonFont (40), 12.0f, true },
    };
    for (const auto& row : rows)
    {
        EXPECT_FLOAT_EQ (row.font.getHeight(), row.height) << row.what;
        // Compares pointers, so the font must use the very typeface object the kit hands out for
        // that weight, not merely one with the same name.
        EXPECT_EQ (row.font.getTypefacePtr(), pemo::ui::neoTypeface (row.bold)) << row.what;
    }
}

TEST (PemoSkivLookAndFeel, ButtonGeometry)
{
    struct Row { int height; float offset; int outline; };
    // The offsets fit a tenth of the height held between 1 and 2: 5 px gives 1, 12 px gives 1.2
    // and 26 px gives 2. The outline grows to 2 px just above 26.
    for (const auto& row : { Row { 5, 1.0f, 1 }, { 12, 1.2f, 1 }, { 26, 2.0f, 1 }, { 27, 2.0f, 2 }, { 40, 2.0f, 2 } })
    {
        EXPECT_FLOAT_EQ (Laf::buttonShadowOffset (row.height), row.offset) << row.height;
        EXPECT_EQ (Laf::buttonOutlineThickness (row.height), row.outline) << row.height;
    }

    juce::TextButton button;
    button.setSize (80, 26);
    struct FaceRow { const char* state; bool enabled, flat, highlighted, down; juce::Rectangle<int> face; };
    // With an offset of 2 the face of an 80 x 26 button is 78 x 24. It rests at (2, 2) and moves
    // to the origin only when highlighted, enabled and not pressed. Flat comes before all that and
    // takes the full size, even when hovered.
    const FaceRow faces[] = {
        { "normal", true, false, false, false, { 2, 2, 78, 24 } },
        { "hovered: raised", true, false, true, false, { 0, 0, 78, 24 } },
        { "down", true, false, true, true, { 2, 2, 78, 24 } },
        { "disabled, hovered: never raised", false, false, true, false, { 2, 2, 78, 24 } },
        { "flat", true, true, true, false, { 0, 0, 80, 26 } },
    };
    for (const auto& row : faces)
    {
        button.setEnabled (row.enabled);
        button.getProperties().set (Laf::flatPropertyId(), row.flat);
        EXPECT_EQ (Laf::isFlat (button), row.flat);
        EXPECT_EQ (Laf::buttonFaceBounds (button, row.highlighted, row.down), row.face) << row.state;
    }
    // A button that never had the property counts as not flat, the same as one where it is false.
    button.getProperties().remove (Laf::flatPropertyId());
    EXPECT_FALSE (Laf::isFlat (button));

    // 12 px: offset 1.2, rounded to whole pixels.
    button.setEnabled (true);
    button.setSize (40, 12);
    // The start 1.2 rounds to 1, and the lengths 40 - 1.2 = 38.8 and 12 - 1.2 = 10.8 round to 39
    // and 11.
    EXPECT_EQ (Laf::buttonFaceBounds (button, false, false), juce::Rectangle<int> (1, 1, 39, 11));
    EXPECT_EQ (Laf::buttonFaceBounds (button, true, false), juce::Rectangle<int> (0, 0, 39, 11));
}

TEST (PemoSkivLookAndFeel, CardInnerBounds)
{
    struct Row { juce::Rectangle<float> rect; float offset, inset; juce::Rectangle<float> inner; };
    // The inner area starts 2 px plus the inset from the top left, and each length loses the
    // offset and twice that margin. First row: it starts at 2 + 2 = 4, and the width is 100 - 4 -
    // 2 * 4 = 88. Last row: 6 - 4 - 8 is negative and becomes 0.
    const Row rows[] = {
        { { 0, 0, 100, 50 }, 4, 2, { 4, 4, 88, 38 } },
        { { 10, 20, 30, 30 }, 2, 0, { 12, 22, 24, 24 } },
        { { 0, 0, 6, 6 }, 4, 2, { 4, 4, 0, 0 } }, // lengths stop at 0
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (Laf::cardInnerBounds (row.rect, row.offset, row.inset), row.inner);
        // The whole-number overload must give the rounded result of the float one.
        EXPECT_EQ (Laf::cardInnerBounds (row.rect.toNearestInt(), row.offset, row.inset), row.inner.toNearestInt());
    }
    // The length is 21 - 1.5 - 4 = 15.5, which rounds to 16.
    EXPECT_EQ (Laf::cardInnerBounds (juce::Rectangle<int> (0, 0, 21, 21), 1.5f, 0.0f), juce::Rectangle<int> (2, 2, 16, 16));
}

TEST (PemoSkivLookAndFeel, BoxesOnShadows)
{
    skiv::theme::setBandColours ({});
    const juce::Colour bg (0xFF3050A0u), fill (0xFFFFFFFFu), edge (0xFFFF0000u), shade (0xFF00FF00u);
    const pemo::test::ColourNames names { { "bg", bg }, { "fill", fill }, { "edge", edge }, { "shade", shade },
                                          { "card", p::card }, { "well", p::well }, { "ink", p::outline } };
    // Runs one drawing call on a fresh 40 x 20 image. Fill, edge and shade are plainly different
    // colours, so a row read back shows which part covers which pixel.
    auto draw = [&] (auto&& drawing) {
        juce::Image image (juce::Image::ARGB, 40, 20, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (bg);
        drawing (g);
        return image;
    };

    const juce::Rectangle<float> box (0, 0, 40, 20);
    juce::Rectangle<float> face;
    // Raised, the face takes the box less the offset at the top left, and the shadow appears in
    // the 2 px left free at the right and bottom.
    auto raised = draw ([&] (auto& g) { face = Laf::drawRaisedBox (g, box, fill, edge, shade, 2.0f, 1.0f, true); });
    EXPECT_EQ (face, juce::Rectangle<float> (0, 0, 38, 18));
    EXPECT_EQ (pemo::test::describeRow (raised, 10, names), "edge 1, fill 36, edge 1, shade 2");

    // Not raised, the face has the same size but moves by the offset onto the shadow's place and
    // hides it, which leaves 2 px of backdrop at the left.
    auto sunk = draw ([&] (auto& g) { face = Laf::drawRaisedBox (g, box, fill, edge, shade, 2.0f, 1.0f, false); });
    EXPECT_EQ (face, juce::Rectangle<float> (2, 2, 38, 18));
    EXPECT_EQ (pemo::test::describeRow (sunk, 10, names), "bg 2, edge 1, fill 36, edge 1");

    // Pressable is the same drawing with the flag the other way round; its short form takes
    // the palette's outline and shadow.
    auto pressed = draw ([&] (auto& g) { Laf::drawPressableBox (g, box, fill, edge, shade, 2.0f, 1.0f, true); });
    EXPECT_EQ (pemo::test::describeRow (pressed, 10, names), "bg 2, edge 1, fill 36, edge 1");
    // The outline and the shadow both read as ink here, so the right edge is 1 px of outline plus
    // 2 px of shadow.
    auto released = draw ([&] (auto& g) { Laf::drawPressableBox (g, box, fill, 2.0f, 1.0f, false); });
    EXPECT_EQ (pemo::test::describeRow (released, 10, names), "ink 1, fill 36, ink 3");

    juce::Rectangle<float> inner;
    auto card = draw ([&] (auto& g) { inner = Laf::drawCardWithWell (g, box, 2.0f, 3.0f); });
    // The well starts at 2 px of outline plus the inset of 3. Its width is 40 - 2 - 2 * 5 = 28 and
    // its height 20 - 2 - 2 * 5 = 8.
    EXPECT_EQ (inner, juce::Rectangle<float> (5, 5, 28, 8));
    EXPECT_EQ (inner, Laf::cardInnerBounds (box, 2.0f, 3.0f));
    // Across: 2 + 3 + 28 + 3 + 4 = 40. The last 4 px are 2 of outline and 2 of shadow.
    EXPECT_EQ (pemo::test::describeRow (card, 10, names), "ink 2, card 3, well 28, card 3, ink 4");

    // The rectangle passed in is where the box stands; the shadow is that rectangle moved by 3 px
    // both ways, so row 5 shows it from x 3 to 12.
    auto shadowOnly = draw ([&] (auto& g) { Laf::fillShadow (g, { 0, 0, 10, 10 }, shade, 3.0f); });
    EXPECT_EQ (pemo::test::describeRow (shadowOnly, 5, names), "bg 3, shade 10, bg 27");
}

TEST (PemoSkivLookAndFeel, PointingHandOverEnabledButtons)
{
    Laf lookAndFeel;
    juce::TextButton button;
    juce::Label label;
    // The hand is a default for enabled buttons. It is dropped when the button is disabled, and a
    // cursor set on the button itself wins over it. A label, not being a button, keeps the normal
    // cursor.
    EXPECT_EQ (lookAndFeel.getMouseCursorFor (button), juce::MouseCursor::PointingHandCursor);
    button.setEnabled (false);
    EXPECT_EQ (lookAndFeel.getMouseCursorFor (button), juce::MouseCursor::NormalCursor);
    button.setEnabled (true);
    button.setMouseCursor (juce::MouseCursor::CrosshairCursor);
    EXPECT_EQ (lookAndFeel.getMouseCursorFor (button), juce::MouseCursor::CrosshairCursor);
    EXPECT_EQ (lookAndFeel.getMouseCursorFor (label), juce::MouseCursor::NormalCursor);
}
