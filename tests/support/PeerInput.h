#pragma once

#include "MessageLoop.h"
#include "TestWindowSystem.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace pemo::test
{
// Driving components as a user does: the component goes on the desktop as a window of its own
// (under Xvfb), and mouse and key events go in through the window's ComponentPeer, the way the
// windowing system delivers them. The framework then finds the component under the mouse,
// sends enter and exit, counts clicks, runs nested mouse listeners, applies transforms and
// routes keys to the focused component. Message thread only.

// Puts a top-level component on the desktop at the screen's top-left corner, visible, for the
// life of this object, and parks the real pointer in the screen's far corner so it cannot
// wander into the window. The constructor returns once the X server has mapped the window and
// given it the keyboard focus and the window has painted itself, as a desktop shows a new
// window: the keyboard focus is then the window's, with no component inside focused yet.
class ShownOnDesktop
{
public:
    explicit ShownOnDesktop (juce::Component& component);
    ~ShownOnDesktop();

    juce::ComponentPeer& peer() const;

private:
    juce::Component& component;
    std::unique_ptr<TestWindowSystem> windowSystem;

    JUCE_DECLARE_NON_COPYABLE (ShownOnDesktop)
};

// Paints now what the window (a component on the desktop) has been asked to repaint, as its
// next frame would: the messages waiting first (repaints asked for asynchronously), then the
// peer's pending region. For tests that count repaints: nothing is left for later, and
// nothing depends on when the frame timer fires. (The test display has no shared-memory
// extension, so a paint is never held back waiting for the server to finish the last one.)
void paintPendingRepaints (juce::Component& window);

// Mouse and keys for one window. Positions are in the local coordinates of the target, which
// may be any component inside the window. The pointer of the X server follows every event,
// because the framework asks it where the mouse is (hover tests, isMouseOver).
//
// Event times are the input's own: each event is at least 10 ms after the last. click() leaves
// a pause afterwards long enough that two clicks stay two single clicks; doubleClick() makes
// one double click. After every event the pending messages run, as they would between real
// events. Keyboard modifiers given to press() stay held until release().
class PeerInput
{
public:
    explicit PeerInput (juce::Component& window);

    void moveTo (juce::Component& target, juce::Point<float> position);
    // The left button goes down (with the keyboard modifiers given) and, in release(), up again.
    void press (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys = {});
    void dragTo (juce::Component& target, juce::Point<float> position);
    void release (juce::Component& target, juce::Point<float> position);

    void click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys = {});
    // At the target's centre.
    void click (juce::Component& target);
    void doubleClick (juce::Component& target, juce::Point<float> position);
    // Press at from, move to to in steps, release there.
    void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to, int steps = 8);
    void wheel (juce::Component& target, juce::Point<float> position, float deltaY);

    // To the focused component (the window when none is), then its parents; true when used.
    bool key (const juce::KeyPress& key);
    // One key press per character, as typing does.
    void type (const juce::String& text);

    // Lets time pass between events (milliseconds of event time, not of waiting).
    void pause (int milliseconds);

private:
    static const int separateClicks;

    void advanceTime();
    void send (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers);

    juce::ComponentPeer& peer;
    juce::int64 time;
    juce::ModifierKeys keys;
};
} // namespace pemo::test
