#include "FrameClock.h"

namespace pemo::ui
{
namespace
{
class DisplayFrameClock final : public FrameClock
{
public:
    double nowMs() override { return juce::Time::getMillisecondCounterHiRes(); }

    std::unique_ptr<Attachment> attach (juce::Component& component, std::function<void()> onFrame) override
    {
        struct VBlank final : Attachment
        {
            VBlank (juce::Component& c, std::function<void()> f) : attachment (&c, std::move (f)) {}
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
