#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skiv
{
// A window gives the keys back, when the windowing system returns the focus to it, to the
// component that had them when it lost the focus. Under X11 these focus changes arrive as
// events after the input that caused them: a host (or its window manager) takes the focus to
// its own window as a click begins and hands it back, and the click focuses a field before the
// plug-in's window hears of the focus coming back; the focus-in then gives the keys to the
// component focused before the click, and the field never gets them.
//
// Call this when the keys may have moved inside `area` (the editor calls it after each press
// and release of the mouse): the window then remembers the component focused now, so that a
// focus-in still on its way leaves the keys there. Does nothing while the window already
// remembers that component, or nothing at all.
void rememberFocusInWindow (juce::Component& area);
} // namespace skiv
