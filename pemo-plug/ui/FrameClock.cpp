#include "FrameClock.h"

#include <algorithm>
#include <vector>

namespace pemo::ui
{
namespace
{
// Frames for the attachments whose window has reported no display refresh for a third of a
// second: JUCE's Windows window hears of refreshes from DXGI's WaitForVBlank, which fails on
// some displays (Wine's answers E_NOTIMPL), and without frames no animation would ever move.
// One timer serves every such attachment and runs only while there are attachments.
class SilentDisplayFrames final : private juce::Timer
{
public:
    static constexpr int framesPerSecond = 60;
    static constexpr int silentTicksBeforeStandingIn = framesPerSecond / 3;

    struct Listener
    {
        juce::Component* component = nullptr;
        std::function<void()> onFrame;
        int silentTicks = 0;
    };

    static SilentDisplayFrames& instance()
    {
        static SilentDisplayFrames frames;
        return frames;
    }

    void add (Listener& listener)
    {
        listeners.push_back (&listener);
        if (! isTimerRunning())
            startTimerHz (framesPerSecond);
    }

    void remove (Listener& listener)
    {
        std::erase (listeners, &listener);
        if (listeners.empty())
            stopTimer();
    }

private:
    void timerCallback() override
    {
        // A frame may end an attachment or make one: the walk goes over a copy, and skips those
        // ended meanwhile.
        const auto current = listeners;
        for (auto* listener : current)
        {
            if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
                continue;
            if (! listener->component->isShowing())
            {
                listener->silentTicks = 0;
                continue;
            }
            if (listener->silentTicks < silentTicksBeforeStandingIn)
                ++listener->silentTicks;
            else
                listener->onFrame();
        }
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
                      silent.silentTicks = 0;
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
} // namespace pemo::ui
