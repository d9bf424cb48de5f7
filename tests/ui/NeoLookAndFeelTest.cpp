/*
 * Checks the kit's drawing by reading numbers and pixels back: how a button pops on hover and
 * press, its text and font, a text editor's outline, and the bubble. KitButton pairs a look and
 * feel with one button; tests write hover and press amounts into the button's properties, paint it
 * over a backdrop and compare runs of named colours along a row or column. Face geometry and font
 * heights are asked for directly, with no painting. Only the editor test puts a window on the
 * desktop, because keyboard focus needs one.
 */
#include "ButtonPopAnimation.h"
#include "ComponentImages.h"
#include "NeoFonts.h"
#include "NeoLookAndFeel.h"
#include "PeerInput.h"

#include <gtest/gtest.h>

using pemo::test::describeColumn;
using pemo::test::describeRow;

namespace
{
// The hovered text colour is 26 levels off black in each channel, so a tolerance of 8 tells it
// from the label colour and from the black outline and shadow.
const juce::Colour backdrop (0xFF3050A0u), face (0xFFFFE135u), label (0xFF000000u), hovered (0xFF1A1A1Au);

// A kit button with the colours the kit's users give it.
struct KitButton
{
    // Declared before the button, so it is destroyed after it.
    pemo::ui::NeoLookAndFeel lookAndFeel;
    juce::TextButton button;

    KitButton (int width, int height, juce::Colour colour = face)
    {
        button.setLookAndFeel (&lookAndFeel);
        button.setColour (juce::TextButton::buttonColourId, colour);
        // With both colours alike, a translucent button has no opaque on-colour either, which is
        // what sends its hovered face to the fallback grey.
        button.setColour (juce::TextButton::buttonOnColourId, colour);
        button.setColour (juce::TextButton::textColourOffId, label);
        button.setColour (juce::TextButton::textColourOnId, hovered);
        button.setSize (width, height);
    }
    // The destructor's body runs before the members go, so the button drops its pointer while the
    // look and feel still exists.
    ~KitButton() { button.setLookAndFeel (nullptr); }

    // Puts the button at any point of the animation without a timer or a mouse. Once set, the
    // amounts outrank the button's state: the tests paint hovered and pressed faces while the
    // state stays normal.
    void setAmounts (double hover, double press)
    {
        button.getProperties().set (pemo::ui::ButtonPopAnimation::hoverPropertyId(), hover);
        button.getProperties().set (pemo::ui::ButtonPopAnimation::pressPropertyId(), press);
    }

    juce::Image paint() { return pemo::test::paintComponent (button, backdrop); }
};
} // namespace

TEST (NeoLookAndFeel, PopAmountsAndFace)
{
    KitButton kit (100, 40);
    auto& button = kit.button;

    // No animation: the amounts follow the state at once.
    EXPECT_EQ (pemo::ui::popHoverAmount (button), 0.0f);
    // The state checks come before the first setAmounts(), whose properties would hide the state
    // from then on.
    button.setState (juce::Button::buttonOver);
    EXPECT_EQ (pemo::ui::popHoverAmount (button), 1.0f);
    EXPECT_EQ (pemo::ui::popPressAmount (button), 0.0f);
    button.setState (juce::Button::buttonDown);
    EXPECT_EQ (pemo::ui::popHoverAmount (button), 1.0f);
    EXPECT_EQ (pemo::ui::popPressAmount (button), 1.0f);
    button.setState (juce::Button::buttonNormal);

    // The face within the 96 x 36 area left of the 4 px shadow.
    struct Row { double hover, press; juce::Rectangle<float> face; };
    // Shrinks add up, moves do not. Press without hover shrinks each side by 2 + 3 = 5, to 86 x
    // 26, but moves by 4 rather than 2 + 4, so the face starts at 5 + 4 = 9. Half a hover halves
    // the rest values: shrunk by 1 and moved by 1, the face starts at 2 and is 94 x 34.
    const Row rows[] = {
        { 0.0, 0.0, { 4, 4, 92, 32 } },       // at rest: shrunk by 2, moved by 2
        { 1.0, 0.0, { 0, 0, 96, 36 } },       // hovered: the whole area
        { 1.0, 1.0, { 7, 7, 90, 30 } },       // pressed: shrunk by 3, moved by 4
        { 0.5, 0.0, { 2, 2, 94, 34 } },
        { 0.0, 1.0, { 9, 9, 86, 26 } },
    };
    for (const auto& row : rows)
    {
        kit.setAmounts (row.hover, row.press);
        EXPECT_EQ (pemo::ui::popFaceBounds (button), row.face) << row.hover << ", " << row.press;
    }

    // A button smaller than its shadow has an empty face, never a negative one.
    button.setSize (3, 3);
    // The width would be 3 - 4 = -1 and is held at 0. The position still gets the shrink and the
    // move of the rest state, 2 + 2 = 4.
    kit.setAmounts (0.0, 0.0);
    EXPECT_EQ (pemo::ui::popFaceBounds (button), juce::Rectangle<float> (4, 4, 0, 0));
}

TEST (NeoLookAndFeel, ButtonFaceAndShadowPixels)
{
    const pemo::test::ColourNames names { { "bg", backdrop }, { "face", face }, { "black", juce::Colours::black },
                                          { "lit", face.brighter (0.08f) } };
    struct Row { const char* state; double hover, press; const char* row13; const char* column40; };
    const Row rows[] = {
        // Face x 4..76 with a 2 px outline, shadow x 8..80 showing 4 px to the right.
        { "rest", 0.0, 0.0, "bg 4, black 2, face 68, black 6", "bg 4, black 2, face 14, black 6" },
        { "hover", 1.0, 0.0, "black 2, lit 72, black 6", "black 2, lit 18, black 6" },
        // Pressed into the shadow, which is gone.
        { "pressed", 1.0, 1.0, "bg 7, black 2, face 66, black 2, bg 3", "bg 7, black 2, face 12, black 2, bg 3" },
    };
    juce::Array<juce::Image> images;
    for (const auto& row : rows)
    {
        // The button has no text, so row 13 and column 40 cross only outline, face and shadow. At
        // rest the last run of 6 is 2 px of outline and 4 px of shadow, both black. A press brings
        // back the plain face colour although the hover amount is still 1.
        KitButton kit (80, 26);
        kit.setAmounts (row.hover, row.press);
        const auto image = kit.paint();
        images.add (image);
        EXPECT_EQ (describeRow (image, 13, names), row.row13) << row.state;
        EXPECT_EQ (describeColumn (image, 40, names), row.column40) << row.state;
    }

    // A ghost button (translucent colour) at rest draws nothing, even at hover 0.005.
    for (const double hover : { 0.0, 0.005 })
    {
        KitButton ghost (80, 26, juce::Colours::transparentBlack);
        ghost.setAmounts (hover, 0.0);
        const auto image = ghost.paint();
        EXPECT_EQ (describeRow (image, 13, names), "bg 80") << hover;
    }

    // Hovered, it shows a face in 0xFF252525 (its on-colour is not opaque) and the shadow.
    KitButton ghost (80, 26, juce::Colours::transparentBlack);
    ghost.setAmounts (1.0, 0.0);
    const auto image = ghost.paint();
    // The run starts with the face itself: unlike an opaque button, a ghost gets no black outline.
    // The face fills 80 - 4 = 76 px and the shadow shows in the last 4.
    EXPECT_EQ (describeRow (image, 13, { { "bg", backdrop }, { "ghost", juce::Colour (0xFF252525u) }, { "black", juce::Colours::black } }),
               "ghost 76, black 4");
    images.add (image);

    pemo::test::ContactSheet sheet (400, backdrop, juce::Colours::white);
    for (auto& i : images)
        sheet.add (i.rescaled (i.getWidth() * 2, i.getHeight() * 2, juce::Graphics::lowResamplingQuality));
    // The checks above are EXPECTs, so the sheet is written even when a row of pixels is wrong.
    pemo::test::saveScreenshot (sheet.render(), "neo-buttons-zoomed");
}

TEST (NeoLookAndFeel, ButtonText)
{
    KitButton kit (120, 32);
    kit.button.setButtonText ("SAVE");
    const auto rest = kit.paint();
    EXPECT_GT (pemo::test::countPixels (rest, { 4, 4, 88, 20 }, label, 8), 10) << "off colour at rest";

    // Hovered, the text takes the on-colour; disabled, half its alpha.
    kit.setAmounts (1.0, 0.0);
    EXPECT_GT (pemo::test::countPixels (kit.paint(), rest.getBounds(), hovered, 8), 10);
    // Back to rest first: the rectangle below fits only the rest face, 112 x 24 at (4, 4), less 2
    // px of outline on each side.
    kit.setAmounts (0.0, 0.0);
    kit.button.setEnabled (false);
    const auto disabled = kit.paint();
    const juce::Rectangle<int> inside (6, 6, 108, 20); // the face at rest within its outline
    EXPECT_EQ (pemo::test::countPixels (disabled, inside, label, 8), 0);
    // Half-transparent label over the opaque face comes out midway between the two colours.
    EXPECT_GT (pemo::test::countPixels (disabled, inside, label.interpolatedWith (face, 0.5f), 8), 5);

    pemo::test::saveScreenshot (rest, "neo-button-text");
}

TEST (NeoLookAndFeel, TextButtonFontHeight)
{
    struct Row { const char* what; juce::var property; int buttonHeight; float height; };
    const Row rows[] = {
        { "none, 30 px button: 12.6 raised to 14", {}, 30, 14.0f },
        { "none, 40 px button: 0.42 of it", {}, 40, 16.8f },
        { "none, 50 px button: 21 limited to 19", {}, 50, 19.0f },
        { "int 20, above the computed range", juce::var (20), 30, 20.0f },
        { "double 15.5", juce::var (15.5), 50, 15.5f },
        { "text \"20\" does not count", juce::var ("20"), 30, 14.0f },
    };
    // Without the property the height is 0.42 of the button's, kept within 14 to 19. A number in
    // the property is used as it is, outside that range too. A var holding text would convert to
    // 20 if simply cast, so its type has to be looked at.
    for (const auto& row : rows)
    {
        KitButton kit (100, row.buttonHeight);
        if (! row.property.isVoid())
            kit.button.getProperties().set (pemo::ui::NeoLookAndFeel::fontHeightPropertyId(), row.property);
        const auto font = kit.lookAndFeel.getTextButtonFont (kit.button, row.buttonHeight);
        EXPECT_FLOAT_EQ (font.getHeight(), row.height) << row.what;
        EXPECT_TRUE (font.isBold()) << row.what;
        EXPECT_EQ (font.getTypefacePtr(), pemo::ui::neoTypeface (true)) << row.what;
    }

    // A provider chooses the fonts when set.
    pemo::ui::NeoLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.getFont (12.0f, false).getTypefacePtr(), pemo::ui::neoTypeface (false));
    // Doubling the height shows that the provider's font comes back untouched: 12 asked for, 24
    // returned.
    lookAndFeel.fontProvider = [] (float height, bool) { return pemo::ui::makeBrandFont (height * 2.0f); };
    EXPECT_FLOAT_EQ (lookAndFeel.getFont (12.0f, true).getHeight(), 24.0f);
}

TEST (NeoLookAndFeel, TextEditorOutlineFollowsFocus)
{
    pemo::ui::NeoLookAndFeel lookAndFeel;
    juce::Component window;
    juce::TextEditor editor, other;
    const juce::Colour field (0xFF0C040Fu), outline (0xFF3C2148u), focused (0xFFFFE135u);
    for (auto* e : { &editor, &other })
    {
        e->setLookAndFeel (&lookAndFeel);
        e->setColour (juce::TextEditor::backgroundColourId, field);
        e->setColour (juce::TextEditor::outlineColourId, outline);
        e->setColour (juce::TextEditor::focusedOutlineColourId, focused);
        window.addAndMakeVisible (*e);
    }
    editor.setBounds (0, 0, 100, 24);
    other.setBounds (0, 30, 100, 24);
    window.setSize (100, 60);

    const pemo::test::ColourNames names { { "field", field }, { "outline", outline }, { "focused", focused } };
    // Column 50 is clear of the caret, which stands at the left of an empty editor.
    EXPECT_EQ (describeColumn (pemo::test::paintComponent (editor), 50, names), "outline 2, field 20, outline 2");

    pemo::test::ShownOnDesktop shown (window);
    editor.grabKeyboardFocus();
    ASSERT_TRUE (editor.hasKeyboardFocus (true));
    EXPECT_EQ (describeColumn (pemo::test::paintComponent (editor), 50, names), "focused 2, field 20, focused 2");
    // The other editor shares the window with the focused one, so the outline must follow each
    // editor's own focus, not the window's.
    EXPECT_EQ (describeColumn (pemo::test::paintComponent (other), 50, names), "outline 2, field 20, outline 2");

    for (auto* e : { &editor, &other })
        e->setLookAndFeel (nullptr);
}

TEST (NeoLookAndFeel, Bubble)
{
    struct Bubble : juce::BubbleComponent
    {
        // Both overrides are pure virtual in BubbleComponent and exist so that it can be
        // instantiated. The test hands drawBubble() the tip and body itself.
        void getContentSize (int& w, int& h) override { w = h = 10; }
        void paintContent (juce::Graphics&, int, int) override {}
    } bubble;
    const juce::Colour fill (0xFF241030u), edge (0xFFFFE135u);
    bubble.setColour (juce::BubbleComponent::backgroundColourId, fill);
    bubble.setColour (juce::BubbleComponent::outlineColourId, edge);

    pemo::ui::NeoLookAndFeel lookAndFeel;
    juce::Image image (juce::Image::ARGB, 120, 80, true, juce::SoftwareImageType());
    {
        // The block ends the Graphics before any pixel is read.
        juce::Graphics g (image);
        lookAndFeel.drawBubble (g, bubble, { 60.0f, 75.0f }, { 10.0f, 10.0f, 100.0f, 40.0f });
    }
    // Square corners: the body's corner pixel is outline; inside is fill; the arrow reaches the tip.
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 11, 11), edge, 40));
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 60, 30), fill));
    // The body ends at y = 50, so outline colour between y = 60 and 74 can only be the arrow on
    // its way to the tip at y = 75. The wide tolerance admits the blended pixels of its slanted
    // edges.
    EXPECT_GT (pemo::test::countPixels (image, { 55, 60, 10, 14 }, edge, 60), 0);
    pemo::test::saveScreenshot (image, "neo-bubble");

    // A body of no size draws within the tip's 2 x 2 area at most.
    juce::Image empty (juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
    {
        juce::Graphics g (empty);
        lookAndFeel.drawBubble (g, bubble, { 20.0f, 20.0f }, { 10.0f, 10.0f, 0.0f, 0.0f });
    }
    // The image starts out transparent, so all 640 pixels of the top 16 rows must still be
    // untouched. They include the body's position at (10, 10), but not the tip at (20, 20).
    EXPECT_EQ (pemo::test::countPixels (empty, { 0, 0, 40, 16 }, juce::Colours::transparentBlack), 40 * 16);
}
