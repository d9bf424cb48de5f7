#pragma once

#include "CurvePoints.h"
#include "PemoSkivProcessor.h"
#include "PixelGrid.h"

#include <array>
#include <vector>

// The graph on which the user draws the selected band's gain curve: up to 32 breakpoints, x
// the position in the cycle, y the level, each with the curvature of the segment it starts.
// The curve has no storage of its own: every point is three host parameters of the band
// (skiv_point_x_<n>, skiv_point_y_<n>, skiv_point_c_<n>), so every edit is a parameter change
// the host can automate and undo, and the line drawn is the engine's own evaluation of them.
//
// Mouse: drag a point to move it (the first stays at x 0, none passes its neighbours); drag
// empty space up or down to bend the segment under it (150 px per unit of curvature);
// double-click a point to remove it or empty space to add one; Alt-click paints a flat step
// over the grid cell under the mouse, as the undo step "Square".
class CurveEditor : public juce::Component
{
public:
    explicit CurveEditor (PemoSkivProcessor& processor);
    // Ends a drag whose mouse-up never came.
    ~CurveEditor() override;

    // Ends any gesture in progress and binds the band's 96 point parameters.
    void bindToBand (int band);
    int getBand() const noexcept { return band; }

    // The live playhead; the caller repaints.
    void setPlayhead (float phase, float level);
    // One editor tick: moves the playhead and repaints only what changed, the playhead's old
    // and new areas, or the whole graph when the band's points changed (host automation, undo,
    // a loaded state).
    void refreshPlayhead (float phase, float level);
    // The area the playhead's line and its dot cover.
    juce::Rectangle<int> playheadArea() const;
    // What a step of the playhead from one area to another repaints: one rectangle over both
    // where they lie near each other, else the two. Every area a window repaints costs a clear,
    // a copy to the screen and its completion of its own, which is more than the few columns
    // between two near steps cost.
    static juce::RectangleList<int> playheadStep (juce::Rectangle<int> from, juce::Rectangle<int> to);

    // The points before the end marker, in slot order.
    std::vector<CurvePoint> getPoints() const;
    // Replaces the curve: at most 32 points, values clamped to their ranges, the rest of the
    // slots at (1, 1, 0). Only parameters that change are written, each inside a gesture, all
    // gestures begun before the first write; an empty list or the same curve changes nothing.
    // The caller names the undo transaction first.
    void setPoints (const std::vector<CurvePoint>& points);

    // The number of points: the index of the first slot at (1, 1) (the end marker), else 32.
    int pointCount() const;
    // The grid the global "curve_grid" chooses: 1, 2, 4, 8, 12, 16, 24 or 32 cells.
    int gridDivisions() const;

    // The plot: the bounds less 12 px on every side, and its mapping to curve coordinates.
    juce::Rectangle<float> plotArea() const;
    juce::Point<float> toScreen (float x, float y) const;
    float xFromScreen (float px) const;
    float yFromScreen (float py) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    static constexpr float pixelsPerCurvature = 150.0f;

private:
    using Parameter = juce::RangedAudioParameter;

    CurvePoint getPoint (int slot) const;
    void setPoint (int slot, CurvePoint point);
    int pointAt (juce::Point<float> position) const;
    int segmentAt (float x) const;
    bool hasPlot() const;

    void addPoint (float x, float y);
    void removePoint (int slot);
    void paintSquareStep (float x, float y);
    void writeSlots (const std::vector<CurvePoint>& points);
    void flushParameterTree();

    void beginPointGesture (int slot);
    void endPointGesture (int slot);
    void endGestures();

    PemoSkivProcessor& processor;
    int band = Band::Mid;
    std::array<Parameter*, numCurvePoints> xParams {}, yParams {}, cParams {};
    // The global grid, looked up once: every paint reads it.
    Parameter* gridParam = nullptr;

    float playheadPhase = 0.0f;
    float playheadLevel = 1.0f;
    // The point values as the last refreshPlayhead saw them.
    std::array<float, 3 * numCurvePoints> shownPoints {};

    int draggedPoint = -1;
    int curveSegment = -1;
    float curveStartValue = 0.0f;
    int curveStartY = 0;

    using PointValues = std::array<float, 3 * numCurvePoints>;
    // The normalised values of the band's 96 point parameters (1 for a missing one).
    PointValues pointValues() const;
    // Builds the curve's paths again when the points, the plot or the pixel scale changed since
    // the last time.
    void updateCurvePaths (float pixelScale);

    // The line (and its stroked outline) and the fill under it, kept between paints for the
    // points and plot they were built for: a playhead step repaints a few columns only, and
    // painting allocates nothing of its own once the paths have grown.
    juce::Path curvePath, fillPath, strokedCurve;
    PointValues pathPoints {};
    juce::Rectangle<float> pathPlot;
    float pathPixelScale = 0.0f;
    int pathBand = -1;
    bool pathsRebuilt = true;

    // What lies under the playhead (the well, the grid and the curve with its fill), drawn
    // once into the device's pixels where they are known and copied from there while only the
    // playhead moves: its strips would otherwise rebuild the edge tables of the whole curve.
    struct GraphLook
    {
        juce::Rectangle<int> pixels;
        juce::Point<float> scale, origin;
        juce::Colour well, divider, band, stroke;
        int divisions = 0;
        bool operator== (const GraphLook&) const = default;
    };
    void paintGraph (juce::Graphics& g, float pixelScale);
    void paintGraphFromImage (juce::Graphics& g, const PixelGrid& grid);
    juce::Image graphImage;
    GraphLook graphLook;
    // The image again in tiles of whole columns, each image's rows next to each other in
    // memory: a playhead strip, a few columns over the plot's height, then reads a few pages,
    // where from the whole image it would read one page per row, which the caches rarely kept
    // between two ticks.
    static constexpr int graphTileWidth = 32;
    std::vector<juce::Image> graphTiles;
    void cutGraphIntoTiles();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveEditor)
};
