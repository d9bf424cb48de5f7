// The editor window on a real processor: its size from the settings, the canvas layout at two
// scales, its look in the default state, the keys, the tick and what it repaints.
#include "EditorTestRig.h"
#include "SkivPalette.h"
#include "SkivSettings.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace p = skiv::palette;
using skiv::test::EditorRig;
using skiv::test::PaintProbe;
using skiv::test::ShownEditorRig;
using skiv::test::setNormalised;

namespace
{
// Where a child of the canvas lies in canvas coordinates.
juce::Rectangle<int> onCanvas (PemoSkivEditor& editor, juce::Component& child)
{
    // The conversion stops at the content panel, so the panel's own scale transform is left out. A
    // child gives the same rectangle at every window width, and one table of expected bounds
    // serves all sizes.
    return editor.getContentPanel().getLocalArea (&child, child.getLocalBounds());
}

// Runs silence through the processor on the calling thread, in stereo blocks of 512 samples. The
// processor must have been prepared for that block size first, as the callers do with
// prepareToPlay (48000.0, 512).
void playBlocks (PemoSkivProcessor& processor, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < blocks; ++i)
    {
        // processBlock works in place, so without the clear each block after the first would be
        // fed the output of the one before.
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
}
} // namespace

// Each row opens an editor on a saved width and checks the size, the scale and the resize limits
// that follow from it. A width outside 816 to 2040 is not moved to the nearer end: 2041 opens at
// 1020, not at 2040.
TEST (EditorWindow, SizeFollowsTheSavedWidth)
{
    struct Case
    {
        const char* what;
        int savedWidth; // 0: no setting
        int width, height;
        float scale;
    };
    // Heights are the width times 662 / 1020, rounded: 816 gives 529.6, so 530, and 1500 gives
    // 973.5, so 974. The rounding makes the two possible scales differ a little, and the smaller
    // one counts: for 1500 that is 1.47059 by width against 1.47130 by height.
    const Case cases[] = {
        { "no settings file", 0, 1020, 662, 1.0f },
        { "the smallest", 816, 816, 530, 0.8f },
        { "the largest", 2040, 2040, 1324, 2.0f },
        { "in between", 1500, 1500, 974, 1500.0f / 1020.0f }, // the smaller of 974 / 662 and 1500 / 1020
        { "just too wide", 2041, 1020, 662, 1.0f },
        { "just too narrow", 815, 1020, 662, 1.0f },
        { "far too narrow", 500, 1020, 662, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Made anew for each row and before the rig, so no width carries over from the row before.
        // The rig is destroyed first, while this home is still in place for the width an editor
        // saves when it closes.
        const pemo::test::ScopedConfigHome home;
        if (c.savedWidth != 0)
        {
            // Storing has to succeed for the rows outside the range too, otherwise they would only
            // repeat the case without a setting.
            ASSERT_TRUE (SkivSettings::setWindowWidth (c.savedWidth));
        }

        EditorRig rig;
        auto& editor = *rig.editor;
        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (editor.getHeight(), c.height);
        // The panel keeps its unscaled size at every window width; the scale is in its transform
        // alone.
        EXPECT_EQ (editor.getContentPanel().getBounds(), juce::Rectangle<int> (0, 0, 1020, 662));
        // The horizontal and the vertical factor must be the same, or the canvas would be
        // stretched. The tolerance is tight enough to tell 1500 / 1020 from 974 / 662, which
        // differ by about 0.0007.
        EXPECT_NEAR (editor.getContentPanel().getTransform().mat00, c.scale, 1.0e-6);
        EXPECT_NEAR (editor.getContentPanel().getTransform().mat11, c.scale, 1.0e-6);

        auto* constrainer = editor.getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_EQ (constrainer->getMinimumWidth(), 816);
        EXPECT_EQ (constrainer->getMinimumHeight(), 530);
        EXPECT_EQ (constrainer->getMaximumWidth(), 2040);
        EXPECT_EQ (constrainer->getMaximumHeight(), 1324);
        // The ratio is the exact 1020 / 662, not that of the rounded smallest size: 816 / 530 is
        // about 1.5396 where this is about 1.5408.
        EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1020.0 / 662.0);
        EXPECT_TRUE (editor.isResizable());
        ASSERT_NE (editor.getCornerResizer(), nullptr);
        // The resizer belongs to the window and not to the canvas, so it stays 16 px at every
        // scale: in a window of 2040 by 1324 it starts at 2024, 1308.
        EXPECT_EQ (editor.getCornerResizer()->getBounds(), juce::Rectangle<int> (c.width - 16, c.height - 16, 16, 16));
    }

    // Both ends of the range are included, and a negative width falls back to the default like any
    // other outside it.
    EXPECT_EQ (PemoSkivEditor::clampWindowWidth (816), 816);
    EXPECT_EQ (PemoSkivEditor::clampWindowWidth (2040), 2040);
    EXPECT_EQ (PemoSkivEditor::clampWindowWidth (-5), 1020);
}

TEST (EditorWindow, TheWidthAtClosingIsTheNextEditorsWidth)
{
    const pemo::test::ScopedConfigHome home;
    {
        // The inner block ends the first editor's life before the setting is read below. The home
        // outside it keeps the settings for the second editor.
        EditorRig rig;
        rig.editor->setSize (1500, PemoSkivEditor::heightForWidth (1500));
    }
    EXPECT_EQ (SkivSettings::getWindowWidth(), 1500);

    EditorRig next;
    EXPECT_EQ (next.editor->getWidth(), 1500);
    EXPECT_EQ (next.editor->getHeight(), 974);
    // Resizing only rescales the canvas: its children keep their canvas rectangles.
    EXPECT_EQ (onCanvas (*next.editor, next.editor->getScope()), juce::Rectangle<int> (12, 550, 996, 100));
}

TEST (EditorWindow, CanvasLayoutAtBothEndsOfTheDefaultRange)
{
    for (int width : { 1020, 816 })
    {
        SCOPED_TRACE (width);
        const pemo::test::ScopedConfigHome home;
        SkivSettings::setWindowWidth (width);
        EditorRig rig;
        auto& editor = *rig.editor;

        // Canvas coordinates, the same for both widths. The spectrum ends at y 114 and the curve
        // starts at 115, which leaves one row for the line between them.
        const std::pair<juce::Component*, juce::Rectangle<int>> expected[] = {
            { &editor.getHeaderBar(), { 12, 0, 996, 44 } },
            { &editor.getSpectrumAnalyzer(), { 16, 52, 984, 62 } },
            { &editor.getCurveEditor(), { 16, 115, 984, 227 } },
            { &editor.getShapeStrip(), { 12, 360, 996, 38 } },
            { &editor.getBandRow(), { 12, 408, 996, 132 } },
            { &editor.getScope(), { 12, 550, 996, 100 } },
        };
        for (const auto& [child, bounds] : expected)
        {
            EXPECT_EQ (onCanvas (editor, *child), bounds) << child->getName();
            // On screen everything is scaled by the window's width over 1020.
            const auto inWindow = editor.getLocalArea (child, child->getLocalBounds().toFloat());
            // At 816 the scale is 0.8, so the header's left edge at 12 lands on 9.6 and its width
            // of 996 becomes 796.8. Such edges are not whole pixels, hence the float bounds above
            // and the tolerance below.
            const float s = (float) width / 1020.0f;
            EXPECT_NEAR (inWindow.getX(), (float) bounds.getX() * s, 0.01f);
            EXPECT_NEAR (inWindow.getWidth(), (float) bounds.getWidth() * s, 0.01f);
        }
        // The card round the spectrum and the curve, from y 48 to 350. It is a canvas rectangle
        // and so does not change with the window.
        EXPECT_EQ (editor.getCurveArea(), juce::Rectangle<int> (12, 48, 996, 302));
        // The prompt is measured in window pixels: it covers the whole window, 816 by 530 at the
        // smaller width, and not the 1020 by 662 canvas.
        EXPECT_EQ (editor.getUpdatePrompt().getBounds(), editor.getLocalBounds());
        EXPECT_FALSE (editor.getUpdatePrompt().isVisible());
    }
}

TEST (EditorWindow, DefaultState)
{
    const pemo::test::ScopedConfigHome home;
    ShownEditorRig rig;
    auto& editor = *rig.editor;
    // Lets the timers and the messages queued by opening the window run before the picture is
    // taken.
    pemo::test::runMessageLoopFor (100);

    const auto image = pemo::test::paintComponent (editor);
    pemo::test::saveScreenshot (image, "editor-default");
    // The pixel positions below are canvas coordinates. They hold only at scale 1, so a picture of
    // any other size ends the test here.
    ASSERT_EQ (image.getWidth(), 1020);
    ASSERT_EQ (image.getHeight(), 662);

    EXPECT_EQ (editor.getSelectedBand(), Band::Mid);
    EXPECT_EQ (editor.getHeaderBar().getEditingLabel().getText(), "EDITING: MID");
    // The header draws its accent straight on the background, so the band colour is first brought
    // to a contrast of 4.5. The spectrum, checked next, takes the band colour as it is.
    EXPECT_EQ (editor.getHeaderBar().getAccentColour(),
               PemoSkivLookAndFeel::ensureContrast (p::bandMid, p::background, 4.5f));
    EXPECT_EQ (editor.getSpectrumAnalyzer().accentColour, p::bandMid);
    EXPECT_EQ (editor.getSpectrumAnalyzer().panelColour, p::well);
    EXPECT_FALSE (editor.getHeaderBar().getUndoButton().isEnabled());
    EXPECT_FALSE (editor.getHeaderBar().getRedoButton().isEnabled());

    // Down the middle of the canvas: background, header, background, the curve card (outline,
    // card face, the well with the spectrum over the curve), its shadow, shape strip, band row
    // and scope.
    using pemo::test::pixelAt;
    using pemo::test::sameColour;
    EXPECT_TRUE (sameColour (pixelAt (image, 2, 300), p::background));
    // The card starts at x 12, so its outline takes columns 12 and 13, and column 14 is the first
    // of the face.
    EXPECT_TRUE (sameColour (pixelAt (image, 13, 200), p::outline)) << "the card's 2 px outline";
    EXPECT_TRUE (sameColour (pixelAt (image, 14, 200), p::card));
    EXPECT_TRUE (sameColour (pixelAt (image, 600, 52), p::well, 1)) << "the spectrum's well, where the mid band's tint starts";
    EXPECT_TRUE (sameColour (pixelAt (image, 1004, 200), p::shadow)) << "the card's hard shadow";
    // Row 114 is the single row between the spectrum, whose last row is 113, and the curve, whose
    // first is 115.
    EXPECT_TRUE (sameColour (pixelAt (image, 600, 114), p::well.overlaidWith (p::outline.withAlpha (0.35f)), 1))
        << "the line under the spectrum";
    // The colours are laid on in painting order: the tint over the well, then the bar over both.
    // At an alpha of 0.9 the bar lets a tenth of the tint through, so the tint has to be part of
    // the expected colour.
    const auto tintAtFoot = p::well.overlaidWith (p::bandMid.withAlpha (0.2f));
    EXPECT_TRUE (sameColour (pixelAt (image, 600, 113), tintAtFoot.overlaidWith (p::bandMid.withAlpha (0.9f)), 2))
        << "the selected band's bar at the foot of the spectrum";
    EXPECT_TRUE (sameColour (pixelAt (image, 14, 600), p::card)) << "the scope's card";
    EXPECT_TRUE (sameColour (pixelAt (image, 100, 600), p::well.overlaidWith (p::bandMid.withAlpha (0.1f)), 1))
        << "the scope's well under the selected lane's tint";
}

TEST (EditorWindow, BandSelectionReachesEveryPart)
{
    const pemo::test::ScopedConfigHome home;
    EditorRig rig;
    auto& editor = *rig.editor;
    // The low band is off by default, and a band that is off loses the selection at the editor's
    // next tick.
    setNormalised (rig.processor, "band_low_active", 1.0f);

    // No tick and no message loop runs between this call and the checks, so selectBand itself has
    // to reach all the parts.
    editor.selectBand (Band::Low);
    EXPECT_EQ (rig.processor.getSelectedBand(), Band::Low);
    EXPECT_EQ (editor.getCurveEditor().getBand(), Band::Low);
    EXPECT_EQ (editor.getBandRow().getBand(), Band::Low);
    EXPECT_EQ (editor.getSpectrumAnalyzer().selectedBand, Band::Low);
    EXPECT_EQ (editor.getSpectrumAnalyzer().accentColour, p::bandLow);
    EXPECT_EQ (editor.getScope().getSelectedBand(), Band::Low);
    EXPECT_EQ (editor.getShapeStrip().getBandColour(), p::bandLow);
    EXPECT_EQ (editor.getHeaderBar().getEditingLabel().getText(), "EDITING: LOW");
    EXPECT_EQ (editor.getHeaderBar().getAccentColour(),
               PemoSkivLookAndFeel::ensureContrast (p::bandLow, p::background, 4.5f));
}

TEST (EditorWindow, AnInactiveSavedBandOpensOnTheMidBand)
{
    const pemo::test::ScopedConfigHome home;
    PemoSkivProcessor processor;
    processor.setSelectedBand (Band::Low); // "band_low_active" is off by default
    skiv::test::ScopedUpdateFetcher fetcher;
    std::unique_ptr<PemoSkivEditor> editor (static_cast<PemoSkivEditor*> (processor.createEditor()));
    EXPECT_EQ (editor->getSelectedBand(), Band::Mid);
    // The correction is written back to the processor too, so the editor and the saved state agree
    // on the band.
    EXPECT_EQ (processor.getSelectedBand(), Band::Mid);
}

TEST (EditorWindow, Keys)
{
    const pemo::test::ScopedConfigHome home;
    ShownEditorRig rig;
    auto& editor = *rig.editor;
    auto& undo = rig.processor.getUndoManager();
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier), shift (juce::ModifierKeys::shiftModifier),
        alt (juce::ModifierKeys::altModifier),
        ctrlShift (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    // Sends the key through the peer with no text character, so it can only be matched by its code
    // and modifiers. The result tells whether the editor took the key.
    const auto key = [&] (int code, juce::ModifierKeys modifiers = {}) {
        return rig.input.key (juce::KeyPress (code, modifiers, 0));
    };

    // A key for a band that is off is the editor's all the same, and changes nothing.
    EXPECT_TRUE (key ('1'));
    EXPECT_EQ (editor.getSelectedBand(), Band::Mid);
    setNormalised (rig.processor, "band_low_active", 1.0f);
    setNormalised (rig.processor, "band_high_active", 1.0f);
    EXPECT_TRUE (key ('1'));
    EXPECT_EQ (editor.getSelectedBand(), Band::Low);
    EXPECT_TRUE (key ('3'));
    EXPECT_EQ (editor.getSelectedBand(), Band::High);
    EXPECT_TRUE (key ('2'));
    EXPECT_EQ (editor.getSelectedBand(), Band::Mid);

    // 0: the selected band's shaping off and on, one named undo step each.
    auto& enabled = skiv::test::parameter (rig.processor, "skiv_enabled_mid");
    pemo::test::GestureRecorder gestures (rig.processor);
    // Drops what switching the bands on may have left in the history, so the two toggles below are
    // the only steps to undo.
    undo.clearUndoHistory();
    EXPECT_TRUE (key ('0'));
    EXPECT_EQ (enabled.getValue(), 0.0f);
    EXPECT_EQ (undo.getUndoDescription(), "Toggle Mid skiv");
    EXPECT_TRUE (key ('0'));
    EXPECT_EQ (enabled.getValue(), 1.0f);
    // One gesture for each press: a host that records automation sees two separate touches.
    EXPECT_EQ (gestures.of ("skiv_enabled_mid").begins, 2);
    EXPECT_TRUE (gestures.problems().empty());

    // Ctrl+Z, then both redo keys; letters are compared without case.
    EXPECT_TRUE (key ('z', ctrl));
    EXPECT_EQ (enabled.getValue(), 0.0f);
    EXPECT_TRUE (key ('Z', ctrlShift));
    EXPECT_EQ (enabled.getValue(), 1.0f);
    // Two steps back: the first undo takes the value from on to off, the second from off to on.
    // That equals the value before them, so the redo that follows, which must give off, is what
    // shows that both undos really happened.
    EXPECT_TRUE (key ('z', ctrl));
    EXPECT_TRUE (key ('z', ctrl));
    EXPECT_EQ (enabled.getValue(), 1.0f) << "back before the first toggle";
    EXPECT_TRUE (key ('y', ctrl));
    EXPECT_EQ (enabled.getValue(), 0.0f);
    EXPECT_TRUE (key ('Y', ctrlShift));
    EXPECT_EQ (enabled.getValue(), 1.0f);

    // Not the editor's: Alt+Z, a plain Z, Shift+1 and Ctrl with another letter.
    EXPECT_FALSE (key ('z', alt));
    EXPECT_FALSE (key ('Z'));
    EXPECT_FALSE (key ('1', shift));
    EXPECT_FALSE (key ('a', ctrl));
    EXPECT_FALSE (key ('5'));
}

TEST (EditorWindow, UndoWritesPendingValuesFirst)
{
    const pemo::test::ScopedConfigHome home;
    ShownEditorRig rig;
    auto& undo = rig.processor.getUndoManager();
    auto& depth = skiv::test::parameter (rig.processor, "skiv_depth_mid");
    const float before = depth.getValue();

    // A host-side change the tree has not written into its state yet: undo must see it.
    undo.beginNewTransaction ("Depth");
    // This sets the parameter only. The undo manager records changes of the parameter tree's
    // state, which receives the value later, and no message loop is run here to bring that about.
    // Unless the key handler writes it first, the undo would find no depth change to take back.
    setNormalised (rig.processor, "skiv_depth_mid", before * 0.5f);
    EXPECT_TRUE (rig.input.key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FLOAT_EQ (depth.getValue(), before);
}

TEST (EditorWindow, ClicksAreUndoStepsOfTheirOwn)
{
    const pemo::test::ScopedConfigHome home;
    ShownEditorRig rig;
    auto& button = rig.editor->getBandRow().getEnableButton();
    auto& enabled = skiv::test::parameter (rig.processor, "skiv_enabled_mid");
    pemo::test::GestureRecorder gestures (rig.processor);

    // On to off, then off to on. Were the two clicks one step, the undo below would lead back to
    // on, the value before the first click; off shows that they are separate.
    rig.input.click (button);
    rig.input.click (button);
    EXPECT_EQ (enabled.getValue(), 1.0f);
    EXPECT_TRUE (gestures.problems().empty());

    // Called on the manager itself and not through Ctrl+Z, so the second click must already be in
    // the state for the undo to reach it.
    rig.processor.getUndoManager().undo();
    EXPECT_EQ (enabled.getValue(), 0.0f) << "one undo takes back the second click only";
}

// This rig runs no message loop, so the editor's own timer does not fire. Each tick is called by
// hand, and each check sees the result of exactly the changes made before it.
TEST (EditorWindow, TimerFollowsTheProcessor)
{
    const pemo::test::ScopedConfigHome home;
    EditorRig rig;
    auto& editor = *rig.editor;
    auto& header = editor.getHeaderBar();

    // The high band switched off while selected: the mid band at the next tick.
    setNormalised (rig.processor, "band_high_active", 1.0f);
    editor.selectBand (Band::High);
    // A tick while the band is still on must leave the selection alone; only the one after the
    // switch-off moves it.
    editor.tick();
    EXPECT_EQ (editor.getSelectedBand(), Band::High);
    EXPECT_TRUE (editor.getScope().isBandActive (Band::High));
    setNormalised (rig.processor, "band_high_active", 0.0f);
    editor.tick();
    EXPECT_EQ (editor.getSelectedBand(), Band::Mid);
    EXPECT_EQ (rig.processor.getSelectedBand(), Band::Mid);
    EXPECT_FALSE (editor.getScope().isBandActive (Band::High));

    // Undo and redo follow the undo manager.
    auto& undo = rig.processor.getUndoManager();
    undo.clearUndoHistory();
    editor.tick();
    EXPECT_FALSE (header.getUndoButton().isEnabled());
    undo.beginNewTransaction();
    setNormalised (rig.processor, "skiv_depth_mid", 0.25f);
    // copyState writes the waiting parameter value into the state, and only this puts an action
    // into the transaction begun above. Without it the manager might still have nothing to undo at
    // the tick.
    rig.processor.getParameterTree().copyState();
    editor.tick();
    EXPECT_TRUE (header.getUndoButton().isEnabled());
    EXPECT_FALSE (header.getRedoButton().isEnabled());
    undo.undo();
    editor.tick();
    EXPECT_FALSE (header.getUndoButton().isEnabled());
    EXPECT_TRUE (header.getRedoButton().isEnabled());

    // The scope's flags: transient only for an active band triggered by transients.
    setNormalised (rig.processor, "skiv_trigger_mid", 1.0f);
    setNormalised (rig.processor, "skiv_trigger_low", 1.0f);
    // Switching the shaping off is not the same as switching the band off: the mid band stays
    // active, so its transient flag must survive this.
    setNormalised (rig.processor, "skiv_enabled_mid", 0.0f);
    editor.tick();
    EXPECT_TRUE (editor.getScope().isBandTransient (Band::Mid));
    EXPECT_FALSE (editor.getScope().isBandTransient (Band::Low)) << "the low band is off";
    EXPECT_FALSE (editor.getScope().isBandEnabled (Band::Mid));
}

TEST (EditorWindow, TheTickDrainsTheAnalyserThatHasNoTimerOfItsOwn)
{
    // One tick wakes the message thread for both: the analyser keeps the editor's 30 Hz.
    const pemo::test::ScopedConfigHome home;
    EditorRig rig;
    auto& editor = *rig.editor;
    auto& analyser = editor.getSpectrumAnalyzer();
    // A timer of its own would be a second reader of the fifo, and the counts below would depend
    // on which came first.
    EXPECT_FALSE (analyser.isTimerRunning());
    rig.processor.prepareToPlay (48000.0, 512);
    playBlocks (rig.processor, 3);
    EXPECT_GT (rig.processor.getAnalyserFifo().getNumReady(), 0);
    // Taken before the tick, so the check is on the difference and does not depend on what was
    // analysed earlier.
    const auto analysed = analyser.getFramesAnalysed();
    editor.tick();
    EXPECT_EQ (rig.processor.getAnalyserFifo().getNumReady(), 0);
    EXPECT_EQ (analyser.getFramesAnalysed(), analysed + 1) << "1536 samples: one window of 1024";
    // The 512 samples left of the 1536 are out of the fifo but wait in the analyser for the rest
    // of their window.
    EXPECT_EQ (analyser.getFrameFill(), 512);
    rig.processor.releaseResources();
}

// The tooltip window asks where the pointer is many times a second: it lives only while the
// pointer is over the editor, and shows the tips there as ever.
TEST (EditorWindow, TooltipsLiveWhileThePointerIsOverTheEditor)
{
    const pemo::test::ScopedConfigHome home;
    ShownEditorRig rig;
    auto& editor = *rig.editor;
    // Searches the editor's children anew at each call, because the tooltip window is made and
    // removed as the pointer comes and goes; a kept pointer would not show that.
    const auto tooltipWindow = [&]() -> juce::TooltipWindow* {
        for (auto* child : editor.getChildren())
            if (auto* window = dynamic_cast<juce::TooltipWindow*> (child))
                return window;
        return nullptr;
    };
    EXPECT_EQ (tooltipWindow(), nullptr) << "the pointer has not come over the editor";

    auto& chips = editor.getShapeStrip().getChips();
    ASSERT_GE (chips.size(), 2);
    const auto centreOf = [] (juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); };
    rig.input.moveTo (*chips[0], centreOf (*chips[0]));
    auto* window = tooltipWindow();
    ASSERT_NE (window, nullptr);
    // The window exists as soon as the pointer is over the editor, but a tip shows only after a
    // delay, so the message loop runs until it does.
    EXPECT_TRUE (pemo::test::runMessageLoopUntil ([&] { return window->isVisible(); })) << "the chip's tip shows";

    rig.input.moveTo (*chips[1], centreOf (*chips[1]));
    // The same object, not just some tooltip window: moving from chip to chip must not remove it
    // and make another.
    EXPECT_EQ (tooltipWindow(), window) << "from one part of the editor to another it stays";
    rig.input.moveTo (editor, { -40.0f, -40.0f });
    EXPECT_EQ (tooltipWindow(), nullptr);
    rig.input.moveTo (editor.getShapeStrip(), { 2.0f, 2.0f });
    EXPECT_NE (tooltipWindow(), nullptr) << "back over the editor";
}

TEST (EditorWindow, TheTickRepaintsOnlyWhatChanged)
{
    const pemo::test::ScopedConfigHome home;
    ShownEditorRig rig;
    auto& editor = *rig.editor;
    rig.processor.prepareToPlay (48000.0, 512);
    // The scope scrolls whenever audio plays: it has a probe of its own.
    const auto scopeArea = onCanvas (editor, editor.getScope());
    // Both probes are placed with canvas rectangles used directly as window coordinates. This
    // works because a fresh home opens the editor 1020 wide, at scale 1. The first covers the rows
    // above 550, the second the scope from 550 to 650.
    PaintProbe probe (editor);
    probe.setBounds (0, 0, editor.getWidth(), scopeArea.getY());
    PaintProbe scopeProbe (editor);
    scopeProbe.setBounds (scopeArea);
    // The first tick takes in whatever still differs after opening, and the paint uses up the
    // regions already marked, those from adding the probes included. Only then can a count of zero
    // mean that a tick marked nothing.
    editor.tick();
    pemo::test::paintPendingRepaints (editor);

    // Nothing moved: nothing is painted.
    probe.reset();
    scopeProbe.reset();
    editor.tick();
    editor.tick();
    pemo::test::paintPendingRepaints (editor);
    EXPECT_EQ (probe.paints, 0) << probe.area.toString();
    EXPECT_EQ (scopeProbe.paints, 0) << scopeProbe.area.toString();

    // The playhead moved: the two narrow strips it left and entered. The gain the scope
    // shows left unity: the scope too, in the rows its gain lines reach.
    playBlocks (rig.processor, 20);
    probe.reset();
    scopeProbe.reset();
    editor.tick();
    pemo::test::paintPendingRepaints (editor);
    EXPECT_GE (probe.paints, 1);
    // Columns are counted and not the width of the area, since the area is the union of all that
    // was painted and would span the gap between the two strips. A column painted twice counts
    // twice, so the limit holds for all paints together.
    EXPECT_LE (probe.columns, 20) << probe.area.toString();
    EXPECT_GT (probe.columns, 0);
    EXPECT_GE (scopeProbe.paints, 1);
    EXPECT_LT (scopeProbe.area.getHeight(), scopeArea.getHeight()) << "only the rows the gain lines reach";

    // A curve point the host moved: the whole curve.
    probe.reset();
    // The host writes the parameter only; the curve learns of the new point at the next tick.
    setNormalised (rig.processor, "skiv_point_y_1_mid", 0.5f);
    editor.tick();
    pemo::test::paintPendingRepaints (editor);
    EXPECT_TRUE (probe.area.contains (onCanvas (editor, editor.getCurveEditor()))) << probe.area.toString();
    rig.processor.releaseResources();
}

TEST (EditorWindow, TheFirstEditorStartsTheOneUpdateCheckThroughTheReplacedFetcher)
{
    const pemo::test::ScopedConfigHome home;
    EditorRig rig;
    const auto waitForCheck = [&] {
        // Waits up to 30 s, 15000 times 2 ms, and stops at the first address. It sleeps without
        // running the message loop, so the fetch has to come from another thread.
        for (int i = 0; i < 15000 && rig.fetcher.urls().empty(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
    };
    waitForCheck();
    // Ends the test on an empty list, because front() below needs an element.
    ASSERT_EQ (rig.fetcher.urls().size(), 1u);
    EXPECT_TRUE (juce::String (rig.fetcher.urls().front()).endsWith ("/api/versions/pemo-skiv/2026.10.120"));

    // A second editor of the same process finds the check made.
    std::unique_ptr<juce::AudioProcessorEditor> again;
    rig.editor.reset();
    again.reset (rig.processor.createEditor());
    // A second check would also arrive from another thread, so it is given a moment to show before
    // the count is read again.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (rig.fetcher.urls().size(), 1u);
}

// Many editors come and go while the audio thread plays: every timer runs, on the desktop and
// off it, with and without the themes panel, two editors of two processors at a time. Built with
// AddressSanitizer (see the README) this shows that nothing is used after it went.
TEST (EditorWindow, FiftyEditorsOpenAndCloseWhileAudioPlays)
{
    const pemo::test::ScopedConfigHome home;
    skiv::test::ScopedUpdateFetcher fetcher;
    PemoSkivProcessor processor, other;
    for (auto* p : { &processor, &other })
    {
        p->prepareToPlay (48000.0, 512);
        setNormalised (*p, "band_low_active", 1.0f);
        setNormalised (*p, "band_high_active", 1.0f);
    }

    // The only data the test itself shares with the audio thread, hence atomic.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // From here to the join no fatal assertion may be used: it would leave the test with the
    // thread still joinable, and destroying such a thread ends the whole process.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        // A fixed seed gives the same noise in every run; the timing of the threads is the only
        // thing left to vary.
        juce::Random random (7);
        while (! stop)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);
            processor.processBlock (buffer, midi);
            other.processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    std::unique_ptr<PemoSkivEditor> second;
    for (int i = 0; i < 50; ++i)
    {
        SCOPED_TRACE (i);
        std::unique_ptr<PemoSkivEditor> editor (static_cast<PemoSkivEditor*> (processor.createEditor()));
        // Refers to the editor, so it has to go first. It is declared after the editor for that
        // reason, and reset before it at the end of the round.
        std::optional<pemo::test::ShownOnDesktop> shown;
        if (i % 2 == 0)
            shown.emplace (*editor);
        if (i % 5 == 0)
            editor->toggleThemePanel();
        // The second editor opens in rounds 0, 7, 14 and so on and closes three rounds later, so
        // it overlaps several editors of the first processor. The one opened in round 49 is closed
        // after the loop.
        if (i % 7 == 0)
            second.reset (static_cast<PemoSkivEditor*> (other.createEditor()));
        editor->selectBand (i % 3);
        // Longer than one period of the 30 Hz timer, about 33 ms, so the timers get to run while
        // the editor is open.
        pemo::test::runMessageLoopFor (40);
        editor->tick();
        if (i % 7 == 3)
            second.reset();
        shown.reset();
        editor.reset();
    }
    second.reset();
    // Runs whatever the closed editors left in the message queue while the audio still plays; a
    // message that reached for a destroyed editor would do so here.
    pemo::test::runMessageLoopFor (20);

    // The thread must have left processBlock for good before the resources are released below,
    // hence the join in between.
    stop = true;
    audio.join();
    // Shows that the audio really ran beside the editors and did not stall early.
    EXPECT_GT (blocks.load(), 50);
    for (auto* p : { &processor, &other })
        p->releaseResources();
}

TEST (EditorWindow, ThePresetBarShowsTheInstancesCurrentPreset)
{
    const pemo::test::ScopedConfigHome home;
    EditorRig rig;
    auto* shared = rig.processor.getSharedPresets();
    ASSERT_NE (shared, nullptr);
    ASSERT_TRUE (shared->openAttempted && ! shared->openFailed) << "the first editor opened the library";
    pemo::db::PresetFile file;
    file.product = "pemo-skiv";
    file.name = "Indexed Name";
    file.author = "Ann";
    file.data = { 1, 2, 3 };
    const auto saved = shared->library.saveUserPreset (file, true);
    ASSERT_FALSE (saved.path.empty());

    struct Case
    {
        const char* what;
        std::string path, name, author;
        std::optional<std::string> shown; // the bar's current preset name, or none
        std::string shownAuthor;
    };
    // The path decides. In the first row the library's row wins over the remembered "Old Name" and
    // its empty author; in the second nothing is found under the path, so the remembered name and
    // author are shown; an empty path means no preset.
    const Case cases[] = {
        { "a preset the library knows: its row", saved.path, "Old Name", "", "Indexed Name", "Ann" },
        { "a path it does not know: the remembered name", "/nowhere/Gone.pmskivpreset", "Gone", "Bob", "Gone", "Bob" },
        { "no current preset", "", "", "", std::nullopt, "" },
    };
    auto& host = rig.processor.getPresetHost();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The bar gets its preset when an editor is made, so the old editor is closed, the host's
        // fields are changed, and a new one is opened on them.
        rig.editor.reset();
        host.currentPath = c.path;
        host.currentName = c.name;
        host.currentAuthor = c.author;
        rig.editor.reset (static_cast<PemoSkivEditor*> (rig.processor.createEditor()));
        const auto& current = rig.editor->getHeaderBar().presetBar.getCurrentPreset();
        // Also guards the checks below: once both sides agree, a current preset means that c.shown
        // has a value to read.
        ASSERT_EQ (current.has_value(), c.shown.has_value());
        if (current.has_value())
        {
            EXPECT_EQ (current->name, *c.shown);
            EXPECT_EQ (current->author, c.shownAuthor);
            EXPECT_EQ (current->path, c.path);
        }
    }

    // INITIALIZE forgets it.
    host.currentPath = saved.path;
    // The last row left no current preset in the host or in the bar. Both are filled again here,
    // since clearing empty fields would prove nothing.
    rig.editor->rememberCurrentPreset (*shared->library.findByPath (saved.path));
    rig.editor->getHeaderBar().presetBar.setCurrentPreset (*shared->library.findByPath (saved.path));
    rig.editor->resetToInitialState();
    EXPECT_FALSE (rig.editor->getHeaderBar().presetBar.getCurrentPreset().has_value());
    EXPECT_TRUE (host.currentPath.empty() && host.currentName.empty() && host.currentAuthor.empty());
}
