// The shape strip inside the editor window on a real processor: a tab and a chip clicked
// through the window's peer put the shape on the selected band as one undo step that Ctrl+Z
// takes back, in the band's colour. Writes build/screenshots/editor-shape-*.png, the editor
// after each of three shapes.
#include "EditorTestRig.h"
#include "FactoryShapes.h"
#include "SkivPalette.h"

namespace p = skiv::palette;
using skiv::test::ShownEditorRig;
using skiv::test::setNormalised;

namespace
{
void expectPoints (const std::vector<CurvePoint>& actual, const std::vector<CurvePoint>& expected, const std::string& what)
{
    ASSERT_EQ (actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE (actual[i].x == expected[i].x && actual[i].y == expected[i].y && std::abs (actual[i].c - expected[i].c) <= 1.0e-6f)
            << what << " point " << i;
}
} // namespace

TEST (EditorShapes, ThreeShapesOnThreeBands)
{
    const pemo::test::ScopedConfigHome home;
    ShapeStrip::lastCategory = 0;
    ShownEditorRig rig;
    auto& editor = *rig.editor;
    auto& strip = editor.getShapeStrip();
    auto& undo = rig.processor.getUndoManager();
    pemo::test::GestureRecorder gestures (rig.processor);
    setNormalised (rig.processor, "band_low_active", 1.0f);
    setNormalised (rig.processor, "band_high_active", 1.0f);
    undo.clearUndoHistory();

    // The strip spans the canvas less its margins: 8 chips of 73 px.
    EXPECT_EQ (strip.getWidth(), 996);
    EXPECT_EQ (strip.getChips()[0]->getBounds(), juce::Rectangle<int> (250, 0, 73, 38));
    EXPECT_EQ (strip.getLoadButton().getBounds(), juce::Rectangle<int> (940, 0, 56, 38));

    struct Case
    {
        int band, category, chip;
        const char* name;
        const char* screenshot;
        juce::Colour colour;
    };
    const Case cases[] = {
        { Band::Mid, 0, 4, "Sine", "editor-shape-sine", p::bandMid },
        { Band::Low, 1, 1, "Gate 8", "editor-shape-gate-8", p::bandLow },
        { Band::High, 3, 2, "Swell", "editor-shape-swell", p::bandHigh },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor.selectBand (c.band);
        const auto before = editor.getCurveEditor().getPoints();
        gestures.reset();
        rig.input.click (*strip.getCategoryTabs()[c.category]);
        rig.input.click (*strip.getChips()[c.chip]);
        editor.tick();

        const auto& shape = skiv::factoryShapes()[(size_t) c.category].shapes[(size_t) c.chip];
        ASSERT_STREQ (shape.name, c.name);
        expectPoints (editor.getCurveEditor().getPoints(), shape.points, "after the click");
        EXPECT_EQ (undo.getUndoDescription(), juce::String ("Shape: ") + c.name);
        EXPECT_TRUE (editor.getHeaderBar().getUndoButton().isEnabled());
        EXPECT_EQ (strip.getBandColour(), c.colour);
        EXPECT_EQ (strip.getCategoryTabs()[c.category]->findColour (juce::TextButton::buttonColourId), c.colour);
        const auto problems = gestures.problems();
        EXPECT_TRUE (problems.empty()) << (problems.empty() ? "" : problems.front());

        pemo::test::runMessageLoopFor (50);
        pemo::test::saveScreenshot (pemo::test::paintComponent (editor), c.screenshot);

        // One Ctrl+Z takes the shape back, a redo puts it on again.
        EXPECT_TRUE (rig.input.key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
        expectPoints (editor.getCurveEditor().getPoints(), before, "after one undo");
        EXPECT_TRUE (rig.input.key (juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 0)));
        expectPoints (editor.getCurveEditor().getPoints(), shape.points, "after redo");
    }
    ShapeStrip::lastCategory = 0;
}
