// A window's repaints reach the screen without anyone asking it to paint: from the display's
// vertical blank where it reports one (X11), from the fallback's own timer where it reports none
// (Wine, whose DXGI never reports a blank).
#include "RepaintFallback.h"

#include "GuiHarness.h"

#include <gtest/gtest.h>

namespace
{
struct CountingWindow : juce::Component
{
    CountingWindow() { setSize (200, 100); }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::darkgrey);
    }

    int paints = 0;
};
} // namespace

TEST (RepaintFallback, RepaintsArePaintedWithoutBeingAskedFor)
{
    CountingWindow window;
    pemo::ui::RepaintFallback fallback (window);
    pemo::test::ShownOnDesktop shown (window);
    // Long enough for the fallback to stand in where no blank comes.
    pemo::test::runMessageLoopFor (500);
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        const int before = window.paints;
        window.repaint (0, 0, 10, 10);
        EXPECT_TRUE (pemo::test::runMessageLoopUntil ([&] { return window.paints > before; }));
    }
}

TEST (RepaintFallback, StandsInForNothingOffTheDesktop)
{
    CountingWindow window;
    pemo::ui::RepaintFallback fallback (window);
    pemo::test::runMessageLoopFor (500);
    EXPECT_FALSE (fallback.isStandingIn());
    EXPECT_EQ (window.paints, 0);
}
