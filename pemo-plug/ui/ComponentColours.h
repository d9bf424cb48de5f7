#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace pemo::ui
{
// How kit components find their colours: each has colour ids of its own, each backed by one of
// the kit's palette ids, so a host that sets only the kit palette (on a look-and-feel it
// installs) restyles every kit component at once.

// The colour set for the id on the component itself or on its look-and-feel, never a parent's.
std::optional<juce::Colour> ownColour (const juce::Component& component, int colourId);

// The component's own colour for the id, else its own colour for the kit id behind it, else the
// kit's colour of that kit id (neoColour).
juce::Colour componentColour (const juce::Component& component, int colourId, int kitColourId);
} // namespace pemo::ui
