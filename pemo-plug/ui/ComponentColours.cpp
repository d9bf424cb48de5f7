/*
 * Looks a colour up from the most specific place to the most general, moving on only when nothing
 * is set there.
 */
#include "ComponentColours.h"

#include "NeoPalette.h"

namespace pemo::ui
{
std::optional<juce::Colour> ownColour (const juce::Component& component, int colourId)
{
    if (component.isColourSpecified (colourId))
        return component.findColour (colourId, false);
    // Asked before findColour, which returns a colour even for an id that was never set.
    if (auto& lookAndFeel = component.getLookAndFeel(); lookAndFeel.isColourSpecified (colourId))
        return lookAndFeel.findColour (colourId);
    return std::nullopt;
}

juce::Colour componentColour (const juce::Component& component, int colourId, int kitColourId)
{
    if (auto own = ownColour (component, colourId))
        return *own;
    if (auto kit = ownColour (component, kitColourId))
        return *kit;
    return neoColour (kitColourId);
}
} // namespace pemo::ui
