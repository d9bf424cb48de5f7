#include "RepaintFallback.h"

#include <utility>

namespace pemo::ui
{
RepaintFallback::RepaintFallback (juce::Component& c)
    : component (c), blanks (&c, [this] { blankSeen = true; })
{
    startTimerHz (looksPerSecond);
}

RepaintFallback::~RepaintFallback()
{
    stopTimer();
}

void RepaintFallback::timerCallback()
{
    if (std::exchange (blankSeen, false))
    {
        standIn (false);
        return;
    }
    auto* peer = component.getPeer();
    // No window, no blanks to wait for: the look starts again when there is one.
    if (peer == nullptr || ! component.isShowing())
    {
        standIn (false);
        return;
    }
    standIn (true);
    peer->performAnyPendingRepaintsNow();
}

void RepaintFallback::standIn (bool shouldStandIn)
{
    if (shouldStandIn == standingIn)
        return;
    standingIn = shouldStandIn;
    startTimerHz (standingIn ? paintsPerSecond : looksPerSecond);
}
} // namespace pemo::ui
