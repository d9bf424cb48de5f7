// Buttons and the other controls the plug-in's look-and-feel draws, judged by their pixels.
#include "BandColours.h"
#include "ComponentImages.h"
#include "PemoSkivLookAndFeel.h"
#include "SkivPalette.h"

#include <gtest/gtest.h>

namespace p = skiv::palette;
using Laf = PemoSkivLookAndFeel;
using pemo::test::describeColumn;
using pemo::test::describeRow;

namespace
{
// Has to differ from the button's own colours, because describeRow and describeColumn tell the
// parts of a picture apart by colour alone.
const juce::Colour backdrop (0xFF3050A0u);

// Holds a button together with the look that draws it. Members are destroyed in reverse order, so
// the look outlives the button, and the destructor detaches the two while both still exist.
struct ButtonRig
{
    Laf lookAndFeel;
    juce::TextButton button;

    ButtonRig (int width, int height)
    {
        // The order matters: reset the shared palette, let the look copy it, then give the button
        // its colours. Done later, the reset would leave the button with the card and accent of
        // whatever theme an earlier test had set.
        skiv::theme::setBandColours ({});
        lookAndFeel.refreshColours();
        button.setLookAndFeel (&lookAndFeel);
        button.setColour (juce::TextButton::buttonColourId, p::card);
        button.setColour (juce::TextButton::buttonOnColourId, p::accent);
        button.setColour (juce::TextButton::textColourOffId, p::cardText);
        button.setColour (juce::TextButton::textColourOnId, p::cardText);
        button.setSize (width, height);
    }
    ~ButtonRig() { button.setLookAndFeel (nullptr); }

    enum State { normal, hover, down, disabled, flat };

    // Sets enablement, the flat property and the mouse state afresh on each call, so one rig can
    // paint several states in turn. setEnabled comes first because JUCE recomputes the state from
    // the mouse when enablement changes.
    juce::Image paintIn (State state)
    {
        button.setEnabled (state != disabled);
        button.getProperties().set (Laf::flatPropertyId(), state == flat);
        // A disabled button under the mouse is still highlighted, and still not raised.
        button.setState (state == down ? juce::Button::buttonDown
                         : state == normal ? juce::Button::buttonNormal : juce::Button::buttonOver);
        return pemo::test::paintComponent (button, backdrop);
    }
};

// Reads the palette when called, so a rig must have reset it before. A hovered or disabled face is
// the card brightened by 0.1, a pressed one the card darkened by 0.15.
pemo::test::ColourNames buttonNames()
{
    return { { "bg", backdrop }, { "ink", p::outline }, { "face", p::card },
             { "lit", p::card.brighter (0.1f) }, { "dark", p::card.darker (0.15f) } };
}
} // namespace

TEST (PemoSkivButtons, FaceAndShadowAt26Pixels)
{
    // Offset 2, a 1 px outline; the raised face leaves its shadow showing right and below.
    struct Row { ButtonRig::State state; const char* name; const char* row; const char* column; };
    // Each line adds up to 80 px across or 26 px down. Normal: 2 px of backdrop, then a face of 78
    // px made of 1 outline, 76 fill and 1 outline. Hover moves the face to the top left, so the
    // right edge reads as 3 px of ink: 1 of outline and 2 of shadow. Flat has neither outline nor
    // shadow and fills the whole button.
    const Row rows[] = {
        { ButtonRig::normal, "normal", "bg 2, ink 1, face 76, ink 1", "bg 2, ink 1, face 22, ink 1" },
        { ButtonRig::hover, "hover", "ink 1, lit 76, ink 3", "ink 1, lit 22, ink 3" },
        { ButtonRig::down, "down", "bg 2, ink 1, dark 76, ink 1", "bg 2, ink 1, dark 22, ink 1" },
        { ButtonRig::disabled, "disabled", "bg 2, ink 1, lit 76, ink 1", "bg 2, ink 1, lit 22, ink 1" },
        { ButtonRig::flat, "flat", "lit 80", "lit 26" },
    };
    pemo::test::ContactSheet sheet (560, backdrop, juce::Colours::white);
    for (const auto& row : rows)
    {
        // Built before buttonNames() is called below, so the names use the palette this rig has
        // just reset.
        ButtonRig rig (80, 26);
        const auto image = rig.paintIn (row.state);
        // Row 13 and column 40 run through the middle of the button, which has no text that could
        // interrupt the face.
        EXPECT_EQ (describeRow (image, 13, buttonNames()), row.row) << row.name;
        EXPECT_EQ (describeColumn (image, 40, buttonNames()), row.column) << row.name;
        // Low quality resampling doubles the pixels without blending them, so the single pixel
        // outline stays sharp in the saved picture.
        sheet.add (image.rescaled (160, 52, juce::Graphics::lowResamplingQuality), row.name);
    }
    pemo::test::saveScreenshot (sheet.render(), "skiv-buttons-26px-zoomed");
}

TEST (PemoSkivButtons, FaceAndShadowAt12Pixels)
{
    // Offset 1.2: the face edges fall between pixels and blend, so probe whole pixels only.
    ButtonRig rig (40, 12);
    const auto names = buttonNames();

    auto normal = rig.paintIn (ButtonRig::normal);
    // The lowered face starts at 1.2, so pixel 0 is untouched while pixel 1 is covered for 80 %
    // and would match neither colour.
    EXPECT_TRUE (pemo::test::sameColour (normal.getPixelAt (0, 6), backdrop)) << "the face sits in the shadow's place";
    EXPECT_TRUE (pemo::test::sameColour (normal.getPixelAt (20, 6), p::card));
    EXPECT_TRUE (pemo::test::sameColour (normal.getPixelAt (20, 0), backdrop));

    auto hover = rig.paintIn (ButtonRig::hover);
    EXPECT_TRUE (pemo::test::sameColour (hover.getPixelAt (0, 6), p::outline)) << "raised to the top left";
    EXPECT_TRUE (pemo::test::sameColour (hover.getPixelAt (20, 6), p::card.brighter (0.1f)));
    // The raised face ends at 40 - 1.2 = 38.8 across and 12 - 1.2 = 10.8 down, so column 39 and
    // row 11 lie wholly in the shadow.
    EXPECT_TRUE (pemo::test::sameColour (hover.getPixelAt (39, 6), p::shadow, 2)) << "the shadow shows at the right";
    EXPECT_TRUE (pemo::test::sameColour (hover.getPixelAt (20, 11), p::shadow, 2)) << "and at the bottom";

    auto down = rig.paintIn (ButtonRig::down);
    EXPECT_TRUE (pemo::test::sameColour (down.getPixelAt (0, 6), backdrop));
    EXPECT_TRUE (pemo::test::sameColour (down.getPixelAt (20, 6), p::card.darker (0.15f)));

    auto disabled = rig.paintIn (ButtonRig::disabled);
    EXPECT_TRUE (pemo::test::sameColour (disabled.getPixelAt (0, 6), backdrop));

    auto flat = rig.paintIn (ButtonRig::flat);
    // A flat face has no offset and so no blended edge, which lets the whole row be compared here.
    EXPECT_EQ (describeRow (flat, 6, names), "lit 40");

    pemo::test::ContactSheet sheet (560, backdrop, juce::Colours::white);
    for (auto& image : { normal, hover, down, disabled, flat })
        sheet.add (image.rescaled (160, 48, juce::Graphics::lowResamplingQuality));
    pemo::test::saveScreenshot (sheet.render(), "skiv-buttons-12px-zoomed");
}

TEST (PemoSkivButtons, TextColoursAndToggledFace)
{
    ButtonRig rig (80, 26);
    rig.button.setButtonText ("INITIALIZE");
    const auto normal = rig.paintIn (ButtonRig::normal);
    // The region lies inside the outline, which runs at x 2 and 79 and at y 2 and 25. The
    // tolerance of 16 lets in nearly solid text pixels but leaves out the paler antialiased ones.
    EXPECT_GT (pemo::test::countPixels (normal, { 6, 4, 70, 20 }, p::cardText, 16), 10);

    // Disabled text at 40 % alpha over the face.
    const auto disabled = rig.paintIn (ButtonRig::disabled);
    // No pixel may keep the full text colour. The expected one is the text at 40 % laid over the
    // brightened face, since that is what a disabled button shows beneath it.
    EXPECT_EQ (pemo::test::countPixels (disabled, disabled.getBounds(), p::cardText, 16), 0);
    EXPECT_GT (pemo::test::countPixels (disabled, disabled.getBounds(),
                                        p::card.brighter (0.1f).overlaidWith (p::cardText.withAlpha (0.4f)), 16), 10);

    // Toggled on, the face takes the on-colour.
    rig.button.setButtonText ({});
    rig.button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (describeRow (rig.paintIn (ButtonRig::normal), 13, { { "bg", backdrop }, { "ink", p::outline }, { "on", p::accent } }),
               "bg 2, ink 1, on 76, ink 1");
}

TEST (PemoSkivButtons, PowerToggle)
{
    Laf lookAndFeel;
    juce::ToggleButton toggle;
    toggle.setLookAndFeel (&lookAndFeel);

    // 8 px or less draws nothing: the glyph would be 4 px or smaller.
    for (const int size : { 4, 8 })
    {
        // 10 px taller than wide, so it is the width, the shorter side, that decides that nothing
        // is drawn.
        toggle.setSize (size, size + 10);
        const auto image = pemo::test::paintComponent (toggle, backdrop);
        EXPECT_EQ (pemo::test::countPixels (image, image.getBounds(), backdrop), image.getWidth() * image.getHeight()) << size;
    }
    toggle.setSize (9, 9);
    const auto small = pemo::test::paintComponent (toggle, backdrop);
    // 81 is 9 x 9, so a lower count means that at least one pixel was painted.
    EXPECT_LT (pemo::test::countPixels (small, small.getBounds(), backdrop), 81) << "a 5 px glyph at 9 px";

    // Off: the arc in textDim, open at the top; on: the tick colour and a soft disc behind.
    toggle.setSize (30, 30);
    const auto off = pemo::test::paintComponent (toggle, backdrop);
    EXPECT_GT (pemo::test::countPixels (off, off.getBounds(), p::textDim, 24), 10);
    // The centre is at 15, and 15 + 9.36 = 24.36 falls in pixel row 24. The wide tolerance allows
    // for the stroke's soft edges.
    EXPECT_TRUE (pemo::test::sameColour (off.getPixelAt (15, 24), p::textDim, 40)) << "the arc's bottom, r = 9.36 below the centre";
    EXPECT_TRUE (pemo::test::sameColour (off.getPixelAt (15, 4), p::textDim, 40)) << "the bar at the top";

    toggle.setToggleState (true, juce::dontSendNotification);
    const auto on = pemo::test::paintComponent (toggle, backdrop);
    EXPECT_GT (pemo::test::countPixels (on, on.getBounds(), p::accentReadable, 24), 10);
    // The middle of the glyph is bare, so this pixel shows the disc alone: the tick colour at 18 %
    // over the backdrop.
    EXPECT_TRUE (pemo::test::sameColour (on.getPixelAt (15, 15), backdrop.overlaidWith (p::accentReadable.withAlpha (0.18f)), 2))
        << "the disc behind the glyph";
    // The off colour must be gone altogether: switching on replaces it and does not paint over it.
    EXPECT_EQ (pemo::test::countPixels (on, on.getBounds(), p::textDim, 8), 0);

    pemo::test::ContactSheet sheet (200, backdrop, juce::Colours::white);
    sheet.add (off.rescaled (90, 90, juce::Graphics::lowResamplingQuality), "off");
    sheet.add (on.rescaled (90, 90, juce::Graphics::lowResamplingQuality), "on");
    pemo::test::saveScreenshot (sheet.render(), "skiv-toggle-zoomed");
    toggle.setLookAndFeel (nullptr);
}

TEST (PemoSkivButtons, PopupMenuItems)
{
    skiv::theme::setBandColours ({});
    Laf lookAndFeel;
    // Draws one menu item straight through the look, 24 px high and with no menu open. The fixed
    // arguments stand for no submenu, no shortcut text, no icon and no text colour of its own.
    auto item = [&] (int width, bool separator, bool active, bool highlighted, bool ticked, const juce::String& text) {
        juce::Image image (juce::Image::ARGB, width, 24, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (p::surface);
        lookAndFeel.drawPopupMenuItem (g, image.getBounds(), separator, active, highlighted, ticked, false, text, {}, nullptr, nullptr);
        return image;
    };
    const pemo::test::ColourNames names { { "surface", p::surface }, { "accent", p::accent }, { "divider", p::divider } };

    // A separator: a 1 px divider line at mid height, 6 px in from both ends.
    const auto separator = item (100, true, true, false, false, {});
    // Across, 6 + 88 + 6 makes the 100 px width; down, 12 + 1 + 11 makes the 24 px height.
    EXPECT_EQ (describeRow (separator, 12, names), "surface 6, divider 88, surface 6");
    EXPECT_EQ (describeColumn (separator, 50, names), "surface 12, divider 1, surface 11");

    // Highlighted: the accent fills the item less 1 px all round; the text reaches 4.5:1 on it.
    const auto lit = item (100, false, true, true, false, "Sync");
    // The last column lies in the 1 px margin and stays bare; the one before it shows the accent,
    // 22 px high between two margin pixels.
    EXPECT_EQ (describeColumn (lit, 99, names), "surface 24");
    EXPECT_EQ (describeColumn (lit, 98, names), "surface 1, accent 22, surface 1");
    // The expected colour comes from the same function the look offers for contrast, so the test
    // follows the palette when text or accent changes.
    const auto litText = Laf::ensureContrast (p::text, p::accent, 4.5f);
    EXPECT_GT (pemo::test::countPixels (lit, lit.getBounds(), litText, 16), 5);

    // Highlighted but inactive: no accent, text at 45 % alpha.
    const auto inactive = item (100, false, false, true, false, "Sync");
    // Three checks belong together: no accent fill, no text at full strength, and some pixels of
    // the faded text over the plain surface.
    EXPECT_EQ (pemo::test::countPixels (inactive, inactive.getBounds(), p::accent), 0);
    EXPECT_EQ (pemo::test::countPixels (inactive, inactive.getBounds(), p::text, 16), 0);
    EXPECT_GT (pemo::test::countPixels (inactive, inactive.getBounds(), p::surface.overlaidWith (p::text.withAlpha (0.45f)), 16), 5);

    // Ticked: the check mark sits in the 18 px tick column, left of the text at x 25.
    const auto ticked = item (100, false, true, false, true, {});
    // This limits how far right the mark may reach, and the count below proves that there is one.
    // Its region from x 7, 18 px wide, ends at the same x 25.
    EXPECT_EQ (pemo::test::boundsOfColour (ticked, p::text, 60).getRight() <= 25, true);
    EXPECT_GT (pemo::test::countPixels (ticked, { 7, 0, 18, 24 }, p::text, 60), 3);

    // 20 px wide: a tick column of 6 and a text area of width 0, so no text.
    const auto narrow = item (20, false, true, false, false, "Sync");
    EXPECT_EQ (pemo::test::countPixels (narrow, narrow.getBounds(), p::surface), 20 * 24);
}

TEST (PemoSkivButtons, RotaryKnob)
{
    skiv::theme::setBandColours ({});
    Laf lookAndFeel;
    juce::Slider slider;
    // The slider is not attached to the look, so the track and fill colours the checks expect are
    // set on the slider itself.
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, p::track);
    slider.setColour (juce::Slider::rotarySliderFillColourId, p::accentReadable);
    const float twoPi = juce::MathConstants<float>::twoPi;

    // Draws into 60 x 60 px, centre at 30, with a sweep from angle 0 to a full turn. The position
    // is therefore the share of a turn clockwise from the top: 0.25 points right.
    auto knob = [&] (float position) {
        juce::Image image (juce::Image::ARGB, 60, 60, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (p::background);
        lookAndFeel.drawRotarySlider (g, 0, 0, 60, 60, position, 0.0f, twoPi, slider);
        return image;
    };
    // R = 27: the arc on radius 22.1, the knob 16.2, the pointer 11.3 long from the centre.
    const auto up = knob (0.0f);
    // Probes along the vertical through the centre: 8 px up is on the pointer, 8 px down is plain
    // knob face, and 16 px up meets the outline near radius 16.2.
    EXPECT_TRUE (pemo::test::sameColour (up.getPixelAt (30, 30 - 8), p::outline, 8)) << "angle 0 points up";
    EXPECT_TRUE (pemo::test::sameColour (up.getPixelAt (30, 30 + 8), p::handleFill, 8));
    EXPECT_TRUE (pemo::test::sameColour (up.getPixelAt (30, 30 - 16), p::outline, 60)) << "the knob's outline";
    EXPECT_TRUE (pemo::test::sameColour (up.getPixelAt (30 + 22, 30), p::track, 8)) << "the track, no value yet";

    const auto quarter = knob (0.25f);
    EXPECT_TRUE (pemo::test::sameColour (quarter.getPixelAt (30 + 8, 30), p::outline, 8)) << "clockwise: a quarter points right";
    // This pixel's centre lies 15.5 px right of and 15.5 px above the middle: a distance of about
    // 21.9, so on the arc, and at 45 degrees, halfway through the quarter that is filled.
    EXPECT_TRUE (pemo::test::sameColour (quarter.getPixelAt (45, 14), p::accentReadable, 40)) << "the value arc";
    // The left side is three quarters of the way round, beyond the value, and still shows the
    // track.
    EXPECT_TRUE (pemo::test::sameColour (quarter.getPixelAt (30 - 22, 30), p::track, 8));

    pemo::test::ContactSheet sheet (200, p::background, p::text);
    sheet.add (up, "0");
    sheet.add (quarter, "0.25");
    pemo::test::saveScreenshot (sheet.render(), "skiv-knobs");
}
