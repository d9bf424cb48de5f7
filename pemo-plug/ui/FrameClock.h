#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace pemo::ui
{
// The time and the frames the kit's animations run on. The display clock reads
// juce::Time::getMillisecondCounterHiRes and calls back on every display refresh of the window
// a component is in (juce::VBlankAttachment); where that window's display reports no refresh
// for a third of a second (DXGI's WaitForVBlank fails under Wine), a timer gives the frames at
// 60 Hz instead. Display refresh never comes while no window is on screen and its timing is the
// machine's, so a test installs a clock of its own and delivers the frames itself.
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
} // namespace pemo::ui
