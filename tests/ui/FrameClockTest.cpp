// Frames and repaints reach a window without anyone asking it to paint: from the display's
// refreshes where it reports them (X11), from the clock's own timer where it reports none (Wine,
// whose DXGI never reports a refresh). Work paced on the frames keeps its rate whatever the
// display's.
#include "FrameClock.h"

#include "GuiHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

TEST (FrameClock, FramesAndRepaintsComeWithoutBeingAskedFor)
{
    CountingWindow window;
    int frames = 0;
    const auto attachment = pemo::ui::FrameClock::current().attach (window, [&] { ++frames; });
    pemo::test::ShownOnDesktop shown (window);
    EXPECT_TRUE (pemo::test::runMessageLoopUntil ([&] { return frames >= 10; }));
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        const int before = window.paints;
        window.repaint (0, 0, 10, 10);
        EXPECT_TRUE (pemo::test::runMessageLoopUntil ([&] { return window.paints > before; }));
    }
}

TEST (FrameClock, GivesNoFramesOffTheDesktop)
{
    CountingWindow window;
    int frames = 0;
    const auto attachment = pemo::ui::FrameClock::current().attach (window, [&] { ++frames; });
    pemo::test::runMessageLoopFor (500);
    EXPECT_EQ (frames, 0);
    EXPECT_EQ (window.paints, 0);
}

TEST (PacedFrames, KeepTheirRateOnTheDisplayClock)
{
    CountingWindow window;
    std::vector<double> times;
    pemo::test::ShownOnDesktop shown (window);
    pemo::ui::PacedFrames paced (window, 30, [&] { times.push_back (juce::Time::getMillisecondCounterHiRes()); });
    ASSERT_TRUE (pemo::test::runMessageLoopUntil ([&] { return times.size() >= 10; }));
    // Not faster than the pace on average, whatever the display's rate: each tick is due a
    // period after the last was due, and the first may have come up to a frame late (a busy
    // machine only spreads them).
    const double meanMs = (times.back() - times.front()) / (double) (times.size() - 1);
    EXPECT_GE (meanMs, 1000.0 / 30.0 - 3.0);
}

// Displays of every common rate, and slower than the pace: the ticks average the pace, or come
// on every frame where frames are rarer.
TEST (PacedFrames, TakeTheFramesNearestTheirPace)
{
    struct Case
    {
        double displayHz;
        int expectedPerSecond;
    };
    for (const auto c : { Case { 60.0, 30 }, Case { 100.0, 30 }, Case { 144.0, 30 }, Case { 120.0, 30 }, Case { 50.0, 30 },
                          Case { 30.0, 30 }, Case { 20.0, 20 } })
    {
        SCOPED_TRACE (c.displayHz);
        pemo::test::ManualFrameClock clock;
        CountingWindow window;
        int ticks = 0;
        pemo::ui::PacedFrames paced (window, 30, [&] { ++ticks; });
        clock.run (10000.0, 1000.0 / c.displayHz);
        EXPECT_NEAR (ticks, 10 * c.expectedPerSecond, 2);
    }
}

TEST (PacedFrames, StartAgainAfterAStallRatherThanCatchUp)
{
    pemo::test::ManualFrameClock clock;
    CountingWindow window;
    int ticks = 0;
    pemo::ui::PacedFrames paced (window, 30, [&] { ++ticks; });
    clock.run (100.0, 1000.0 / 60.0);
    const int before = ticks;
    // Half a second without frames, then frames again: one tick, then the pace.
    clock.advance (500.0);
    EXPECT_EQ (ticks, before + 1);
    clock.run (1000.0, 1000.0 / 60.0);
    EXPECT_NEAR (ticks, before + 1 + 30, 1);
}
