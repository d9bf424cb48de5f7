// The curve editor driven through its window's peer on a real processor: every drag and click
// pairs its gestures on exactly the parameters it writes; its picture at the editor's window
// scales, whole and a playhead step at a time.
#include "BandsTestRig.h"
#include "CurveEditor.h"
#include "ScopeTestSupport.h"

namespace p = skiv::palette;
using skiv::test::valueOf;

namespace
{
juce::String xId (int slot) { return pointXParameterId (slot) + "_mid"; }
juce::String yId (int slot) { return pointYParameterId (slot) + "_mid"; }
juce::String cId (int slot) { return pointCParameterId (slot) + "_mid"; }

// The editor's curve editor at its size in the default layout.
struct CurveRig : skiv::test::ShownComponent<CurveEditor>
{
    CurveRig() : ShownComponent (984, 227) { processor.getUndoManager().clearUndoHistory(); }

    CurveEditor& editor = content;

    juce::Point<float> at (float x, float y) const { return editor.toScreen (x, y); }
    juce::Point<float> atPoint (int slot) const
    {
        const auto points = editor.getPoints();
        return at (points[(size_t) slot].x, points[(size_t) slot].y);
    }

    // A curve set up before the part under test, so its writes do not count.
    void start (const std::vector<CurvePoint>& points)
    {
        editor.setPoints (points);
        processor.getParameterTree().copyState();
        processor.getUndoManager().clearUndoHistory();
        gestures.reset();
    }
};

using skiv::test::ids;
} // namespace

TEST (CurveEditor, FreshBandShowsTheDefaultCurve)
{
    CurveRig rig;
    EXPECT_EQ (rig.editor.getBand(), Band::Mid);
    EXPECT_EQ (rig.editor.pointCount(), 3);
    EXPECT_EQ (rig.editor.gridDivisions(), 4);
    const auto points = rig.editor.getPoints();
    ASSERT_EQ (points.size(), 3u);
    EXPECT_FLOAT_EQ (points[0].y, 0.99048293f);
    EXPECT_FLOAT_EQ (points[1].x, 0.02f);
    EXPECT_FLOAT_EQ (points[1].c, -1.0f);
    EXPECT_FLOAT_EQ (points[2].x, 0.53226489f);

    EXPECT_EQ (rig.editor.plotArea(), juce::Rectangle<float> (12, 12, 960, 203));
    EXPECT_EQ (rig.editor.toScreen (0, 0), juce::Point<float> (12, 215));
    EXPECT_EQ (rig.editor.toScreen (1, 1), juce::Point<float> (972, 12));
    EXPECT_FLOAT_EQ (rig.editor.xFromScreen (-50), 0.0f);
    EXPECT_FLOAT_EQ (rig.editor.yFromScreen (500), 0.0f);
    EXPECT_FLOAT_EQ (rig.editor.xFromScreen (492), 0.5f);

    rig.editor.setPlayhead (0.3f, rig.processor.getEngine().curveModel (Band::Mid).evaluate (0.3f));
    const auto image = pemo::test::paintComponent (rig.editor);
    pemo::test::saveScreenshot (image, "curve-editor-default");

    // Well, divider grid (4 cells, quarters of the level), the band stroke and the handles.
    const auto stroke = PemoSkivLookAndFeel::ensureContrast (p::bandMid, p::well, 3.0f);
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 3, 3), p::well));
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 252, 100), p::divider)) << "the first cell line at 12 + 960 / 4";
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 204, 63), p::divider)) << "the top quarter line at 12 + 203 / 4";
    EXPECT_GT (pemo::test::countPixels (image, image.getBounds(), stroke, 8), 600);
    const auto handle = PemoSkivLookAndFeel::ensureContrast (p::handleFill, p::well, 3.0f);
    for (int slot = 0; slot < 3; ++slot)
    {
        const auto centre = rig.atPoint (slot).roundToInt();
        EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, centre.x, centre.y), handle, 4)) << slot;
    }
    // The playhead dot.
    const auto dot = rig.at (0.3f, rig.processor.getEngine().curveModel (Band::Mid).evaluate (0.3f)).roundToInt();
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, dot.x, dot.y), p::wellText, 8));
}

TEST (CurveEditor, ThirtyTwoPointsScreenshot)
{
    CurveRig rig;
    std::vector<CurvePoint> points;
    for (int i = 0; i < 32; ++i)
    {
        const float x = (float) i / 31.0f * 0.98f;
        points.push_back ({ x, i % 2 == 0 ? 0.15f + 0.7f * x : 0.9f - 0.6f * x, i % 3 == 0 ? 0.8f : i % 3 == 1 ? -0.8f : 0.0f });
    }
    rig.start (points);
    EXPECT_EQ (rig.editor.pointCount(), 32);
    auto& grid = skiv::test::parameter (rig.processor, "curve_grid");
    grid.setValueNotifyingHost (grid.convertTo0to1 (5.0f)); // 16 cells
    EXPECT_EQ (rig.editor.gridDivisions(), 16);
    rig.editor.setPlayhead (0.62f, evaluateCurvePoints (points, 0.62f));
    const auto image = pemo::test::paintComponent (rig.editor);
    pemo::test::saveScreenshot (image, "curve-editor-32-points");

    const auto handle = PemoSkivLookAndFeel::ensureContrast (p::handleFill, p::well, 3.0f);
    for (int slot = 0; slot < 32; ++slot)
    {
        const auto centre = rig.atPoint (slot).roundToInt();
        EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, centre.x, centre.y), handle, 4)) << slot;
    }
}

TEST (CurveEditor, GridDivisionsFollowTheGridChoice)
{
    CurveRig rig;
    auto& grid = skiv::test::parameter (rig.processor, "curve_grid");
    const int expected[] = { 1, 2, 4, 8, 12, 16, 24, 32 };
    for (int index = 0; index < 8; ++index)
    {
        grid.setValueNotifyingHost (grid.convertTo0to1 ((float) index));
        EXPECT_EQ (rig.editor.gridDivisions(), expected[index]) << index;
    }
}

TEST (CurveEditor, DraggingPoints)
{
    CurveRig rig;

    // The first point only moves up and down.
    rig.input.drag (rig.editor, rig.atPoint (0), rig.at (0.4f, 0.5f));
    EXPECT_FLOAT_EQ (valueOf (rig.processor, xId (0)), 0.0f);
    EXPECT_NEAR (valueOf (rig.processor, yId (0)), 0.5f, 0.01f);
    EXPECT_EQ (rig.gestures.of (xId (0)).writes, 0) << "x never moved";
    EXPECT_EQ (rig.gestures.of (yId (0)).begins, 1);
    rig.expectCleanGestures (ids ({ xId (0), yId (0) }));

    // Another point stops at its neighbours.
    rig.gestures.reset();
    rig.input.drag (rig.editor, rig.atPoint (1), rig.at (0.9f, 0.3f));
    EXPECT_FLOAT_EQ (valueOf (rig.processor, xId (1)), valueOf (rig.processor, xId (2)));
    EXPECT_FLOAT_EQ (valueOf (rig.processor, cId (1)), -1.0f) << "the curvature stays";
    rig.expectCleanGestures (ids ({ xId (1), yId (1) }));
    rig.gestures.reset();
    rig.input.drag (rig.editor, rig.atPoint (1), rig.at (-0.2f, 0.3f));
    EXPECT_FLOAT_EQ (valueOf (rig.processor, xId (1)), 0.0f);
    rig.expectCleanGestures (ids ({ xId (1), yId (1) }));

    // The last point reaches x 1; in the top right corner it becomes the end marker.
    rig.gestures.reset();
    rig.input.drag (rig.editor, rig.atPoint (2), rig.at (1.0f, 0.6f) + juce::Point<float> (30, 0));
    EXPECT_FLOAT_EQ (valueOf (rig.processor, xId (2)), 1.0f);
    EXPECT_EQ (rig.editor.pointCount(), 3);
    rig.input.drag (rig.editor, rig.at (1.0f, 0.6f), rig.at (1.0f, 1.0f) + juce::Point<float> (20, -20));
    EXPECT_EQ (rig.editor.pointCount(), 2);
    rig.expectCleanGestures (ids ({ xId (2), yId (2) }));
}

TEST (CurveEditor, BendingSegments)
{
    CurveRig rig;
    // Rising, falling, then the stretch after the last point, which rises to the end marker.
    rig.start ({ { 0, 0, 0 }, { 0.5f, 1, 0 }, { 0.9f, 0.2f, 0 } });
    const struct { float x, y, dy; int slot; float curvature; } drags[] = {
        { 0.25f, 0.9f, -150.0f, 0, 1.0f },   // up on a rising segment: +1
        { 0.25f, 0.9f, 75.0f, 0, 0.5f },     // half way back down
        { 0.25f, 0.9f, -600.0f, 0, 1.0f },   // clamped at 1
        { 0.7f, 0.05f, -150.0f, 1, -1.0f },  // up on a falling segment: -1
        { 0.7f, 0.05f, 150.0f, 1, 0.0f },    // and back
        { 0.95f, 0.9f, -150.0f, 2, 1.0f },   // right of the last point: its own segment to the end
    };
    for (const auto& drag : drags)
    {
        rig.gestures.reset();
        const auto from = rig.at (drag.x, drag.y);
        rig.input.drag (rig.editor, from, from + juce::Point<float> (0, drag.dy), 10);
        EXPECT_NEAR (valueOf (rig.processor, cId (drag.slot)), drag.curvature, 1.0e-4f) << drag.slot << " " << drag.dy;
        EXPECT_EQ (rig.gestures.of (cId (drag.slot)).begins, 1);
        rig.expectCleanGestures (ids ({ cId (drag.slot) }));
    }
    EXPECT_EQ (rig.editor.getPoints().size(), 3u) << "bending moves no point";
}

TEST (CurveEditor, DoubleClicksAddAndRemoveWithinTwoToThirtyTwo)
{
    CurveRig rig;
    auto& undo = rig.processor.getUndoManager();
    rig.start (rig.editor.getPoints());

    // Empty space adds a point in x order with curvature 0: one undo step.
    rig.input.doubleClick (rig.editor, rig.at (0.8f, 0.5f));
    auto points = rig.editor.getPoints();
    ASSERT_EQ (points.size(), 4u);
    EXPECT_NEAR (points[3].x, 0.8f, 0.002f);
    EXPECT_NEAR (points[3].y, 0.5f, 0.005f);
    EXPECT_FLOAT_EQ (points[3].c, 0.0f);
    rig.expectCleanGestures (ids ({ cId (2), xId (3), yId (3) }));
    rig.input.doubleClick (rig.editor, rig.at (0.27f, 0.6f));
    points = rig.editor.getPoints();
    ASSERT_EQ (points.size(), 5u);
    EXPECT_NEAR (points[2].x, 0.27f, 0.002f) << "inserted between its neighbours";
    EXPECT_FLOAT_EQ (points[3].x, 0.53226489f);
    EXPECT_TRUE (rig.gestures.problems().empty());

    ASSERT_TRUE (undo.canUndo());
    undo.undo();
    EXPECT_EQ (rig.editor.pointCount(), 4);
    undo.undo();
    EXPECT_EQ (rig.editor.pointCount(), 3);

    // The first point stays; a point is removed by its own double-click.
    rig.gestures.reset();
    rig.input.doubleClick (rig.editor, rig.atPoint (0));
    EXPECT_EQ (rig.editor.pointCount(), 3);
    rig.input.doubleClick (rig.editor, rig.atPoint (1));
    EXPECT_EQ (rig.editor.pointCount(), 2);
    EXPECT_TRUE (rig.gestures.problems().empty());

    // Two points are the least.
    rig.input.doubleClick (rig.editor, rig.atPoint (1));
    EXPECT_EQ (rig.editor.pointCount(), 2);

    // Thirty-two are the most.
    std::vector<CurvePoint> full;
    for (int i = 0; i < 32; ++i)
        full.push_back ({ (float) i / 32.0f, 0.2f + 0.02f * (float) i, 0.0f });
    rig.start (full);
    rig.input.doubleClick (rig.editor, rig.at (0.99f, 0.05f));
    EXPECT_EQ (rig.editor.pointCount(), 32);
    rig.input.doubleClick (rig.editor, rig.atPoint (31));
    EXPECT_EQ (rig.editor.pointCount(), 31);
    EXPECT_TRUE (rig.gestures.problems().empty());
}

TEST (CurveEditor, AltClickPaintsTheSquareStepAsOneNamedUndoStep)
{
    CurveRig rig;
    const auto before = rig.editor.getPoints();
    const float l1 = evaluateCurvePoints (before, 0.25f);
    const float l2 = evaluateCurvePoints (before, 0.5001f);

    // The window begins its own transaction on this mouse-down, after the editor's handler.
    rig.input.press (rig.editor, rig.at (0.3f, 0.8f), juce::ModifierKeys::altModifier);
    rig.input.dragTo (rig.editor, rig.at (0.6f, 0.2f)); // no drag follows an Alt-click
    rig.input.release (rig.editor, rig.at (0.6f, 0.2f));

    const auto points = rig.editor.getPoints();
    const std::vector<CurvePoint> expected { { 0, 0.99048293f, 0 }, { 0.02f, 0, -1 }, { 0.25f, l1, 0 }, { 0.25f, 0.8f, 0 },
                                             { 0.5f, 0.8f, 0 }, { 0.5f, l2, -1 }, { 0.53226489f, 1, 0 } };
    ASSERT_EQ (points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR (points[i].x, expected[i].x, 1.0e-6f) << i;
        EXPECT_NEAR (points[i].y, expected[i].y, 2.0e-3f) << i; // y from the mouse is whole pixels of 203
        EXPECT_FLOAT_EQ (points[i].c, expected[i].c) << i;
    }
    EXPECT_TRUE (rig.gestures.problems().empty());

    auto& undo = rig.processor.getUndoManager();
    EXPECT_EQ (undo.getUndoDescription(), "Square");
    undo.undo();
    const auto restored = rig.editor.getPoints();
    ASSERT_EQ (restored.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_FLOAT_EQ (restored[i].x, before[i].x) << i;
    EXPECT_FALSE (undo.canUndo()) << "the step was one transaction";
}

TEST (CurveEditor, SetPointsCases)
{
    CurveRig rig;
    const auto before = rig.editor.getPoints();

    rig.editor.setPoints ({});
    EXPECT_TRUE (rig.gestures.touched().isEmpty()) << "an empty list changes nothing";

    rig.editor.setPoints (before);
    EXPECT_TRUE (rig.gestures.touched().isEmpty()) << "the same curve changes nothing";

    std::vector<CurvePoint> forty;
    for (int i = 0; i < 40; ++i)
        forty.push_back ({ (float) i / 40.0f, 0.5f, 0.0f });
    rig.editor.setPoints (forty);
    EXPECT_EQ (rig.editor.pointCount(), 32);
    EXPECT_FLOAT_EQ (valueOf (rig.processor, xId (31)), 31.0f / 40.0f);
    EXPECT_TRUE (rig.gestures.problems().empty());
    // Every changed parameter had its gesture open before the first write.
    for (const auto& id : rig.gestures.touched())
        EXPECT_EQ (rig.gestures.of (id).writes, 1) << id;

    rig.gestures.reset();
    rig.editor.setPoints ({ { -0.5f, 2.0f, 3.0f }, { 0.5f, -1.0f, -7.0f } });
    EXPECT_FLOAT_EQ (valueOf (rig.processor, xId (0)), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (rig.processor, yId (0)), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (rig.processor, cId (0)), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (rig.processor, yId (1)), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (rig.processor, cId (1)), -1.0f);
    for (int slot = 2; slot < 32; ++slot)
    {
        EXPECT_FLOAT_EQ (valueOf (rig.processor, xId (slot)), 1.0f) << slot;
        EXPECT_FLOAT_EQ (valueOf (rig.processor, yId (slot)), 1.0f) << slot;
        EXPECT_FLOAT_EQ (valueOf (rig.processor, cId (slot)), 0.0f) << slot;
    }
    EXPECT_EQ (rig.editor.pointCount(), 2);
    EXPECT_TRUE (rig.gestures.problems().empty());
}

TEST (CurveEditor, RebindingDuringADragEndsItsGestures)
{
    CurveRig rig;
    rig.input.press (rig.editor, rig.atPoint (1));
    rig.input.dragTo (rig.editor, rig.at (0.1f, 0.4f));
    rig.editor.bindToBand (Band::Low);
    rig.input.dragTo (rig.editor, rig.at (0.2f, 0.6f));
    rig.input.release (rig.editor, rig.at (0.2f, 0.6f));
    EXPECT_EQ (rig.editor.getBand(), Band::Low);
    rig.expectCleanGestures (ids ({ xId (1), yId (1) }));
}

TEST (CurveEditor, AnEmptyPlotIgnoresTheMouse)
{
    // 24 px or less leaves no plot: nothing a press could mean reaches a parameter.
    for (const auto& size : { juce::Point<int> (20, 20), juce::Point<int> (24, 200), juce::Point<int> (300, 24) })
    {
        CurveRig rig;
        rig.editor.setSize (size.x, size.y);
        rig.input.drag (rig.editor, { 5, 5 }, { 15, 2 });
        rig.input.doubleClick (rig.editor, { 3, 3 });
        rig.input.click (rig.editor, { 4, 4 }, juce::ModifierKeys::altModifier);
        EXPECT_TRUE (rig.gestures.touched().isEmpty()) << size.x << " x " << size.y;
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_FALSE (std::isnan (valueOf (rig.processor, yId (slot))));
        const auto image = pemo::test::paintComponent (rig.editor);
        EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 1, 1), p::well));
    }
}

TEST (CurveEditor, PlayheadStepsFromTheKeptGraphPaintWhatAWholePaintPaints)
{
    // Where the device's pixels are known the graph under the playhead is drawn once and kept;
    // a playhead step repaints from it the one area over the old and new playhead, or the two
    // where they lie apart. At every scale of the editor's window those repainted over the last
    // picture give the picture a whole paint gives, and that is what the renderer alone draws.
    PemoSkivProcessor processor;
    skiv::theme::setBandColours ({});
    CurveEditor editor (processor);
    const auto& model = processor.getEngine().curveModel (Band::Mid);
    // A step in the open, one whose line lands on the rim of a point's handle (its dot beside
    // it), which the step must draw again, and the wrap from the cycle's end to its start.
    const float handle = editor.getPoints().at (2).x;
    const std::pair<float, float> steps[] = { { 0.3f, 0.31f }, { handle + 0.02f, handle + 0.0055f }, { 0.97f, 0.02f } };
    for (const float scale : skiv::test::windowScales)
        for (const auto& [from, to] : steps)
        {
            SCOPED_TRACE (juce::String (scale) + ", from " + juce::String (from));
            skiv::test::ScaledCanvas canvas (editor, { 16, 115, 984, 227 }, scale);
            editor.setPlayhead (from, model.evaluate (from));
            auto kept = skiv::test::paintWhole (canvas.window, false);

            const auto fromArea = editor.playheadArea();
            editor.setPlayhead (to, model.evaluate (to));
            canvas.paintOver (kept, CurveEditor::playheadStep (fromArea, editor.playheadArea()));
            const auto whole = skiv::test::paintWhole (canvas.window, false);
            const auto after = skiv::test::compare (kept, whole, canvas.area, 0);
            EXPECT_EQ (after.far, 0) << "pixels the strips left different from a whole paint";

            const auto rendered = skiv::test::paintWhole (canvas.window, true);
            const auto drawn = skiv::test::compare (whole, rendered, canvas.area, 2);
            EXPECT_LT (drawn.mean, 0.05) << "mean difference of a channel";
            EXPECT_LT (drawn.far, drawn.pixels / 2000) << "pixels more than 2 levels apart";
        }
}
