#include "ScopeComponent.h"

#include "PemoSkivLookAndFeel.h"
#include "SkivPalette.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace palette = skiv::palette;

namespace
{
constexpr float legendHeight = 13.0f;

// Entries either side of an entry that its columns' pixels can depend on: the running filters
// (a radius of 2), the trace points on every second entry and the piece of curve around each
// (up to 3), the samples at a column's edges and the line's round ends (1 more), with room to
// spare. Columns this far from an end of the entries drawn are drawn again after a scroll.
constexpr int scrollReach = 8;

// Whether moving a layer by whole device pixels keeps every sum of its pixels' places exact:
// its scale and origin lie on half pixels (scale 1, 1.5, 2).
bool onHalfPixels (const PixelGrid& grid) noexcept
{
    const auto half = [] (float v) { return std::abs (2.0f * v - std::round (2.0f * v)) < 1.0e-4f; };
    return half (grid.scale.x) && half (grid.origin.x) && half (grid.scale.y) && half (grid.origin.y);
}

// The entries a layer on half pixels moves by whole device pixels in: one where its scale is
// whole (1, 2), two where it is not (1.5).
int entriesPerWholePixels (const PixelGrid& grid) noexcept
{
    return std::abs (grid.scale.x - std::round (grid.scale.x)) < 1.0e-4f ? 1 : 2;
}

// Text, marks and lines on the plot reach these contrasts against it.
juce::Colour onPlot (juce::Colour colour, float ratio)
{
    return PemoSkivLookAndFeel::ensureContrast (colour, palette::well, ratio);
}

juce::Colour bandColourOf (int band)
{
    return band == 0 ? palette::bandLow : band == 2 ? palette::bandHigh : palette::bandMid;
}

// A frame of the thickness inside the rectangle, as four bars: Graphics::drawRect makes a
// rectangle list for it.
void fillFrame (juce::Graphics& g, juce::Rectangle<int> r, int thickness)
{
    const int t = std::min ({ thickness, r.getWidth() / 2, r.getHeight() / 2 });
    if (r.isEmpty())
        return;
    if (t <= 0)
    {
        g.fillRect (r);
        return;
    }
    g.fillRect (r.getX(), r.getY(), r.getWidth(), t);
    g.fillRect (r.getX(), r.getBottom() - t, r.getWidth(), t);
    g.fillRect (r.getX(), r.getY() + t, t, r.getHeight() - 2 * t);
    g.fillRect (r.getRight() - t, r.getY() + t, t, r.getHeight() - 2 * t);
}

// The values the scope draws of an entry; the detector values it does not draw may differ.
bool sameOnScreen (const ScopeFrame& a, const ScopeFrame& b) noexcept
{
    for (size_t k = 0; k < 3; ++k)
    {
        const auto& p = a.bands[k];
        const auto& q = b.bands[k];
        if (p.inputPeak != q.inputPeak || p.outputPeak != q.outputPeak || p.gain != q.gain || p.triggered != q.triggered)
            return false;
    }
    return true;
}
} // namespace

ScopeComponent::ScopeComponent (const ScopeHistory& source)
    : tap (&source),
      font (PemoSkivLookAndFeel::makeUiFont (9.0f, true)),
      gradient (juce::Colours::black, 0.0f, 0.0f, juce::Colours::black, 0.0f, 1.0f, false)
{
    legendTexts = { "LOW", "MID", "HIGH", "LOW OFF", "MID OFF", "HIGH OFF", "IN", "OUT", "GAIN" };
    for (size_t i = 0; i < legendTexts.size(); ++i)
        legendWidths[i] = (int) std::ceil (font.getStringWidthFloat (legendTexts[i]));

    for (auto& layer : layers)
        layer.setRoomToScroll (true);

    setInterceptsMouseClicks (true, false);
    setOpaque (true);
}

ScopeComponent::~ScopeComponent() = default;

void ScopeComponent::setSelectedBand (int band)
{
    selectedBand = band;
    repaint();
}

void ScopeComponent::setBandStates (const bool active[3], const bool transient[3], const bool enabled[3])
{
    bool changed = false;
    for (size_t b = 0; b < 3; ++b)
    {
        changed = changed || bandActive[b] != active[b] || bandTransient[b] != transient[b] || bandEnabled[b] != enabled[b];
        bandActive[b] = active[b];
        bandTransient[b] = transient[b];
        bandEnabled[b] = enabled[b];
    }
    if (changed)
    {
        plannedWriteIndex = -1;
        repaintedArea = getLocalBounds();
    }
    else
    {
        repaintedArea = historyMovedSincePaint() ? changedArea() : juce::Rectangle<int>();
    }
    if (! repaintedArea.isEmpty())
    {
        plannedArea = plannedArea.getUnion (repaintedArea);
        repaint (repaintedArea);
    }
}

juce::Rectangle<int> ScopeComponent::changedArea() const
{
    // A cleared history (nothing written, the newest entry changed), or more new entries than
    // the lanes keep in place, changes everything.
    const int d = probedNew;
    if (paintedLevels || paintedMarks || secondsPerEntry() != paintedSecondsPerEntry || d <= 0 || 2 * d > drawCount)
        return getLocalBounds();
    for (int i = 0; i < probed; ++i)
    {
        for (size_t b = 0; b < 3; ++b)
        {
            const auto& point = probe[(size_t) i].bands[b];
            if (bandActive[b]
                && (toDisplayLevel (point.inputPeak) > 0.0f || toDisplayLevel (point.outputPeak) > 0.0f
                    || (bandTransient[b] && point.triggered)))
                return getLocalBounds();
        }
    }

    // The entries read are all that is new: what the next paint draws is what the last one did,
    // scrolled, with them at its end. A gain line stays between its lowest and highest values
    // (the running mean and the curve through every second entry only average them), and the
    // fill above it reaches the top: one area down to the lowest line, old or new. (Strips of
    // the rows each line crosses, an area each, cost the window more than the pixels they save.)
    float lowest = paintedLowestGain;
    for (int i = 0; i < probed; ++i)
        for (size_t b = 0; b < 3; ++b)
            if (bandActive[b])
                lowest = std::min (lowest, toDisplayLevel (probe[(size_t) i].bands[b].gain));

    // As drawGainLine places it, with room for the line's width and its smoothing.
    const auto plot = plotArea();
    const auto area = plot.withHeight (std::max (plot.getHeight() - 4, 0));
    const float lowestY = (float) area.getBottom() - lowest * ((float) area.getHeight() - 1.0f);
    const int bottom = std::min ((int) std::ceil (lowestY) + 3, plot.getBottom());
    return plot.withBottom (std::max (bottom, plot.getY()));
}

bool ScopeComponent::historyMovedSincePaint()
{
    // A paint that drew no traces shows no history.
    probed = probedNew = 0;
    if (drawCount < 2 || paintedWriteIndex < 0)
        return false;

    int written = (tap->getWriteIndex() - paintedWriteIndex + ScopeHistory::ringSize) % ScopeHistory::ringSize;
    plannedWriteIndex = -1;
    if (written > (int) probe.size())
        return true;
    // Where the lanes move by whole device pixels only every second entry, a paint reads whole
    // steps of them, and one left over waits for a later tick.
    written -= written % paintedStep;
    const int writeIndex = (paintedWriteIndex + written) % ScopeHistory::ringSize;

    // The newest entries: those written since, or at least the newest one, which a cleared
    // history changes without writing.
    const int k = std::max (written, 1);
    int first = 0;
    const int got = tap->readEndingAt (probe.data(), k, writeIndex, first);
    probed = got;
    probedNew = written;
    bool moved = false;
    if (! paintedUniform)
    {
        moved = written > 0 || got < 1 || ! sameOnScreen (probe[(size_t) got - 1], paintedNewest);
    }
    else
    {
        // Every entry drawn looked the same: new ones that look the same too scroll nothing,
        // and count as shown.
        for (int i = 0; i < got && ! moved; ++i)
            moved = ! sameOnScreen (probe[(size_t) i], paintedNewest);
        if (! moved)
            paintedWriteIndex = writeIndex;
    }
    if (moved)
        plannedWriteIndex = writeIndex;
    return moved;
}

juce::Rectangle<int> ScopeComponent::plotArea() const
{
    const auto b = getLocalBounds();
    const int faceWidth = std::max (b.getWidth() - 4, 0);
    const int faceHeight = std::max (b.getHeight() - 4, 0);
    return { b.getX() + 4, b.getY() + 4, std::max (faceWidth - 8, 0), std::max (faceHeight - 8, 0) };
}

void ScopeComponent::resized()
{
    // One history entry per pixel column of the plot.
    const auto n = (size_t) std::max (plotArea().getWidth(), 0);
    history.assign (n, ScopeFrame {});
    previous.assign (n, ScopeFrame {});
    historyFirst = -1;
    readCount = 0;
    for (auto& lane : laneValues)
    {
        lane.in.assign (n, 0.0f);
        lane.out.assign (n, 0.0f);
        lane.gain.assign (n, 1.0f);
        lane.rawIn.assign (n, 0.0f);
        lane.rawOut.assign (n, 0.0f);
        lane.rawGain.assign (n, 1.0f);
    }
    tracePoints.assign ((n + 1) / 2, {});
    curveSamples.assign (2 * n + 8, 0.0f); // grown where a device pixel is smaller than one of ours
    tracePath.preallocateSpace ((int) n * 3 + 16);
    fillPath.preallocateSpace ((int) n * 3 + 32);
    strokePath.preallocateSpace ((int) n * 24 + 64);
    drawCount = 0;
}

//==============================================================================
float ScopeComponent::toDisplayLevel (float value) noexcept
{
    if (! (value > 0.0f))
        return 0.0f;
    const float db = std::max (20.0f * std::log10 (value), -60.0f);
    return std::clamp ((db + 60.0f) / 60.0f, 0.0f, 1.0f);
}

void ScopeComponent::runningMaxOf (const float* source, float* values, int n, int radius, int from, int to) noexcept
{
    for (int k = std::max (from, 0); k < std::min (to, n); ++k)
    {
        const int last = std::min (k + radius, n - 1);
        float largest = source[std::max (k - radius, 0)];
        for (int i = std::max (k - radius, 0) + 1; i <= last; ++i)
            largest = std::max (largest, source[i]);
        values[k] = largest;
    }
}

void ScopeComponent::runningMeanOf (const float* source, float* values, int n, int radius, int from, int to) noexcept
{
    for (int k = std::max (from, 0); k < std::min (to, n); ++k)
    {
        const int first = std::max (k - radius, 0), last = std::min (k + radius, n - 1);
        float sum = 0.0f;
        for (int i = first; i <= last; ++i)
            sum += source[i];
        values[k] = sum / (float) (last - first + 1);
    }
}

void ScopeComponent::buildSmoothTracePath (juce::Path& path, const juce::Point<float>* points, int count)
{
    path.startNewSubPath (points[0]);
    for (int i = 1; i <= count - 2; ++i)
    {
        const auto end = (points[i] + points[i + 1]) * 0.5f;
        path.quadraticTo (points[i], end);
    }
    path.lineTo (points[count - 1]);
}

juce::String ScopeComponent::formatTimeSpan (double seconds)
{
    return juce::String (seconds, 1) + " s";
}

double ScopeComponent::secondsPerEntry() const noexcept
{
    const double rate = tap->getSampleRate();
    return rate > 0.0 ? (double) tap->getDecimation() / rate : 0.0;
}

void ScopeComponent::refreshHistory()
{
    const int wanted = std::min (drawCount, (int) history.size());
    // Up to the entries the latest tick saw, which worked out what this paint changes; entries
    // written since count as new at the next tick.
    const int writeIndex = plannedWriteIndex >= 0 ? plannedWriteIndex : tap->getWriteIndex();
    unchangedBelow = plannedWriteIndex >= 0 && ! plannedArea.isEmpty() && plannedArea != getLocalBounds() ? plannedArea.getBottom() : -1;
    plannedWriteIndex = -1;
    plannedArea = {};
    // The history may hold fewer entries than the lanes are wide: only those are drawn.
    std::swap (history, previous);
    int first = 0;
    drawCount = std::max (tap->readEndingAt (history.data(), wanted, writeIndex, first), 0);
    const int n = drawCount;
    ++refreshes;

    // Entries once written stay, so the entries read last time are these moved on by what was
    // written since; unless the history was cleared or came round, which the entries show.
    scrolledBy = -1;
    if (n > 0 && n == readCount && historyFirst >= 0)
    {
        const int d = (first - historyFirst + ScopeHistory::ringSize) % ScopeHistory::ringSize;
        bool same = d < n;
        for (int k = 0; k + d < n && same; ++k)
            same = sameOnScreen (history[(size_t) k], previous[(size_t) (k + d)]);
        scrolledBy = same ? d : -1;
    }
    historyFirst = first;
    readCount = n;
    firstPoint = first % 2;

    // Only the new entries' display values are worked out; the others' move with them.
    const int from = scrolledBy >= 0 ? n - scrolledBy : 0;
    for (size_t b = 0; b < 3; ++b)
    {
        auto& lane = laneValues[b];
        if (from > 0)
            for (auto* raw : { &lane.rawIn, &lane.rawOut, &lane.rawGain })
                std::copy (raw->begin() + scrolledBy, raw->begin() + n, raw->begin());
        for (int k = from; k < n; ++k)
        {
            const auto& sample = history[(size_t) k].bands[b];
            lane.rawIn[(size_t) k] = toDisplayLevel (sample.inputPeak);
            lane.rawOut[(size_t) k] = toDisplayLevel (sample.outputPeak);
            lane.rawGain[(size_t) k] = toDisplayLevel (sample.gain);
        }
        if (! bandActive[b])
        {
            std::copy (lane.rawIn.begin(), lane.rawIn.begin() + n, lane.in.begin());
            std::copy (lane.rawOut.begin(), lane.rawOut.begin() + n, lane.out.begin());
            std::copy (lane.rawGain.begin(), lane.rawGain.begin() + n, lane.gain.begin());
        }
        else if (from > 0 && filtered[b])
        {
            // A filtered value whose window lay inside the entries read then and lies inside
            // them now is the same: only those near the ends are worked out again.
            for (auto* values : { &lane.in, &lane.out, &lane.gain })
                std::copy (values->begin() + scrolledBy, values->begin() + n, values->begin());
            const int d = scrolledBy;
            runningMaxOf (lane.rawIn.data(), lane.in.data(), n, 2, 0, 2);
            runningMaxOf (lane.rawIn.data(), lane.in.data(), n, 2, n - d - 2, n);
            runningMaxOf (lane.rawOut.data(), lane.out.data(), n, 2, 0, 2);
            runningMaxOf (lane.rawOut.data(), lane.out.data(), n, 2, n - d - 2, n);
            runningMeanOf (lane.rawGain.data(), lane.gain.data(), n, 1, 0, 1);
            runningMeanOf (lane.rawGain.data(), lane.gain.data(), n, 1, n - d - 1, n);
        }
        else
        {
            runningMaxOf (lane.rawIn.data(), lane.in.data(), n, 2, 0, n);
            runningMaxOf (lane.rawOut.data(), lane.out.data(), n, 2, 0, n);
            runningMeanOf (lane.rawGain.data(), lane.gain.data(), n, 1, 0, n);
        }
        filtered[b] = bandActive[b];
        lane.showsIn = n > 0 && *std::max_element (lane.in.begin(), lane.in.begin() + n) > 0.0f;
        lane.showsOut = n > 0 && *std::max_element (lane.out.begin(), lane.out.begin() + n) > 0.0f;
    }

    paintedWriteIndex = writeIndex;
    paintedUniform = true;
    if (n > 0)
    {
        paintedNewest = history[(size_t) n - 1];
        for (int k = 0; k < n - 1 && paintedUniform; ++k)
            paintedUniform = sameOnScreen (history[(size_t) k], paintedNewest);
    }

    paintedLowestGain = 1.0f;
    paintedLevels = paintedMarks = false;
    paintedSecondsPerEntry = secondsPerEntry();
    for (size_t b = 0; b < 3; ++b)
    {
        if (! bandActive[b] || n <= 0)
            continue;
        const auto& lane = laneValues[b];
        paintedLowestGain = std::min (paintedLowestGain, *std::min_element (lane.gain.begin(), lane.gain.begin() + n));
        paintedLevels = paintedLevels || lane.showsIn || lane.showsOut;
        if (bandTransient[b])
            for (int k = 0; k < n && ! paintedMarks; ++k)
                paintedMarks = history[(size_t) k].bands[b].triggered;
    }
}

//==============================================================================
void ScopeComponent::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds();
    const juce::Rectangle<int> face (b.getX(), b.getY(), std::max (b.getWidth() - 4, 0), std::max (b.getHeight() - 4, 0));

    // The background, the face's shadow, the face with its outline and the plot in it, each
    // painted only where nothing later covers it: the scope repaints whole 30 times a second.
    const auto shadow = face.translated (4, 4);
    const auto plot = plotArea();
    g.setColour (palette::background);
    g.fillRect (b.withTrimmedLeft (face.getRight()).withHeight (std::min (4, b.getHeight())));
    g.fillRect (b.withTrimmedTop (face.getBottom()).withWidth (std::min (4, b.getWidth())));
    g.setColour (palette::shadow);
    g.fillRect (shadow.withTrimmedLeft (face.getRight() - shadow.getX()));
    g.fillRect (shadow.withTrimmedTop (face.getBottom() - shadow.getY()).withRight (face.getRight()));
    g.setColour (palette::card);
    fillFrame (g, face.reduced (2), 2);
    g.setColour (palette::outline);
    fillFrame (g, face, 2);

    // Lanes of an earlier, larger paint are no longer on screen.
    lanes = {};
    movedLanes = 0;
    const int plotWidth = plot.getWidth();
    int active = 0;
    for (bool on : bandActive)
        active += on ? 1 : 0;
    const int laneWidth = plotWidth / std::max (active, 1);
    drawCount = plotWidth > 0 ? std::min (laneWidth, (int) history.size()) : 0;
    if (drawCount >= 2)
        refreshHistory();

    // Where the device's pixels are known, each lane is drawn whole into a layer of them (its
    // plot, bars, lines and traces) and blitted once; otherwise with the renderer's rectangles
    // and paths.
    const auto grid = drawCount >= 2 && active > 0 ? PixelGrid::of (*this, g) : std::nullopt;
    paintedStep = grid && onHalfPixels (*grid) ? entriesPerWholePixels (*grid) : 1;
    if (! grid)
    {
        g.setColour (palette::well);
        g.fillRect (plot);
    }
    // Legends and the label of a very narrow plot stay off the frame.
    g.reduceClipRegion (plot);
    if (drawCount < 2)
        return;

    auto rest = plot;
    int left = active;
    bool first = true;
    for (int band = 0; band < 3; ++band)
    {
        if (! bandActive[(size_t) band])
            continue;
        const bool last = --left == 0;
        const auto lane = ! last ? rest.removeFromLeft (laneWidth) : rest;
        lanes[(size_t) band] = lane;
        if (grid)
        {
            drawLaneInLayer (g, *grid, lane, band, first, last);
        }
        else
        {
            if (! first)
            {
                g.setColour (palette::divider);
                g.drawVerticalLine (lane.getX(), (float) plot.getY(), (float) plot.getBottom());
            }
            drawLane (g, lane, band, first);
        }
        if (bandTransient[(size_t) band])
            drawTriggerMarkers (g, lane.withTrimmedBottom (std::min (4, lane.getHeight())), band);
        first = false;
    }

    drawTimeSpanLabel (g, plot);
}

void ScopeComponent::drawTimeSpanLabel (juce::Graphics& g, juce::Rectangle<int> plot)
{
    const double seconds = drawCount * secondsPerEntry();
    // The text is made again only when the span changes.
    if (seconds != timeSpanSeconds)
    {
        timeSpanSeconds = seconds;
        timeSpanText = formatTimeSpan (seconds);
        timeSpanWidth = font.getStringWidthFloat (timeSpanText);
        timeSpanGlyphs.clear();
    }
    const float textWidth = timeSpanWidth;
    const juce::Rectangle<float> box ((float) plot.getRight() - textWidth - 12.0f, (float) plot.getY() + 3.0f,
                                      textWidth + 8.0f, legendHeight);
    if (! g.clipRegionIntersects (box.getSmallestIntegerContainer()))
        return;
    g.setColour (palette::well);
    g.fillRect (box);
    // As Graphics::drawText lays the text out, once for each text and place.
    if (box != timeSpanBox || timeSpanGlyphs.getNumGlyphs() == 0)
    {
        timeSpanBox = box;
        timeSpanGlyphs.clear();
        timeSpanGlyphs.addCurtailedLineOfText (font, timeSpanText, 0.0f, 0.0f, box.getWidth(), false);
        timeSpanGlyphs.justifyGlyphs (0, timeSpanGlyphs.getNumGlyphs(), box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                                      juce::Justification::centred);
    }
    g.setColour (onPlot (palette::textDim, 4.5f));
    timeSpanGlyphs.draw (g);
}

void ScopeComponent::drawLane (juce::Graphics& g, juce::Rectangle<int> lane, int band, bool first)
{
    const auto area = lane.withHeight (std::max (lane.getHeight() - 4, 0));
    const bool selected = band == selectedBand;
    auto c = bandColourOf (band);
    if (! bandEnabled[(size_t) band])
        c = c.withSaturation (0.12f);

    if (selected)
    {
        g.setColour (c.withAlpha (0.1f));
        g.fillRect (lane);
        g.setColour (onPlot (c, 3.0f).withAlpha (0.9f));
        g.fillRect (lane.getX(), lane.getBottom() - 4, lane.getWidth(), 4);
    }

    drawTimeGrid (g, area);

    g.setColour (palette::divider);
    g.drawHorizontalLine (area.getY() + area.getHeight() / 2, (float) lane.getX(), (float) lane.getRight());

    drawTraces (g, nullptr, area, band, c, selected);
    drawLegend (g, lane, band, c, first);
}

void ScopeComponent::drawLaneInLayer (juce::Graphics& g, const PixelGrid& grid, juce::Rectangle<int> lane, int band, bool first,
                                      bool last)
{
    const bool selected = band == selectedBand;
    auto c = bandColourOf (band);
    if (! bandEnabled[(size_t) band])
        c = c.withSaturation (0.12f);

    // The lane's device pixels, every pixel it touches as the renderer fills it. A pixel
    // column two lanes share belongs to the lane on the right, which starts there.
    const auto laneArea = lane.toFloat();
    const auto devicePixels = grid.pixelsTouched (laneArea);
    const auto pixels = last ? devicePixels : devicePixels.withRight (PixelGrid::pixelOf (grid.deviceX (laneArea.getRight())));
    const auto clipPixels = grid.pixelsTouched (g.getClipBounds().toFloat());
    auto& layer = layers[(size_t) band];
    auto& kept = keptLanes[(size_t) band];

    const auto& values = laneValues[(size_t) band];
    const LaneLook look { pixels,
                          lane,
                          grid.scale,
                          grid.origin,
                          c,
                          palette::well,
                          palette::divider,
                          palette::wellText,
                          palette::inputTrace,
                          drawCount,
                          secondsPerEntry(),
                          selected,
                          first,
                          bandEnabled[(size_t) band],
                          bandTransient[(size_t) band],
                          values.showsIn,
                          values.showsOut };

    // The entries moved on by d since the layer's picture, by whole device pixels, and nothing
    // else changed: the picture moves left with them, and only the columns whose pixels the
    // move can change are drawn again. Otherwise the lane is drawn whole: where a later paint
    // may move it, all of it, else only what the paint's clip leaves.
    const bool movable = onHalfPixels (grid);
    const auto bar = selected ? onPlot (c, 3.0f).withAlpha (0.9f) : juce::Colour();
    const int d = scrolledBy;
    const float shift = (float) d * grid.scale.x;
    const bool scrolls = movable && kept.whole && kept.refresh == refreshes - 1 && kept.look == look && d >= 0
                         && 2 * d <= drawCount && drawCount - d - scrollReach > scrollReach
                         && std::abs (shift - std::round (shift)) < 1.0e-3f;
    if (! scrolls)
    {
        layer.begin (pixels, grid, movable ? pixels : clipPixels);
        drawLaneColumns (g, layer, lane, band, first, selected, c, bar);
    }
    else
    {
        ++movedLanes;
    }
    if (scrolls && d > 0)
    {
        const int deviceShift = juce::roundToInt (shift);
        // Where the ticks found only gain lines moving, the rows under the lowest line hold what
        // stays where it is (the plot, the bars, the centre line, the legend): only the rows
        // above move, and only they are drawn again.
        auto rows = juce::Range<int> (pixels.getY(), pixels.getBottom());
        if (unchangedBelow >= 0)
            rows.setEnd (std::clamp (PixelGrid::pixelAfter (grid.deviceY ((float) unchangedBelow)), rows.getStart(), rows.getEnd()));
        layer.begin (pixels, grid);
        layer.scroll (deviceShift, rows);

        // Device columns from..to of the layer, to draw again.
        size_t ranges = 0;
        bool overflow = false;
        const auto add = [&] (int from, int to) {
            from = std::max (from, pixels.getX());
            to = std::min (to, pixels.getRight());
            if (from >= to)
                return;
            if (ranges == redrawn.size())
                overflow = true;
            else
                redrawn[ranges++] = { from, to };
        };
        // The device columns a column x starts in and the one after those x ends in.
        const auto columnOf = [&grid] (float x) { return PixelGrid::pixelOf (grid.deviceX (x)); };
        const auto columnAfter = [&grid] (float x) { return PixelGrid::pixelAfter (grid.deviceX (x)); };
        const auto area = lane.withHeight (std::max (lane.getHeight() - 4, 0));
        const float oldest = (float) (area.getRight() - drawCount);
        // The left edge (the separator, the lane's first pixel, the running filters and the
        // curve's start losing entries), and the new entries with those the filters and the
        // curve reach from them.
        add (pixels.getX(), columnAfter (oldest + (float) scrollReach));
        add (columnOf (oldest + (float) (drawCount - d - scrollReach)), pixels.getRight());
        // The second bars stay where they are while the entries move under them: where each
        // stands, and where its pixels were moved to.
        forEachSecondBar (area, [&] (int x) {
            const int a = columnOf ((float) x), b = columnAfter ((float) x + 1.0f);
            add (a, b);
            add (a - deviceShift, b - deviceShift);
        });
        // The legend's pixels were moved left too: what they covered there, up to where the
        // legend lies again.
        if (! kept.legend.isEmpty())
            add (kept.legend.getX() - deviceShift, std::min (kept.legend.getRight() - deviceShift, kept.legend.getX()));

        if (overflow)
        {
            layer.begin (pixels, grid);
            drawLaneColumns (g, layer, lane, band, first, selected, c, bar);
        }
        else
        {
            std::sort (redrawn.begin(), redrawn.begin() + (std::ptrdiff_t) ranges,
                       [] (juce::Range<int> a, juce::Range<int> b) { return a.getStart() < b.getStart(); });
            for (size_t i = 0; i < ranges;)
            {
                auto range = redrawn[i++];
                while (i < ranges && redrawn[i].getStart() <= range.getEnd())
                    range = range.getUnionWith (redrawn[i++]);
                layer.begin (pixels, grid, { range.getStart(), rows.getStart(), range.getLength(), rows.getLength() });
                drawLaneColumns (g, layer, lane, band, first, selected, c, bar);
            }
        }
    }

    const bool legendInLayer = drawLegendInLayer (layer, grid, lane, band, c, first);
    kept = { look, refreshes, movable, legendInLayer ? legends[(size_t) band].look.pixels : juce::Rectangle<int>() };
    layer.begin (pixels, grid, clipPixels);
    layer.drawTo (g);
    if (! legendInLayer)
        drawLegend (g, lane, band, c, first);
}

void ScopeComponent::drawLaneColumns (juce::Graphics& g, TraceLayer& layer, juce::Rectangle<int> lane, int band, bool first,
                                      bool selected, juce::Colour c, juce::Colour bar)
{
    // What drawLane paints, in the same order: the plot with the selected band's tint and bar,
    // the separator before every lane but the first, the second bars, the centre line, then the
    // traces. Colours laid over a uniform area are laid over one pixel of it once.
    const auto laneArea = lane.toFloat();
    const auto over = [] (juce::PixelARGB under, juce::Colour colour) {
        under.blend (colour.getPixelARGB());
        return under;
    };
    const auto tint = c.withAlpha (0.1f);
    const auto plotPixel = selected ? over (palette::well.getPixelARGB(), tint) : palette::well.getPixelARGB();
    layer.fillAll (juce::Colour (plotPixel));
    // Lines as the renderer draws them (drawVerticalLine, drawHorizontalLine), bars as its
    // rectangles of whole pixels.
    if (! first)
        layer.blend (juce::Rectangle<float> (laneArea.getX(), laneArea.getY(), 1.0f, laneArea.getHeight()),
                     selected ? juce::Colour (over (palette::divider.getPixelARGB(), tint)) : palette::divider);
    if (selected)
        layer.blend (lane.withTop (lane.getBottom() - 4), bar);

    const auto area = lane.withHeight (std::max (lane.getHeight() - 4, 0));
    const auto secondBar = palette::divider.withAlpha (0.55f);
    forEachSecondBar (area, [&] (int x) { layer.blend (juce::Rectangle<int> (x, area.getY(), 1, area.getHeight()), secondBar); });
    layer.blend (juce::Rectangle<float> (laneArea.getX(), (float) (area.getY() + area.getHeight() / 2), laneArea.getWidth(), 1.0f),
                 palette::divider);

    drawTraces (g, &layer, area, band, c, selected);
}

bool ScopeComponent::drawLegendInLayer (TraceLayer& layer, const PixelGrid& grid, juce::Rectangle<int> lane, int band,
                                        juce::Colour c, bool first)
{
    // The legend's box is a rectangle of whole pixels of ours: at any scale the renderer covers
    // every device pixel it touches with the box's own colour, whatever the traces left there,
    // and the swatches and texts lie inside. So its pixels are the same from paint to paint, and
    // are copied from the last paint while the box, its place among the device pixels, its
    // texts and its colours stay.
    const auto box = legendBox (lane, band, first).toFloat();
    if (box.isEmpty() || ! lane.toFloat().contains (box))
        return false;

    auto& kept = legends[(size_t) band];
    const LegendLook look { grid.pixelsTouched (box),
                            grid.scale,
                            grid.origin,
                            lane,
                            c,
                            palette::well,
                            palette::textDim,
                            palette::inputTrace,
                            palette::wellText,
                            bandEnabled[(size_t) band],
                            first };
    auto& image = layer.getImage();
    const auto offset = layer.getImageOrigin();
    const auto inImage = (look.pixels - offset).getIntersection (image.getBounds());
    if (inImage != look.pixels - offset)
        return false;

    if (! kept.pixels.isValid() || kept.look != look)
    {
        {
            juce::Graphics lg (image);
            lg.addTransform (juce::AffineTransform::scale (grid.scale.x, grid.scale.y)
                                 .translated (grid.origin.x - (float) offset.x, grid.origin.y - (float) offset.y));
            drawLegend (lg, lane, band, c, first);
        }
        if (! kept.pixels.isValid() || kept.pixels.getBounds().getWidth() != inImage.getWidth()
            || kept.pixels.getBounds().getHeight() != inImage.getHeight())
            kept.pixels = juce::Image (image.getFormat(), inImage.getWidth(), inImage.getHeight(), false, juce::SoftwareImageType());
        kept.look = look;
        copyPixels (image, inImage, kept.pixels, kept.pixels.getBounds());
        return true;
    }
    copyPixels (kept.pixels, kept.pixels.getBounds(), image, inImage);
    return true;
}

void ScopeComponent::copyPixels (const juce::Image& from, juce::Rectangle<int> source, juce::Image& to,
                                 juce::Rectangle<int> destination)
{
    const juce::Image::BitmapData in (from, source.getX(), source.getY(), source.getWidth(), source.getHeight());
    juce::Image::BitmapData out (to, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                                 juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < in.height; ++y)
        std::memcpy (out.getLinePointer (y), in.getLinePointer (y), (size_t) (in.width * in.pixelStride));
}

juce::Rectangle<int> ScopeComponent::legendBox (juce::Rectangle<int> lane, int band, bool first) const
{
    return { lane.getX() + 4, lane.getY() + 3, legendLength (lane, band, first, nullptr), (int) legendHeight };
}

int ScopeComponent::legendLength (juce::Rectangle<int> lane, int band, bool first, size_t* shownItems) const
{
    // The first item always, then each that still fits, up to the first that does not.
    const size_t name = (bandEnabled[(size_t) band] ? bandName : offName) + index (band);
    const std::array<size_t, 4> items { name, inText, outText, gainText };
    const size_t offered = first ? items.size() : 1;
    int total = 6;
    size_t shown = 0;
    for (; shown < offered; ++shown)
    {
        const int width = legendWidths[items[shown]] + 18;
        if (shown > 0 && total + width > lane.getWidth() - 8)
            break;
        total += width;
    }
    if (shownItems != nullptr)
        *shownItems = shown;
    return total;
}

void ScopeComponent::drawTraces (juce::Graphics& g, TraceLayer* layer, juce::Rectangle<int> area, int band, juce::Colour c,
                                 bool selected)
{
    const auto& values = laneValues[(size_t) band];
    const auto muted = palette::inputTrace;
    drawTrace (g, layer, area, values.in, values.showsIn, muted.withAlpha (0.75f), muted.darker (0.5f).withAlpha (0.55f),
               muted.brighter (0.3f).withAlpha (0.6f));
    drawTrace (g, layer, area, values.out, values.showsOut, c.withAlpha (selected ? 0.2f : 0.12f), c.withAlpha (0.0f),
               c.withAlpha (selected ? 0.7f : 0.4f));
    drawGainLine (g, layer, area, values.gain, selected);
}

void ScopeComponent::drawTrace (juce::Graphics& g, TraceLayer* layer, juce::Rectangle<int> area,
                                const std::vector<float>& values, bool shown, juce::Colour fillBottom, juce::Colour fillTop, juce::Colour line)
{
    const int m = tracePointCount();
    const float scale = (float) area.getHeight() - 2.0f;
    if (m < 2 || scale <= 0.0f)
        return;
    // A band of silence shows no trace at all, not a line along the bottom.
    if (! shown)
        return;

    const float bottom = (float) area.getBottom();
    const int x0 = area.getRight() - drawCount + firstPoint;
    for (int i = 0; i < m; ++i)
    {
        const float v = values[(size_t) (firstPoint + 2 * i)];
        const float y = v > 0.0f ? bottom - std::max (v * scale, 0.6f) : bottom;
        tracePoints[(size_t) i] = { (float) (x0 + 2 * i), y };
    }

    if (layer != nullptr)
    {
        const auto columns = sampleTraceInto (*layer, m);
        layer->fillBelow (curveSamples.data(), columns, bottom, fillBottom, fillTop, bottom - scale);
        if (! line.isTransparent())
            layer->line (curveSamples.data(), columns, 1.0f, line);
        return;
    }

    tracePath.clear();
    buildSmoothTracePath (tracePath, tracePoints.data(), m);
    fillPath.clear();
    buildSmoothTracePath (fillPath, tracePoints.data(), m);
    fillPath.lineTo (tracePoints[(size_t) m - 1].x, bottom);
    fillPath.lineTo ((float) x0, bottom);
    fillPath.closeSubPath();

    if (fillBottom == fillTop)
    {
        g.setColour (fillBottom);
    }
    else
    {
        gradient.point1 = { 0.0f, bottom };
        gradient.point2 = { 0.0f, bottom - scale };
        gradient.setColour (0, fillBottom);
        gradient.setColour (1, fillTop);
        g.setGradientFill (gradient);
    }
    g.fillPath (fillPath);

    if (! line.isTransparent())
    {
        g.setColour (line);
        strokeTrace (g, 1.0f);
    }
}

void ScopeComponent::strokeTrace (juce::Graphics& g, float thickness)
{
    // Into a kept path: Graphics::strokePath would grow a new outline for every trace.
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (strokePath, tracePath);
    g.fillPath (strokePath);
}

void ScopeComponent::drawGainLine (juce::Graphics& g, TraceLayer* layer, juce::Rectangle<int> area,
                                   const std::vector<float>& gain, bool selected)
{
    const int m = tracePointCount();
    if (m < 2)
        return;

    const float bottom = (float) area.getBottom();
    const float top = (float) area.getY() + 1.0f;
    const float span = (float) area.getHeight() - 1.0f;
    const int x0 = area.getRight() - drawCount + firstPoint;
    for (int i = 0; i < m; ++i)
        tracePoints[(size_t) i] = { (float) (x0 + 2 * i), bottom - gain[(size_t) (firstPoint + 2 * i)] * span };

    // The region between the line and the top, then the line.
    const auto fill = palette::wellText.withAlpha (0.09f);
    const auto line = palette::wellText.withAlpha (selected ? 0.75f : 0.45f);
    if (layer != nullptr)
    {
        const auto columns = sampleTraceInto (*layer, m);
        layer->fillAbove (curveSamples.data(), columns, top, fill);
        layer->line (curveSamples.data(), columns, 1.3f, line);
        return;
    }

    tracePath.clear();
    buildSmoothTracePath (tracePath, tracePoints.data(), m);
    fillPath.clear();
    buildSmoothTracePath (fillPath, tracePoints.data(), m);
    fillPath.lineTo (tracePoints[(size_t) m - 1].x, top);
    fillPath.lineTo ((float) x0, top);
    fillPath.closeSubPath();

    g.setColour (fill);
    g.fillPath (fillPath);
    g.setColour (line);
    strokeTrace (g, 1.3f);
}

void ScopeComponent::sampleSmoothTraceOnGrid (const juce::Point<float>* p, int count, float scale, float start, int n,
                                              float* y) noexcept
{
    const auto quad = [] (float from, float control, float to, float t) {
        const float u = 1.0f - t;
        return u * u * from + 2.0f * t * u * control + t * t * to;
    };
    const int last = count - 1;
    const float span = 2.0f * (float) last;
    // Places in device pixels from the first point: sums of half pixels.
    const float deviceSpan = span * scale;
    const auto place = [&] (int s) { return std::clamp (start + 0.5f * (float) s, 0.0f, deviceSpan); };
    if (count == 2)
    {
        for (int s = 0; s < n; ++s)
            y[s] = p[0].y + (p[1].y - p[0].y) * (place (s) / scale) / 2.0f;
        return;
    }

    // The samples go left to right, and so through the segments: the first (1) from point 0 to
    // the midpoint of points 1 and 2, three columns along which x moves as 4t - t^2; the others
    // (i) from midpoint to midpoint around point i, two columns each, x moving evenly with t;
    // the last (count - 1) straight from the midpoint of the last two points to the last, one
    // column. A middle segment's t is taken from the device pixels since its start.
    int segment = 1;
    const auto segmentEnd = [last, span] (int i) { return i == 1 ? 3.0f : i == last ? span : 2.0f * (float) i + 1.0f; };
    for (int s = 0; s < n; ++s)
    {
        const float device = place (s);
        while (segment < last && device > segmentEnd (segment) * scale)
            ++segment;
        if (segment == 1)
        {
            y[s] = quad (p[0].y, p[1].y, (p[1].y + p[2].y) * 0.5f, 2.0f - std::sqrt (4.0f - device / scale));
        }
        else if (segment == last)
        {
            const float from = (p[last - 1].y + p[last].y) * 0.5f;
            y[s] = from + (p[last].y - from) * (device / scale - (span - 1.0f));
        }
        else
        {
            const int i = segment;
            y[s] = quad ((p[i - 1].y + p[i].y) * 0.5f, p[i].y, (p[i].y + p[i + 1].y) * 0.5f,
                         (device - (2.0f * (float) i - 1.0f) * scale) / (2.0f * scale));
        }
    }
}

TraceLayer::Columns ScopeComponent::sampleTraceInto (const TraceLayer& layer, int m)
{
    // Only the columns being drawn, each sampled as a whole draw samples it.
    const auto* points = tracePoints.data();
    const auto columns = layer.drawnOf (layer.columnsOver (points[0].x, points[m - 1].x));
    const int n = 2 * columns.count + 1;
    if (curveSamples.size() < (size_t) n)
        curveSamples.resize ((size_t) n); // only when the device's scale grew
    const float scale = layer.getGrid().scale.x;
    sampleSmoothTraceOnGrid (points, m, scale, columns.deviceStart - points[0].x * scale, n, curveSamples.data());
    return columns;
}

void ScopeComponent::drawTimeGrid (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (palette::divider.withAlpha (0.55f));
    forEachSecondBar (area, [&] (int x) { g.fillRect (x, area.getY(), 1, area.getHeight()); });
}

template <typename Bar>
void ScopeComponent::forEachSecondBar (juce::Rectangle<int> area, Bar&& bar) const
{
    const double s = secondsPerEntry();
    if (s <= 0.0 || 1.0 / s < 8.0)
        return;

    // One bar per second back from the newest entry, each on the nearest whole column.
    const double columnsPerSecond = 1.0 / s;
    const double right = area.getRight(), oldest = right - drawCount;
    for (double x = right - columnsPerSecond; x > oldest; x -= columnsPerSecond)
        bar (juce::roundToInt (x));
}

void ScopeComponent::drawTriggerMarkers (juce::Graphics& g, juce::Rectangle<int> area, int band)
{
    const auto col = onPlot (bandColourOf (band), 3.0f);
    const int x0 = area.getRight() - drawCount;
    for (int i = 0; i < drawCount; ++i)
    {
        if (! history[(size_t) i].bands[(size_t) band].triggered)
            continue;
        g.setColour (col.withAlpha (0.6f));
        g.fillRect (x0 + i, area.getY(), 1, area.getHeight());
        g.setColour (col.withAlpha (0.95f));
        g.fillRect (x0 + i - 1, area.getY(), 3, 3);
    }
}

void ScopeComponent::drawLegend (juce::Graphics& g, juce::Rectangle<int> lane, int band, juce::Colour c, bool first)
{
    const size_t name = (bandEnabled[(size_t) band] ? bandName : offName) + index (band);
    const std::array<std::pair<size_t, juce::Colour>, 4> items { { { name, c },
                                                                   { inText, palette::inputTrace.brighter (0.35f) },
                                                                   { outText, c },
                                                                   { gainText, palette::wellText } } };
    size_t shown = 0;
    const int total = legendLength (lane, band, first, &shown);

    // Only a lane narrower than its first item needs a clip: it costs a saved state.
    std::optional<juce::Graphics::ScopedSaveState> clipped;
    if (total > lane.getWidth() - 4)
    {
        clipped.emplace (g);
        g.reduceClipRegion (lane);
    }

    g.setColour (palette::well);
    g.fillRect (lane.getX() + 4, lane.getY() + 3, total, (int) legendHeight);

    g.setFont (font);
    const auto textColour = onPlot (palette::textDim, 4.5f);
    float x = (float) lane.getX() + 10.0f;
    for (size_t i = 0; i < shown; ++i)
    {
        const auto [text, colour] = items[i];
        const int w = legendWidths[text];
        g.setColour (onPlot (colour, 3.0f));
        g.fillRect (x, (float) lane.getY() + 7.5f, 4.0f, 4.0f);
        g.setColour (textColour);
        g.drawText (legendTexts[text], juce::Rectangle<float> (x + 7.0f, (float) lane.getY() + 3.0f, (float) w + 2.0f, legendHeight),
                    juce::Justification::centredLeft, false);
        x += (float) w + 18.0f;
    }
}

//==============================================================================
int ScopeComponent::laneAt (juce::Point<int> position) const
{
    for (int b = 0; b < 3; ++b)
    {
        const auto& lane = lanes[(size_t) b];
        if (lane.getWidth() > 0 && lane.getHeight() > 0 && lane.contains (position))
            return b;
    }
    return -1;
}

void ScopeComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! onBandClicked)
        return;
    if (const int band = laneAt (e.getPosition()); band >= 0)
        onBandClicked (band);
}

void ScopeComponent::mouseMove (const juce::MouseEvent& e)
{
    const bool overLane = onBandClicked && laneAt (e.getPosition()) >= 0;
    setMouseCursor (overLane ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}
