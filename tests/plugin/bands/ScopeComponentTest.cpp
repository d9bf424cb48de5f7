// The scope on scope histories of chosen entries and on a real processor playing noise: its
// display values and running filters, lanes, time span and grid, traces, legend, trigger
// marks, clicks, when it repaints and how much of it, and a sheet of its looks
// (build/screenshots/scope-states.png).
#include "BandsTestRig.h"
#include "PixelGrid.h"
#include "ScopeComponent.h"
#include "ScopeTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace p = skiv::palette;
using skiv::test::EntryLevels;
using skiv::test::writeEntries;

namespace
{
constexpr int scopeHeight = 100;

// A scope over five seconds of noise through three bands, the mid one restarted by transients
// (so that it shows trigger marks); the high band's shaping on or off.
struct NoiseScope
{
    PemoSkivProcessor processor;
    std::optional<skiv::test::AudioPlayer> player;
    std::optional<ScopeComponent> scope;

    explicit NoiseScope (bool highEnabled)
    {
        skiv::theme::setBandColours ({});
        skiv::test::setParameter (processor, "band_low_active", 1.0f);
        skiv::test::setParameter (processor, "band_high_active", 1.0f);
        skiv::test::setParameter (processor, "skiv_trigger_mid", 1.0f);
        player.emplace (processor, 48000.0, 512);
        player->playNoise (5.0);

        scope.emplace (processor.getEngine().scopeHistory());
        const bool active[3] = { true, true, true }, transient[3] = { false, true, false }, enabled[3] = { true, true, highEnabled };
        scope->setBandStates (active, transient, enabled);
    }
};

// A scope whose plot is plotWidth columns wide (the component is 12 px wider).
struct ScopeRig
{
    explicit ScopeRig (int plotWidth, double sampleRate = 48000.0, int height = scopeHeight)
        : history (skiv::test::makeScopeHistory (sampleRate)), scope (*history)
    {
        skiv::theme::setBandColours ({});
        scope.setSize (plotWidth + 12, height);
    }

    void setActive (bool low, bool mid, bool high, std::array<bool, 3> transient = {}, std::array<bool, 3> enabled = { true, true, true })
    {
        const bool active[3] = { low, mid, high };
        const bool t[3] = { transient[0], transient[1], transient[2] };
        const bool e[3] = { enabled[0], enabled[1], enabled[2] };
        scope.setBandStates (active, t, e);
    }

    juce::Image paint() { return pemo::test::paintComponent (scope); }

    std::unique_ptr<ScopeHistory> history;
    ScopeComponent scope;
};

// Pixels of the area that are neither the plot's colour nor a grid bar or the centre line.
int tracePixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    const auto bar = background.overlaidWith (p::divider.withAlpha (0.55f));
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = pemo::test::pixelAt (image, x, y);
            if (! pemo::test::sameColour (c, background, 1) && ! pemo::test::sameColour (c, bar, 1)
                && ! pemo::test::sameColour (c, p::divider, 1))
                ++count;
        }
    return count;
}

// The columns of a row painted in the colour, as x offsets from left.
std::vector<int> columnsOf (const juce::Image& image, int y, int left, int right, juce::Colour colour)
{
    std::vector<int> columns;
    for (int x = left; x < right; ++x)
        if (pemo::test::sameColour (pemo::test::pixelAt (image, x, y), colour, 1))
            columns.push_back (x - left);
    return columns;
}

int legendWidth (const juce::String& text)
{
    return (int) std::ceil (PemoSkivLookAndFeel::makeUiFont (9.0f, true).getStringWidthFloat (text));
}
} // namespace

TEST (Scope, DisplayLevels)
{
    struct Row { float value, shown; };
    const Row rows[] = {
        { 0.0f, 0.0f },  { -0.5f, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { 1.0e-4f, 0.0f }, { 1.0e-3f, 0.0f }, // -80 and -60 dB
        { 0.01f, 1.0f / 3.0f }, { 0.1f, 2.0f / 3.0f },
        { 0.5f, (20.0f * std::log10 (0.5f) + 60.0f) / 60.0f },
        { 1.0f, 1.0f }, { 4.0f, 1.0f }, { std::numeric_limits<float>::infinity(), 1.0f },
    };
    for (const auto& row : rows)
        EXPECT_NEAR (ScopeComponent::toDisplayLevel (row.value), row.shown, 1.0e-6f) << row.value;
}

TEST (Scope, RunningFilters)
{
    struct Row
    {
        const char* what;
        bool maximum;
        int radius, n;
        std::vector<float> values, expected;
        int from = 0, to = -1; // -1: n
    };
    const Row rows[] = {
        { "max, radius 2", true, 2, 8, { 0, 1, 0, 0, 0, 0, 3, 0 }, { 1, 1, 1, 1, 3, 3, 3, 3 } },
        { "max reads the source, not its own output", true, 2, 6, { 5, 0, 0, 0, 0, 0 }, { 5, 5, 5, 0, 0, 0 } },
        { "max over the first n only", true, 2, 3, { 0, 0, 1, 9, 9 }, { 1, 1, 1, 9, 9 } },
        { "mean, radius 1, edges divide by their own count", false, 1, 4, { 0, 3, 0, 6 }, { 1.5f, 1, 3, 3 } },
        { "mean of one", false, 1, 1, { 4, 8 }, { 4, 8 } },
        { "nothing", false, 1, 0, { 2 }, { 2 } },
        { "max of values 1..3 only", true, 1, 5, { 0, 4, 0, 0, 7 }, { 0, 4, 4, 7, 7 }, 1, 4 },
        { "mean of the last value only", false, 1, 4, { 0, 3, 0, 6 }, { 0, 3, 0, 3 }, 3, 4 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto values = row.values;
        const int to = row.to < 0 ? row.n : row.to;
        if (row.maximum)
            ScopeComponent::runningMaxOf (row.values.data(), values.data(), row.n, row.radius, row.from, to);
        else
            ScopeComponent::runningMeanOf (row.values.data(), values.data(), row.n, row.radius, row.from, to);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_FLOAT_EQ (values[i], row.expected[i]) << i;
    }
}

TEST (Scope, LanesShareThePlot)
{
    struct Row
    {
        const char* what;
        int plotWidth;
        std::array<bool, 3> active;
        std::array<int, 3> widths; // 0: no lane
        int drawCount;
    };
    const Row rows[] = {
        { "two bands in 301 px", 301, { false, true, true }, { 0, 150, 151 }, 150 },
        { "three bands in 980 px", 980, { true, true, true }, { 326, 326, 328 }, 326 },
        { "the mid band alone", 980, { false, true, false }, { 0, 980, 0 }, 980 },
        { "low and mid", 101, { true, true, false }, { 50, 51, 0 }, 50 },
        { "no band", 200, { false, false, false }, { 0, 0, 0 }, 200 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        ScopeRig rig (row.plotWidth);
        rig.setActive (row.active[0], row.active[1], row.active[2]);
        rig.paint();

        const auto plot = rig.scope.plotArea();
        EXPECT_EQ (plot, juce::Rectangle<int> (4, 4, row.plotWidth, scopeHeight - 12));
        EXPECT_EQ (rig.scope.getDrawCount(), row.drawCount);
        int x = plot.getX();
        for (int b = 0; b < 3; ++b)
        {
            const auto lane = rig.scope.laneBounds (b);
            EXPECT_EQ (lane.getWidth(), row.widths[(size_t) b]) << "band " << b;
            if (row.widths[(size_t) b] == 0)
                continue;
            EXPECT_EQ (lane, juce::Rectangle<int> (x, plot.getY(), row.widths[(size_t) b], plot.getHeight()));
            x += lane.getWidth();
            EXPECT_EQ (rig.scope.laneAt (lane.getCentre()), b);
        }
        EXPECT_EQ (rig.scope.laneAt ({ 1, 1 }), -1) << "the frame";
    }
}

TEST (Scope, TimeSpanAndGrid)
{
    struct Row
    {
        double sampleRate;
        int plotWidth;
        const char* text;
        std::vector<int> bars; // columns from the lane's left
    };
    const Row rows[] = {
        { 48000.0, 400, "1.6 s", { 150 } }, // 192 samples an entry: 250 columns a second
        { 48000.0, 980, "3.9 s", { 230, 480, 730 } },
        { 44100.0, 400, "1.6 s", { 149 } },  // 176 samples: 250.57 columns a second
        { 5.0, 400, "80.0 s", {} },           // 5 columns a second: too dense for bars
        { 10.0, 40, "4.0 s", { 10, 20, 30 } }, // 10 columns a second
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.sampleRate);
        ScopeRig rig (row.plotWidth, row.sampleRate);
        rig.scope.setSelectedBand (0); // no tint under the mid band's lane
        const auto image = rig.paint();
        EXPECT_EQ (rig.scope.getTimeSpanText(), row.text);

        // A row of the lower half shows the plot and the bars.
        const auto lane = rig.scope.laneBounds (1);
        const int y = lane.getY() + lane.getHeight() * 3 / 4;
        const auto bar = p::well.overlaidWith (p::divider.withAlpha (0.55f));
        EXPECT_EQ (columnsOf (image, y, lane.getX(), lane.getRight(), bar), row.bars);
    }

    EXPECT_EQ (ScopeComponent::formatTimeSpan (1.6), "1.6 s");
    EXPECT_EQ (ScopeComponent::formatTimeSpan (0.04), "0.0 s");
    EXPECT_EQ (ScopeComponent::formatTimeSpan (8.192), "8.2 s");
}

TEST (Scope, SilentBandsDrawNoLevelTraces)
{
    // The mid band, not selected (so its lane has no tint): silence first, then sound.
    ScopeRig rig (400);
    rig.scope.setSelectedBand (0);
    const auto lane = [&] { rig.paint(); return rig.scope.laneBounds (1); }();
    const auto lowerHalf = lane.withTop (lane.getY() + lane.getHeight() / 2 + 1).withTrimmedBottom (4);

    writeEntries (*rig.history, 500, { EntryLevels {}, EntryLevels { 0.0f, 0.0f, 1.0f }, EntryLevels {} });
    auto image = rig.paint();
    EXPECT_EQ (tracePixels (image, lowerHalf, p::well), 0) << "no IN or OUT line along the bottom";
    // The gain line runs along the top at unity.
    EXPECT_GT (tracePixels (image, lane.withHeight (3), p::well), 300);

    writeEntries (*rig.history, 500, { EntryLevels {}, EntryLevels { 0.1f, 0.0f, 1.0f }, EntryLevels {} });
    image = rig.paint();
    EXPECT_GT (tracePixels (image, lowerHalf, p::well), 400 * 20) << "an input at -20 dB fills two thirds";

    // A level too quiet to see still draws, at least 0.6 px high.
    writeEntries (*rig.history, 500, { EntryLevels {}, EntryLevels { 0.0f, 1.02e-3f, 1.0f }, EntryLevels {} });
    image = rig.paint();
    const auto bottomRow = lane.withTrimmedBottom (4).removeFromBottom (1);
    EXPECT_GT (tracePixels (image, bottomRow, p::well), 300);
    EXPECT_EQ (tracePixels (image, lowerHalf.withTrimmedBottom (2), p::well), 0);
}

TEST (Scope, PlotsUnderTwoPixelsPaintOnlyTheFrame)
{
    struct Row
    {
        const char* what;
        int width, height;
        std::array<bool, 3> active;
    };
    const Row rows[] = {
        { "plot 1 px wide", 13, 100, { false, true, false } },
        { "plot 0 px wide", 12, 100, { false, true, false } },
        { "three lanes of 1 px", 17, 100, { true, true, true } },
        { "no room at all", 3, 3, { true, true, true } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto history = skiv::test::makeScopeHistory (48000.0);
        writeEntries (*history, 100, { EntryLevels { 0.5f, 0.5f, 0.5f }, EntryLevels { 0.5f, 0.5f, 0.5f }, EntryLevels { 0.5f, 0.5f, 0.5f } }, 1);
        ScopeComponent scope (*history);
        scope.setSize (row.width, row.height);
        const bool active[3] = { row.active[0], row.active[1], row.active[2] };
        const bool transient[3] = { true, true, true }, enabled[3] = { true, true, true };
        scope.setBandStates (active, transient, enabled);

        const auto image = pemo::test::paintComponent (scope);
        const auto plot = scope.plotArea();
        EXPECT_EQ (pemo::test::countPixels (image, plot, p::well), plot.getWidth() * plot.getHeight());
        EXPECT_LT (scope.getDrawCount(), 2);
        for (int b = 0; b < 3; ++b)
            EXPECT_TRUE (scope.laneBounds (b).isEmpty());
        EXPECT_EQ (scope.laneAt (plot.getCentre()), -1);
    }
}

TEST (Scope, AScopeWiderThanTheHistoryDrawsOnlyWhatItGot)
{
    // 3000 columns, 2048 entries: the oldest 952 columns stay empty.
    ScopeRig rig (3000);
    rig.scope.setSelectedBand (0);
    writeEntries (*rig.history, ScopeHistory::ringSize, { EntryLevels {}, EntryLevels { 0.5f, 0.5f, 0.5f }, EntryLevels {} });
    auto image = rig.paint();
    EXPECT_EQ (rig.scope.getDrawCount(), ScopeHistory::ringSize);
    EXPECT_EQ (rig.scope.getTimeSpanText(), "8.2 s");

    const auto lane = rig.scope.laneBounds (1);
    const int newestStart = lane.getRight() - ScopeHistory::ringSize;
    const auto older = lane.withRight (newestStart - 1).withTrimmedTop (20).withTrimmedBottom (4);
    const auto newer = lane.withLeft (newestStart + 2).withTrimmedTop (20).withTrimmedBottom (4);
    EXPECT_EQ (tracePixels (image, older, p::well), 0);
    EXPECT_GT (tracePixels (image, newer, p::well), newer.getWidth() * newer.getHeight() / 2);

    // Narrower first, then wider: entries read by the narrow paint never show in the wide one.
    ScopeRig second (400);
    second.scope.setSelectedBand (0);
    writeEntries (*second.history, ScopeHistory::ringSize, { EntryLevels {}, EntryLevels { 0.5f, 0.5f, 0.5f }, EntryLevels {} });
    second.paint();
    second.scope.setSize (3000 + 12, scopeHeight);
    image = second.paint();
    EXPECT_EQ (tracePixels (image, older, p::well), 0);
}

TEST (Scope, LegendTakesWhatFits)
{
    const int name = legendWidth ("MID"), in = legendWidth ("IN"), out = legendWidth ("OUT"), gain = legendWidth ("GAIN");
    const int all = 6 + name + in + out + gain + 4 * 18;
    struct Row
    {
        const char* what;
        int plotWidth;
        std::array<bool, 3> active;
        bool midEnabled;
        int expectedTotal;
    };
    const Row rows[] = {
        { "a wide first lane: all four", 400, { false, true, false }, true, all },
        { "room for exactly all four", all + 8, { false, true, false }, true, all },
        { "one pixel less: the gain item goes", all + 7, { false, true, false }, true, all - gain - 18 },
        { "room for the name alone", 6 + name + 18 + 8, { false, true, false }, true, 6 + name + 18 },
        { "a lane after the first: the name only", 600, { true, true, false }, true, 6 + name + 18 },
        { "a band switched off", 400, { false, true, false }, false,
          6 + legendWidth ("MID OFF") + in + out + gain + 4 * 18 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        ScopeRig rig (row.plotWidth);
        rig.setActive (row.active[0], row.active[1], row.active[2], {}, { true, row.midEnabled, true });
        rig.scope.setSelectedBand (1);
        const auto image = rig.paint();

        // The legend's box is the plot's colour over the selected lane's tint; its top row
        // shows how far it reaches.
        const auto lane = rig.scope.laneBounds (1);
        auto c = p::bandMid;
        if (! row.midEnabled)
            c = c.withSaturation (0.12f);
        const auto tint = p::well.overlaidWith (c.withAlpha (0.1f));
        const int y = lane.getY() + 3;
        int x = lane.getX() + 4;
        EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, x - 1, y), tint, 1));
        while (x < lane.getRight() && pemo::test::sameColour (pemo::test::pixelAt (image, x, y), p::well, 1))
            ++x;
        EXPECT_EQ (x - (lane.getX() + 4), std::min (row.expectedTotal, lane.getRight() - lane.getX() - 4));
    }
}

TEST (Scope, TriggerMarksOnlyInTransientMode)
{
    ScopeRig rig (400);
    rig.scope.setSelectedBand (0);
    writeEntries (*rig.history, 300, { EntryLevels {}, EntryLevels {}, EntryLevels {} });
    writeEntries (*rig.history, 1, { EntryLevels {}, EntryLevels {}, EntryLevels {} }, 1); // 99 entries ago
    writeEntries (*rig.history, 99, { EntryLevels {}, EntryLevels {}, EntryLevels {} });

    const auto col = PemoSkivLookAndFeel::ensureContrast (p::bandMid, p::well, 3.0f);
    const auto bar = p::well.overlaidWith (col.withAlpha (0.6f));

    auto image = rig.paint();
    const auto lane = rig.scope.laneBounds (1);
    const int y = lane.getY() + lane.getHeight() * 3 / 4;
    EXPECT_TRUE (columnsOf (image, y, lane.getX(), lane.getRight(), bar).empty());

    rig.setActive (false, true, false, { false, true, false });
    image = rig.paint();
    const int markerColumn = lane.getWidth() - 100; // entry drawCount - 100 of the lane
    EXPECT_EQ (columnsOf (image, y, lane.getX(), lane.getRight(), bar), std::vector<int> { markerColumn });
    // The square on top, three columns wide.
    int squareColumns = 0;
    for (int x = lane.getX(); x < lane.getRight(); ++x)
        squareColumns += pemo::test::sameColour (pemo::test::pixelAt (image, x, lane.getY() + 1), col, 16) ? 1 : 0;
    EXPECT_EQ (squareColumns, 3);
}

TEST (Scope, ClicksPickTheLaneUnderThePointer)
{
    auto history = skiv::test::makeScopeHistory (48000.0);
    ScopeComponent scope (*history);
    scope.setSize (313, scopeHeight);
    const bool active[3] = { false, true, true }, transient[3] = {}, enabled[3] = { true, true, true };
    scope.setBandStates (active, transient, enabled);

    pemo::test::ShownOnDesktop shown (scope);
    pemo::test::PeerInput input (scope);
    pemo::test::runMessageLoopFor (50);

    std::vector<int> picked;
    input.click (scope, { 60.0f, 50.0f }); // no callback yet: nothing happens
    scope.onBandClicked = [&] (int band) { picked.push_back (band); scope.setSelectedBand (band); };
    input.click (scope, { 60.0f, 50.0f });
    input.click (scope, { 200.0f, 50.0f });
    input.click (scope, { 2.0f, 50.0f });   // the frame
    input.click (scope, { 310.0f, 98.0f }); // the shadow
    EXPECT_EQ (picked, (std::vector<int> { 1, 2 }));
    EXPECT_EQ (scope.getSelectedBand(), 2);

    input.moveTo (scope, { 60.0f, 50.0f });
    EXPECT_EQ (scope.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    input.moveTo (scope, { 2.0f, 50.0f });
    EXPECT_EQ (scope.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST (Scope, RepaintsOnlyWhenThePictureWouldChange)
{
    struct CountingScope : ScopeComponent
    {
        using ScopeComponent::ScopeComponent;
        void paint (juce::Graphics& g) override
        {
            ++paints;
            ScopeComponent::paint (g);
        }
        int paints = 0;
    };

    auto history = skiv::test::makeScopeHistory (48000.0);
    CountingScope scope (*history);
    scope.setSize (412, scopeHeight);
    pemo::test::ShownOnDesktop shown (scope);
    bool active[3] = { false, true, false }, transient[3] = {}, enabled[3] = { true, true, true };
    const auto tick = [&] {
        scope.setBandStates (active, transient, enabled);
        pemo::test::paintPendingRepaints (scope);
        return std::exchange (scope.paints, 0);
    };
    scope.paints = 0;

    const std::array<EntryLevels, 3> rest {}, loud { EntryLevels {}, EntryLevels { 0.3f, 0.2f, 0.9f }, EntryLevels {} };
    EXPECT_EQ (tick(), 0) << "nothing new";
    writeEntries (*history, 8, rest);
    EXPECT_EQ (tick(), 0) << "rest entries scrolling over rest entries";
    writeEntries (*history, 8, loud);
    EXPECT_EQ (tick(), 1) << "sound arrived";
    EXPECT_EQ (tick(), 0) << "and nothing since";
    writeEntries (*history, 1, loud);
    EXPECT_EQ (tick(), 1) << "the picture scrolls by one column";
    writeEntries (*history, 400, loud);
    EXPECT_EQ (tick(), 1) << "more than a tick's worth";
    writeEntries (*history, 5, loud);
    EXPECT_EQ (tick(), 0) << "a steady level scrolling over the same level";
    history->prepare (48000.0);
    EXPECT_EQ (tick(), 1) << "a cleared history";
    enabled[1] = false;
    EXPECT_EQ (tick(), 1) << "a flag changed";
    EXPECT_EQ (tick(), 0);
    scope.setSelectedBand (2);
    pemo::test::paintPendingRepaints (scope);
    EXPECT_EQ (std::exchange (scope.paints, 0), 1) << "a band picked";
}

TEST (Scope, GainLinesAloneRepaintTheRowsTheyReach)
{
    // While only gain lines move, a tick repaints the plot's top rows down to the lowest line;
    // the picture they leave over the one before is the one a whole paint gives, at every scale
    // of the window, also where more entries come between the tick and its paint (they wait
    // for the next tick). Where the lanes move by whole device pixels only every second entry
    // (1.5), a tick takes whole steps of them and leaves one over waiting too. The lanes move
    // and draw again only those rows, and what they keep stays the picture of the entries. A
    // level coming repaints it all.
    auto history = skiv::test::makeScopeHistory (48000.0);
    // The entries the ticks took, in the same places of the ring, for a fresh scope to show.
    auto seen = skiv::test::makeScopeHistory (48000.0);
    skiv::theme::setBandColours ({});
    ScopeComponent scope (*history);
    bool active[3] = { true, true, true }, transient[3] = {}, enabled[3] = { true, true, false };
    // Gains only: a swell, a square wave with steep edges, a ramp.
    const auto entry = [] (int n) {
        const float t = (float) n;
        return std::array<EntryLevels, 3> { EntryLevels { 0.0f, 0.0f, 0.75f + 0.2f * std::sin (t * juce::MathConstants<float>::twoPi / 90.0f) },
                                            EntryLevels { 0.0f, 0.0f, (n / 40) % 2 == 0 ? 1.0f : 0.5f },
                                            EntryLevels { 0.0f, 0.0f, 0.4f + 0.5f * (float) (n % 150) / 150.0f } };
    };
    int written = 0, taken = 0;
    const auto write = [&] (int count) {
        for (int i = 0; i < count; ++i, ++written)
            writeEntries (*history, 1, entry (written));
    };
    const auto take = [&] (int upTo) {
        for (; taken < upTo; ++taken)
            writeEntries (*seen, 1, entry (taken));
    };
    const juce::Rectangle<int> place { 12, 550, 996, scopeHeight };
    const auto freshPicture = [&] (const ScopeHistory& entries, float scale) {
        ScopeComponent fresh (entries);
        fresh.setBandStates (active, transient, enabled);
        skiv::test::ScaledCanvas other (fresh, place, scale);
        return skiv::test::paintWhole (other.window, false);
    };
    write (700);

    for (const float scale : skiv::test::windowScales)
    {
        SCOPED_TRACE (scale);
        const int step = scale == 1.5f ? 2 : 1;
        skiv::test::ScaledCanvas canvas (scope, place, scale);
        scope.setBandStates (active, transient, enabled);
        auto shown = skiv::test::paintWhole (canvas.window, false);
        take (written);
        const auto plot = scope.plotArea();
        for (const auto& [count, extra] : std::vector<std::pair<int, int>> { { 1, 0 }, { 8, 0 }, { 7, 12 }, { 2, 0 }, { 9, 0 },
                                                                           { 33, 25 }, { 1, 0 }, { 8, 0 }, { 4, 0 } })
        {
            SCOPED_TRACE (juce::String (count) + " and " + juce::String (extra));
            write (count);
            scope.setBandStates (active, transient, enabled);
            const auto area = scope.getRepaintedArea();
            const int waiting = written - taken, steps = waiting - waiting % step;
            if (steps == 0)
            {
                EXPECT_TRUE (area.isEmpty()) << "fewer entries than a step, waiting";
                write (extra);
                continue;
            }
            EXPECT_EQ (area.withBottom (plot.getBottom()), plot) << area.toString();
            EXPECT_LT (area.getHeight(), plot.getHeight() / 3) << "the top rows, not the plot";

            // What the entries the tick took look like, before more come.
            take (taken + steps);
            const auto expected = freshPicture (*seen, scale);
            write (extra);
            canvas.paintOver (shown, juce::RectangleList<int> (area));
            EXPECT_EQ (skiv::test::compare (shown, expected, canvas.area, 0).far, 0) << "pixels the rows left different";
            EXPECT_EQ (scope.getMovedLanes(), scale == 1.0f || scale == 1.5f || scale == 2.0f ? 3 : 0)
                << "whole steps move the lanes";
        }

        // The rows under the lines were left where they were: the whole scope, painted from what
        // the lanes keep, is still the picture of its entries.
        write (5);
        const auto whole = skiv::test::paintWhole (canvas.window, false);
        take (written);
        EXPECT_EQ (skiv::test::compare (whole, freshPicture (*history, scale), canvas.area, 0).far, 0)
            << "pixels a whole paint left different";
    }

    writeEntries (*history, 8, { EntryLevels {}, EntryLevels { 0.3f, 0.2f, 0.9f }, EntryLevels {} });
    scope.setBandStates (active, transient, enabled);
    EXPECT_EQ (scope.getRepaintedArea(), scope.getLocalBounds()) << "a level arrived";
}

TEST (Scope, LayersDrawOnlyWhatTheClipLeavesAsAWholePaintDraws)
{
    // At every scale of the editor's window, the top rows of the plot painted alone over an
    // earlier picture show what a whole paint shows there.
    auto history = skiv::test::makeScopeHistory (48000.0);
    ScopeComponent scope (*history);
    skiv::theme::setBandColours ({});
    const bool active[3] = { true, true, true }, transient[3] = {}, enabled[3] = { true, true, true };
    scope.setBandStates (active, transient, enabled);
    const std::array<EntryLevels, 3> some { EntryLevels { 0.0f, 0.0f, 0.7f }, EntryLevels { 0.0f, 0.0f, 0.5f },
                                            EntryLevels { 0.0f, 0.0f, 0.9f } };
    const std::array<EntryLevels, 3> others { EntryLevels { 0.0f, 0.0f, 0.6f }, EntryLevels { 0.0f, 0.0f, 0.8f },
                                              EntryLevels { 0.0f, 0.0f, 0.4f } };
    for (const float scale : skiv::test::windowScales)
    {
        SCOPED_TRACE (scale);
        skiv::test::ScaledCanvas canvas (scope, { 12, 550, 996, 100 }, scale);
        writeEntries (*history, 300, some);
        auto kept = skiv::test::paintWhole (canvas.window, false);
        writeEntries (*history, 37, others);
        const auto rows = canvas.toWindow ({ 12.0f, 550.0f, 996.0f, 30.0f });
        {
            juce::Graphics g (kept);
            g.reduceClipRegion (rows);
            canvas.window.paintEntireComponent (g, true);
        }
        const auto whole = skiv::test::paintWhole (canvas.window, false);
        EXPECT_EQ (skiv::test::compare (kept, whole, rows, 0).far, 0);
    }
}

TEST (Scope, LayersMovedWithTheEntriesPaintWhatAFreshScopePaints)
{
    // A scope painted again after the history moved on by a count of entries shows what a new
    // scope shows for the same entries, pixel for pixel, at every scale of the window: levels,
    // gains, trigger marks on the mid band (selected), the high band off, the legend. Where the
    // count makes whole device pixels the scope moved its layers' pixels rather than drawing
    // them again.
    auto history = skiv::test::makeScopeHistory (48000.0);
    skiv::theme::setBandColours ({});
    const bool active[3] = { true, true, true }, transient[3] = { false, true, false }, enabled[3] = { true, true, false };
    // Entries that differ from one to the next (and so trace points that move with them),
    // with a trigger mark now and then.
    int written = 0;
    const auto write = [&] (int count) {
        for (int i = 0; i < count; ++i, ++written)
        {
            const auto wave = [&] (float period, float phase) {
                return 0.5f + 0.5f * std::sin ((float) written * juce::MathConstants<float>::twoPi / period + phase);
            };
            const float noise = (float) ((written * 7919) % 97) / 97.0f;
            const std::array<EntryLevels, 3> levels {
                EntryLevels { 0.05f + 0.5f * wave (53.0f, 0.0f), 0.3f * noise, 0.4f + 0.6f * wave (29.0f, 1.0f) },
                EntryLevels { 0.6f * noise, 0.02f + 0.4f * wave (17.0f, 2.0f), 0.2f + 0.8f * wave (41.0f, 0.5f) },
                EntryLevels { 0.3f * wave (11.0f, 0.3f), 0.5f * wave (71.0f, 1.5f), 0.5f + 0.5f * noise }
            };
            writeEntries (*history, 1, levels, written % 37 == 5 ? 1 : -1);
        }
    };
    write (600);

    const juce::Rectangle<int> place { 12, 550, 996, 100 };
    ScopeComponent scope (*history);
    scope.setBandStates (active, transient, enabled);
    const auto fresh = [&] (float scale) {
        ScopeComponent other (*history);
        other.setBandStates (active, transient, enabled);
        skiv::test::ScaledCanvas canvas (other, place, scale);
        return skiv::test::paintWhole (canvas.window, false);
    };

    for (const float scale : skiv::test::windowScales)
    {
        SCOPED_TRACE (scale);
        skiv::test::ScaledCanvas canvas (scope, place, scale);
        auto scrolled = skiv::test::paintWhole (canvas.window, false);
        const int lane = scope.getDrawCount();
        ASSERT_EQ (lane, 328);
        const bool halfPixels = scale == 1.0f || scale == 1.5f || scale == 2.0f;
        // Some paints only of the plot's top rows, as a tick of moving gain lines repaints it:
        // the rows show the same, and the next whole paint the rest too.
        const auto rows = canvas.toWindow ({ 12.0f, 550.0f, 996.0f, 30.0f });
        int step = 0;
        for (const int count : { 1, 2, 7, 8, 9, 33, 0, 2, 5, 10, lane, lane + 71, 1, 8, 8, 3, 4, 40 })
        {
            SCOPED_TRACE (count);
            write (count);
            const bool topRows = ++step % 3 == 0;
            if (topRows)
            {
                juce::Graphics g (scrolled);
                g.reduceClipRegion (rows);
                canvas.window.paintEntireComponent (g, true);
            }
            else
            {
                scrolled = skiv::test::paintWhole (canvas.window, false);
            }
            EXPECT_EQ (scope.getScrolledBy(), count < lane ? count : -1);
            const auto d = skiv::test::compare (scrolled, fresh (scale), topRows ? rows : canvas.area, 0);
            EXPECT_EQ (d.far, 0) << "pixels unlike a fresh scope's" << (topRows ? " in the top rows" : "");
            const bool wholePixels = std::abs ((float) count * scale - std::round ((float) count * scale)) < 1.0e-3f;
            EXPECT_EQ (scope.getMovedLanes(), halfPixels && wholePixels && 2 * count <= lane ? 3 : 0);
        }

        // Ticks of 8 entries for more than a lane's width: the layers run through the room they
        // have to scroll in, and move their pixels back.
        for (int tick = 0; tick < 50; ++tick)
        {
            write (8);
            scrolled = skiv::test::paintWhole (canvas.window, false);
            EXPECT_EQ (scope.getMovedLanes(), halfPixels ? 3 : 0);
            if (tick % 5 == 4)
            {
                EXPECT_EQ (skiv::test::compare (scrolled, fresh (scale), canvas.area, 0).far, 0) << "after tick " << tick;
            }
        }
    }
}

// The scope's looks side by side for a person to look at (build/screenshots/scope-states.png),
// each checked for what its caption says it shows.
TEST (Scope, StatesSheet)
{
    PemoSkivProcessor processor;
    skiv::theme::setBandColours ({});
    // All three bands with noise, the mid band triggered by transients.
    skiv::test::setParameter (processor, "band_low_active", 1.0f);
    skiv::test::setParameter (processor, "band_high_active", 1.0f);
    skiv::test::setParameter (processor, "skiv_trigger_mid", 1.0f);
    {
        skiv::test::AudioPlayer player (processor, 48000.0, 512);
        player.playNoise (5.0);

        const auto& history = processor.getEngine().scopeHistory();
        pemo::test::ContactSheet sheet (1040, p::background, p::text);
        const auto add = [&] (const juce::String& caption, int width, std::array<bool, 3> active, std::array<bool, 3> transient,
                              std::array<bool, 3> enabled, int selected, std::array<int, 3> laneWidths,
                              const std::function<void (ScopeComponent&, const juce::Image&)>& check = {}) {
            SCOPED_TRACE (caption);
            ScopeComponent scope (history);
            scope.setSize (width, scopeHeight);
            const bool a[3] = { active[0], active[1], active[2] }, t[3] = { transient[0], transient[1], transient[2] },
                       e[3] = { enabled[0], enabled[1], enabled[2] };
            scope.setBandStates (a, t, e);
            scope.setSelectedBand (selected);
            const auto image = pemo::test::paintComponent (scope);
            for (int band = 0; band < 3; ++band)
            {
                const auto lane = scope.laneBounds (band);
                EXPECT_EQ (lane.getWidth(), laneWidths[(size_t) band]) << band;
                if (lane.isEmpty())
                    continue;
                // Every lane drawn holds its traces: far more pixels than a line across it
                // that are not its background (its most common colour).
                std::map<juce::uint32, int> colours;
                for (int y = lane.getY(); y < lane.getBottom(); ++y)
                    for (int x = lane.getX(); x < lane.getRight(); ++x)
                        ++colours[image.getPixelAt (x, y).getARGB()];
                const auto background = std::max_element (colours.begin(), colours.end(),
                                                           [] (const auto& l, const auto& r) { return l.second < r.second; });
                const int traced = lane.getWidth() * lane.getHeight()
                                 - pemo::test::countPixels (image, lane, juce::Colour (background->first), 2);
                EXPECT_GT (traced, 2 * lane.getWidth()) << band;
            }
            if (check)
                check (scope, image);
            sheet.add (image, caption);
        };
        sheet.heading ("Scope, 48 kHz, 5 s of noise with bursts every 0.5 s");
        add ("three bands, mid selected and in Transient mode", 996, { true, true, true }, { false, true, false }, { true, true, true }, 1,
             { 328, 328, 328 }, [] (ScopeComponent& scope, const juce::Image&) {
                 EXPECT_TRUE (scope.isBandTransient (1));
                 EXPECT_FALSE (scope.isBandTransient (0));
                 EXPECT_EQ (scope.getSelectedBand(), 1);
             });
        add ("mid band alone, switched off (MID OFF)", 996, { false, true, false }, {}, { true, false, true }, 1, { 0, 984, 0 },
             [] (ScopeComponent& scope, const juce::Image&) { EXPECT_FALSE (scope.isBandEnabled (1)); });
        add ("mid and high in 301 px: lanes of 150 and 151", 313, { false, true, true }, {}, { true, true, true }, 2, { 0, 150, 151 });
        add ("400 columns: 1.6 s, one bar", 412, { false, true, false }, { false, true, false }, { true, true, true }, 1, { 0, 400, 0 },
             [] (ScopeComponent& scope, const juce::Image&) {
                 EXPECT_EQ (scope.getDrawCount(), 400);
                 EXPECT_EQ (scope.getTimeSpanText(), "1.6 s");
             });
        add ("three lanes of 60 px: legends that fit", 192, { true, true, true }, {}, { true, true, true }, 0, { 60, 60, 60 });
        add ("no band", 300, {}, {}, { true, true, true }, 1, { 0, 0, 0 }, [] (ScopeComponent& scope, const juce::Image& image) {
            // Under the time span's label: the grid and nothing else.
            EXPECT_EQ (tracePixels (image, scope.plotArea().withTrimmedTop (14), p::well), 0);
            EXPECT_EQ (scope.getTimeSpanText(), "1.2 s");
        });
        pemo::test::saveScreenshot (sheet.render(), "scope-states");
    }
}

TEST (Scope, ColumnsFollowTheSmoothCurve)
{
    // The curve at any x, as the columns of any device scale sample it, is the path's:
    // quadratic pieces from midpoint to midpoint, the first from point 0, a straight piece to
    // the last point.
    juce::Random random (5);
    for (const int m : { 2, 3, 4, 12, 165 })
    {
        SCOPED_TRACE (m);
        std::vector<juce::Point<float>> points ((size_t) m);
        for (int i = 0; i < m; ++i)
            points[(size_t) i] = { (float) (7 + 2 * i), random.nextFloat() * 80.0f };

        juce::Path path;
        ScopeComponent::buildSmoothTracePath (path, points.data(), m);
        std::vector<juce::Line<float>> pieces;
        for (juce::PathFlatteningIterator it (path, {}, 0.001f); it.next();)
            pieces.push_back ({ it.x1, it.y1, it.x2, it.y2 });
        // Every half column from the first point, every third of one from before the first
        // (a device at scale 1.5 off the grid) and every 0.625 (at 0.8) past the last: places
        // outside the points take the ends.
        struct Places
        {
            float from, scale; // half a device pixel apart
        };
        for (const auto places : { Places { 7.0f, 1.0f }, Places { 6.3f, 1.5f }, Places { 7.1f, 0.8f } })
        {
            const float step = 0.5f / places.scale;
            const int n = (int) ((points.back().x + 1.0f - places.from) / step);
            std::vector<float> samples ((size_t) n);
            ScopeComponent::sampleSmoothTraceOnGrid (points.data(), m, places.scale, (places.from - points.front().x) * places.scale,
                                                     n, samples.data());
            for (int s = 0; s < n; ++s)
            {
                const float x = std::clamp (places.from + (float) s * step, points.front().x, points.back().x);
                const auto piece = std::find_if (pieces.begin(), pieces.end(), [x] (const juce::Line<float>& l) {
                    return l.getStartX() <= x && x <= l.getEndX() && l.getEndX() > l.getStartX();
                });
                ASSERT_NE (piece, pieces.end()) << x;
                const float y = piece->getStartY() + (piece->getEndY() - piece->getStartY()) * (x - piece->getStartX())
                                                         / (piece->getEndX() - piece->getStartX());
                EXPECT_NEAR (samples[(size_t) s], y, 0.02f) << "at x " << x;
            }
        }
    }
}

TEST (Scope, LayersDrawWhatPathsDraw)
{
    // At every scale of the editor's window the lanes are drawn into layers of device pixels;
    // by the renderer alone they are rectangles and paths. The two pictures of lanes of noise
    // (three bands, the mid one selected and triggered, the high one off) agree but for the
    // edges of steep lines. The pixel column where two lanes meet belongs to one lane's layer
    // but to both lanes' tints for the renderer: those are left out.
    NoiseScope noise (false);
    auto& scope = *noise.scope;

    pemo::test::ContactSheet sheet (1240, p::background, p::text);
    sheet.heading ("Scope where the low and mid lanes meet (canvas x 320 to 360) and its right end; layers above the renderer's paths");
    for (const float scale : skiv::test::windowScales)
    {
        SCOPED_TRACE (scale);
        skiv::test::ScaledCanvas canvas (scope, { 12, 550, 996, 100 }, scale);
        const auto layers = skiv::test::paintWhole (canvas.window, false);
        const auto paths = skiv::test::paintWhole (canvas.window, true);
        ASSERT_EQ (scope.getDrawCount(), 328);

        std::vector<int> meetings;
        for (const int band : { 1, 2 })
            meetings.push_back (canvas.toWindow (scope.laneBounds (band).toFloat() + scope.getPosition().toFloat()).getX());
        const auto d = skiv::test::compare (layers, paths, canvas.area, 24, meetings);
        EXPECT_LT (d.mean, 2.0) << "mean difference of a channel";
        EXPECT_LT (d.far, d.pixels / 100) << "pixels more than 24 levels apart";
        // The legends' boxes, every device pixel they touch (the renderer covers those whole with
        // the box's colour at any scale), as the renderer draws them: the first item of each.
        const int firstItem = 6 + std::min ({ legendWidth ("LOW"), legendWidth ("MID"), legendWidth ("HIGH OFF") }) + 18;
        for (const int band : { 0, 1, 2 })
        {
            const auto lane = scope.laneBounds (band).toFloat() + scope.getPosition().toFloat();
            const auto box = canvas.toWindow ({ lane.getX() + 4.0f, lane.getY() + 3.0f, (float) firstItem, 13.0f });
            EXPECT_EQ (skiv::test::compare (layers, paths, box, 24).far, 0) << "the legend of band " << band;
        }

        const auto name = skiv::test::scaleName (scale);
        if (scale == 1.0f || scale == 1.5f || scale == 2.0f)
            pemo::test::saveScreenshot (layers.getClippedImage (canvas.area), "scope-scale-" + name);
        const auto meeting = canvas.toWindow ({ 320.0f, 550.0f, 40.0f, 100.0f });
        const auto end = canvas.toWindow ({ 960.0f, 550.0f, 48.0f, 100.0f });
        const int times = scale < 1.2f ? 4 : 3;
        const auto zoom = [times] (const juce::Image& image, juce::Rectangle<int> area) {
            return image.getClippedImage (area).rescaled (area.getWidth() * times, area.getHeight() * times,
                                                          juce::Graphics::lowResamplingQuality);
        };
        sheet.add (zoom (layers, meeting), "layers, scale " + name);
        sheet.add (zoom (layers, end));
        sheet.add (zoom (paths, meeting), "paths");
        sheet.add (zoom (paths, end));
        sheet.newRow();
    }
    pemo::test::saveScreenshot (sheet.render(), "scope-layers-and-paths");
}

TEST (Scope, LayersStayOpaqueAfterTheTriggerMarksOfTheLaneBefore)
{
    // The marks of a transient band are drawn in translucent colours; the next lane's layer is
    // laid down whole all the same, over a window that holds nothing yet.
    NoiseScope noise (true);
    auto& scope = *noise.scope;
    for (const float scale : skiv::test::windowScales)
    {
        SCOPED_TRACE (scale);
        skiv::test::ScaledCanvas canvas (scope, { 12, 550, 996, 100 }, scale);
        const auto image = skiv::test::paintWhole (canvas.window, false);
        const auto lane = canvas.toWindow (scope.laneBounds (2).toFloat().reduced (2.0f) + scope.getPosition().toFloat());
        int translucent = 0;
        for (int y = lane.getY(); y < lane.getBottom(); ++y)
            for (int x = lane.getX(); x < lane.getRight(); ++x)
                translucent += image.getPixelAt (x, y).getAlpha() < 255 ? 1 : 0;
        EXPECT_EQ (translucent, 0);
    }
}

TEST (Scope, PixelGridOfAWindowOnScreen)
{
    // A component in the scaled canvas of a window on the desktop: its grid is where the peer
    // paints it, with the desktop's scale on top. Painted by a renderer whose scale the
    // window's place does not explain, it has none. The probe sits near the canvas's top, so
    // that it is on the test display's screen at every scale (Windows paints no part of a
    // window that lies off the screen).
    struct Probe : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            grid = PixelGrid::of (*this, g);
            painted = true;
        }
        std::optional<PixelGrid> grid;
        bool painted = false;
    };

    struct Row
    {
        float canvasScale, desktopScale;
    };
    for (const auto& row : { Row { 1.0f, 1.0f }, Row { 1.5f, 1.0f }, Row { 0.8f, 1.0f }, Row { 1.0f, 1.25f }, Row { 1.5f, 1.25f } })
    {
        SCOPED_TRACE (row.canvasScale);
        SCOPED_TRACE (row.desktopScale);
        juce::Desktop::getInstance().setGlobalScaleFactor (row.desktopScale);
        Probe probe;
        {
            skiv::test::ScaledCanvas canvas (probe, { 12, 150, 996, 100 }, row.canvasScale);
            pemo::test::ShownOnDesktop shown (canvas.window);
            ASSERT_TRUE (pemo::test::runMessageLoopUntil ([&] { return probe.painted; })) << "the probe was never painted";
            ASSERT_TRUE (probe.grid.has_value());
            // The desktop's scale as the window's whole pixels round it.
            const auto& window = canvas.window;
            const auto peer = window.getPeer()->getBounds();
            const float sx = row.canvasScale * (float) peer.getWidth() / (float) window.getWidth();
            const float sy = row.canvasScale * (float) peer.getHeight() / (float) window.getHeight();
            EXPECT_NEAR (sx, row.canvasScale * row.desktopScale, 0.002f);
            EXPECT_NEAR (probe.grid->scale.x, sx, 1.0e-5f);
            EXPECT_NEAR (probe.grid->scale.y, sy, 1.0e-5f);
            EXPECT_NEAR (probe.grid->origin.x, 12.0f * sx, 1.0e-3f);
            EXPECT_NEAR (probe.grid->origin.y, 150.0f * sy, 1.0e-3f);

            probe.grid.reset();
            skiv::test::paintWhole (canvas.window, true);
            EXPECT_FALSE (probe.grid.has_value());
        }
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }
}
