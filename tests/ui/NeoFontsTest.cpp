#include "ComponentImages.h"
#include "NeoFonts.h"

#include <gtest/gtest.h>

namespace
{
// Dark pixels of a word drawn black on white: how much ink the font lays down.
int inkOf (const juce::Font& font, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 200, 40, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    g.setFont (font);
    g.drawText (text, image.getBounds(), juce::Justification::centred, false);
    return pemo::test::countPixels (image, image.getBounds(), juce::Colours::black, 128);
}
} // namespace

TEST (NeoFonts, BuiltFromTheEmbeddedTypefaces)
{
    for (const bool bold : { false, true })
    {
        const auto typeface = pemo::ui::neoTypeface (bold);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Liberation Sans");
        EXPECT_EQ (typeface->getStyle(), bold ? "Bold" : "Regular");
        EXPECT_EQ (pemo::ui::neoTypeface (bold), typeface) << "made once and shared";

        // The font carries the typeface itself: no lookup by name among the system's fonts.
        const auto font = pemo::ui::makeNeoFont (13.0f, bold);
        EXPECT_EQ (font.getTypefacePtr(), typeface);
        EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
        EXPECT_EQ (font.isBold(), bold);
        EXPECT_EQ (font.withHeight (20.0f).getTypefacePtr(), typeface);
    }

    const auto brand = pemo::ui::makeBrandFont (28.0f);
    EXPECT_EQ (brand.getTypefacePtr(), pemo::ui::brandTypeface());
    EXPECT_FLOAT_EQ (brand.getHeight(), 28.0f);
    EXPECT_EQ (pemo::ui::brandTypeface(), pemo::ui::brandTypeface());

    // The title stands apart from the bold labels: a face of its own.
    EXPECT_EQ (pemo::ui::brandTypeface()->getName(), "Manrope");
    EXPECT_EQ (pemo::ui::brandTypeface()->getStyle(), "ExtraBold");
}

TEST (NeoFonts, BoldIsRealBold)
{
    // A bold face drawn by a fallback in regular weight would lay down the same ink.
    const int regular = inkOf (pemo::ui::makeNeoFont (20.0f, false), "PRESETS");
    const int bold = inkOf (pemo::ui::makeNeoFont (20.0f, true), "PRESETS");
    EXPECT_GT (bold, regular * 13 / 10) << "regular " << regular << ", bold " << bold;

    // Bold lower case is wider too (the face's bold capitals keep the regular widths), and
    // both measure the same on every machine.
    EXPECT_GT (pemo::ui::makeNeoFont (20.0f, true).getStringWidthFloat ("Presets"),
               pemo::ui::makeNeoFont (20.0f, false).getStringWidthFloat ("Presets"));
}
