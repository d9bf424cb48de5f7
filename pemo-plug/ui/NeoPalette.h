#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pemo::ui
{
// The kit's palette: twelve colour ids in JUCE's colour-id space. Components of the kit look
// them up on themselves and their look-and-feel; a host application sets them to its theme
// (on a look-and-feel it installs), and neoColour gives the kit's own colour for any id that
// nobody set.
enum NeoColourIds : int
{
    backdropColourId = 0x6bc10000,    // behind modal panels
    panelColourId = 0x6bc10001,       // panel surface
    raisedColourId = 0x6bc10002,      // raised surface, list row
    dividerColourId = 0x6bc10003,     // divider lines, text-field outline
    accentColourId = 0x6bc10004,      // header strip, primary button, selection, caret
    accentDarkColourId = 0x6bc10005,  // dark tone of the accent
    strongTextColourId = 0x6bc10006,  // strongest and highlighted text
    textColourId = 0x6bc10007,        // body text
    mutedTextColourId = 0x6bc10008,   // secondary and status text
    outlineColourId = 0x6bc10009,     // outlines and hard shadows
    errorColourId = 0x6bc1000a,       // error text
    fieldColourId = 0x6bc1000b        // text-field background
};

constexpr int firstNeoColourId = backdropColourId;
constexpr int numNeoColourIds = 12;

// The kit's own colour for one of its ids; transparent black for any other id.
juce::Colour neoColour (int colourId) noexcept;
} // namespace pemo::ui
