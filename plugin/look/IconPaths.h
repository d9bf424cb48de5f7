#pragma once

#include <juce_graphics/juce_graphics.h>

namespace skiv
{
// The plug-in's line icons, laid out in a 24 x 24 box (origin top left, y down) and meant to be
// stroked: 0 undo, 1 redo, 2 settings (cog), 3 chevron left, 4 chevron right, 5 save (floppy
// disk), 6 headphones. Any other kind gives an empty path. The caller scales the box uniformly
// into its area and picks the stroke width.
enum IconKind : int
{
    undoIcon = 0,
    redoIcon,
    settingsIcon,
    chevronLeftIcon,
    chevronRightIcon,
    saveIcon,
    headphonesIcon
};

constexpr int numIconKinds = 7;

juce::Path makeIconPath (int kind);
} // namespace skiv
