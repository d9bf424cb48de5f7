/*
 * Turns mouse presses into host parameter changes and draws the resulting curve under a moving
 * playhead. Points are read back from the bound parameters whenever they are needed, so
 * automation, undo and the mouse all meet there. A press opens a gesture, drags write inside it
 * and endGestures closes it; adding, removing or stepping points instead builds a new list for
 * setPoints, which first closes whatever is open. Painting goes from paths to an image to tiles,
 * rebuilt only when their sources change, and the playhead and handles are drawn on top each time.
 */
#include "CurveEditor.h"

#include "PemoSkivLookAndFeel.h"
#include "SkivPalette.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace palette = skiv::palette;

namespace
{
// Fills the slots behind the last point. It has to satisfy isEndMarker, or the unused slots would
// count as points.
constexpr CurvePoint sparePoint { 1.0f, 1.0f, 0.0f };
// gridDivisions scales by 7 and clamps to 0..7 to index these eight entries, so a change in their
// number must be made there too.
constexpr int gridTable[] = { 1, 2, 4, 8, 12, 16, 24, 32 };

// Both coordinates must be at the top, so (1, 0.5) is still a point. The small margin absorbs
// rounding from the parameters' conversion to and from 0..1; the curvature plays no part.
bool isEndMarker (CurvePoint point) noexcept
{
    return point.x >= 0.9999f && point.y >= 0.9999f;
}
} // namespace

CurveEditor::CurveEditor (PemoSkivProcessor& p) : processor (p), gridParam (p.getParameterTree().getParameter ("curve_grid"))
{
    // The well covers every pixel: nothing behind needs painting when the playhead moves.
    setOpaque (true);
    // No gesture can be open yet: both drag indices start at -1, so the endGestures inside does
    // nothing here.
    bindToBand (processor.getSelectedBand());
}

CurveEditor::~CurveEditor()
{
    endGestures();
}

void CurveEditor::bindToBand (int newBand)
{
    // Must come before the pointers are replaced: endGestures looks up the dragged slot in these
    // arrays, and would otherwise end gestures on the new band's parameters and leave the old
    // band's open.
    endGestures();
    band = newBand;
    auto& tree = processor.getParameterTree();
    for (int slot = 0; slot < numCurvePoints; ++slot)
    {
        const auto* suffix = bandSuffix (band);
        xParams[(size_t) slot] = tree.getParameter (pointXParameterId (slot) + suffix);
        yParams[(size_t) slot] = tree.getParameter (pointYParameterId (slot) + suffix);
        cParams[(size_t) slot] = tree.getParameter (pointCParameterId (slot) + suffix);
    }
    // Needed even if both bands hold equal points: refreshPlayhead compares values only, and the
    // colours are looked up by band.
    repaint();
}

void CurveEditor::setPlayhead (float phase, float level)
{
    playheadPhase = phase;
    playheadLevel = level;
}

void CurveEditor::refreshPlayhead (float phase, float level)
{
    const auto values = pointValues();
    // Exact comparison of normalised values, so the smallest parameter change repaints the graph.
    // That repaint covers both playhead areas, hence the early return.
    if (values != shownPoints)
    {
        shownPoints = values;
        setPlayhead (phase, level);
        repaint();
        return;
    }
    // A playhead that stands still costs no repaint.
    if (phase == playheadPhase && level == playheadLevel)
        return;

    // Taken before setPlayhead, because playheadArea reads the members that call overwrites;
    // later, the old line would stay on screen.
    const auto from = playheadArea();
    setPlayhead (phase, level);
    for (const auto& area : playheadStep (from, playheadArea()))
        repaint (area);
}

CurveEditor::PointValues CurveEditor::pointValues() const
{
    PointValues values;
    for (size_t slot = 0; slot < (size_t) numCurvePoints; ++slot)
    {
        const auto read = [] (const Parameter* parameter) { return parameter != nullptr ? parameter->getValue() : 1.0f; };
        // Three neighbouring entries per slot: slot 2 fills 6, 7 and 8. The values stay
        // normalised, since they serve only to detect change.
        values[3 * slot] = read (xParams[slot]);
        values[3 * slot + 1] = read (yParams[slot]);
        values[3 * slot + 2] = read (cParams[slot]);
    }
    return values;
}

juce::Rectangle<int> CurveEditor::playheadArea() const
{
    // The 1 px line over the plot's height and the 6 px dot, each with a pixel of anti-aliasing.
    const auto plot = plotArea();
    const float x = plot.getX() + plot.getWidth() * playheadPhase;
    // Must match the shapes paint draws, or a moving playhead leaves traces. With the line at x
    // 100 the dot spans 97 to 103, and the extra pixel makes it 96 to 104. At level 1 the dot also
    // reaches 3 px above the plot.
    const auto dot = juce::Rectangle<float> (6.0f, 6.0f).withCentre (toScreen (playheadPhase, playheadLevel));
    return juce::Rectangle<float> (x, plot.getY(), 1.0f, plot.getHeight()).getUnion (dot).expanded (1.0f).getSmallestIntegerContainer();
}

juce::RectangleList<int> CurveEditor::playheadStep (juce::Rectangle<int> from, juce::Rectangle<int> to)
{
    // A slow cycle steps a few pixels a frame; a fast one, a wrap or a jump lands far away.
    constexpr int nearGap = 32;
    juce::RectangleList<int> area;
    // From 96..104 the widened range is 64..136: a new area starting at 120 joins the old one in a
    // single rectangle, one starting at 200 stays separate. Separate areas can't overlap, so
    // nothing needs merging.
    if (from.getHorizontalRange().expanded (nearGap).intersects (to.getHorizontalRange()))
        area.addWithoutMerging (from.getUnion (to));
    else
    {
        area.addWithoutMerging (from);
        area.addWithoutMerging (to);
    }
    return area;
}

//==============================================================================
CurvePoint CurveEditor::getPoint (int slot) const
{
    const auto read = [] (const Parameter* parameter) {
        // A missing parameter reads as 1, so a slot without parameters looks like the end marker
        // and ends the curve.
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 1.0f;
    };
    const auto i = (size_t) slot;
    return { read (xParams[i]), read (yParams[i]), read (cParams[i]) };
}

void CurveEditor::setPoint (int slot, CurvePoint point)
{
    // Only what moves is written: a drag keeps the curvature, and the first point keeps x 0.
    const auto write = [] (Parameter* parameter, float value) {
        if (parameter == nullptr)
            return;
        const float normalised = parameter->convertTo0to1 (value);
        // Skips writes that change nothing. The gesture around a point drag covers x and y only,
        // so callers pass the point's present curvature back in.
        if (normalised != parameter->getValue())
            parameter->setValueNotifyingHost (normalised);
    };
    const auto i = (size_t) slot;
    write (xParams[i], point.x);
    write (yParams[i], point.y);
    write (cParams[i], point.c);
}

// Counted afresh on each call, because automation or undo can move the end marker at any time. If
// slot 5 is the first at the marker, the count is 5.
int CurveEditor::pointCount() const
{
    for (int slot = 0; slot < numCurvePoints; ++slot)
        if (isEndMarker (getPoint (slot)))
            return slot;
    return numCurvePoints;
}

std::vector<CurvePoint> CurveEditor::getPoints() const
{
    std::vector<CurvePoint> points;
    points.reserve (numCurvePoints);
    for (int slot = 0; slot < numCurvePoints; ++slot)
    {
        const auto point = getPoint (slot);
        // Stops where pointCount stops, so an index in this list is also the slot number;
        // removePoint depends on that.
        if (isEndMarker (point))
            break;
        points.push_back (point);
    }
    return points;
}

int CurveEditor::gridDivisions() const
{
    if (gridParam == nullptr)
        return 4;
    // The normalised value spreads eight choices over 0..1, so choice 3 arrives as 3/7, rounds
    // back to 3 and gives 8 cells. Rounding rather than truncating keeps a value just under 3/7
    // from falling to choice 2.
    const int index = std::clamp ((int) std::lround (7.0f * gridParam->getValue()), 0, 7);
    return gridTable[index];
}

//==============================================================================
void CurveEditor::setPoints (const std::vector<CurvePoint>& points)
{
    if (points.empty())
        return;

    // writeSlots opens gestures of its own, possibly on the parameters being dragged, so the
    // drag's gesture must be closed first.
    endGestures();
    writeSlots (points);
    repaint();
}

void CurveEditor::writeSlots (const std::vector<CurvePoint>& points)
{
    struct Change
    {
        Parameter* parameter;
        float target;
    };
    // Room for the worst case, all three parameters of all 32 slots. Each is considered once, so
    // numChanges can't pass the end.
    std::array<Change, 3 * numCurvePoints> changes;
    size_t numChanges = 0;

    const auto consider = [&] (Parameter* parameter, float value) {
        if (parameter == nullptr)
            return;
        const float target = parameter->convertTo0to1 (value);
        // Differences this small come from rounding in the conversion and would otherwise give the
        // host an edit where nothing moved.
        if (std::abs (target - parameter->getValue()) > 1.0e-7f)
            changes[numChanges++] = { parameter, target };
    };

    // Points past the last slot are ignored.
    const int n = std::min ((int) points.size(), numCurvePoints);
    for (int slot = 0; slot < numCurvePoints; ++slot)
    {
        auto target = slot < n ? points[(size_t) slot] : sparePoint;
        // Clamped before consider converts it, since convertTo0to1 expects a value inside the
        // parameter's range.
        target = { std::clamp (target.x, 0.0f, 1.0f), std::clamp (target.y, 0.0f, 1.0f), std::clamp (target.c, -1.0f, 1.0f) };
        const auto i = (size_t) slot;
        consider (xParams[i], target.x);
        consider (yParams[i], target.y);
        consider (cParams[i], target.c);
    }

    // The host sees every changed parameter's gesture open before the first write, so the
    // whole curve lands as one edit.
    for (size_t k = 0; k < numChanges; ++k)
        changes[k].parameter->beginChangeGesture();
    for (size_t k = 0; k < numChanges; ++k)
        changes[k].parameter->setValueNotifyingHost (changes[k].target);
    // Ended only after the last write, so the gestures overlap for the whole edit. With no
    // changes, all three loops do nothing.
    for (size_t k = 0; k < numChanges; ++k)
        changes[k].parameter->endChangeGesture();
}

void CurveEditor::flushParameterTree()
{
    // Writes the parameter values into the tree now, so the undo manager records them under
    // the transaction open at this moment rather than whichever is open at the next flush.
    processor.getParameterTree().copyState();
}

void CurveEditor::addPoint (float x, float y)
{
    auto points = getPoints();
    if ((int) points.size() >= numCurvePoints)
        return;

    // Finds the first point strictly to the right, which keeps the list sorted and puts a new
    // point behind those at the same x. With points at 0, 0.5 and 1, a new one at 0.5 becomes slot
    // 2.
    const auto after = std::find_if (points.begin(), points.end(), [x] (const CurvePoint& p) { return p.x > x; });
    // Points behind the new one move up a slot, so setPoints rewrites their parameters too.
    points.insert (after, { x, y, 0.0f });
    setPoints (points);
    flushParameterTree();
}

void CurveEditor::removePoint (int slot)
{
    auto points = getPoints();
    // The first point can't be removed, and at least two always remain. A slot outside the list is
    // ignored.
    if (slot <= 0 || slot >= (int) points.size() || points.size() <= 2)
        return;

    // Later points move down: removing slot 2 of 5 puts slots 3 and 4 into 2 and 3, and slot 4
    // becomes spare.
    points.erase (points.begin() + slot);
    setPoints (points);
    flushParameterTree();
}

void CurveEditor::paintSquareStep (float x, float y)
{
    const auto step = makeSquareStep (getPoints(), gridDivisions(), x, y);
    // Leaves before a transaction is begun, so a click that yields no step adds nothing to the
    // undo history.
    if (step.empty())
        return;

    // Begun before the write, so the step is recorded under its own name and apart from earlier
    // edits.
    processor.getUndoManager().beginNewTransaction ("Square");
    setPoints (step);
    // Before the editor starts its catch-all transaction for this click, or the step would be
    // recorded under that one's empty name.
    flushParameterTree();
}

//==============================================================================
void CurveEditor::beginPointGesture (int slot)
{
    // Opens x and y together, since one drag moves both. endPointGesture must close the same pair.
    for (auto* parameter : { xParams[(size_t) slot], yParams[(size_t) slot] })
        if (parameter != nullptr)
            parameter->beginChangeGesture();
}

void CurveEditor::endPointGesture (int slot)
{
    for (auto* parameter : { xParams[(size_t) slot], yParams[(size_t) slot] })
        if (parameter != nullptr)
            parameter->endChangeGesture();
}

// May be called at any time and repeatedly: the indices return to -1 once the gestures are closed,
// so none is ended twice. A press sets at most one of the two.
void CurveEditor::endGestures()
{
    if (draggedPoint >= 0)
        endPointGesture (draggedPoint);
    if (curveSegment >= 0 && cParams[(size_t) curveSegment] != nullptr)
        cParams[(size_t) curveSegment]->endChangeGesture();
    draggedPoint = -1;
    curveSegment = -1;
}

//==============================================================================
juce::Rectangle<float> CurveEditor::plotArea() const
{
    const auto b = getLocalBounds().toFloat();
    // The size stops at zero: a component 200 by 20 gives a plot of 176 by 0, which hasPlot
    // rejects.
    return { b.getX() + 12.0f, b.getY() + 12.0f, std::max (0.0f, b.getWidth() - 24.0f), std::max (0.0f, b.getHeight() - 24.0f) };
}

bool CurveEditor::hasPlot() const
{
    const auto plot = plotArea();
    return plot.getWidth() > 0.0f && plot.getHeight() > 0.0f;
}

juce::Point<float> CurveEditor::toScreen (float x, float y) const
{
    const auto plot = plotArea();
    // Screen y runs downwards and levels upwards. In a component 124 px high the plot spans 12 to
    // 112, so level 0.75 lands at 12 + 100 - 75 = 37, and yFromScreen takes 37 back to 0.75.
    return { plot.getX() + plot.getWidth() * x, plot.getY() + plot.getHeight() - plot.getHeight() * y };
}

float CurveEditor::xFromScreen (float px) const
{
    const auto plot = plotArea();
    // Divides by the plot's width, so callers check hasPlot first; yFromScreen needs the same for
    // the height. Positions outside the plot clamp to its edge.
    return std::clamp ((px - plot.getX()) / plot.getWidth(), 0.0f, 1.0f);
}

float CurveEditor::yFromScreen (float py) const
{
    const auto plot = plotArea();
    return std::clamp ((plot.getBottom() - py) / plot.getHeight(), 0.0f, 1.0f);
}

int CurveEditor::pointAt (juce::Point<float> position) const
{
    int nearest = -1;
    // The reach in pixels, wider than the drawn handle's 5 px radius. A point must be strictly
    // nearer to win, so of two at equal distance the lower slot is taken.
    float nearestDistance = 10.0f;
    const int n = pointCount();
    for (int slot = 0; slot < n; ++slot)
    {
        const auto point = getPoint (slot);
        const float distance = toScreen (point.x, point.y).getDistanceFrom (position);
        if (distance < nearestDistance)
        {
            nearest = slot;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// Both ends of a segment count, so an x on a shared point belongs to the earlier segment. With
// points at 0, 0.25 and 0.75, x 0.25 gives 0, 0.5 gives 1 and 0.9 gives 2, the last point's own
// slot. With no points it gives 0, still a valid index.
int CurveEditor::segmentAt (float x) const
{
    const int n = pointCount();
    for (int i = 0; i + 1 < n; ++i)
        if (getPoint (i).x <= x && x <= getPoint (i + 1).x)
            return i;
    return n - 1 > 0 ? n - 1 : 0;
}

//==============================================================================
void CurveEditor::mouseDown (const juce::MouseEvent& e)
{
    // An empty plot has no mapping: nothing a press there could mean reaches a parameter.
    if (! hasPlot())
        return;

    // A previous press may have ended without a mouse-up reaching the editor.
    endGestures();

    // Tested before the points, so an Alt-click on a handle paints a step instead of starting a
    // drag. Returning leaves both indices at -1, and the drags that follow change nothing.
    if (e.mods.isAltDown())
    {
        paintSquareStep (xFromScreen (e.position.x), yFromScreen (e.position.y));
        return;
    }

    const int point = pointAt (e.position);
    if (point >= 0)
    {
        draggedPoint = point;
        beginPointGesture (point);
        return;
    }

    curveSegment = segmentAt (xFromScreen (e.position.x));
    // The start value and position are kept so that each drag works from the total distance;
    // adding up small moves would gather rounding and lose travel at the limits.
    curveStartValue = getPoint (curveSegment).c;
    curveStartY = e.y;
    if (auto* c = cParams[(size_t) curveSegment])
        c->beginChangeGesture();
}

void CurveEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (! hasPlot())
        return;

    if (draggedPoint >= 0)
    {
        const int a = draggedPoint;
        // The neighbours' x are the limits, and reaching them is allowed: between 0.25 and 0.5, a
        // mouse at 0.7 puts the point at 0.5. Keeping the order is what lets a slot number stand
        // for a place along the curve.
        const float lower = a > 0 ? getPoint (a - 1).x : 0.0f;
        const float upper = a < pointCount() - 1 ? getPoint (a + 1).x : 1.0f;
        const float x = a == 0 ? 0.0f : std::clamp (xFromScreen (e.position.x), lower, upper);
        setPoint (a, { x, yFromScreen (e.position.y), getPoint (a).c });
    }
    else if (curveSegment >= 0)
    {
        const int s = curveSegment;
        const float level = getPoint (s).y;
        // Behind the last point lies the end marker at level 1; slot 31 has no slot behind it, so
        // the same level is used.
        const float nextLevel = s + 1 < numCurvePoints ? getPoint (s + 1).y : 1.0f;
        // Dragging up always bows the segment up, whichever way it runs.
        const float sign = nextLevel >= level ? -1.0f : 1.0f;
        // On a rising segment, 75 px up from curvature 0 gives -75 / 150 * -1 = 0.5; on a falling
        // one, -0.5. Starting at 0.8 the same drag would reach 1.3 and stops at 1.
        const float curvature = std::clamp (curveStartValue + (float) (e.y - curveStartY) / pixelsPerCurvature * sign, -1.0f, 1.0f);
        if (auto* c = cParams[(size_t) s])
            c->setValueNotifyingHost (c->convertTo0to1 (curvature));
    }
    repaint();
}

void CurveEditor::mouseUp (const juce::MouseEvent&)
{
    endGestures();
    // The dragged handle has its own outline colour, which must go once the index is cleared.
    repaint();
}

void CurveEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! hasPlot())
        return;

    const int point = pointAt (e.position);
    if (point >= 0)
        removePoint (point);
    else
        addPoint (xFromScreen (e.position.x), yFromScreen (e.position.y));
}

//==============================================================================
void CurveEditor::updateCurvePaths (float pixelScale)
{
    const auto plot = plotArea();
    const auto values = pointValues();
    // Everything the paths depend on is compared here. A new input must join this test and the
    // copies below, or paints would go on using old paths.
    if (pathBand == band && pathPlot == plot && pathPixelScale == pixelScale && pathPoints == values)
        return;
    pathBand = band;
    pathPlot = plot;
    pathPixelScale = pixelScale;
    pathPoints = values;
    // Tells paintGraphFromImage that its image is out of date. Only that method clears the flag,
    // so a rebuild during a direct paint is still noticed later.
    pathsRebuilt = true;

    // The engine's own evaluation, so the line is exactly what the audio thread applies.
    const auto& model = processor.getEngine().curveModel (band);
    const float left = plot.getX(), width = plot.getWidth();
    // About one segment per pixel, but at least 64, so a narrow plot still gets a smooth line.
    const int n = std::max (64, (int) width);
    curvePath.clear();
    fillPath.clear();
    // Runs to n inclusive, so the last point is at phase 1 exactly and the line meets the plot's
    // right edge.
    for (int i = 0; i <= n; ++i)
    {
        const float phase = (float) i / (float) n;
        const auto point = toScreen (phase, model.evaluate (phase));
        if (i == 0)
        {
            curvePath.startNewSubPath (point);
            fillPath.startNewSubPath (point);
        }
        else
        {
            curvePath.lineTo (point);
            fillPath.lineTo (point);
        }
    }
    fillPath.lineTo (left + width, plot.getBottom());
    fillPath.lineTo (left, plot.getBottom());
    fillPath.closeSubPath();

    strokedCurve.clear();
    // Stroked once here, so that paints only fill the outline. The pixel scale sets how finely its
    // curves are divided on dense displays.
    juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (strokedCurve, curvePath, {}, pixelScale);
}

void CurveEditor::paintGraph (juce::Graphics& g, float pixelScale)
{
    // Covers the whole component, as its opaque flag promises, and overwrites the old contents
    // when the image is reused.
    g.fillAll (palette::well);

    const auto bandColour = PemoSkivLookAndFeel::bandColour (band);
    const auto stroke = PemoSkivLookAndFeel::ensureContrast (bandColour, palette::well, 3.0f);
    const auto plot = plotArea();
    const float left = plot.getX(), top = plot.getY(), width = plot.getWidth(), height = plot.getHeight();

    g.setColour (palette::divider);
    const int divisions = gridDivisions();
    // Starts at 1 because the frame draws the outer edges: 8 cells need 7 lines, and a single cell
    // needs none.
    for (int i = 1; i < divisions; ++i)
        g.drawVerticalLine (juce::roundToInt (left + (float) i * width / (float) divisions), top, plot.getBottom());
    for (int i = 1; i <= 3; ++i)
        g.drawHorizontalLine (juce::roundToInt (top + (float) i * height * 0.25f), left, plot.getRight());
    g.drawRect (plot, 1.0f);

    updateCurvePaths (pixelScale);
    g.setColour (bandColour.withAlpha (0.12f));
    g.fillPath (fillPath);
    g.setColour (stroke);
    g.fillPath (strokedCurve);
}

void CurveEditor::paintGraphFromImage (juce::Graphics& g, const PixelGrid& grid)
{
    const auto bandColour = PemoSkivLookAndFeel::bandColour (band);
    // Collects what paintGraph uses besides the paths. Anything new it draws with has to be added
    // here, or the image won't be redrawn when that changes.
    const GraphLook look { grid.pixelsTouched (getLocalBounds().toFloat()),
                           grid.scale,
                           grid.origin,
                           palette::well,
                           palette::divider,
                           bandColour,
                           PemoSkivLookAndFeel::ensureContrast (bandColour, palette::well, 3.0f),
                           gridDivisions() };
    // The paths follow the points, built for the window's scale; the image follows them and
    // the look.
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Called before the test below, since it may set pathsRebuilt.
    updateCurvePaths (pixelScale);
    if (! graphImage.isValid() || look != graphLook || pathsRebuilt)
    {
        if (! graphImage.isValid() || graphImage.getWidth() != look.pixels.getWidth() || graphImage.getHeight() != look.pixels.getHeight())
            graphImage = juce::Image (juce::Image::ARGB, std::max (look.pixels.getWidth(), 1), std::max (look.pixels.getHeight(), 1), true,
                                      juce::SoftwareImageType());
        graphLook = look;
        // The same transform as the window's, less whole pixels: the renderer covers the same
        // shares of every pixel.
        juce::Graphics ig (graphImage);
        // Only the fraction of a pixel remains of the origin: at 10.5, with the pixels starting at
        // 10, the drawing is shifted by 0.5.
        ig.addTransform (juce::AffineTransform::scale (grid.scale.x, grid.scale.y)
                             .translated (grid.origin.x - (float) look.pixels.getX(), grid.origin.y - (float) look.pixels.getY()));
        paintGraph (ig, pixelScale);
        pathsRebuilt = false;
        cutGraphIntoTiles();
    }

    // Restores the transform and the resampling quality on return, since paint goes on in the
    // component's coordinates.
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (grid.deviceToLocal());
    // Image and device pixels match one to one here, so there is nothing to interpolate.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // Only the tiles the clip's own rectangles reach: a playhead step's clip spans from the
    // old line to the new one, and the renderer's cost for an image is by its rows, wherever
    // the clip lets it draw.
    // The tiles' places come from their number: a tile's own image is touched only to draw it.
    const int width = graphImage.getWidth(), height = graphImage.getHeight();
    for (size_t t = 0; t < graphTiles.size(); ++t)
    {
        const int x = look.pixels.getX() + (int) t * graphTileWidth;
        // The last tile may be narrower: a width of 100 gives tiles of 32, 32, 32 and 4. Its true
        // width keeps the clip test exact.
        const int w = std::min (graphTileWidth, width - (int) t * graphTileWidth);
        if (g.clipRegionIntersects ({ x, look.pixels.getY(), w, height }))
            g.drawImageAt (graphTiles[t], x, look.pixels.getY());
    }
}

void CurveEditor::cutGraphIntoTiles()
{
    const int width = graphImage.getWidth(), height = graphImage.getHeight();
    // Rounds up, so leftover columns get a tile: (100 + 31) / 32 is 4.
    graphTiles.resize ((size_t) ((width + graphTileWidth - 1) / graphTileWidth));
    const juce::Image::BitmapData from (graphImage, juce::Image::BitmapData::readOnly);
    for (size_t t = 0; t < graphTiles.size(); ++t)
    {
        const int x = (int) t * graphTileWidth, w = std::min (graphTileWidth, width - x);
        auto& tile = graphTiles[t];
        // Tiles of the right size are reused. A new one needn't be cleared, because the loop below
        // overwrites its rows in full.
        if (! tile.isValid() || tile.getWidth() != w || tile.getHeight() != height)
            tile = juce::Image (graphImage.getFormat(), w, height, false, juce::SoftwareImageType());
        juce::Image::BitmapData to (tile, juce::Image::BitmapData::writeOnly);
        // Copied row by row, because the rows of the wide image and of the tile are different
        // distances apart in memory. Both share one pixel format, so the bytes need no conversion.
        for (int y = 0; y < height; ++y)
            std::memcpy (to.getLinePointer (y), from.getPixelPointer (x, y), (size_t) (w * from.pixelStride));
    }
}

void CurveEditor::paint (juce::Graphics& g)
{
    // Without a plot or a known pixel grid, the graph is drawn directly and the image is left
    // alone.
    if (const auto grid = hasPlot() ? PixelGrid::of (*this, g) : std::nullopt)
        paintGraphFromImage (g, *grid);
    else
        paintGraph (g, g.getInternalContext().getPhysicalPixelScaleFactor());

    const auto bandColour = PemoSkivLookAndFeel::bandColour (band);
    const auto stroke = PemoSkivLookAndFeel::ensureContrast (bandColour, palette::well, 3.0f);
    const auto plot = plotArea();
    const float left = plot.getX(), top = plot.getY(), width = plot.getWidth(), height = plot.getHeight();

    // The line and dot must stay within playheadArea, the only part refreshPlayhead repaints while
    // the points are unchanged.
    const float playheadX = left + width * playheadPhase;
    g.setColour (palette::playhead.withAlpha (0.35f));
    g.fillRect (juce::Rectangle<float> (playheadX, top, 1.0f, height));
    g.setColour (palette::wellText);
    g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (toScreen (playheadPhase, playheadLevel)));

    const auto handle = PemoSkivLookAndFeel::ensureContrast (palette::handleFill, palette::well, 3.0f);
    const int count = pointCount();
    for (int slot = 0; slot < count; ++slot)
    {
        const auto point = getPoint (slot);
        // The 2 px outline is centred on the circle's edge and reaches 6 px from the middle; the
        // 1.5 px margin in the test below covers that and leaves half a pixel for anti-aliasing.
        const auto circle = juce::Rectangle<float> (10.0f, 10.0f).withCentre (toScreen (point.x, point.y));
        // The renderer skips a shape only outside the clip's bounds, which a playhead step's
        // strips span from the old line to the new.
        if (! g.clipRegionIntersects (circle.expanded (1.5f).getSmallestIntegerContainer()))
            continue;
        g.setColour (handle);
        g.fillEllipse (circle);
        g.setColour (slot == draggedPoint ? palette::wellText : stroke);
        g.drawEllipse (circle, 2.0f);
    }
}
