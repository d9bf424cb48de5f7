#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pemo::ui
{
// Keeps a window's repaints reaching the screen where its display reports no vertical blank.
// JUCE's Windows window holds every repaint it is asked for until the display's next vertical
// blank, which it hears of from DXGI's IDXGIOutput::WaitForVBlank; where that call fails (Wine
// answers E_NOTIMPL, and remote or virtual displays may fail it too) the window shows its first
// paint and then nothing more: no live view moves. This listens for the blanks of the window the
// component is in; while they come it does nothing. Once a third of a second of its own ticks
// has passed without one, it paints the window's pending repaints itself, sixty times a second,
// until blanks come again. Message thread; the component must outlive it.
class RepaintFallback : private juce::Timer
{
public:
    explicit RepaintFallback (juce::Component& component);
    ~RepaintFallback() override;

    // Whether the window's display has been silent long enough that this paints instead.
    bool isStandingIn() const noexcept { return silentTicks >= ticksBeforeStandingIn; }

private:
    static constexpr int ticksPerSecond = 60;
    static constexpr int ticksBeforeStandingIn = ticksPerSecond / 3;

    void timerCallback() override;

    juce::Component& component;
    juce::VBlankAttachment blanks;
    int silentTicks = 0;

    JUCE_DECLARE_NON_COPYABLE (RepaintFallback)
};
} // namespace pemo::ui
