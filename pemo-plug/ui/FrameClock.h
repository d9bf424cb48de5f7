#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace pemo::ui
{
// The time and the frames the kit's animations and live views run on. The display clock reads
// juce::Time::getMillisecondCounterHiRes and calls back on every display refresh of the window
// a component is in (juce::VBlankAttachment); where that window's display reports no refresh
// for a third of a second (DXGI's WaitForVBlank fails under Wine, and remote or virtual displays
// may fail it too), a timer gives the frames at 60 Hz instead and paints the window's pending
// repaints, which JUCE's window would otherwise hold until a refresh that never comes. Display
// refresh never comes while no window is on screen and its timing is the machine's, so a test
// installs a clock of its own and delivers the frames itself.
class FrameClock
{
public:
    // Frames stop when this is destroyed.
    class Attachment
    {
    public:
        virtual ~Attachment() = default;
    };

    virtual ~FrameClock() = default;

    // Milliseconds on a clock that never goes back.
    virtual double nowMs() = 0;

    // Calls onFrame once per frame for the component until the attachment is destroyed. The
    // component must outlive the attachment.
    virtual std::unique_ptr<Attachment> attach (juce::Component& component, std::function<void()> onFrame) = 0;

    // The installed clock, else the display clock. Animations take it when they are made.
    static FrameClock& current();

    // Installs a clock (null puts the display clock back) and returns the one it replaces.
    // Message thread; the clock must outlive every animation made while it was installed.
    static FrameClock* install (FrameClock* clock) noexcept;
};

// A clock's frames for a component, thinned to a steady rate: onFrame about framesPerSecond
// times a second, each on the first frame at or after its due time (every other frame of a
// 60 Hz display for 30 a second, every third or fourth of a 100 Hz one). Work paced this way
// wakes nothing of its own, and what it repaints is painted on the same refresh. The clock is
// the one current when this is made.
class PacedFrames
{
public:
    PacedFrames (juce::Component& component, int framesPerSecond, std::function<void()> onFrame);

private:
    // A frame this much before its due time is taken: refreshes jitter around their period.
    static constexpr double earlyMs = 2.0;

    void frame();

    FrameClock& clock;
    const double periodMs;
    double dueMs;
    std::function<void()> onFrame;
    std::unique_ptr<FrameClock::Attachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (PacedFrames)
};
} // namespace pemo::ui
