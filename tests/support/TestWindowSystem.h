#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pemo::test
{
// What a test's window needs of the windowing system for as long as it is on the desktop,
// beyond what JUCE does for any window (ShownOnDesktop holds one). The harness moves the real
// pointer with every synthetic event (the framework reads the live position for hover), and
// the system answers each move with a pointer event of its own, delivered whenever the window
// next reads its input: among the next synthetic events, carrying a position the test has
// already left (and on X11, where JUCE may read the buttons afresh for it, none held). So on
// both systems the pointer's own events never reach the test's windows, and the test's events
// are the only mouse input:
//   - on X11 the window does not ask the server for motion and crossing events;
//   - on Windows (under Wine) a hook on the thread's mouse messages swallows them.
// On Windows the window is opaque too: JUCE makes a see-through top-level window a layered
// window, which it paints whole whenever asked to paint its pending repaints, wanted or not
// (so a test could not count repaints), and which Wine without a compositor shows black.
// Made before the component goes on the desktop, told when it is there, destroyed after it has
// left. Message thread.
class TestWindowSystem
{
public:
    explicit TestWindowSystem (juce::Component& window);
    ~TestWindowSystem();

    // The component's window exists now.
    void onDesktop (juce::ComponentPeer& peer);

private:
    juce::Component& window;
    bool wasOpaque = false;

    JUCE_DECLARE_NON_COPYABLE (TestWindowSystem)
};

// Sends what JUCE's connection to the windowing system still holds back, and handles every
// event the system has sent the window's connection up to now.
void handleWindowSystemEvents (juce::Component& window);
} // namespace pemo::test
