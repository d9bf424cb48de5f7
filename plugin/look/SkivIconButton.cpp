/*
 * Builds a line icon as a filled outline and paints it centred on the button face. Both public
 * path functions go through strokedIcon and differ just in how they choose the size. The setters
 * repaint, so a change of inset, face or flatness shows without further calls.
 */
#include "SkivIconButton.h"

#include "IconPaths.h"
#include "PemoSkivLookAndFeel.h"

namespace skiv
{
IconButton::IconButton (const juce::String& name, int iconKind)
    : juce::Button (name), kind (iconKind)
{
}

IconButton::~IconButton() = default;

void IconButton::setHoverBackgroundOnly (bool shouldDrawOnlyOnHover)
{
    hoverBackgroundOnly = shouldDrawOnlyOnHover;
    repaint();
}

void IconButton::setIconInset (float inset)
{
    iconInset = inset;
    repaint();
}

void IconButton::setFlat (bool shouldBeFlat)
{
    getProperties().set (PemoSkivLookAndFeel::flatPropertyId(), shouldBeFlat);
    repaint();
}

namespace
{
// Scales the icon and its stroke together from the 24-unit box, then centres it. In a 40 by 24
// area, size 16 gives a scale of 2/3, a stroke about 1.33 px wide and offsets of 12 and 4. The
// result is an outline to be filled, not stroked again.
juce::Path strokedIcon (int kind, juce::Rectangle<float> area, float size)
{
    const float scale = size / 24.0f;
    auto path = makeIconPath (kind);
    path.applyTransform (juce::AffineTransform::scale (scale)
                             .translated (area.getX() + (area.getWidth() - size) / 2.0f,
                                          area.getY() + (area.getHeight() - size) / 2.0f));
    juce::Path outline;
    juce::PathStrokeType (2.0f * scale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, path, {}, 1.0f);
    return outline;
}
} // namespace

juce::Path IconButton::iconPath (int iconKind, juce::Rectangle<float> area, float inset)
{
    return strokedIcon (iconKind, area, std::max (6.0f, std::min (area.getWidth(), area.getHeight()) - inset));
}

juce::Path IconButton::iconPathFitted (int iconKind, juce::Rectangle<float> area)
{
    return strokedIcon (iconKind, area, std::min (area.getWidth(), area.getHeight()));
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool drawBackground = ! hoverBackgroundOnly || (isEnabled() && (highlighted || down));
    if (drawBackground)
        getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), highlighted, down);

    auto colour = findColour (juce::TextButton::textColourOffId);
    if (! isEnabled())
        colour = colour.withMultipliedAlpha (0.4f);

    // With a face drawn, the icon follows its raised or resting place; without one it centres in
    // the full bounds. The face geometry comes from PemoSkivLookAndFeel whichever look-and-feel is
    // set, so the two match when that one is in use.
    const auto area = drawBackground ? PemoSkivLookAndFeel::buttonFaceBounds (*this, highlighted, down).toFloat()
                                     : getLocalBounds().toFloat();
    g.setColour (colour);
    g.fillPath (iconPath (kind, area, iconInset));
}
} // namespace skiv
