// The band row on a real processor at the editor's size (996 x 132): layout, knob texts, the
// trigger-dependent controls, the scrim, band switches during drags, and its PNGs
// (build/screenshots/band-row-*.png).
#include "BandControlRow.h"
#include "BandsTestRig.h"

namespace p = skiv::palette;
using skiv::test::setValue;
using skiv::test::valueOf;

namespace
{
// A BandControlRow on its own processor, shown in an EditorLikeWindow at 996 x 132 and bound to
// the mid band. The base class builds the processor, recorder, row and window first, so this
// constructor body already works on a shown row.
struct RowRig : skiv::test::ShownComponent<BandControlRow>
{
    RowRig() : ShownComponent (996, 132)
    {
        selectBand (Band::Mid);
        // Building and binding the row must leave nothing behind: the undo test counts steps from
        // an empty history, and the gesture tests expect exactly the parameters they touched
        // themselves.
        processor.getUndoManager().clearUndoHistory();
        gestures.reset();
    }

    // Another name for the base's content member, which is constructed before this reference is
    // bound to it.
    BandControlRow& row = content;

    // What the editor does on a band switch.
    void selectBand (int band)
    {
        // May be deferred: while a control is held, the row keeps its old band until the release,
        // so getBand() need not equal the argument straight after this call.
        row.setBand (band);
        const auto colour = PemoSkivLookAndFeel::bandColour (band);
        row.setAccentColour (colour, PemoSkivLookAndFeel::ensureContrast (colour, p::background, 3.0f));
    }

    // Asks the slider's own value-to-text conversion, so it also works for a knob whose text box
    // is not being examined. For what the box really displays, use textBoxOf.
    static juce::String textOf (juce::Slider& knob) { return knob.getTextFromValue (knob.getValue()); }

    // A juce::Slider keeps its text box as a Label child, without an accessor for it, so the first
    // direct Label child is taken. Throwing makes a knob without a box fail the test instead of
    // handing out a null reference.
    juce::Label& textBoxOf (juce::Slider& knob)
    {
        for (auto* child : knob.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return *label;
        throw std::runtime_error ("no text box");
    }

    // Prepares the processor afresh and runs one silent 512-sample block with a note-on at sample
    // 10. No note-off follows, and the row learns of the note at its next refreshLiveState().
    void playNote (int note)
    {
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> audio (2, 512);
        audio.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 10);
        processor.processBlock (audio, midi);
    }
};

using skiv::test::ids;
} // namespace

// Starts in the audio source mode, switches to MIDI (source 2) and then to source 1. The checks
// follow setValue directly, without running messages in between, so the row has to follow a
// parameter change synchronously.
TEST (BandControlRow, LayoutInBothSourceModes)
{
    RowRig rig;
    auto& r = rig.row;
    using R = juce::Rectangle<int>;
    // The columns are centred in the 132 px height. The enable button takes (132 - 34) / 2 = 49;
    // the three button rows span 86 px, from 23 to 109. In the detector area the 22 px header, 22
    // px source buttons and 80 px view add up to the 124 px the scrim covers.
    const std::pair<juce::Component*, R> audio[] = {
        { &r.getEnableButton(), { 6, 49, 34, 34 } },
        { &r.getDepthKnob(), { 52, 33, 76, 80 } },
        { &r.getRateKnob(), { 134, 33, 76, 80 } },
        { &r.getSmoothKnob(), { 216, 33, 76, 80 } },
        { &r.getRateModeButtons(), { 376, 23, 176, 26 } },
        { &r.getTriggerButtons(), { 376, 53, 176, 26 } },
        { &r.getEnvModeButtons(), { 376, 83, 176, 26 } },
        { &r.getGridKnob(), { 920, 33, 76, 80 } },
        { &r.getEnableScrim(), { 566, 3, 332, 124 } },
        { &r.getSplitButtons(), { 786, 3, 112, 22 } },
        { &r.getTriggerLed(), { 764, 8, 12, 12 } },
        { &r.getDetectorTitle(), { 570, 3, 188, 22 } },
        { &r.getSourceButtons(), { 566, 25, 332, 22 } },
        { &r.getDetectorView(), { 566, 47, 332, 80 } },
        { &r.getNoteLabel(), { 574, 50, 40, 24 } },
        { &r.getNoteSelector(), { 620, 50, 110, 24 } },
        { &r.getEnvModeLabel(), { 298, 83, 72, 26 } },
    };
    for (const auto& [component, bounds] : audio)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " " << bounds.toString();
    // The hint sits 4 px below the enable button, which ends at 49 + 34 = 83.
    EXPECT_EQ (r.getShortcutHintArea(), R (6, 87, 34, 11));
    EXPECT_EQ (r.getDetectorPanel(), R (562, 0, 342, 132));
    // The knob boxes are 94 px high with a 14 px label on top.
    for (auto* child : r.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == "DEPTH")
        {
            // Label and knob together are 14 + 80 = 94 px, centred from (132 - 94) / 2 = 19, so
            // the label ends at 33 where the knob begins.
            EXPECT_EQ (label->getBounds(), R (52, 19, 76, 14));
        }
    }

    EXPECT_TRUE (r.getSplitButtons().isVisible());
    EXPECT_FALSE (r.getNoteSelector().isVisible());
    EXPECT_FALSE (r.getNoteLabel().isVisible());

    setValue (rig.processor, "sc_source_mid", 2.0f);
    EXPECT_EQ (r.getDetectorTitle().getText(), "MIDI TRIGGER");
    EXPECT_FALSE (r.getSplitButtons().isVisible());
    EXPECT_EQ (r.getTriggerLed().getBounds(), R (876, 8, 12, 12)) << "the LED moves to the header's end";
    // Without the split buttons the title grows from 188 to 300 px. It then ends at 870, which
    // keeps the same 6 px gap to the LED at 876 as before (758 to 764).
    EXPECT_EQ (r.getDetectorTitle().getBounds(), R (570, 3, 300, 22));
    EXPECT_TRUE (r.getNoteSelector().isVisible());
    EXPECT_TRUE (r.getNoteLabel().isVisible());
    EXPECT_EQ (r.getNoteLabel().getText(), "NOTE");

    setValue (rig.processor, "sc_source_mid", 1.0f);
    EXPECT_EQ (r.getDetectorTitle().getText(), "TRANSIENT DETECTION");
    EXPECT_EQ (r.getTriggerLed().getBounds(), R (764, 8, 12, 12));
    EXPECT_FALSE (r.getNoteSelector().isVisible());
}

TEST (BandControlRow, DefaultsAsAFreshBandShowsThem)
{
    RowRig rig;
    auto& r = rig.row;
    EXPECT_EQ (RowRig::textOf (r.getRateKnob()), "1/4");
    EXPECT_EQ (RowRig::textOf (r.getDepthKnob()), "0.40");
    EXPECT_EQ (RowRig::textOf (r.getSmoothKnob()), "1.50 ms");
    EXPECT_EQ (RowRig::textOf (r.getGridKnob()), "4");
    EXPECT_EQ (r.getTriggerButtons().getSelectedIndex(), 0);
    EXPECT_TRUE (r.getEnableScrim().isVisible());
    EXPECT_FALSE (r.getEnvModeButtons().isEnabled());
    EXPECT_FLOAT_EQ (r.getEnvModeLabel().getAlpha(), 0.4f);
    EXPECT_EQ (r.getDetectorTitle().getText(), "TRANSIENT DETECTION");
    EXPECT_TRUE (r.getEnableButton().getToggleState());
    EXPECT_EQ (r.getEnableScrim().getText(),
               "TRANSIENT DETECTION OFF\nCLICK TO ARM THIS BAND\nTRIGGER FROM AUDIO, SIDECHAIN OR MIDI");
    // ALL plus the 128 MIDI notes. Item 0 is ALL, so note n is item n + 1 and item 61 is note 60,
    // C4.
    EXPECT_EQ (r.getNoteSelector().getNumItems(), 129);
    EXPECT_EQ (r.getNoteSelector().getItemText (0), "ALL");
    EXPECT_EQ (r.getNoteSelector().getItemText (61), "C4");
    // The knob does not take the raw band colour but one adjusted to a contrast of 3 against the
    // background, the same call selectBand makes.
    EXPECT_EQ (r.getDepthKnob().findColour (juce::Slider::rotarySliderFillColourId),
               PemoSkivLookAndFeel::ensureContrast (p::bandMid, p::background, 3.0f));
    EXPECT_TRUE (rig.gestures.touched().isEmpty()) << "binding writes nothing";
}

TEST (BandControlRow, RateTexts)
{
    // The default rate as a normalised value: step 8 of the 17 steps between the 18 synced
    // divisions, which is 1/4.
    const double rate = 8.0 / 17.0;
    struct Row { double value; int mode; bool period; const char* text; };
    // One normalised value is read four ways. Mode 0 is logarithmic from 0.01 to 50 Hz: 0.01 *
    // 5000^(8/17) = 0.55 Hz, or 1.82 s as a period. Mode 3 runs from 20 Hz to 20 kHz: 20 *
    // 1000^(8/17) = 516 Hz. Mode 2 rounds to one of 108 notes from C0: 8/17 * 107 = 50.35, so note
    // 50, D4. Modes 1 and 2 ignore the period flag, and values outside 0 to 1 read as the nearest
    // end in mode 1.
    const Row rows[] = {
        { rate, 1, false, "1/4" }, { rate, 0, false, "0.55 Hz" }, { rate, 2, false, "D4  294 Hz" }, { rate, 3, false, "516 Hz" },
        { rate, 0, true, "1.82 s" }, { rate, 3, true, "1.94 ms" }, { rate, 1, true, "1/4" }, { rate, 2, true, "D4  294 Hz" },
        { 0.0, 1, false, "16 bars" }, { 1.0, 1, false, "1/32" }, { 4.0 / 17.0, 1, false, "1 bar" }, { 6.0 / 17.0, 1, false, "1/2." },
        { 16.0 / 17.0, 1, false, "1/16T" }, { -1.0, 1, false, "16 bars" }, { 2.0, 1, false, "1/32" },
        { 0.0, 2, false, "C0  16.35 Hz" }, { 1.0, 2, false, "B8  7.90 kHz" }, { 57.0 / 107.0, 2, false, "A4  440 Hz" },
        { 0.0, 3, false, "20.00 Hz" }, { 1.0, 3, false, "20.00 kHz" }, { 0.0, 0, false, "0.01 Hz" }, { 1.0, 0, false, "50.00 Hz" },
        { 0.0, 0, true, "100.00 s" }, { 1.0, 0, true, "20 ms" }, { 1.0, 3, true, "0.05 ms" }, { 0.0, 3, true, "50 ms" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (BandControlRow::rateText (row.value, row.mode, row.period), juce::String::fromUTF8 (row.text))
            << row.value << " mode " << row.mode << (row.period ? " period" : "");

    // The unit and the decimals change at the limits: two decimals below 100 Hz, none from 100 Hz,
    // and kHz with two decimals from 1000 Hz.
    EXPECT_EQ (BandControlRow::formatRateHz (1000.0), "1.00 kHz");
    EXPECT_EQ (BandControlRow::formatRateHz (99.994), "99.99 Hz");
    EXPECT_EQ (BandControlRow::formatRateHz (100.0), "100 Hz");
}

TEST (BandControlRow, SmoothTexts)
{
    struct Row { double ms; int mode; const char* text; };
    // Modes 2 and 3 show a share of the cycle, 100^q percent with ms = 0.15 + 29.85 * q^4. For 1.5
    // ms q is 0.461, which gives 8.4%. The share stays between 1% and 100%, even for 0 or 99 ms.
    // Modes 0 and 1 show plain milliseconds.
    const Row rows[] = { { 1.5, 2, "8.4% cyc" }, { 1.5, 3, "8.4% cyc" }, { 0.15, 2, "1.0% cyc" }, { 30.0, 3, "100% cyc" },
                         { 0.0, 2, "1.0% cyc" }, { 99.0, 2, "100% cyc" }, { 1.5, 0, "1.50 ms" }, { 1.5, 1, "1.50 ms" },
                         { 12.34, 1, "12.3 ms" }, { 0.15, 0, "0.15 ms" } };
    for (const auto& row : rows)
        EXPECT_EQ (BandControlRow::smoothText (row.ms, row.mode), row.text) << row.ms << " mode " << row.mode;

    // What is typed is read as what is shown.
    struct Typed { const char* text; int mode; double ms; };
    // A written unit wins over the mode, so "3 ms" is 3 ms even in mode 2. A bare number takes the
    // unit the mode shows: "100" in mode 2 is 100%, thus 30 ms, while "3" in mode 0 is 3 ms. Case
    // and surrounding spaces do not matter.
    const Typed typed[] = { { "100% cyc", 3, 30.0 }, { "1.0% cyc", 2, 0.15 }, { "100", 2, 30.0 }, { "3 ms", 2, 3.0 },
                            { "3", 0, 3.0 }, { "12.5 ms", 1, 12.5 }, { "  2.25 MS ", 3, 2.25 } };
    for (const auto& row : typed)
        EXPECT_NEAR (BandControlRow::smoothFromText (row.text, row.mode), row.ms, 1.0e-9) << row.text;
    // The shown text is rounded, so the way back is not exact: 8.4% gives about 1.512 ms. It has
    // to land close enough to show the same text again.
    const double back = BandControlRow::smoothFromText ("8.4% cyc", 2);
    EXPECT_NEAR (back, 1.5, 0.02);
    EXPECT_EQ (BandControlRow::smoothText (back, 2), "8.4% cyc");
}

TEST (BandControlRow, ModeButtonsChangeTheKnobTexts)
{
    RowRig rig;
    auto& r = rig.row;
    const char* rates[] = { "0.55 Hz", "1/4", "D4  294 Hz", "516 Hz" };
    const char* smooth[] = { "1.50 ms", "1.50 ms", "8.4% cyc", "8.4% cyc" };
    // A fresh band is in mode 1, so that mode comes last and each click is a real change.
    for (const int mode : { 0, 2, 3, 1 })
    {
        rig.input.click (*r.getRateModeButtons().getButton (mode));
        EXPECT_EQ (RowRig::textOf (r.getRateKnob()), rates[mode]) << mode;
        // Changing the mode must not move the stored rate. Had Note mode snapped it to 50/107, the
        // next mode would show about 505 Hz instead of 516 Hz.
        EXPECT_EQ (RowRig::textOf (r.getSmoothKnob()), smooth[mode]) << mode;
        // Sync and Note step through their 18 divisions and 108 notes; an interval of 0 leaves the
        // Hz and Audio modes continuous.
        EXPECT_EQ (r.getRateKnob().getInterval(), mode == 1 ? 1.0 / 17.0 : mode == 2 ? 1.0 / 107.0 : 0.0) << mode;
    }
    rig.expectCleanGestures (ids ({ "skiv_rate_mode_mid" }));

    // Triggered with an envelope, Hz and Audio show the period.
    setValue (rig.processor, "skiv_trigger_mid", 1.0f);
    // Both conditions are needed for the period text: the trigger on and envelope mode 1. Clicking
    // envelope mode 0 below brings the frequency back although the trigger stays on.
    setValue (rig.processor, "skiv_env_mode_mid", 1.0f);
    rig.input.click (*r.getRateModeButtons().getButton (0));
    EXPECT_EQ (RowRig::textOf (r.getRateKnob()), "1.82 s");
    rig.input.click (*r.getEnvModeButtons().getButton (0));
    EXPECT_EQ (RowRig::textOf (r.getRateKnob()), "0.55 Hz");
}

TEST (BandControlRow, TypedSmoothingIsReadAsShown)
{
    RowRig rig;
    auto& r = rig.row;
    auto& box = rig.textBoxOf (r.getSmoothKnob());

    // Note mode shows a share of the cycle; typing that share back keeps it.
    rig.input.click (*r.getRateModeButtons().getButton (2));
    EXPECT_EQ (box.getText(), "8.4% cyc");
    rig.gestures.reset();
    rig.input.click (box);
    // Without an open editor the typed keys would have no target and the later checks would
    // mislead, so the test stops here.
    ASSERT_NE (box.getCurrentTextEditor(), nullptr);
    rig.input.type ("8.4% cyc");
    rig.input.key (juce::KeyPress (juce::KeyPress::returnKey));
    // An exact comparison: parsing the rounded text would have stored about 1.512 ms, so retyping
    // the shown text must not write at all.
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "skiv_smooth_mid"), 1.5f) << "the same text changes nothing";
    rig.input.click (box);
    rig.input.type ("8.4%");
    rig.input.key (juce::KeyPress (juce::KeyPress::returnKey));
    // This text differs from the shown one, so it is parsed, as a percentage, and the value may
    // move by the rounding of the display.
    EXPECT_NEAR (valueOf (rig.processor, "skiv_smooth_mid"), 1.5f, 0.02f) << "never 8.4 ms";
    EXPECT_EQ (box.getText(), "8.4% cyc");

    rig.input.click (box);
    rig.input.type ("50% cyc");
    rig.input.key (juce::KeyPress (juce::KeyPress::returnKey));
    // Inverts the percentage curve: q is 0.849, so 50% stands for about 15.69 ms.
    const double q = std::log (50.0) / std::log (100.0); // 100^q = 50
    EXPECT_NEAR (valueOf (rig.processor, "skiv_smooth_mid"), 0.15 + 29.85 * std::pow (q, 4.0), 0.01);
    EXPECT_EQ (box.getText(), "50% cyc");

    // In Hz mode it is milliseconds.
    rig.input.click (*r.getRateModeButtons().getButton (0));
    rig.input.click (box);
    rig.input.type ("3");
    rig.input.key (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_NEAR (valueOf (rig.processor, "skiv_smooth_mid"), 3.0f, 1.0e-4f);
    EXPECT_EQ (box.getText(), "3.00 ms");
    EXPECT_TRUE (rig.gestures.problems().empty());
    // Four edits were typed since the reset, but the first left the text as it was and opened no
    // gesture.
    EXPECT_EQ (rig.gestures.of ("skiv_smooth_mid").begins, 3);

    // The rate box cannot be edited.
    EXPECT_FALSE (rig.textBoxOf (r.getRateKnob()).isEditable());
}

TEST (BandControlRow, ScrimClickArmsTheBandAsOneUndoStep)
{
    RowRig rig;
    auto& r = rig.row;
    // A real click through the window matters here: its mouse-down begins an undo transaction, and
    // its mouse-up copies the tree state, which flushes the new parameter value into the undo
    // history before canUndo() is asked.
    rig.input.click (r.getEnableScrim());
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "skiv_trigger_mid"), 1.0f);
    EXPECT_FALSE (r.getEnableScrim().isVisible());
    EXPECT_TRUE (r.getEnvModeButtons().isEnabled());
    EXPECT_FLOAT_EQ (r.getEnvModeLabel().getAlpha(), 1.0f);
    rig.expectCleanGestures (ids ({ "skiv_trigger_mid" }));

    auto& undo = rig.processor.getUndoManager();
    ASSERT_TRUE (undo.canUndo());
    undo.undo();
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "skiv_trigger_mid"), 0.0f);
    EXPECT_TRUE (r.getEnableScrim().isVisible());
    // The history was empty when the click came, so anything still left to undo would mean the
    // click had been split over several transactions.
    EXPECT_FALSE (undo.canUndo()) << "one step";
}

TEST (BandControlRow, ChoosingAnOutsideSourceArmsTheBand)
{
    RowRig rig;
    auto& sources = rig.row.getSourceButtons();
    // Under the scrim the buttons take clicks only from elsewhere (keyboard, accessibility).
    const auto click = [&] (int index) {
        // triggerClick() only posts the click, so the messages have to run before the parameters
        // can be read.
        sources.getButton (index)->triggerClick();
        pemo::test::runPendingMessages();
    };

    click (1);
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "sc_source_mid"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "skiv_trigger_mid"), 1.0f);

    // Disarmed again so that the next click has to arm the band itself; otherwise the check would
    // pass on the value left by the click before.
    setValue (rig.processor, "skiv_trigger_mid", 0.0f);
    click (2);
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "skiv_trigger_mid"), 1.0f);

    setValue (rig.processor, "skiv_trigger_mid", 0.0f);
    click (0);
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "sc_source_mid"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "skiv_trigger_mid"), 0.0f) << "the band's own audio does not arm it";

    // Automation of the source arms nothing.
    setValue (rig.processor, "sc_source_mid", 1.0f);
    // The source parameter is now 1, as after the first click, yet the trigger stays off: arming
    // hangs on the button click, not on the parameter's value.
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "skiv_trigger_mid"), 0.0f);
    EXPECT_TRUE (rig.gestures.problems().empty());
}

TEST (BandControlRow, TriggerLedFlashesOnRestartsOnly)
{
    RowRig rig;
    auto& led = rig.row.getTriggerLed();
    // Both bands trigger from MIDI, so a note can restart the low band as well as the mid band.
    // Without that, the band switches below would have no foreign restart to ignore.
    for (const auto& band : { "_low", "_mid" })
    {
        setValue (rig.processor, juce::String ("sc_source") + band, 2.0f);
        setValue (rig.processor, juce::String ("skiv_trigger") + band, 1.0f);
    }
    setValue (rig.processor, "band_low_active", 1.0f);
    // A tick before any note: the LED is active because the trigger is on, but dark because
    // nothing has restarted.
    rig.row.refreshLiveState();
    EXPECT_TRUE (led.isActive());
    EXPECT_FLOAT_EQ (led.getLevel(), 0.0f);

    rig.playNote (60);
    rig.row.refreshLiveState();
    EXPECT_FLOAT_EQ (led.getLevel(), 1.0f);
    rig.row.refreshLiveState();
    // One tick without a new restart lets the light fade to 0.87 rather than go out.
    EXPECT_NEAR (led.getLevel(), 0.87f, 1.0e-5f);

    // A band switch never flashes, in either direction.
    rig.playNote (62);
    rig.selectBand (Band::Low);
    EXPECT_FLOAT_EQ (led.getLevel(), 0.0f);
    rig.row.refreshLiveState();
    EXPECT_FLOAT_EQ (led.getLevel(), 0.0f);
    rig.selectBand (Band::Mid);
    rig.row.refreshLiveState();
    EXPECT_FLOAT_EQ (led.getLevel(), 0.0f);

    // The switches must not have cost the row its ability to see later restarts.
    rig.playNote (64);
    rig.row.refreshLiveState();
    EXPECT_FLOAT_EQ (led.getLevel(), 1.0f) << "the next restart of the bound band";

    setValue (rig.processor, "skiv_trigger_mid", 0.0f);
    rig.row.refreshLiveState();
    EXPECT_FALSE (led.isActive());
}

TEST (BandControlRow, BandSwitchDuringAKnobDragWaitsForTheRelease)
{
    RowRig rig;
    auto& knob = rig.row.getDepthKnob();
    const juce::Point<float> centre (38.0f, 30.0f);
    rig.input.press (knob, centre);
    rig.input.dragTo (knob, centre.translated (0, -20));
    // The knob is still held, so the row only remembers the new band. The rest of the drag goes on
    // writing the mid band's depth.
    rig.selectBand (Band::Low);
    EXPECT_EQ (rig.row.getBand(), Band::Mid);
    rig.input.dragTo (knob, centre.translated (0, -40));
    rig.input.release (knob, centre.translated (0, -40));

    // The release ends the mid band's gesture first and then carries out the waiting switch. The
    // low band's depth therefore keeps its default of 0.4.
    EXPECT_EQ (rig.row.getBand(), Band::Low);
    EXPECT_GT (valueOf (rig.processor, "skiv_depth_mid"), 0.45f);
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "skiv_depth_low"), 0.4f);
    EXPECT_EQ (rig.gestures.of ("skiv_depth_mid").begins, 1);
    rig.expectCleanGestures (ids ({ "skiv_depth_mid" }));
    EXPECT_EQ (RowRig::textOf (knob), "0.40") << "now the low band's depth";

    // A choice pressed before the switch is written to the band it was pressed on.
    rig.gestures.reset();
    // A button writes on release, not on press, so here the switch falls between the two. The low
    // band gets mode 0 and the high band keeps mode 1.
    rig.input.press (*rig.row.getRateModeButtons().getButton (0), { 10, 10 });
    rig.selectBand (Band::High);
    rig.input.release (*rig.row.getRateModeButtons().getButton (0), { 10, 10 });
    EXPECT_EQ (rig.row.getBand(), Band::High);
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "skiv_rate_mode_low"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "skiv_rate_mode_high"), 1.0f);
    rig.expectCleanGestures (ids ({ "skiv_rate_mode_low" }));

    // Without a drag the switch is immediate.
    rig.selectBand (Band::Mid);
    EXPECT_EQ (rig.row.getBand(), Band::Mid);
}

TEST (BandControlRow, ToggleNoteAndGridWriteInsideGestures)
{
    RowRig rig;
    auto& r = rig.row;
    rig.input.click (r.getEnableButton());
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "skiv_enabled_mid"), 0.0f);
    rig.expectCleanGestures (ids ({ "skiv_enabled_mid" }));

    rig.gestures.reset();
    // The pointer ends above the knob, at y = -30; the drag still counts because the knob holds
    // the mouse from press to release.
    rig.input.drag (r.getGridKnob(), { 38, 30 }, { 38, -30 });
    EXPECT_GT (valueOf (rig.processor, "curve_grid"), 2.0f);
    rig.expectCleanGestures (ids ({ "curve_grid" }));

    // The note selector as its popup would choose.
    setValue (rig.processor, "sc_source_mid", 2.0f);
    // setValue writes inside a gesture of its own, so the recorder is cleared after it to leave
    // the selector's write alone.
    rig.gestures.reset();
    r.getNoteSelector().setSelectedItemIndex (70, juce::sendNotificationSync);
    // The parameter holds the item index, with 0 for ALL, while the view counts MIDI notes: item
    // 70 is note 69.
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "sc_midi_note_mid"), 70.0f);
    EXPECT_EQ (r.getDetectorView().selectedNote(), 69);
    rig.expectCleanGestures (ids ({ "sc_midi_note_mid" }));
}

TEST (BandControlRow, GridKnobAndColours)
{
    RowRig rig;
    int gridChanges = 0;
    rig.row.onGridChanged = [&] { ++gridChanges; };
    setValue (rig.processor, "curve_grid", 7.0f);
    EXPECT_EQ (gridChanges, 1);
    // curve_grid is an index into the grid sizes and not the size itself: index 7 shows as 32.
    EXPECT_EQ (RowRig::textOf (rig.row.getGridKnob()), "32");
    EXPECT_FALSE (rig.textBoxOf (rig.row.getGridKnob()).isEditable());

    for (auto* child : rig.row.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            EXPECT_EQ (label->findColour (juce::Label::textColourId), p::textDim) << label->getText();
        }
    }

    // The panel's card, its outline and shadow, and the shortcut hint.
    const auto image = pemo::test::paintComponent (rig.window);
    // These three points lie on one line across the panel, which spans x = 562 to 904: 563 is
    // still background, 565 is the outline just left of the scrim's 566, and 901 is the shadow
    // beyond the content's end at 898.
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 565, 60), p::outline));
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 901, 60), p::shadow));
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 563, 60), p::background));
    EXPECT_GT (pemo::test::countPixels (image, rig.row.getShortcutHintArea(),
                                        PemoSkivLookAndFeel::ensureContrast (p::textDim, p::background, 4.5f), 40), 3);
}

TEST (BandControlRow, Screenshots)
{
    RowRig rig;
    auto& engine = rig.processor.getEngine();
    // Sets the sample rate on the processor without preparing it; the noise is pushed into the
    // feeds directly, so no block has to run for these pictures.
    rig.processor.setRateAndBufferSizeDetails (48000.0, 512);
    // Pushes 4096 samples into one detector feed and ticks the row once so that its view takes
    // them up. The fixed seed gives the same noise in each run.
    const auto feedNoise = [&] (int feed) {
        juce::Random random (7);
        std::vector<float> noise (4096);
        float previous = 0.0f;
        // A one-pole low-pass over white noise, so the spectrum falls towards high frequencies.
        // The samples stay within 0.1 / (1 - 0.97), about 3.3.
        for (auto& sample : noise)
            sample = previous = 0.97f * previous + 0.1f * (random.nextFloat() * 2.0f - 1.0f);
        engine.detectorFeed (feed).push (noise.data(), (int) noise.size());
        rig.row.refreshLiveState();
    };

    pemo::test::saveScreenshot (pemo::test::paintComponent (rig.window), "band-row-free");

    setValue (rig.processor, "skiv_trigger_mid", 1.0f);
    setValue (rig.processor, "band_low_active", 1.0f);
    setValue (rig.processor, "band_high_active", 1.0f);
    setValue (rig.processor, "sc_freq_mid", 300.0f);
    setValue (rig.processor, "sc_size_mid", 0.3f);
    feedNoise (SkivEngine::inputFeed);
    pemo::test::saveScreenshot (pemo::test::paintComponent (rig.window), "band-row-audio");

    setValue (rig.processor, "sc_source_mid", 1.0f);
    setValue (rig.processor, "sc_split_mid", 1.0f);
    feedNoise (SkivEngine::midSidechainFeed);
    // With the split on, the view has to read the mid band's own sidechain feed, the one just
    // filled; on another tap the picture would lack this noise.
    EXPECT_EQ (rig.row.getDetectorView().shownTap(), SkivEngine::midSidechainFeed);
    pemo::test::saveScreenshot (pemo::test::paintComponent (rig.window), "band-row-sidechain");

    setValue (rig.processor, "sc_source_mid", 2.0f);
    // Item 61 is note 60, shown as C4, while the note played next is 64, so the picture has a
    // selected note and a different played one.
    setValue (rig.processor, "sc_midi_note_mid", 61.0f);
    rig.playNote (64);
    rig.row.refreshLiveState();
    pemo::test::saveScreenshot (pemo::test::paintComponent (rig.window), "band-row-midi");
    EXPECT_EQ (rig.row.getNoteSelector().getText(), "C4");
}
