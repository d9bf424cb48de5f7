/*
 * Paints an optional background and, over it, an icon centred in a square. paintButton works out
 * colour and size on each repaint and asks getIcon for the drawable, which is parsed again only
 * when the opaque colour changes.
 */
#include "IconButton.h"

#include "SvgIcon.h"

namespace pemo::ui
{
IconButton::IconButton (const juce::String& name, const char* svgText, int iconStyle)
    : juce::Button (name), svg (svgText), style (iconStyle)
{
}

IconButton::~IconButton()
{
    cachedIcon.reset();
}

void IconButton::setPadding (float pixels)
{
    // The cached icon stays valid, since it is scaled to its square only when drawn.
    padding = pixels;
    repaint();
}

// The button keeps ownership; a call with another colour destroys the drawable returned before.
juce::Drawable* IconButton::getIcon (juce::Colour colour)
{
    // The parsed icon is opaque (the markup takes #RRGGBB), so colours that differ only in
    // alpha share it; paintButton applies the alpha as opacity. Markup that failed to parse is
    // tried again only for another colour.
    const auto opaque = colour.withAlpha ((juce::uint8) 0xff);
    // cachedColour starts empty and equals no colour, so the first call always parses.
    if (cachedColour == opaque)
        return cachedIcon.get();

    cachedColour = opaque;
    cachedIcon = pemo::ui::makeSvgIcon (svg, opaque);
    return cachedIcon.get();
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool enabled = isEnabled();
    const bool filled = style == filledStyle;
    if (filled || (enabled && (highlighted || down)))
    {
        auto background = findColour (juce::TextButton::buttonColourId);
        if (down && enabled)
            background = background.darker (0.15f);
        else if (highlighted && enabled)
            background = background.brighter (0.1f);
        g.setColour (background);
        g.fillRect (getLocalBounds());
    }

    auto colour = findColour (juce::TextButton::textColourOffId);
    // Only the alpha changes, so disabling the button reuses the parsed icon.
    if (! enabled)
        colour = colour.withMultipliedAlpha (0.4f);

    const auto bounds = getLocalBounds();
    // A 32 by 24 button with padding 8 gives 24 - 8 = 16, placed at x = 8 and y = 4. Large padding
    // stops at 6 px.
    const float size = std::max (6.0f, (float) std::min (getWidth(), getHeight()) - padding);
    const int x = juce::roundToInt (((float) getWidth() - size) * 0.5f + (float) bounds.getX());
    const int y = juce::roundToInt (((float) getHeight() - size) * 0.5f + (float) bounds.getY());
    const int side = juce::roundToInt (size);

    // Null when the markup did not parse; the background is then all that shows.
    if (auto* icon = getIcon (colour))
        icon->drawWithin (g, juce::Rectangle<int> (x, y, side, side).toFloat(), juce::RectanglePlacement::centred,
                          colour.getFloatAlpha());
}
} // namespace pemo::ui
