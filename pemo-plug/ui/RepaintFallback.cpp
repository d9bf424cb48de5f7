#include "RepaintFallback.h"

namespace pemo::ui
{
RepaintFallback::RepaintFallback (juce::Component& c)
    : component (c), blanks (&c, [this] { silentTicks = 0; })
{
    startTimerHz (ticksPerSecond);
}

RepaintFallback::~RepaintFallback()
{
    stopTimer();
}

void RepaintFallback::timerCallback()
{
    auto* peer = component.getPeer();
    // No window, no blanks to wait for: the count starts again when there is one.
    if (peer == nullptr || ! component.isShowing())
    {
        silentTicks = 0;
        return;
    }
    if (silentTicks < ticksBeforeStandingIn)
    {
        ++silentTicks;
        return;
    }
    peer->performAnyPendingRepaintsNow();
}
} // namespace pemo::ui
