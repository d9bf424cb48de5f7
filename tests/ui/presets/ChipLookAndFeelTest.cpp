#include "ChipLookAndFeel.h"
#include "ComponentImages.h"
#include "NeoFonts.h"
#include "PeerInput.h"

#include <gtest/gtest.h>

using pemo::test::describeRow;
using pemo::ui::presets::ChipLookAndFeel;

namespace
{
const juce::Colour backdrop (0xFF3050A0u), face (0xFF241030u), outline (0xFFFFE135u), text (0xFFF2EAF4u);

struct Chip
{
    ChipLookAndFeel look;
    juce::TextButton button;

    explicit Chip (const juce::String& label, int width = 80, int height = 26)
    {
        button.setButtonText (label);
        button.setLookAndFeel (&look);
        button.setColour (juce::TextButton::buttonColourId, face);
        button.setColour (juce::TextButton::buttonOnColourId, outline);
        button.setColour (juce::TextButton::textColourOffId, text);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::red); // never drawn
        button.setSize (width, height);
    }
    ~Chip() { button.setLookAndFeel (nullptr); }

    juce::Image paint() { return pemo::test::paintComponent (button, backdrop); }
};

// How wide the text's ink is, drawn alone: narrower than its advance by the side bearings.
int inkWidthOf (const juce::Font& font, const juce::String& textToDraw)
{
    juce::Image image (juce::Image::ARGB, 100, 40, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (backdrop);
    g.setColour (text);
    g.setFont (font);
    g.drawSingleLineText (textToDraw, 10, 30);
    return pemo::test::boundsOfColour (image, text, 120).getWidth();
}
} // namespace

TEST (ChipLookAndFeel, BackgroundPerStateOutlineAndTextUnchanged)
{
    const pemo::test::ColourNames names { { "outline", outline }, { "face", face },
                                          { "lit", face.brighter (0.08f) }, { "pressed", face.darker (0.15f) } };
    struct Row { const char* state; juce::Button::ButtonState buttonState; bool toggled; const char* row2; };
    const Row rows[] = {
        { "normal", juce::Button::buttonNormal, false, "outline 1, face 78, outline 1" },
        { "hovered: 0.08 brighter", juce::Button::buttonOver, false, "outline 1, lit 78, outline 1" },
        { "pressed: 0.15 darker", juce::Button::buttonDown, false, "outline 1, pressed 78, outline 1" },
        // JUCE fills a toggled text button with its on colour (chips are never toggled); the
        // text still takes the off colour.
        { "toggled", juce::Button::buttonNormal, true, "outline 80" },
    };
    int normalText = -1;
    for (const auto& row : rows)
    {
        Chip chip ("bass  x");
        chip.button.setToggleState (row.toggled, juce::dontSendNotification);
        chip.button.setState (row.buttonState);
        const auto image = chip.paint();
        EXPECT_EQ (describeRow (image, 2, names), row.row2) << row.state;
        EXPECT_EQ (describeRow (image, 0, names), "outline 80") << row.state;
        EXPECT_EQ (describeRow (image, 25, names), "outline 80") << row.state;

        // The text keeps its off colour in every state; the on colour never shows.
        const int textPixels = pemo::test::countPixels (image, image.getBounds(), text, 8);
        EXPECT_EQ (pemo::test::countPixels (image, image.getBounds(), juce::Colours::red, 60), 0) << row.state;
        if (normalText < 0)
            normalText = textPixels;
        // Edge pixels blend with the state's face, so a few move in or out of the tolerance.
        EXPECT_NEAR (textPixels, normalText, row.toggled ? normalText / 4 : normalText / 10) << row.state;
    }
    EXPECT_GT (normalText, 10);
}

TEST (ChipLookAndFeel, HoverAndPressThroughThePeer)
{
    juce::Component window;
    Chip chip ("pad");
    window.addAndMakeVisible (chip.button);
    chip.button.setTopLeftPosition (10, 10);
    window.setSize (120, 60);
    pemo::test::ShownOnDesktop shown (window);
    pemo::test::PeerInput input (window);

    input.moveTo (chip.button, { 20, 10 });
    EXPECT_EQ (pemo::test::pixelAt (chip.paint(), 3, 3), face.brighter (0.08f));
    input.press (chip.button, { 20, 10 });
    EXPECT_EQ (pemo::test::pixelAt (chip.paint(), 3, 3), face.darker (0.15f));
    input.release (chip.button, { 20, 10 });
    input.moveTo (window, { 110, 55 });
    EXPECT_EQ (pemo::test::pixelAt (chip.paint(), 3, 3), face);
}

TEST (ChipLookAndFeel, FontAndWidth)
{
    ChipLookAndFeel look;
    const auto kitFont = look.chipFont();
    EXPECT_FLOAT_EQ (kitFont.getHeight(), 11.0f);
    EXPECT_TRUE (kitFont.getTypefacePtr()->getStyle().containsIgnoreCase ("bold"));

    // The width is the text's in the chip font, rounded up, plus 8 px on each side.
    const juce::String label ("ambient  12");
    EXPECT_EQ (look.chipWidth (label), (int) std::ceil (kitFont.getStringWidthFloat (label)) + 16);
    EXPECT_EQ (look.chipWidth ({}), 16);

    // The owner's font function wins, whatever the chip's height.
    std::vector<std::pair<float, bool>> asked;
    look.fontCallback = [&asked] (float height, bool bold) {
        asked.emplace_back (height, bold);
        return pemo::ui::makeNeoFont (height * 2.0f, bold);
    };
    juce::TextButton chip ("x");
    chip.setSize (40, 80);
    EXPECT_FLOAT_EQ (look.getTextButtonFont (chip, 80).getHeight(), 22.0f);
    ASSERT_FALSE (asked.empty());
    EXPECT_EQ (asked.back(), std::make_pair (11.0f, true));
    EXPECT_GT (look.chipWidth (label), (int) std::ceil (kitFont.getStringWidthFloat (label)) + 16);
}

TEST (ChipLookAndFeel, TextFitsOrEndsInAnEllipsisInsideTheInsets)
{
    // A chip exactly as wide as chipWidth shows its whole text, centred.
    {
        Chip sized ("pad  12");
        sized.button.setSize (sized.look.chipWidth ("pad  12"), 20);
        const auto image = sized.paint();
        const auto inked = pemo::test::boundsOfColour (image, text, 60);
        EXPECT_GE (inked.getX(), 8);
        EXPECT_LE (inked.getRight(), image.getWidth() - 8);
        EXPECT_NEAR (inked.getCentreX(), image.getWidth() / 2, 2);
    }

    // A long text in a short chip is cut with an ellipsis and keeps 8 px clear on both sides.
    Chip longChip ("a very long tag that cannot fit  12", 90, 20);
    const auto image = longChip.paint();
    const auto inked = pemo::test::boundsOfColour (image, text, 60);
    EXPECT_GE (inked.getX(), 8);
    EXPECT_LE (inked.getRight(), 90 - 8);
    EXPECT_GT (inked.getRight(), 90 - 8 - 8) << "the cut text runs to the inset";
    // It ends in the ellipsis: three dots low on the line, nothing inked above them.
    const int dotsWidth = inkWidthOf (longChip.look.chipFont(), juce::String::fromUTF8 ("\xe2\x80\xa6"));
    const juce::Rectangle<int> dots (inked.getRight() - dotsWidth, inked.getY(), dotsWidth, inked.getHeight());
    const auto upperHalf = dots.withHeight (inked.getHeight() / 2);
    EXPECT_EQ (pemo::test::countPixels (image, upperHalf, text, 120), 0);
    const auto inkedDots = pemo::test::boundsOfColour (image.getClippedImage (dots), text, 120);
    int runs = 0;
    for (const auto& part : juce::StringArray::fromTokens (
             juce::String (describeRow (image.getClippedImage (dots), inkedDots.getCentreY(), { { "t", text } }, 120)), ",", {}))
        runs += part.trim().startsWith ("t ") ? 1 : 0;
    EXPECT_EQ (runs, 3);

    pemo::test::saveScreenshot (image.rescaled (180, 40, juce::Graphics::lowResamplingQuality), "chip-ellipsis-zoomed");
}
