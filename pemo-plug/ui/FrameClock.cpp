#include "FrameClock.h"

#include <algorithm>
#include <vector>

namespace pemo::ui
{
namespace
{
// Frames for the attachments whose window has reported no display refresh for a third of a
// second: JUCE's Windows window hears of refreshes from DXGI's WaitForVBlank, which fails on
// some displays (Wine's answers E_NOTIMPL), and without frames no animation would ever move and
// no repaint would reach the screen. One timer serves every attachment. While each window on
// screen reports its refreshes it only looks, three times a second, whether one is silent;
// it runs at 60 Hz while one is, or while one has not yet reported its first.
class SilentDisplayFrames final : private juce::Timer
{
public:
    static constexpr int framesPerSecond = 60;
    static constexpr int looksPerSecond = 3;
    static constexpr double silenceMs = 1000.0 / 3.0;

    struct Listener
    {
        juce::Component* component = nullptr;
        std::function<void()> onFrame;
        double addedMs = 0.0, lastRefreshMs = -1.0;
    };

    static SilentDisplayFrames& instance()
    {
        static SilentDisplayFrames frames;
        return frames;
    }

    void add (Listener& listener)
    {
        listener.addedMs = now();
        listeners.push_back (&listener);
        pace (true);
    }

    void remove (Listener& listener)
    {
        std::erase (listeners, &listener);
        if (listeners.empty())
            stopTimer();
    }

    static double now() { return juce::Time::getMillisecondCounterHiRes(); }

private:
    enum class Display { refreshing, silent, unknown, hidden };

    static Display displayOf (const Listener& listener, double time)
    {
        if (! listener.component->isShowing())
            return Display::hidden;
        const double since = listener.lastRefreshMs >= 0.0 ? listener.lastRefreshMs : listener.addedMs;
        if (time - since > silenceMs)
            return Display::silent;
        return listener.lastRefreshMs >= 0.0 ? Display::refreshing : Display::unknown;
    }

    void timerCallback() override
    {
        const double time = now();
        bool framing = false;
        // A frame may end an attachment or make one: the walk goes over a copy, and skips those
        // ended meanwhile.
        const auto current = listeners;
        for (auto* listener : current)
        {
            if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
                continue;
            const auto display = displayOf (*listener, time);
            framing = framing || display == Display::silent || display == Display::unknown;
            if (display != Display::silent)
                continue;
            listener->onFrame();
            if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
                continue;
            if (auto* peer = listener->component->getPeer())
                peer->performAnyPendingRepaintsNow();
        }
        pace (framing);
    }

    void pace (bool framing)
    {
        const int hz = framing ? framesPerSecond : looksPerSecond;
        if (! isTimerRunning() || getTimerInterval() != 1000 / hz)
            startTimerHz (hz);
    }

    std::vector<Listener*> listeners;
};

class DisplayFrameClock final : public FrameClock
{
public:
    double nowMs() override { return juce::Time::getMillisecondCounterHiRes(); }

    std::unique_ptr<Attachment> attach (juce::Component& component, std::function<void()> onFrame) override
    {
        struct VBlank final : Attachment
        {
            VBlank (juce::Component& c, std::function<void()> f)
                : silent { &c, std::move (f) },
                  attachment (&c, [this] {
                      silent.lastRefreshMs = SilentDisplayFrames::now();
                      silent.onFrame();
                  })
            {
                SilentDisplayFrames::instance().add (silent);
            }

            ~VBlank() override { SilentDisplayFrames::instance().remove (silent); }

            SilentDisplayFrames::Listener silent;
            juce::VBlankAttachment attachment;
        };
        return std::make_unique<VBlank> (component, std::move (onFrame));
    }
};

FrameClock*& installedClock() noexcept
{
    static FrameClock* clock = nullptr;
    return clock;
}
} // namespace

FrameClock& FrameClock::current()
{
    if (auto* clock = installedClock())
        return *clock;
    static DisplayFrameClock display;
    return display;
}

FrameClock* FrameClock::install (FrameClock* clock) noexcept
{
    return std::exchange (installedClock(), clock);
}

//==============================================================================
PacedFrames::PacedFrames (juce::Component& component, int framesPerSecond, std::function<void()> callback)
    : clock (FrameClock::current()),
      periodMs (1000.0 / framesPerSecond),
      dueMs (clock.nowMs()),
      onFrame (std::move (callback)),
      attachment (clock.attach (component, [this] { frame(); }))
{
}

void PacedFrames::frame()
{
    const double now = clock.nowMs();
    if (now + earlyMs < dueMs)
        return;
    // Each due time follows the last, so the rate holds on average; after a stall (a long paint,
    // a window off screen) the pace starts again from now rather than catching up.
    dueMs = now - dueMs < periodMs ? dueMs + periodMs : now + periodMs;
    onFrame();
}
} // namespace pemo::ui
