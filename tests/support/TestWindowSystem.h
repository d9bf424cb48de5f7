#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pemo::test
{
// What a test's window needs of the windowing system for as long as it is on the desktop,
// beyond what JUCE does for any window (ShownOnDesktop holds one). On X11 nothing. On Windows
// (under Wine) two things:
//   - the window is opaque: JUCE makes a see-through top-level window a layered window, which
//     it paints whole whenever asked to paint its pending repaints, wanted or not (so a test
//     could not count repaints), and which Wine without a compositor shows black;
//   - the pointer's own messages never reach the test's windows: the harness moves the real
//     pointer after every synthetic event, and Win32 answers each move with a WM_MOUSEMOVE of its
//     own that Wine delivers later, among the next synthetic events, carrying a position the
//     test has already left. The test's events are then the only mouse input, as they are on
//     X11, where the server reports each move before the next event is sent.
// Made before the component goes on the desktop, destroyed after it has left. Message thread.
class TestWindowSystem
{
public:
    explicit TestWindowSystem (juce::Component& window);
    ~TestWindowSystem();

private:
    juce::Component& window;
    bool wasOpaque = false;

    JUCE_DECLARE_NON_COPYABLE (TestWindowSystem)
};
} // namespace pemo::test
