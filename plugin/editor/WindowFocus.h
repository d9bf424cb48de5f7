#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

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
// remembers that component, or while nothing in `area` has the keys.
void rememberFocusInWindow (juce::Component& area);

// The keyboard of an editor in a host's window, after a click in it. Under X11 a host's
// toolkit, answering its window manager as the click begins, may set the X focus on a window
// of its own just after the plug-in's window has taken it for the click, and the keys then go
// to the host. For a moment after each press in the editor, while the pointer stays over it,
// this takes the X focus back, once, when the host's window (one that holds the editor's, or
// one beside such a window) has taken it; a window of another program keeps it. Elsewhere the
// window takes the focus with the click itself, and nothing is done.
class HostWindowFocus
{
public:
    // The platform's own, for the editor.
    static std::unique_ptr<HostWindowFocus> create (juce::Component& editor);
    virtual ~HostWindowFocus() = default;

    // A press of the mouse in the editor.
    virtual void pressed() = 0;
};
} // namespace skiv
