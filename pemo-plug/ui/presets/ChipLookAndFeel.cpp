/*
 * Measures and paints chips with one shared font: chipWidth measures in chipFont and
 * drawButtonText draws in it, so a chip given that width fits its text. For each repaint JUCE
 * calls drawButtonBackground first and drawButtonText after it.
 */
#include "ChipLookAndFeel.h"

#include "NeoFonts.h"

#include <cmath>

namespace pemo::ui::presets
{
namespace
{
constexpr int textInset = 8;
} // namespace

juce::Font ChipLookAndFeel::chipFont() const
{
    return fontCallback ? fontCallback (11.0f, true) : pemo::ui::makeNeoFont (11.0f, true);
}

// A text 30.2 px wide gives 31 + 16 = 47; drawButtonText takes the 16 off again and has 31 px to
// draw in.
int ChipLookAndFeel::chipWidth (const juce::String& text) const
{
    // Rounded up: a chip cut to the rounded-down width would end its own text in an ellipsis.
    return (int) std::ceil (chipFont().getStringWidthFloat (text)) + 2 * textInset;
}

void ChipLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                            bool highlighted, bool down)
{
    const auto bounds = button.getLocalBounds();
    auto colour = backgroundColour;
    // Pressed is tested first because a pressed chip is usually hovered too.
    if (down)
        colour = colour.darker (0.15f);
    else if (highlighted)
        colour = colour.brighter (0.08f);

    g.setColour (colour);
    g.fillRect (bounds);
    // Drawn after the fill, which covers the whole bounds and would hide it.
    g.setColour (button.findColour (juce::TextButton::buttonOnColourId));
    g.drawRect (bounds, 1);
}

juce::Font ChipLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return chipFont();
}

void ChipLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (chipFont());
    g.setColour (button.findColour (juce::TextButton::textColourOffId));
    const auto bounds = button.getLocalBounds();
    // A chip narrower than 16 px gets an empty text area, not one of negative width.
    const juce::Rectangle<int> area (bounds.getX() + textInset, bounds.getY(),
                                     std::max (0, bounds.getWidth() - 2 * textInset), std::max (0, bounds.getHeight()));
    g.drawText (button.getButtonText(), area, juce::Justification::centred, true);
}
} // namespace pemo::ui::presets
