#include "PeerInput.h"

#include "XConnection.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pemo::test
{
namespace
{
void parkPointer()
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (1, 1));
}

// A desktop maps a new window, paints it and gives it the keyboard focus before anyone clicks
// or types into it. The X server does each in its own time, and the window hears of it by
// events: on a busy machine the focus-in can arrive in the middle of a test, and its handler
// (ComponentPeer::handleFocusGain) hands the focus to the window's top component, away from
// the text box the test just focused; a late first expose repaints the whole window under a
// test that counts repaints. So the window is shown here only once the server has focused it,
// the focus-in has been handled and the first paint is done.
void waitUntilMappedFocusedAndPainted (juce::Component& component, juce::ComponentPeer& peer)
{
    XConnection server;
    auto* window = peer.getNativeHandle();

    // The focus-in's handler is seen by what it does: the component, wanting the focus for
    // the moment, takes it. (Or a component inside took it first, as an update notice does at
    // a tick: then it is the component's own affair to keep it.)
    const bool wantedFocus = component.getWantsKeyboardFocus();
    component.setWantsKeyboardFocus (true);
    const bool focused = runMessageLoopUntil ([&] {
        if (! server.focus (window))
            return false;
        if (component.hasKeyboardFocus (true))
            return true;
        server.nudge (window);
        return false;
    });
    component.setWantsKeyboardFocus (wantedFocus);
    // Nothing inside has the focus yet, as before the window was shown; the window has it.
    if (juce::Component::getCurrentlyFocusedComponent() == &component)
        component.giveAwayKeyboardFocus();
    EXPECT_TRUE (focused) << "the X server never mapped and focused the window";

    // The expose came before the focus-in; its repaint waits for the peer's repaint timer.
    peer.performAnyPendingRepaintsNow();
    runPendingMessages();
}
} // namespace

ShownOnDesktop::ShownOnDesktop (juce::Component& c) : component (c)
{
    parkPointer();
    windowSystem = std::make_unique<TestWindowSystem> (component);
    component.setTopLeftPosition (0, 0);
    component.addToDesktop (0);
    windowSystem->onDesktop (peer());
    component.setVisible (true);
    waitUntilMappedFocusedAndPainted (component, peer());
}

ShownOnDesktop::~ShownOnDesktop()
{
    component.removeFromDesktop();
    runPendingMessages();
    windowSystem.reset();
}

juce::ComponentPeer& ShownOnDesktop::peer() const
{
    auto* peer = component.getPeer();
    jassert (peer != nullptr);
    return *peer;
}

void paintPendingRepaints (juce::Component& window)
{
    runPendingMessages();
    if (auto* peer = window.getPeer())
        peer->performAnyPendingRepaintsNow();
    else
        ADD_FAILURE() << "paintPendingRepaints needs a component on the desktop (ShownOnDesktop)";
}

//==============================================================================
namespace
{
juce::ComponentPeer& peerOf (juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        throw std::logic_error ("PeerInput needs a component on the desktop (ShownOnDesktop)");
    return *peer;
}
} // namespace

PeerInput::PeerInput (juce::Component& window)
    : peer (peerOf (window)), time (juce::Time::currentTimeMillis())
{
}

void PeerInput::send (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    auto& root = peer.getComponent();
    const auto inPeer = root.getLocalPoint (&target, position);

    // The framework reads the live pointer position (hover, isMouseOver) and the current
    // modifiers (window events that arrive meanwhile), so both follow the synthetic event.
    juce::Desktop::setMousePosition (root.localPointToGlobal (inPeer).roundToInt());
    juce::ModifierKeys::currentModifiers = modifiers;

    advanceTime();
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, modifiers,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    runPendingMessages();
}

// Clicks pair up within the double-click time and make triples within twice that.
const int PeerInput::separateClicks = 2 * juce::MouseEvent::getDoubleClickTimeout() + 100;

void PeerInput::advanceTime()
{
    // Never behind the real clock, for code that compares event times with it.
    time = std::max (time + 10, juce::Time::currentTimeMillis());
}

void PeerInput::moveTo (juce::Component& target, juce::Point<float> position)
{
    send (target, position, keys);
}

void PeerInput::press (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    keys = modifiers.withoutMouseButtons();
    send (target, position, keys);
    send (target, position, keys.withFlags (juce::ModifierKeys::leftButtonModifier));
}

void PeerInput::dragTo (juce::Component& target, juce::Point<float> position)
{
    send (target, position, keys.withFlags (juce::ModifierKeys::leftButtonModifier));
}

void PeerInput::release (juce::Component& target, juce::Point<float> position)
{
    send (target, position, keys);
    keys = {};
}

void PeerInput::click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    press (target, position, modifiers);
    release (target, position);
    pause (separateClicks);
}

void PeerInput::click (juce::Component& target)
{
    click (target, target.getLocalBounds().toFloat().getCentre());
}

void PeerInput::doubleClick (juce::Component& target, juce::Point<float> position)
{
    press (target, position);
    release (target, position);
    press (target, position);
    release (target, position);
    pause (separateClicks);
}

void PeerInput::drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to, int steps)
{
    press (target, from);
    for (int i = 1; i <= std::max (1, steps); ++i)
        dragTo (target, from + (to - from) * ((float) i / (float) std::max (1, steps)));
    release (target, to);
}

void PeerInput::wheel (juce::Component& target, juce::Point<float> position, float deltaY)
{
    moveTo (target, position);
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    advanceTime();
    peer.handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                           peer.getComponent().getLocalPoint (&target, position), time, details);
    runPendingMessages();
}

bool PeerInput::key (const juce::KeyPress& keyPress)
{
    // The keyboard modifiers for the key's time, the mouse buttons as they are.
    const auto before = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = keyPress.getModifiers().withoutMouseButtons()
                                               .withFlags (before.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers);
    const bool used = peer.handleKeyPress (keyPress);
    juce::ModifierKeys::currentModifiers = before;
    runPendingMessages();
    return used;
}

void PeerInput::type (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        key (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
    }
}

void PeerInput::pause (int milliseconds)
{
    time += milliseconds;
}
} // namespace pemo::test
