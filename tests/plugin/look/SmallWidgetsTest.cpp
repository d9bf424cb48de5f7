// The small widgets: enable scrim, trigger LED, icon button and shape chip, drawn into images
// and driven through their window's peer. build/screenshots/small-widgets.png shows them.
#include "BandColours.h"
#include "EnableScrim.h"
#include "GuiHarness.h"
#include "IconPaths.h"
#include "PemoSkivLookAndFeel.h"
#include "ShapeChip.h"
#include "SkivIconButton.h"
#include "SkivPalette.h"
#include "TriggerLed.h"

#include <gtest/gtest.h>

namespace p = skiv::palette;
using pemo::test::sameColour;

namespace
{
// Gives a test the default palette and a look-and-feel that matches it. The member look is
// constructed before the constructor's body runs, possibly while colours from an earlier test are
// still set, so refreshColours has to come after setBandColours.
struct Theme
{
    Theme()
    {
        skiv::theme::setBandColours ({});
        look.refreshColours();
    }
    PemoSkivLookAndFeel look;
};

// A window holding one widget at (10, 10), on the look-and-feel.
struct WidgetWindow : juce::Component
{
    // The widget is only borrowed and must be declared before the window, so that the window goes
    // first. The size leaves a margin of 10 px on each side, which gives tests a place in the
    // window that is not on the widget.
    WidgetWindow (juce::Component& widget, int width, int height)
    {
        setLookAndFeel (&theme.look);
        addAndMakeVisible (widget);
        widget.setBounds (10, 10, width, height);
        setSize (width + 20, height + 20);
    }
    // The look-and-feel is a member and dies right after this body, and JUCE asserts if one is
    // destroyed while a component still uses it.
    ~WidgetWindow() override { setLookAndFeel (nullptr); }

    Theme theme;
};

// Builds an event to hand straight to a widget's mouse method, without a window or peer. It has no
// buttons or modifiers, counts as one click without dragging, and gives the same point as press
// and current position.
juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &target, &target, now, position, now, 1, false };
}

// Each point begins with its place across and its level, so this ramp runs from the top left to
// the bottom right of a thumbnail.
const skiv::FactoryShape rampDown { "Ramp Down", { { 0.0f, 1.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } } };
const skiv::FactoryShape pulse { "Pulse", { { 0.0f, 0.0f, 0.0f }, { 0.1f, 1.0f, 0.6f }, { 0.45f, 0.2f, -0.5f }, { 1.0f, 0.0f, 0.0f } } };
const skiv::FactoryShape empty { "Empty", {} };
} // namespace

//==============================================================================
TEST (EnableScrim, ClickInsideOnly)
{
    EnableScrim scrim;
    WidgetWindow window (scrim, 300, 100);
    pemo::test::ShownOnDesktop shown (window);
    pemo::test::PeerInput input (window);

    input.click (scrim); // without a callback: nothing happens
    int clicks = 0;
    scrim.onClick = [&] { ++clicks; };
    input.click (scrim);
    EXPECT_EQ (clicks, 1);

    // Pressed inside, released outside.
    input.press (scrim, { 150, 50 });
    // The scrim is 300 px wide, so x = 400 is past its right edge and the release must not count.
    input.dragTo (scrim, { 400, 50 });
    input.release (scrim, { 400, 50 });
    EXPECT_EQ (clicks, 1);

    // A callback may hide or even destroy the scrim.
    auto owned = std::make_unique<EnableScrim>();
    WidgetWindow second (*owned, 200, 80);
    pemo::test::ShownOnDesktop shownSecond (second);
    pemo::test::PeerInput secondInput (second);
    // The closure is stored in the scrim it deletes, so it does nothing after the reset. The
    // window is still alive then; a JUCE component takes itself out of its parent when it is
    // destroyed.
    owned->onClick = [&] { owned.reset(); };
    secondInput.click (*owned);
    EXPECT_EQ (owned, nullptr);
}

TEST (EnableScrim, HoverEasesAtSixtyHertz)
{
    EnableScrim scrim;
    WidgetWindow window (scrim, 300, 100);
    pemo::test::ShownOnDesktop shown (window);
    pemo::test::PeerInput input (window);

    input.moveTo (scrim, { 150, 50 });
    // Entering only starts the easing; the amount moves with the timer, so it is still 0 before
    // the message loop runs.
    EXPECT_FLOAT_EQ (scrim.getHoverAmount(), 0.0f);
    // 0.75^n is below 0.005 after 19 ticks of its timer, however long they take to come.
    pemo::test::runMessageLoopUntil ([&] { return scrim.getHoverAmount() == 1.0f; });
    EXPECT_FLOAT_EQ (scrim.getHoverAmount(), 1.0f);
    // (2, 2) lies in the window's 10 px margin, so the pointer leaves the scrim while staying in
    // the window. The waits compare with exactly 0 and 1, which works only because the easing
    // lands on its target instead of just nearing it.
    input.moveTo (window, { 2, 2 });
    pemo::test::runMessageLoopUntil ([&] { return scrim.getHoverAmount() == 0.0f; });
    EXPECT_FLOAT_EQ (scrim.getHoverAmount(), 0.0f);
}

TEST (EnableScrim, BoxSizeAndPlace)
{
    Theme theme;
    EnableScrim scrim;
    scrim.setSize (300, 100);
    // Taken from the font instead of written as a number, because it has to agree with the line
    // spacing the scrim uses.
    const float lineHeight = PemoSkivLookAndFeel::makeUiFont (11.0f, true).getHeight() + 1.0f;

    scrim.setText ({});
    auto box = scrim.boxBounds();
    // With no text only the side padding is left, 20 px in all; the height is that of one line
    // plus 12.
    EXPECT_FLOAT_EQ (box.getWidth(), 20.0f) << "an empty text still has a box";
    EXPECT_FLOAT_EQ (box.getHeight(), lineHeight + 12.0f);
    EXPECT_FLOAT_EQ (box.getCentreX(), 150.0f);

    scrim.setText ("ONE\nTWO\nTHREE");
    box = scrim.boxBounds();
    EXPECT_FLOAT_EQ (box.getHeight(), 3.0f * lineHeight + 12.0f);
    EXPECT_FLOAT_EQ (box.getCentreY(), 50.0f);

    // Narrower than the text: as wide as the scrim, at its left edge.
    scrim.setText ("TRANSIENT DETECTION OFF");
    scrim.setSize (60, 100);
    box = scrim.boxBounds();
    EXPECT_FLOAT_EQ (box.getX(), 0.0f);
    EXPECT_FLOAT_EQ (box.getWidth(), 60.0f);

    // Lower than the text: as high as the scrim, at its top.
    scrim.setSize (300, 20);
    box = scrim.boxBounds();
    EXPECT_FLOAT_EQ (box.getY(), 0.0f);
    EXPECT_FLOAT_EQ (box.getHeight(), 20.0f);
}

TEST (EnableScrim, Painting)
{
    Theme theme;
    EnableScrim scrim;
    scrim.setSize (332, 124);
    scrim.setText ("TRANSIENT DETECTION OFF\nCLICK TO ARM THIS BAND\nTRIGGER FROM AUDIO, SIDECHAIN OR MIDI");
    scrim.setColour (p::bandMid);
    // A strongly tinted backdrop shows whether the cover lets it through. At (2, 2), clear of the
    // box, red becomes 0.96 * 20 + 0.04 * 48 = 21 and blue 0.96 * 20 + 0.04 * 160 = 26; an opaque
    // cover would give 20 for both.
    const auto backdrop = juce::Colour (0xFF3050A0u);
    const auto image = pemo::test::paintComponent (scrim, backdrop);

    // The cover lets 4 % of what lies under it through.
    EXPECT_TRUE (sameColour (pemo::test::pixelAt (image, 2, 2), backdrop.overlaidWith (p::background.withAlpha (0.96f)), 1));
    // At rest the face sits 2 px down and right, in the band colour's outline at 55 %.
    const auto box = scrim.boxBounds();
    const auto faceLeft = (int) box.getX() + 2;
    // Overlaid in painting order, the cover first and then the outline. The sample is taken
    // halfway down the left side, away from the corners.
    const auto outline = backdrop.overlaidWith (p::background.withAlpha (0.96f)).overlaidWith (p::bandMid.withAlpha (0.55f));
    EXPECT_TRUE (sameColour (pemo::test::pixelAt (image, faceLeft, (int) box.getCentreY()), outline, 2));
    // The text is the band colour after it has been brought to 4.5:1. Smoothed glyph edges blend
    // with the face, so the match is loose (30) and a count above 50 is enough.
    EXPECT_GT (pemo::test::countPixels (image, box.toNearestInt(), PemoSkivLookAndFeel::ensureContrast (p::bandMid, p::background, 4.5f), 30), 50);
}

//==============================================================================
TEST (TriggerLed, FlashFadesInEightTicks)
{
    TriggerLed led;
    led.setActive (true);
    led.flash();
    EXPECT_FLOAT_EQ (led.getLevel(), 1.0f);
    // Each decay takes off 0.13. After seven, 1 - 7 * 0.13 = 0.09 is left; the eighth would reach
    // -0.04 and stops at 0, where further decays leave it.
    const float levels[] = { 0.87f, 0.74f, 0.61f, 0.48f, 0.35f, 0.22f, 0.09f, 0.0f };
    for (float expected : levels)
    {
        led.decay();
        EXPECT_NEAR (led.getLevel(), expected, 1.0e-5f);
    }
    led.decay();
    EXPECT_FLOAT_EQ (led.getLevel(), 0.0f);

    led.flash();
    led.reset();
    EXPECT_FLOAT_EQ (led.getLevel(), 0.0f);
    // Both start as true, so the false checked below must have been written by the call.
    bool takesClicks = true, childrenTakeClicks = true;
    led.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks) << "the LED never takes the mouse";
}

TEST (TriggerLed, LitOnlyWhileArmed)
{
    Theme theme;
    TriggerLed led;
    led.setSize (12, 12);
    led.setColour (p::bandMid);
    // Flashed before it is armed: the level is stored at once but must not show yet.
    led.flash();

    const auto dark = pemo::test::paintComponent (led, p::card);
    EXPECT_TRUE (sameColour (pemo::test::pixelAt (dark, 6, 6), p::well)) << "not armed: only the well disc";
    EXPECT_EQ (pemo::test::countPixels (dark, dark.getBounds(), p::bandMid, 40), 0);

    // Arming alone lights it fully, with no new flash, so the level set while it was not armed has
    // been kept.
    led.setActive (true);
    const auto lit = pemo::test::paintComponent (led, p::card);
    EXPECT_TRUE (sameColour (pemo::test::pixelAt (lit, 6, 6), p::bandMid));
    EXPECT_TRUE (sameColour (pemo::test::pixelAt (lit, 0, 6), p::card)) << "2 px clear of the edge";

    // Four decays leave 1 - 4 * 0.13 = 0.48, which is the opacity of the band colour over the well
    // disc below.
    for (int i = 0; i < 4; ++i)
        led.decay();
    const auto fading = pemo::test::paintComponent (led, p::card);
    EXPECT_TRUE (sameColour (pemo::test::pixelAt (fading, 6, 6), p::well.overlaidWith (p::bandMid.withAlpha (0.48f)), 2));
}

//==============================================================================
TEST (SkivIconButton, IconGeometry)
{
    using skiv::IconButton;
    // 20 px without background: a 12-unit square, scale 0.5, strokes 1 px wide.
    auto bounds = IconButton::iconPath (skiv::undoIcon, { 0, 0, 20, 20 }, 8.0f).getBounds();
    // The square starts at (20 - 12) / 2 = 4. The undo icon spans 4 to 20 of its 24 units, so its
    // line runs from 6 to 14, and half a stroke on each side makes that 5.5 to 14.5.
    EXPECT_NEAR (bounds.getX(), 4.0f + 4.0f * 0.5f - 0.5f, 0.05f);
    EXPECT_NEAR (bounds.getRight(), 4.0f + 20.0f * 0.5f + 0.5f, 0.05f);

    // 12 px: 12 - 8 = 4 is raised to the minimum of 6.
    bounds = IconButton::iconPath (skiv::undoIcon, { 0, 0, 12, 12 }, 8.0f).getBounds();
    // The square starts at (12 - 6) / 2 = 3. Strokes are 2 units wide, so half a stroke equals the
    // scale, 0.25, and the bounds run from 3.75 to 8.25.
    const float scale = 6.0f / 24.0f;
    EXPECT_NEAR (bounds.getX(), 3.0f + 4.0f * scale - scale, 0.05f);
    EXPECT_NEAR (bounds.getRight(), 3.0f + 20.0f * scale + scale, 0.05f);

    // The fitted form fills the shorter side, centred.
    bounds = IconButton::iconPathFitted (skiv::chevronRightIcon, { 0, 0, 48, 24 }).getBounds();
    // The shorter side is 24, so the scale is 1 and the square starts at (48 - 24) / 2 = 12. The
    // chevron begins at unit 9, less half a stroke of 1.
    EXPECT_NEAR (bounds.getX(), 12.0f + 9.0f - 1.0f, 0.1f);
    EXPECT_NEAR (bounds.getBottom(), 18.0f + 1.0f, 0.1f);
}

TEST (SkivIconButton, BackgroundAndIconColour)
{
    Theme theme;
    skiv::IconButton button ("Undo", skiv::undoIcon);
    // There is no parent window to inherit a look-and-feel from, so the button gets it directly.
    button.setLookAndFeel (&theme.look);
    button.setColour (juce::TextButton::buttonColourId, p::card);
    button.setColour (juce::TextButton::textColourOffId, p::cardText);
    button.setSize (28, 28);
    EXPECT_EQ (button.getName(), "Undo");
    EXPECT_TRUE (button.getTooltip().isEmpty());

    const auto backdrop = juce::Colour (0xFF3050A0u);
    auto image = pemo::test::paintComponent (button, backdrop);
    // The sample is the middle of the bottom row. The outline reaches it only when the face is
    // shifted onto its shadow.
    EXPECT_TRUE (sameColour (pemo::test::pixelAt (image, 14, 27), p::outline)) << "the face at rest, in the shadow's place";
    EXPECT_GT (pemo::test::countPixels (image, image.getBounds(), p::cardText, 8), 10);

    // Hover-only background: none at rest, and none while disabled even when hovered.
    button.setHoverBackgroundOnly (true);
    image = pemo::test::paintComponent (button, backdrop);
    EXPECT_EQ (pemo::test::countPixels (image, image.getBounds(), p::card, 2), 0);
    EXPECT_GT (pemo::test::countPixels (image, image.getBounds(), p::cardText, 8), 10);
    // The state is set by hand, so no pointer or peer is needed. The hovered face is the card
    // colour made brighter by 0.1, which separates it from the resting face at a tolerance of 2.
    button.setState (juce::Button::buttonOver);
    image = pemo::test::paintComponent (button, backdrop);
    EXPECT_GT (pemo::test::countPixels (image, image.getBounds(), p::card.brighter (0.1f), 2), 100);
    button.setEnabled (false);
    image = pemo::test::paintComponent (button, backdrop);
    EXPECT_EQ (pemo::test::countPixels (image, image.getBounds(), p::card.brighter (0.1f), 2), 0);
    // At 40 % over the backdrop the icon's red is about 0.4 * 245 + 0.6 * 48 = 127, far from the
    // 245 of full cardText, so no pixel may match.
    EXPECT_EQ (pemo::test::countPixels (image, image.getBounds(), p::cardText, 8), 0) << "the icon at 40 %";

    button.setFlat (true);
    EXPECT_TRUE (PemoSkivLookAndFeel::isFlat (button));
    button.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (ShapeChip, ThumbnailOfTheShape)
{
    Theme theme;
    ShapeChip chip (rampDown, {});
    EXPECT_EQ (chip.getTooltip(), "Ramp Down");
    EXPECT_EQ (chip.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (chip.getColour(), juce::Colour (0xFFFF2D78u));

    // One segment for each pixel of plot width, but never fewer than 24. The shadow takes 2 px of
    // the chip's width and the insets 4 on each side: 34 - 2 - 8 = 24 and 100 - 2 - 8 = 90.
    EXPECT_EQ (ShapeChip::segmentsFor (0.0f), 24);
    EXPECT_EQ (ShapeChip::segmentsFor (24.0f), 24) << "a chip up to 34 px wide";
    EXPECT_EQ (ShapeChip::segmentsFor ((float) (100 - 2 - 8)), 90) << "a 100 px chip";

    chip.setSize (60, 34);
    chip.setColour (p::bandLow);
    const auto image = pemo::test::paintComponent (chip, p::background);
    const auto stroke = PemoSkivLookAndFeel::ensureContrast (p::bandLow, p::well, 3.0f);
    // At rest the face sits in its shadow's place: (2, 2) to (60, 34); the plot 4 and 5 px in.
    const auto plot = ShapeChip::plotArea ({ 2, 2, 58, 32 });
    // A 4 x 4 px box around a point, so that the stroke's width and smoothing don't decide whether
    // an end of the curve is found.
    const auto corner = [&] (float x, float y) { return juce::Rectangle<float> (4, 4).withCentre ({ x, y }).toNearestInt(); };
    EXPECT_GT (pemo::test::countPixels (image, corner (plot.getX(), plot.getY()), stroke, 30), 0) << "starts at the top left";
    EXPECT_GT (pemo::test::countPixels (image, corner (plot.getRight(), plot.getBottom()), stroke, 30), 0) << "ends at the bottom right";
    // All 16 pixels of the box must be bare well. The plot runs from (6, 7) to (56, 29), so at x =
    // 52 the ramp has come down to about y = 27, well below this box around y = 11.
    EXPECT_EQ (pemo::test::countPixels (image, corner (plot.getRight() - 4, plot.getY() + 4), p::well), 16) << "nothing above the ramp";

    // An empty shape is flat at level 1, on the top line.
    ShapeChip flat (empty, {});
    flat.setSize (60, 34);
    const auto flatImage = pemo::test::paintComponent (flat, p::background);
    const int top = (int) std::round (plot.getY());
    // A strip 48 px long and 3 high around the top line must hold the stroke, and the 15 rows from
    // 4 px below it none. The colour is the chip's default, as none was set.
    EXPECT_GT (pemo::test::countPixels (flatImage, { 6, top - 1, 48, 3 }, PemoSkivLookAndFeel::ensureContrast (juce::Colour (0xFFFF2D78u), p::well, 3.0f), 60), 40);
    EXPECT_EQ (pemo::test::countPixels (flatImage, { 6, top + 4, 48, 15 }, PemoSkivLookAndFeel::ensureContrast (juce::Colour (0xFFFF2D78u), p::well, 3.0f), 60), 0);
}

TEST (ShapeChip, ClicksRunAfterTheClickReturns)
{
    int clicks = 0;
    auto chip = std::make_unique<ShapeChip> (pulse, [&] { ++clicks; });
    WidgetWindow window (*chip, 60, 34);
    pemo::test::ShownOnDesktop shown (window);
    pemo::test::PeerInput input (window);

    input.moveTo (*chip, { 30, 17 });
    EXPECT_TRUE (chip->isHovered());
    input.press (*chip, { 30, 17 });
    EXPECT_TRUE (chip->isPressed());
    input.release (*chip, { 30, 17 });
    EXPECT_FALSE (chip->isPressed());
    // The click is posted as a message, so the count is right here only because the peer input has
    // let it arrive before release returns.
    EXPECT_EQ (clicks, 1);

    // Pressed inside, released outside: not pressed, no click.
    input.press (*chip, { 30, 17 });
    input.dragTo (*chip, { 90, 17 });
    input.release (*chip, { 90, 17 });
    EXPECT_FALSE (chip->isPressed());
    EXPECT_EQ (clicks, 1);

    // Not inside the chip's own mouse-up: the callback may delete the chip that runs it.
    chip->mouseUp (mouseEventAt (*chip, { 30, 17 }));
    // mouseUp was called directly and no messages have run since, so the count stands still until
    // runPendingMessages delivers the click.
    EXPECT_EQ (clicks, 1);
    pemo::test::runPendingMessages();
    EXPECT_EQ (clicks, 2);

    // Counts first and resets last: the closure belongs to the chip it deletes, so nothing
    // captured may be used after the reset.
    chip->onClick = [&] { ++clicks; chip.reset(); };
    input.click (*chip, { 30, 17 });
    EXPECT_EQ (chip, nullptr);
    EXPECT_EQ (clicks, 3);

    // A chip gone before its click comes round runs nothing.
    auto another = std::make_unique<ShapeChip> (pulse, [&] { ++clicks; });
    // This chip has no window; mouseUp is called directly, and the size is needed for (30, 17) to
    // lie inside. Deleting the chip between posting and delivery must cancel the click, so the
    // count stays at 3.
    another->setSize (60, 34);
    another->mouseUp (mouseEventAt (*another, { 30, 17 }));
    another.reset();
    pemo::test::runPendingMessages();
    EXPECT_EQ (clicks, 3);
}

//==============================================================================
// The widgets' states side by side for a person to look at (build/screenshots/small-widgets.png),
// each checked for what its heading says it shows.
TEST (SmallWidgets, Screenshot)
{
    Theme theme;
    pemo::test::ContactSheet sheet (760, p::background, p::textDim);
    // Counts the pixels that differ at all within the area both images share, to show that two
    // states don't look alike.
    const auto differing = [] (const juce::Image& a, const juce::Image& b) {
        int count = 0;
        for (int y = 0; y < std::min (a.getHeight(), b.getHeight()); ++y)
            for (int x = 0; x < std::min (a.getWidth(), b.getWidth()); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    };

    sheet.heading ("EnableScrim at rest and hovered, over a card");
    std::vector<juce::Image> scrims;
    for (const bool hovered : { false, true })
    {
        juce::Component panel;
        EnableScrim scrim;
        panel.setSize (332, 124);
        juce::Label under ({}, "DETECTOR PANEL UNDERNEATH");
        under.setColour (juce::Label::textColourId, p::text);
        under.setBounds (0, 0, 332, 30);
        panel.addAndMakeVisible (under);
        // Added after the label, so the scrim is painted over it, and the label can be seen only
        // through the cover.
        panel.addAndMakeVisible (scrim);
        scrim.setBounds (panel.getLocalBounds());
        scrim.setText ("TRANSIENT DETECTION OFF\nCLICK TO ARM THIS BAND\nTRIGGER FROM AUDIO, SIDECHAIN OR MIDI");
        scrim.setColour (p::bandMid);
        if (hovered)
        {
            // The panel is never put on the desktop, so the enter event is handed over directly.
            // The easing still needs the message loop for its timer.
            scrim.mouseEnter (mouseEventAt (scrim, { 10, 10 }));
            pemo::test::runMessageLoopUntil ([&] { return scrim.getHoverAmount() == 1.0f; });
            EXPECT_EQ (scrim.getHoverAmount(), 1.0f);
        }
        scrims.push_back (pemo::test::paintComponent (panel, p::well));
        sheet.add (scrims.back(), hovered ? "hovered" : "at rest");
    }
    EXPECT_GT (differing (scrims[0], scrims[1]), 100) << "hovering shows";

    sheet.heading ("TriggerLed: not armed, flashed, after 4 decays (x4)");
    for (int state = 0; state < 3; ++state)
    {
        SCOPED_TRACE (state);
        TriggerLed led;
        led.setSize (12, 12);
        led.setColour (p::bandMid);
        led.setActive (state > 0);
        // Flashed in all three states, so the dark disc in state 0 comes from not being armed and
        // not from a level of 0.
        led.flash();
        if (state == 2)
            for (int i = 0; i < 4; ++i)
                led.decay();
        const auto image = pemo::test::paintComponent (led, p::card);
        const auto centre = pemo::test::pixelAt (image, 6, 6);
        // Each colour must match in one state and in no other; the 0.48 blend of state 2 is
        // neither the well nor the full band colour.
        EXPECT_EQ (sameColour (centre, p::well, 2), state == 0) << "dark only when not armed";
        EXPECT_EQ (sameColour (centre, p::bandMid, 2), state == 1) << "full only just flashed";
        // Low-quality resampling keeps the enlarged pixels sharp instead of blurring them.
        sheet.add (image.rescaled (48, 48, juce::Graphics::lowResamplingQuality));
    }

    sheet.heading ("skiv::IconButton 28 px: normal, hovered, hover-only at rest, disabled (x2)");
    for (const int kind : { skiv::undoIcon, skiv::redoIcon, skiv::settingsIcon })
    {
        std::vector<juce::Image> states;
        for (int state = 0; state < 4; ++state)
        {
            SCOPED_TRACE (juce::String (kind) + ", state " + juce::String (state));
            skiv::IconButton button ("Icon", kind);
            button.setLookAndFeel (&theme.look);
            button.setColour (juce::TextButton::buttonColourId, p::card);
            button.setColour (juce::TextButton::textColourOffId, p::cardText);
            button.setSize (28, 28);
            button.setHoverBackgroundOnly (state == 2);
            button.setEnabled (state != 3);
            button.setState (state == 1 ? juce::Button::buttonOver : juce::Button::buttonNormal);
            states.push_back (pemo::test::paintComponent (button, p::background));
            // This reference points into the vector and is good only until the next push_back, so
            // it is taken anew on each turn.
            const auto& image = states.back();
            const int icon = pemo::test::countPixels (image, image.getBounds(), p::cardText, 8);
            if (state == 3)
            {
                EXPECT_EQ (icon, 0) << "the icon at 40 %";
            }
            else
            {
                EXPECT_GT (icon, 10);
            }
            if (state == 2)
            {
                EXPECT_EQ (pemo::test::countPixels (image, image.getBounds(), p::card, 2), 0) << "no face at rest";
            }
            sheet.add (image.rescaled (56, 56, juce::Graphics::lowResamplingQuality));
            button.setLookAndFeel (nullptr);
        }
        EXPECT_GT (differing (states[0], states[1]), 20) << kind << ": hovering shows";
    }

    sheet.heading ("ShapeChip 60 x 34: Ramp Down, Pulse, empty; Pulse hovered");
    std::vector<juce::Image> chips;
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        // Pulse serves both i = 1 and i = 3; the last one is hovered and drawn in the high band's
        // colour.
        ShapeChip chip (i == 0 ? rampDown : i == 2 ? empty : pulse, {});
        chip.setSize (60, 34);
        chip.setColour (i == 3 ? p::bandHigh : p::bandMid);
        if (i == 3)
            chip.mouseEnter (mouseEventAt (chip, { 10, 10 }));
        EXPECT_EQ (chip.isHovered(), i == 3);
        chips.push_back (pemo::test::paintComponent (chip, p::background));
        // Every thumbnail draws its curve in the chip's colour.
        const auto stroke = PemoSkivLookAndFeel::ensureContrast (i == 3 ? p::bandHigh : p::bandMid, p::well, 3.0f);
        EXPECT_GT (pemo::test::countPixels (chips.back(), chips.back().getBounds(), stroke, 60), 20);
        sheet.add (chips.back().rescaled (120, 68, juce::Graphics::lowResamplingQuality));
    }
    // Chips 0 and 1 have the same size and colour and neither is hovered, so a difference can come
    // only from their shapes.
    EXPECT_GT (differing (chips[0], chips[1]), 50) << "two shapes, two thumbnails";

    pemo::test::saveScreenshot (sheet.render(), "small-widgets");
}
