#include "PeerInput.h"

#include <stdexcept>

namespace juce
{
// JUCE's own step of the Linux message loop (defined in juce_events; not in its headers):
// dispatches one message or window event, or returns false when none is waiting.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace pemo::test
{
void runPendingMessages()
{
    // Bounded, so a component that keeps posting cannot hang the test.
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) std::max (0, milliseconds);
    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

//==============================================================================
namespace
{
void parkPointer()
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (1, 1));
}
} // namespace

ShownOnDesktop::ShownOnDesktop (juce::Component& c) : component (c)
{
    parkPointer();
    component.setTopLeftPosition (0, 0);
    component.addToDesktop (0);
    component.setVisible (true);
    runPendingMessages();
}

ShownOnDesktop::~ShownOnDesktop()
{
    component.removeFromDesktop();
    runPendingMessages();
}

juce::ComponentPeer& ShownOnDesktop::peer() const
{
    auto* peer = component.getPeer();
    jassert (peer != nullptr);
    return *peer;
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
