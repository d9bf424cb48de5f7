#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pemo::ui
{
// Keeps a window's repaints reaching the screen where its display reports no vertical blank.
// JUCE's Windows window holds every repaint it is asked for until the display's next vertical
// blank, which it hears of from DXGI's IDXGIOutput::WaitForVBlank; where that call fails (Wine
// answers E_NOTIMPL, and remote or virtual displays may fail it too) the window shows its first
// paint and then nothing more: no live view moves. This listens for the blanks of the window the
// component is in; while they come it only looks, three times a second, whether one came since
// its last look. Once a third of a second has passed without one, it paints the window's pending
// repaints itself, sixty times a second, until blanks come again. Message thread; the component
// must outlive it.
class RepaintFallback : private juce::Timer
{
public:
    explicit RepaintFallback (juce::Component& component);
    ~RepaintFallback() override;

    // Whether the window's display has been silent long enough that this paints instead.
    bool isStandingIn() const noexcept { return standingIn; }

private:
    static constexpr int paintsPerSecond = 60;
    // Looking at a slow pace while blanks come keeps the message thread from waking sixty
    // times a second (and asking the window system whether the window is showing) for nothing.
    static constexpr int looksPerSecond = 3;

    void timerCallback() override;
    void standIn (bool shouldStandIn);

    juce::Component& component;
    juce::VBlankAttachment blanks;
    bool blankSeen = false, standingIn = false;

    JUCE_DECLARE_NON_COPYABLE (RepaintFallback)
};
} // namespace pemo::ui
