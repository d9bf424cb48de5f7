#pragma once

#include "ScopeHistory.h"
#include "TraceLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

// The scrolling history of the three bands under the band row: one lane per active band, each
// with the band's input level ("IN"), output level ("OUT") and shaping gain ("GAIN") over the
// last seconds, trigger marks, one-second grid bars and a legend. A click on a lane picks that
// band. It has no timer: the editor's tick hands it the bands' flags, and every paint reads the
// newest entries of the engine's scope history, one entry per pixel column.
//
// Where the device's pixels are known (PixelGrid), at any scale of the window, each lane is
// drawn into a layer of them; otherwise with the renderer's paths. A layer keeps its picture:
// where the entries only moved on by a whole number of device pixels and nothing else changed,
// the next paint moves its pixels left and draws again only the columns the move can change
// (the new entries, the left edge, the second bars, the legend's old place); where only gain
// lines moved, only in the rows down to the lowest of them. Everything a paint fills is sized
// in resized (a lane's layer when the lanes or the scale change), so painting allocates
// nothing of its own per frame. Message thread.
class ScopeComponent : public juce::Component
{
public:
    // The history is not owned: the engine outlives the scope.
    explicit ScopeComponent (const ScopeHistory& history);
    ~ScopeComponent() override;

    // A press on a band's lane; empty turns band picking off.
    std::function<void (int band)> onBandClicked;

    void setSelectedBand (int band);
    int getSelectedBand() const noexcept { return selectedBand; }

    // Per band, low, mid, high: active (it takes part in the split), transient (active and
    // triggered by transients), enabled (its shaping is on). Called on every editor tick; it
    // repaints when the flags changed or the history holds something the last paint did not
    // show, so a scope of silence costs nothing. Where only gain lines move (no level trace
    // and no trigger mark on screen or coming) it repaints only the rows the lines and the fill
    // above them reach, old and new; the next paint reads the history only up to the entries
    // this saw. Where the lanes move by whole device pixels only every second entry (scale
    // 1.5), it takes whole steps of them, and one left over waits.
    void setBandStates (const bool active[3], const bool transient[3], const bool enabled[3]);
    // What the latest setBandStates repainted: nothing, the plot's top rows, or the whole scope.
    juce::Rectangle<int> getRepaintedArea() const noexcept { return repaintedArea; }
    bool isBandActive (int band) const noexcept { return bandActive[index (band)]; }
    bool isBandTransient (int band) const noexcept { return bandTransient[index (band)]; }
    bool isBandEnabled (int band) const noexcept { return bandEnabled[index (band)]; }

    // The face less its 4 px shadow, and inside it the plot, 4 px in from every side.
    juce::Rectangle<int> plotArea() const;
    // The band's lane as last painted; empty for a band not drawn.
    juce::Rectangle<int> laneBounds (int band) const noexcept { return lanes[index (band)]; }
    // The first band whose lane holds the point, or -1.
    int laneAt (juce::Point<int> position) const;

    // Entries drawn by the latest paint: the lane width, or fewer when the history held fewer.
    int getDrawCount() const noexcept { return drawCount; }
    // The time-span label of the latest paint, e.g. "1.6 s".
    const juce::String& getTimeSpanText() const noexcept { return timeSpanText; }

    // Reads the newest drawCount entries and turns them into the lanes' display values: only
    // the new ones where the entries read before are still there, moved on.
    void refreshHistory();
    // Entries the latest refreshHistory found the history moved on by since the one before, the
    // entries both read being the same; -1 when anything else changed.
    int getScrolledBy() const noexcept { return scrolledBy; }
    // Lanes the latest paint moved in their layers rather than drew whole.
    int getMovedLanes() const noexcept { return movedLanes; }

    //==============================================================================
    // A level or gain (linear) as a display value: -60 dB and below (and nothing) 0, unity 1.
    static float toDisplayLevel (float value) noexcept;
    // Into values from..to (kept within the first n): the largest, or the mean, of the n source
    // values within radius of each.
    static void runningMaxOf (const float* source, float* values, int n, int radius, int from, int to) noexcept;
    static void runningMeanOf (const float* source, float* values, int n, int radius, int from, int to) noexcept;
    // A new sub-path through the points: quadratic segments between the midpoints of
    // neighbours, a straight line to the last. Count must be 2 or more.
    static void buildSmoothTracePath (juce::Path& path, const juce::Point<float>* points, int count);
    // The same curve's y, for points 2 px apart, at n places half a device pixel apart (each
    // kept between the first point and the last), the first start device pixels right of the
    // first point, scale device pixels to one of x. Each place is worked out from the
    // device pixels between it and the piece of curve it lies on: on a grid of half pixels
    // (scale 1, 1.5, 2) a place on the same piece gives the same y wherever the first point is.
    static void sampleSmoothTraceOnGrid (const juce::Point<float>* points, int count, float scale, float start, int n,
                                         float* y) noexcept;
    // Seconds as the label shows them: one decimal and " s".
    static juce::String formatTimeSpan (double seconds);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;

private:
    struct Lane
    {
        // The display values drawn, and the entries' own before the running filters.
        std::vector<float> in, out, gain;
        std::vector<float> rawIn, rawOut, rawGain;
        // Whether any entry's level shows: a band of silence shows no level trace at all.
        bool showsIn = false, showsOut = false;
    };

    enum Legend : size_t { bandName = 0, offName = 3, inText = 6, outText, gainText, numLegendTexts };

    static size_t index (int band) noexcept { return band == 0 || band == 2 ? (size_t) band : 1; }

    void drawLane (juce::Graphics& g, juce::Rectangle<int> lane, int band, bool first);
    void drawLaneInLayer (juce::Graphics& g, const PixelGrid& grid, juce::Rectangle<int> lane, int band, bool first, bool last);
    // Everything of the lane the layer holds but the legend, in the pixels it is drawing.
    // bar: the selected band's bar along the bottom.
    void drawLaneColumns (juce::Graphics& g, TraceLayer& layer, juce::Rectangle<int> lane, int band, bool first, bool selected,
                          juce::Colour c, juce::Colour bar);
    // Trace points fall on the entries written at even places of the ring, so that entries
    // moving on keep theirs: the first entry with one, and how many there are.
    int tracePointCount() const noexcept { return (drawCount - firstPoint + 1) / 2; }
    // The first m trace points' curve into curveSamples, at the layer's columns.
    TraceLayer::Columns sampleTraceInto (const TraceLayer& layer, int m);
    void drawTraces (juce::Graphics& g, TraceLayer* layer, juce::Rectangle<int> area, int band, juce::Colour c, bool selected);
    // Into the layer when there is one, else as paths.
    void drawTrace (juce::Graphics& g, TraceLayer* layer, juce::Rectangle<int> area, const std::vector<float>& values, bool shown,
                    juce::Colour fillBottom, juce::Colour fillTop, juce::Colour line);
    void drawGainLine (juce::Graphics& g, TraceLayer* layer, juce::Rectangle<int> area, const std::vector<float>& gain,
                       bool selected);
    void strokeTrace (juce::Graphics& g, float thickness);
    void drawTimeGrid (juce::Graphics& g, juce::Rectangle<int> area);
    // Calls bar (x) for the column of every one-second bar of the area.
    template <typename Bar>
    void forEachSecondBar (juce::Rectangle<int> area, Bar&& bar) const;
    void drawTriggerMarkers (juce::Graphics& g, juce::Rectangle<int> area, int band);
    void drawLegend (juce::Graphics& g, juce::Rectangle<int> lane, int band, juce::Colour bandColour, bool first);
    // The legend drawn into the lane's layer, or copied there from the last paint; false when
    // it must be drawn over the layer instead.
    bool drawLegendInLayer (TraceLayer& layer, const PixelGrid& grid, juce::Rectangle<int> lane, int band,
                            juce::Colour bandColour, bool first);
    // The legend's box, and its width with the number of items that fit.
    juce::Rectangle<int> legendBox (juce::Rectangle<int> lane, int band, bool first) const;
    int legendLength (juce::Rectangle<int> lane, int band, bool first, size_t* shownItems) const;
    static void copyPixels (const juce::Image& from, juce::Rectangle<int> source, juce::Image& to, juce::Rectangle<int> destination);
    void drawTimeSpanLabel (juce::Graphics& g, juce::Rectangle<int> plot);
    // Seconds of one entry, from the history's time base.
    double secondsPerEntry() const noexcept;
    // True when the history's newest entries differ from what the latest paint drew. The
    // entries written since, in whole steps, are read into probe, and the next paint reads the
    // history only up to them.
    bool historyMovedSincePaint();
    // What a paint of the entries historyMovedSincePaint read would change: the whole scope, or
    // only the plot's top rows down to the lowest gain line, old or new.
    juce::Rectangle<int> changedArea() const;

    const ScopeHistory* tap;
    // The entries the latest refreshHistory read and the ones it read before, where the first
    // of each lay in the ring, and how many.
    std::vector<ScopeFrame> history, previous;
    int historyFirst = -1, readCount = 0, firstPoint = 0;
    // Whether each band's display values went through the running filters.
    std::array<bool, 3> filtered {};
    int scrolledBy = -1, refreshes = 0, movedLanes = 0;
    std::array<Lane, 3> laneValues;
    std::vector<juce::Point<float>> tracePoints;
    int drawCount = 0;
    std::array<bool, 3> bandActive { false, true, false };
    std::array<bool, 3> bandTransient { false, false, false };
    std::array<bool, 3> bandEnabled { true, true, true };
    std::array<juce::Rectangle<int>, 3> lanes;
    int selectedBand = 1;

    // Kept from paint to paint so that a frame builds nothing new.
    juce::Font font;
    std::array<juce::String, numLegendTexts> legendTexts;
    std::array<int, numLegendTexts> legendWidths {};
    juce::String timeSpanText;
    double timeSpanSeconds = -1.0;
    float timeSpanWidth = 0.0f;
    juce::GlyphArrangement timeSpanGlyphs;
    juce::Rectangle<float> timeSpanBox;
    std::vector<float> curveSamples;
    std::array<TraceLayer, 3> layers;
    // Each lane's legend as its layer last held it, and what it showed.
    struct LegendLook
    {
        juce::Rectangle<int> pixels;
        // With the grid's origin: the texts' places between device pixels.
        juce::Point<float> scale, origin;
        juce::Rectangle<int> lane;
        juce::Colour band, well, text, input, gain;
        bool enabled = false, first = false;
        bool operator== (const LegendLook&) const = default;
    };
    struct KeptLegend
    {
        juce::Image pixels;
        LegendLook look;
    };
    std::array<KeptLegend, 3> legends;
    // What each lane's layer holds: the picture of the entries of which refresh, drawn as what.
    struct LaneLook
    {
        juce::Rectangle<int> pixels, lane;
        juce::Point<float> scale, origin;
        juce::Colour band, well, divider, wellText, inputTrace;
        int drawCount = 0;
        double secondsPerEntry = 0.0;
        bool selected = false, first = false, enabled = false, transient = false, showsIn = false, showsOut = false;
        bool operator== (const LaneLook&) const = default;
    };
    struct KeptLane
    {
        LaneLook look;
        int refresh = -1;
        // Whether the layer holds the whole lane, not only what a clip left; the device pixels
        // the legend took in it (empty when it was drawn over the layer).
        bool whole = false;
        juce::Rectangle<int> legend;
    };
    std::array<KeptLane, 3> keptLanes;
    // The device columns a paint draws again: at most two per second bar and three more.
    std::array<juce::Range<int>, 40> redrawn;
    juce::Path tracePath, fillPath, strokePath;
    juce::ColourGradient gradient;

    // What the latest paint showed, for telling whether the next tick needs a paint, and the
    // write index a tick told the next paint to read up to (-1: the newest).
    int paintedWriteIndex = -1, plannedWriteIndex = -1;
    // What the ticks since the latest paint told it to repaint, and for the paint reading what
    // they saw, where the rows that show the same whatever it reads begin (-1: none do).
    juce::Rectangle<int> plannedArea;
    int unchangedBelow = -1;
    // The entries the lanes of the latest paint move by whole device pixels in (2 at scale
    // 1.5): a tick plans whole steps of them. 1 where any count does, or where they never move.
    int paintedStep = 1;
    bool paintedUniform = false;
    ScopeFrame paintedNewest;
    std::array<ScopeFrame, 64> probe;
    // Entries probe holds, and how many of them are new since the latest paint.
    int probed = 0, probedNew = 0;
    juce::Rectangle<int> repaintedArea;
    // Of the active lanes the latest paint drew: the lowest gain display value, whether a level
    // trace or a trigger mark showed, and the time base of the grid and the label.
    float paintedLowestGain = 0.0f;
    bool paintedLevels = true, paintedMarks = true;
    double paintedSecondsPerEntry = -1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopeComponent)
};
