#include "WindowFocus.h"

namespace skiv
{
void rememberFocusInWindow (juce::Component& area)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* peer = area.getPeer();
    if (focused == nullptr || peer == nullptr || ! (focused == &area || area.isParentOf (focused)))
        return;

    // What the window would give the keys to at its next focus-in. Its own component stands for
    // nothing remembered: the keys then stay where they are, unless that component takes them
    // itself (an editor shown as a window of its own).
    const auto* remembered = peer->getLastFocusedSubcomponent();
    const auto& window = peer->getComponent();
    if (remembered == focused || (remembered == &window && ! window.getWantsKeyboardFocus()))
        return;

    // The window's own loss and gain, run here: the loss remembers the component focused now,
    // the gain gives the keys straight back to it.
    peer->handleFocusLoss();
    peer->handleFocusGain();
}
} // namespace skiv
