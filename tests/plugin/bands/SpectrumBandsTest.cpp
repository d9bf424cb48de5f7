// The analyser's band layer on a real processor's parameter tree, driven through its window's
// peer: frequency texts and captions, the buttons' places, double-clicks, drags of the
// crossovers, removals, listen toggles and keys, each edit checked for paired host gestures;
// and a sheet of its looks (build/screenshots/spectrum-states.png).
#include "BandsTestRig.h"
#include "ScopeTestSupport.h"
#include "SpectrumAnalyzerComponent.h"

namespace p = skiv::palette;
using skiv::test::ids;
using skiv::test::setValue;
using skiv::test::valueOf;

namespace
{
// Several expectations write these sizes out as plain numbers: the high band's buttons at 587 and
// 575 are 600 - 13 and 600 - 25, and the label test uses 62. Changing either constant means
// changing those too.
constexpr int width = 600, height = 62;

// A processor, the recorder of its gestures and an analyser on its parameter tree, wired as
// the editor wires it, in a window that treats clicks as the editor does.
struct BandsRig
{
    // The initialiser list covers just two members; the rest use the initialisers beside their
    // declarations, and all are built in declaration order. By the time this body runs the window
    // is already on the desktop. The callbacks capture this, so a rig has to stay where it was
    // built and must not be copied or moved.
    explicit BandsRig (double rate = 48000.0, int analyserWidth = width) : sampleRate (rate), window (processor, analyser, analyserWidth, height)
    {
        // With the timer stopped, a test decides itself when timerCallback runs, as the states
        // sheet does after playing its noise.
        analyser.stopTimer();
        analyser.parameters = &processor.getParameterTree();
        analyser.getSampleRate = [this] { return sampleRate; };
        analyser.onBandSelected = [this] (int band) { selections.push_back (band); };
        // The band is used as an index without a check, so it has to be 0, 1 or 2.
        analyser.isBandListening = [this] (int band) { return listening[(size_t) band]; };
        analyser.setBandListening = [this] (int band, bool on) { listening[(size_t) band] = on; };
        // Lets messages left over from building and showing the window be delivered first; the
        // reset after it then drops whatever gestures were recorded up to here, and the test
        // starts from an empty record.
        pemo::test::runMessageLoopFor (30);
        gestures.reset();
    }

    // Sets up a parameter without leaving a trace in the recorder, so that later checks see the
    // analyser's own edits. It clears the whole record, so gestures of an earlier step have to be
    // checked before the next call.
    void set (const juce::String& id, float value)
    {
        setValue (processor, id, value);
        gestures.reset();
    }

    // The point on the analyser's axis at a frequency, half-way down.
    juce::Point<float> at (float hz) const { return { analyser.frequencyToX (hz), (float) height / 2.0f }; }

    // The qualified name is needed: unqualified, the call would find this one-argument member,
    // which hides the shared function.
    void expectCleanGestures (const juce::StringArray& touched) const { skiv::test::expectCleanGestures (gestures, touched); }

    // The order of these members matters: the recorder and the analyser are built on the
    // processor, the window on the processor and the analyser, and the last helpers on the window.
    // Destruction runs the other way, so nothing outlives what it refers to.
    double sampleRate;
    PemoSkivProcessor processor;
    pemo::test::GestureRecorder gestures { processor };
    SpectrumAnalyzerComponent analyser { processor.getAnalyserFifo(), processor.getAnalyserBuffer(), 4096, p::bandMid };
    skiv::test::EditorLikeWindow window;
    pemo::test::ShownOnDesktop shown { window };
    pemo::test::PeerInput input { window };
    std::vector<int> selections;
    std::array<bool, 3> listening {};
};

// A right-button press and release, handed to the component directly (the peer input presses
// the left button only).
void rightClick (juce::Component& component, juce::Point<float> position)
{
    // One time and one position serve for both the event and its press, with a click count of 1
    // and no drag, so it reads as a single click on the spot. The position is in the component's
    // own coordinates, and no hit test or focus change by the window comes before it.
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), position,
                              juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), juce::MouseInputSource::defaultPressure,
                              juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation, 0.0f, 0.0f,
                              &component, &component, now, position, now, 1, false);
    component.mouseDown (e);
    component.mouseUp (e.withNewPosition (position));
}

// For bounds worked out from a crossover's x, which is rarely a whole number: the same place
// reached by another order of float operations may differ in its last digits. Bounds measured from
// the whole-number width are compared exactly instead.
void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-3f);
    EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-3f);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-3f);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-3f);
}
} // namespace

TEST (SpectrumBands, FrequencyTexts)
{
    struct Row { float hz; const char* text; };
    // The unit is chosen before rounding: 999.6 is under 1000, so it rounds to "1000 Hz" and does
    // not become "1 kHz". Kilohertz show at most three significant digits without trailing zeros:
    // 12345 gives 12.3, 1250 gives 1.25, and 9999 rounds up to a plain 10.
    const Row rows[] = {
        { 250.0f, "250 Hz" },    { 999.6f, "1000 Hz" }, { 999.4f, "999 Hz" },   { 20.0f, "20 Hz" },
        { 1000.0f, "1 kHz" },    { 1500.0f, "1.5 kHz" }, { 1250.0f, "1.25 kHz" }, { 2500.0f, "2.5 kHz" },
        { 9999.0f, "10 kHz" },   { 10000.0f, "10 kHz" }, { 12000.0f, "12 kHz" },   { 12345.0f, "12.3 kHz" },
        { 20000.0f, "20 kHz" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (SpectrumAnalyzerComponent::formatFrequency (row.hz), row.text) << row.hz;

    // The labels of the crossovers: 1 kHz, kept as a normalised float, reads back a hair
    // under 1000 and is still "1 kHz".
    BandsRig rig;
    rig.set ("crossover_low", 1000.0f);
    rig.set ("crossover_high", 12000.0f);
    EXPECT_EQ (rig.analyser.crossoverText (0), "1 kHz");
    EXPECT_EQ (rig.analyser.crossoverText (1), "12 kHz");
    // 0.3 Hz under 1000 is too far for the allowance that lets the stored 1 kHz pass as "1 kHz":
    // the text rounds up but stays in hertz, while 999.3 rounds down.
    rig.set ("crossover_low", 999.7f);
    EXPECT_EQ (rig.analyser.crossoverText (0), "1000 Hz");
    rig.set ("crossover_low", 999.3f);
    EXPECT_EQ (rig.analyser.crossoverText (0), "999 Hz");
}

TEST (SpectrumBands, Captions)
{
    struct Row { int band; float regionWidth; bool enabled; const char* text; };
    // What is dropped first as the room shrinks: the number, then OFF, and the letter stays. For
    // the mid band switched off, a region of 68 px still holds "M [2] OFF", 67 px gives "M OFF",
    // and 40 px leaves "M". Switched on, the number needs a region of 42 px.
    const Row rows[] = {
        { 1, 40.0f, true, "M" },        { 1, 41.0f, true, "M" },          { 1, 42.0f, true, "M [2]" },
        { 1, 50.0f, true, "M [2]" },     { 1, 50.0f, false, "M OFF" },     { 1, 70.0f, false, "M [2] OFF" },
        { 1, 67.0f, false, "M OFF" },    { 1, 68.0f, false, "M [2] OFF" }, { 1, 40.0f, false, "M" },
        { 0, 600.0f, true, "L [1]" },    { 2, 30.0f, true, "H" },          { 2, 100.0f, false, "H [3] OFF" },
    };
    // A caption gets its region's width less 6 px, so the step between 41 and 42 px in the table
    // is one between 35 and 36 px of room for text.
    for (const auto& row : rows)
        EXPECT_EQ (SpectrumAnalyzerComponent::captionText (row.band, row.regionWidth - 6.0f, row.enabled), row.text)
            << row.band << " over " << row.regionWidth << (row.enabled ? "" : ", off");
}

TEST (SpectrumBands, RegionsAndButtons)
{
    BandsRig rig;
    auto& a = rig.analyser;
    // Nothing has been set yet, so 250 and 2500 Hz are the crossovers' default places. The regions
    // below are expected to end at exactly these points once the outer bands are on.
    const float xLow = a.frequencyToX (250.0f), xHigh = a.frequencyToX (2500.0f);

    // The mid band alone: no buttons, though the listen callbacks are set.
    EXPECT_EQ (a.bandRegion (1).start, 0.0f);
    EXPECT_EQ (a.bandRegion (1).end, (float) width);
    EXPECT_FALSE (a.bandRegion (0).shown);
    for (int band = 0; band < 3; ++band)
    {
        EXPECT_TRUE (a.listenButtonBounds (band).isEmpty()) << band;
        EXPECT_TRUE (a.removeButtonBounds (band).isEmpty()) << band;
    }

    rig.set ("band_low_active", 1.0f);
    rig.set ("band_high_active", 1.0f);
    EXPECT_FLOAT_EQ (a.bandRegion (1).start, xLow);
    EXPECT_FLOAT_EQ (a.bandRegion (1).end, xHigh);
    // Buttons are 10 px squares, 2 px from the top, laid out from the region's right end: the
    // first ends 3 px before it (13 - 10), the next 2 px further left (25 - 10 - 13). The mid band
    // has no remove button, so its listen button takes the first place.
    expectNear (a.removeButtonBounds (0), { xLow - 13.0f, 2.0f, 10.0f, 10.0f });
    expectNear (a.listenButtonBounds (0), { xLow - 25.0f, 2.0f, 10.0f, 10.0f });
    expectNear (a.listenButtonBounds (1), { xHigh - 13.0f, 2.0f, 10.0f, 10.0f });
    EXPECT_TRUE (a.removeButtonBounds (1).isEmpty());
    EXPECT_EQ (a.removeButtonBounds (2), juce::Rectangle<float> (587.0f, 2.0f, 10.0f, 10.0f));
    EXPECT_EQ (a.listenButtonBounds (2), juce::Rectangle<float> (575.0f, 2.0f, 10.0f, 10.0f));
    // The button starts at xLow - 25 and y 2. With 2 px added around it, it reaches to xLow - 27
    // and y 0, so the first point is a hit and the one at xLow - 28 is not.
    EXPECT_EQ (a.listenButtonAt ({ xLow - 26.5f, 1.0f }), 0) << "2 px around the button count";
    EXPECT_EQ (a.listenButtonAt ({ xLow - 28.0f, 1.0f }), -1);

    // Narrow low regions lose the listen button first, then the remove button.
    struct Row { float hz; bool remove, listen; };
    // Each row is checked twice: against the width rule, with 36 px needed for the remove button
    // and 12 px more, one button and its gap, for the listen button; and against fixed answers, so
    // that a change of the axis that moves a row over a limit is noticed.
    for (const auto& row : { Row { 40.0f, true, true }, Row { 30.0f, false, false }, Row { 28.0f, false, false } })
    {
        rig.set ("crossover_low", row.hz);
        const float region = a.frequencyToX (row.hz);
        EXPECT_EQ (! a.removeButtonBounds (0).isEmpty(), region >= 36.0f) << row.hz;
        EXPECT_EQ (! a.listenButtonBounds (0).isEmpty(), region >= 48.0f) << row.hz;
        EXPECT_EQ (! a.removeButtonBounds (0).isEmpty(), row.remove) << row.hz;
        EXPECT_EQ (! a.listenButtonBounds (0).isEmpty(), row.listen) << row.hz;
    }

    // Without both listen callbacks, no listen buttons.
    a.setBandListening = nullptr;
    for (int band = 0; band < 3; ++band)
        EXPECT_TRUE (a.listenButtonBounds (band).isEmpty()) << band;
}

TEST (SpectrumBands, DoubleClicks)
{
    struct Row
    {
        const char* what;
        bool lowOn, highOn;
        float clickHz;
        float low, high; // expected crossovers
        bool lowAfter, highAfter;
        int selected;
        // The parameters the double-click may edit, and no others; empty where it just selects a
        // band.
        std::vector<juce::String> touched;
    };
    // With both outer bands on, a double-click selects. With one on, it adds the other at the
    // click, even on the far side of the existing crossover, which is then pushed 1 Hz out of the
    // way: at 100 Hz with the low crossover at 250, the new one goes to 100 and the old one to 99.
    // With neither on, the half of the width that was clicked decides.
    const Row rows[] = {
        { "both bands: in the low band", true, true, 100.0f, 250.0f, 2500.0f, true, true, 0, {} },
        { "both bands: in the mid band", true, true, 1000.0f, 250.0f, 2500.0f, true, true, 1, {} },
        { "both bands: in the high band", true, true, 8000.0f, 250.0f, 2500.0f, true, true, 2, {} },
        { "only the low band: a high band from the click up", true, false, 5000.0f, 250.0f, 5000.0f, true, true, 2,
          { "crossover_high", "band_high_active" } },
        { "only the low band, clicked under its crossover", true, false, 100.0f, 99.0f, 100.0f, true, true, 2,
          { "crossover_low", "crossover_high", "band_high_active" } },
        { "only the high band: a low band up to the click", false, true, 300.0f, 300.0f, 2500.0f, true, true, 0,
          { "crossover_low", "band_low_active" } },
        { "only the high band, clicked over its crossover", false, true, 8000.0f, 8000.0f, 8001.0f, true, true, 0,
          { "crossover_low", "crossover_high", "band_low_active" } },
        { "one band, left half: the low band", false, false, 100.0f, 100.0f, 2500.0f, true, false, 0,
          { "crossover_low", "band_low_active" } },
        { "one band, right half: the high band", false, false, 5000.0f, 250.0f, 5000.0f, false, true, 2,
          { "crossover_high", "band_high_active" } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // A new rig for each row, so that each starts from crossovers at 250 and 2500 Hz and from
        // empty lists of selections and gestures.
        BandsRig rig;
        rig.set ("band_low_active", row.lowOn ? 1.0f : 0.0f);
        rig.set ("band_high_active", row.highOn ? 1.0f : 0.0f);
        rig.input.doubleClick (rig.analyser, rig.at (row.clickHz));

        // The tolerance covers the way from hertz to a pointer position and back. It has to stay
        // well under 1 Hz, or a crossover that was not pushed aside, 100 in place of 99, would
        // pass.
        EXPECT_NEAR (valueOf (rig.processor, "crossover_low"), row.low, 0.3f);
        EXPECT_NEAR (valueOf (rig.processor, "crossover_high"), row.high, 0.3f);
        EXPECT_EQ (rig.processor.isBandActive (0), row.lowAfter);
        EXPECT_EQ (rig.processor.isBandActive (2), row.highAfter);
        EXPECT_EQ (rig.analyser.selectedBand, row.selected);
        // An assertion, not an expectation, because back() on an empty vector is undefined. If it
        // fails, the test ends here and the remaining rows are not run.
        ASSERT_FALSE (rig.selections.empty());
        // Just the last report counts, since the first click of the pair may already have selected
        // a band.
        EXPECT_EQ (rig.selections.back(), row.selected);
        rig.expectCleanGestures (juce::StringArray (row.touched.data(), (int) row.touched.size()));
    }
}

TEST (SpectrumBands, DraggedCrossoversKeepTheirGap)
{
    struct Row
    {
        const char* what;
        double sampleRate;
        int handle;        // 1 low, 2 high
        float toHz;        // where the pointer ends (clamped to the axis)
        float low, high;   // expected
        std::vector<juce::String> touched;
    };
    // The dragged crossover goes where the pointer is and pushes the other ahead of it, 1 Hz away.
    // At an end of the range the pushed one takes the limit and the dragged one stops 1 Hz short:
    // at 32 kHz the top is 0.98 * 16000 = 15680, so the low one ends at 15679. At the bottom the
    // low one takes 20 and the high one 21.
    const Row rows[] = {
        { "the low one up, under the high one", 48000.0, 1, 1000.0f, 1000.0f, 2500.0f, { "crossover_low" } },
        { "the low one across the high one", 48000.0, 1, 5000.0f, 5000.0f, 5001.0f, { "crossover_low", "crossover_high" } },
        { "the low one to the top: the parameter's end", 48000.0, 1, 30000.0f, 19999.0f, 20000.0f,
          { "crossover_low", "crossover_high" } },
        { "the low one to the top at 32 kHz: 98 % of 16 kHz", 32000.0, 1, 30000.0f, 15679.0f, 15680.0f,
          { "crossover_low", "crossover_high" } },
        { "the high one across the low one", 48000.0, 2, 100.0f, 99.0f, 100.0f, { "crossover_low", "crossover_high" } },
        { "the high one to the bottom", 48000.0, 2, 1.0f, 20.0f, 21.0f, { "crossover_low", "crossover_high" } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        BandsRig rig (row.sampleRate);
        rig.set ("band_low_active", 1.0f);
        rig.set ("band_high_active", 1.0f);

        // The press lands 3 px beside the line, which still has to grab it. The expected values
        // are those under the final pointer position, so the 3 px must not be carried along as an
        // offset.
        const auto from = rig.at (row.handle == 1 ? 250.0f : 2500.0f) + juce::Point<float> (3.0f, 0.0f);
        auto to = rig.at (row.toHz);
        // Targets beyond the axis are put 20 px outside the component, so that the clamping of the
        // pointer is tested and not just the last pixel.
        if (row.toHz > rig.analyser.topFrequency())
            to.x = (float) width + 20.0f;
        if (row.toHz < 20.0f)
            to.x = -20.0f;
        // The gesture has to open on the press, before any movement; this is checked here because
        // the counts after the release could not tell when it began.
        rig.input.press (rig.analyser, from);
        EXPECT_EQ (rig.analyser.getDragHandle(), row.handle);
        EXPECT_EQ (rig.gestures.of (row.handle == 1 ? "crossover_low" : "crossover_high").begins, 1) << "begun on the press";
        // Several moves make up one drag, so that a gesture opened anew on each move would show in
        // the counts below. The last step lands on the target itself.
        for (int step = 1; step <= 8; ++step)
            rig.input.dragTo (rig.analyser, from + (to - from) * ((float) step / 8.0f));
        rig.input.release (rig.analyser, to);
        EXPECT_EQ (rig.analyser.getDragHandle(), 0);

        EXPECT_NEAR (valueOf (rig.processor, "crossover_low"), row.low, 0.3f);
        EXPECT_NEAR (valueOf (rig.processor, "crossover_high"), row.high, 0.3f);
        // 1 Hz within what the parameters' normalised floats hold (about 0.001 Hz at 20 kHz).
        EXPECT_GE (valueOf (rig.processor, "crossover_high") - valueOf (rig.processor, "crossover_low"), 1.0f - 2.0e-3f);
        rig.expectCleanGestures (juce::StringArray (row.touched.data(), (int) row.touched.size()));
        // This holds for the pushed crossover too: it may move in several steps, but its gesture
        // is opened once and kept until the release.
        for (const auto& id : row.touched)
            EXPECT_EQ (rig.gestures.of (id).begins, 1) << id << ": one gesture for the whole drag";
    }
}

TEST (SpectrumBands, RemovalsAndKeys)
{
    BandsRig rig;
    auto& a = rig.analyser;
    rig.set ("band_low_active", 1.0f);
    rig.set ("band_high_active", 1.0f);

    // A right-click in the mid band does nothing; in the low band it removes it.
    rightClick (a, rig.at (1000.0f));
    EXPECT_TRUE (rig.processor.isBandActive (0));
    EXPECT_TRUE (rig.processor.isBandActive (2));
    rig.expectCleanGestures ({});

    // Selects the low band first, so that its removal has to move the selection as well.
    rig.input.click (a, rig.at (100.0f));
    EXPECT_EQ (a.selectedBand, 0);
    rightClick (a, rig.at (100.0f));
    EXPECT_FALSE (rig.processor.isBandActive (0));
    EXPECT_EQ (a.selectedBand, 1) << "the removed band was selected";
    // Two reports in all: 0 from the left click and 1 from the removal. Neither right-click
    // reported the band under it.
    EXPECT_EQ (rig.selections, (std::vector<int> { 0, 1 }));
    rig.expectCleanGestures (ids ({ "band_low_active" }));

    // Delete with the mid band selected is not the analyser's.
    rig.gestures.reset();
    // Returning false leaves the key to whoever is next in line for it, as JUCE passes on keys a
    // component does not use.
    EXPECT_FALSE (a.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_TRUE (rig.processor.isBandActive (2));

    // The remove button of the high band, then the high band again by keys.
    rig.input.click (a, a.removeButtonBounds (2).getCentre());
    EXPECT_FALSE (rig.processor.isBandActive (2));
    rig.expectCleanGestures (ids ({ "band_high_active" }));

    rig.set ("band_high_active", 1.0f);
    rig.input.click (a, rig.at (8000.0f));
    EXPECT_EQ (a.selectedBand, 2);
    // Needed for the Backspace below, which goes through the window and reaches the analyser just
    // because it has the focus. The direct calls to keyPressed do not depend on it.
    EXPECT_TRUE (a.hasKeyboardFocus (false)) << "a press takes the keyboard focus";
    EXPECT_FALSE (a.keyPressed (juce::KeyPress ('x')));
    EXPECT_TRUE (rig.input.key (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_FALSE (rig.processor.isBandActive (2));
    EXPECT_EQ (a.selectedBand, 1);
    rig.expectCleanGestures (ids ({ "band_high_active" }));

    // Without the parameter tree the layer is gone: keys and clicks do nothing.
    rig.set ("band_high_active", 1.0f);
    // Selects a removable band by hand, so that Delete would have something to remove if the
    // missing tree did not stop it.
    a.selectedBand = 2;
    a.parameters = nullptr;
    EXPECT_FALSE (a.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    rightClick (a, rig.at (8000.0f));
    rig.input.doubleClick (a, rig.at (8000.0f));
    EXPECT_TRUE (rig.processor.isBandActive (2));
    rig.expectCleanGestures ({});
}

TEST (SpectrumBands, ListenButtons)
{
    BandsRig rig;
    auto& a = rig.analyser;
    rig.set ("band_low_active", 1.0f);

    // The place can be kept for the whole test, since neither the low crossover nor the set of
    // active bands changes in it.
    const auto button = a.listenButtonBounds (0).getCentre();
    rightClick (a, button);
    EXPECT_EQ (rig.listening, (std::array<bool, 3> { false, false, false })) << "a right-click does nothing";
    rig.input.click (a, button);
    EXPECT_EQ (rig.listening, (std::array<bool, 3> { true, false, false }));
    // The flags are independent: the mid band's goes on beside the low band's, and the low one
    // then goes off alone. With the high band off, the mid region runs to the right edge, and so
    // this button sits there.
    rig.input.click (a, a.listenButtonBounds (1).getCentre());
    EXPECT_EQ (rig.listening, (std::array<bool, 3> { true, true, false }));
    rig.input.click (a, button);
    EXPECT_EQ (rig.listening, (std::array<bool, 3> { false, true, false }));
    EXPECT_TRUE (rig.processor.isBandActive (0)) << "the remove button beside it stays untouched";
    EXPECT_EQ (a.selectedBand, 1) << "the click selects nothing";
    // The listen flags are the engine's, not parameters: a toggle shows no parameter at all.
    rig.expectCleanGestures ({});

    // Hovering a button and a crossover.
    rig.input.moveTo (a, button);
    EXPECT_EQ (a.getHoveredListenButton(), 0);
    // 5 px left of the line lies within the remove button's span across, xLow - 13 to xLow - 3,
    // but half-way down is y 31, well below its end at 12. So the crossover is what is hovered.
    rig.input.moveTo (a, rig.at (250.0f) + juce::Point<float> (-5.0f, 0.0f));
    EXPECT_EQ (a.getHoveredListenButton(), -1);
    EXPECT_EQ (a.getHoverHandle(), 1);
    EXPECT_EQ (a.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    rig.input.moveTo (a, rig.at (1000.0f));
    EXPECT_EQ (a.getHoverHandle(), 0);
    EXPECT_EQ (a.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // Back onto the button first, so that leaving the window has a hover to clear.
    rig.input.moveTo (a, button);
    rig.input.moveTo (rig.window, { 300.0f, 200.0f }); // out of the window
    EXPECT_EQ (a.getHoveredListenButton(), -1);
}

// The states side by side for a person to look at (build/screenshots/spectrum-states.png), each
// checked for what its caption says it shows.
TEST (SpectrumBands, StatesSheet)
{
    skiv::theme::setBandColours ({});
    pemo::test::ContactSheet sheet (1000, p::background, p::text);
    // Runs one state from start to end: a new rig, noise into the analyser, the state's own
    // set-up, one painting into an image, the checks on rig and image, then a row of the sheet.
    // The set-up comes before the painting, so whatever it hovers or selects is in the picture.
    const auto add = [&] (const juce::String& caption, std::function<void (BandsRig&)> setUp,
                          std::function<void (BandsRig&, const juce::Image&)> check) {
        SCOPED_TRACE (caption);
        BandsRig rig (48000.0, 980);
        {
            // The noise as it comes in, not shaped.
            rig.set ("skiv_enabled_mid", 0.0f);
            skiv::test::AudioPlayer player (rig.processor, 48000.0, 512);
            // A level of 0.1 is the -20 dB of the sheet's heading: 20 * log10 (0.1) = -20.
            player.playNoise (0.05, 0.1f);
            // The timer is stopped, so this one tick, called by hand, has to bring the noise into
            // the analyser before it is painted.
            rig.analyser.timerCallback();
            rig.set ("skiv_enabled_mid", 1.0f);
        }
        // The same colour as the fill under the painting; the pixel checks count as ink whatever
        // differs from it.
        rig.analyser.panelColour = p::well;
        setUp (rig);
        juce::Image image (juce::Image::ARGB, 980, height, true);
        {
            // Its own scope, so that the drawing is finished before the checks read pixels from
            // the image.
            juce::Graphics g (image);
            g.fillAll (p::well);
            rig.analyser.paintEntireComponent (g, true);
        }
        check (rig, image);
        sheet.add (image, caption);
        sheet.newRow();
    };

    // Pixels of a row that are not the well: a line across it, the selected band's underline.
    const auto inked = [] (const juce::Image& image, int y) {
        return image.getWidth() - pemo::test::countPixels (image, { 0, y, image.getWidth(), 1 }, p::well, 8);
    };
    // The selected band is underlined along its whole region, and nowhere else.
    const auto underlined = [&] (BandsRig& rig, const juce::Image& image) {
        // The count over the bottom row gives the underline's length, with 3 px allowed for soft
        // ends, and the pixel at the region's middle shows that it lies in the right place. Both
        // are needed: the right length under another band would pass the count alone.
        const auto region = rig.analyser.bandRegion (rig.analyser.selectedBand);
        EXPECT_NEAR (inked (image, height - 1), region.width(), 3.0f);
        EXPECT_FALSE (pemo::test::sameColour (image.getPixelAt ((int) region.start + (int) region.width() / 2, height - 1), p::well, 8));
    };
    const auto noButtons = [] (BandsRig& rig, int band) {
        EXPECT_TRUE (rig.analyser.listenButtonBounds (band).isEmpty()) << band;
        EXPECT_TRUE (rig.analyser.removeButtonBounds (band).isEmpty()) << band;
    };

    sheet.heading ("Spectrum analyser, 48 kHz, noise at -20 dB");
    add ("one band: the mid caption over the whole width, no lines or buttons", [] (BandsRig&) {},
         [&] (BandsRig& rig, const juce::Image& image) {
             underlined (rig, image);
             EXPECT_EQ (inked (image, height - 1), 980);
             EXPECT_EQ (inked (image, 0), 0) << "no crossover line reaches the top";
             for (int band = 0; band < 3; ++band)
                 noButtons (rig, band);
             for (const auto& label : rig.analyser.frequencyLabelBounds())
                 EXPECT_TRUE (label.isEmpty());
         });
    add ("three bands, mid selected, the low band listening, the high crossover hovered", [] (BandsRig& rig) {
        rig.set ("band_low_active", 1.0f);
        rig.set ("band_high_active", 1.0f);
        rig.listening[0] = true;
        rig.input.moveTo (rig.analyser, rig.at (2500.0f));
    }, [&] (BandsRig& rig, const juce::Image& image) {
        underlined (rig, image);
        EXPECT_EQ (rig.analyser.getHoverHandle(), 2);
        EXPECT_EQ (rig.analyser.crossoverText (0), "250 Hz");
        EXPECT_EQ (rig.analyser.crossoverText (1), "2.5 kHz");
        for (const float hz : { 250.0f, 2500.0f })
        {
            const int x = (int) rig.analyser.frequencyToX (hz);
            EXPECT_FALSE (pemo::test::sameColour (image.getPixelAt (x, 0), p::well, 8)) << "the line at " << hz << " Hz";
        }
        EXPECT_FALSE (rig.analyser.listenButtonBounds (0).isEmpty());
        EXPECT_FALSE (rig.analyser.removeButtonBounds (2).isEmpty());
    });
    add ("crossovers at 1 kHz and 1.1 kHz: labels side by side; high band selected", [] (BandsRig& rig) {
        rig.set ("band_low_active", 1.0f);
        rig.set ("band_high_active", 1.0f);
        rig.set ("crossover_low", 1000.0f);
        rig.set ("crossover_high", 1100.0f);
        // Selection and accent are written straight into the analyser, without a click, so the
        // accent has to be set along with the band.
        rig.analyser.selectedBand = 2;
        rig.analyser.accentColour = p::bandHigh;
    }, [&] (BandsRig& rig, const juce::Image& image) {
        underlined (rig, image);
        const auto labels = rig.analyser.frequencyLabelBounds();
        EXPECT_LE (labels[0].getRight(), labels[1].getX()) << "side by side, not over each other";
        EXPECT_EQ (rig.analyser.crossoverText (0), "1 kHz");
        EXPECT_EQ (rig.analyser.crossoverText (1), "1.1 kHz");
    });
    add ("low band at 25 Hz (too narrow for buttons and its tag), mid band switched off and selected", [] (BandsRig& rig) {
        rig.set ("band_low_active", 1.0f);
        rig.set ("crossover_low", 25.0f);
        rig.set ("skiv_enabled_mid", 0.0f);
    }, [&] (BandsRig& rig, const juce::Image& image) {
        underlined (rig, image);
        noButtons (rig, 0);
        EXPECT_EQ (SpectrumAnalyzerComponent::captionText (0, rig.analyser.bandRegion (0).width() - 6.0f, true), "L");
        EXPECT_EQ (SpectrumAnalyzerComponent::captionText (1, rig.analyser.bandRegion (1).width() - 6.0f, false), "M [2] OFF");
        // An underline of a band switched off is not the band's own colour.
        EXPECT_FALSE (pemo::test::sameColour (image.getPixelAt (500, height - 1), image.getPixelAt (500, height / 2), 8));
        EXPECT_GT (image.getPixelAt (500, height - 1).getBrightness(), 0.8f) << "a pale underline";
    });
    add ("the high band alone at 20 kHz, label kept inside", [] (BandsRig& rig) {
        rig.set ("band_high_active", 1.0f);
        rig.set ("crossover_high", 20000.0f);
    }, [&] (BandsRig& rig, const juce::Image& image) {
        underlined (rig, image);
        const auto label = rig.analyser.frequencyLabelBounds()[1];
        EXPECT_FALSE (label.isEmpty());
        EXPECT_LE (label.getRight(), 980.0f);
        EXPECT_GE (label.getX(), 0.0f);
        EXPECT_EQ (rig.analyser.crossoverText (1), "20 kHz");
    });
    pemo::test::saveScreenshot (sheet.render(), "spectrum-states");
}

TEST (SpectrumBands, FrequencyLabels)
{
    BandsRig rig;
    auto& a = rig.analyser;
    // One band: no crossover, no label.
    for (const auto& box : a.frequencyLabelBounds())
        EXPECT_TRUE (box.isEmpty());

    struct Row
    {
        const char* what;
        float low, high;
        bool lowOn, highOn;
    };
    // The rows share one rig, so each sets both crossovers and both bands and nothing is left over
    // from the row before.
    const Row rows[] = {
        { "apart: centred on their lines", 250.0f, 2500.0f, true, true },
        { "close: side by side, 3 px apart around the midpoint", 1000.0f, 1100.0f, true, true },
        { "the low one at the left edge", 20.0f, 2500.0f, true, true },
        { "the high one at the right edge", 250.0f, 20000.0f, true, true },
        { "the high one alone", 250.0f, 2500.0f, false, true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        rig.set ("crossover_low", row.low);
        rig.set ("crossover_high", row.high);
        rig.set ("band_low_active", row.lowOn ? 1.0f : 0.0f);
        rig.set ("band_high_active", row.highOn ? 1.0f : 0.0f);
        const auto boxes = a.frequencyLabelBounds();
        // Taken from the stored values, not from the row: a parameter keeps a normalised float,
        // which may read back slightly off what was set.
        const float xLow = a.frequencyToX (valueOf (rig.processor, "crossover_low"));
        const float xHigh = a.frequencyToX (valueOf (rig.processor, "crossover_high"));
        // A label is 5.5 px for each character and 6 px more: "250 Hz" comes to 6 * 5.5 + 6 = 39,
        // "2.5 kHz" to 44.5.
        const float lowWidth = (float) a.crossoverText (0).length() * 5.5f + 6.0f;
        const float highWidth = (float) a.crossoverText (1).length() * 5.5f + 6.0f;

        EXPECT_EQ (boxes[0].isEmpty(), ! row.lowOn);
        EXPECT_EQ (boxes[1].isEmpty(), ! row.highOn);
        for (const auto& box : boxes)
            if (! box.isEmpty())
            {
                EXPECT_FLOAT_EQ (box.getHeight(), 11.0f);
                EXPECT_FLOAT_EQ (box.getY(), (62.0f - 11.0f) / 2.0f);
                EXPECT_GE (box.getX(), 0.0f) << "inside the component";
                EXPECT_LE (box.getRight(), (float) width + 1.0e-3f);
            }
        if (row.lowOn)
        {
            EXPECT_FLOAT_EQ (boxes[0].getWidth(), lowWidth);
        }
        if (row.highOn)
        {
            EXPECT_FLOAT_EQ (boxes[1].getWidth(), highWidth);
        }

        // The start of a row's description chooses its checks, so rewording one can switch them
        // off. The two edge rows match neither branch and are held to size and bounds alone, since
        // a label kept inside need not be centred on its line.
        if (juce::String (row.what).startsWith ("close"))
        {
            // Labels that would overlap share the midpoint of their lines: one ends 1.5 px before
            // it, the other begins 1.5 px after it, whatever their widths.
            const float m = (xLow + xHigh) / 2.0f;
            EXPECT_NEAR (boxes[0].getRight(), m - 1.5f, 1.0e-3f);
            EXPECT_NEAR (boxes[1].getX(), m + 1.5f, 1.0e-3f);
            EXPECT_NEAR (boxes[1].getX() - boxes[0].getRight(), 3.0f, 1.0e-3f);
        }
        else if (juce::String (row.what).startsWith ("apart") || juce::String (row.what).contains ("alone"))
        {
            if (row.lowOn)
            {
                EXPECT_NEAR (boxes[0].getCentreX(), xLow, 1.0e-3f);
            }
            EXPECT_NEAR (boxes[1].getCentreX(), xHigh, 1.0e-3f);
        }
    }
    EXPECT_EQ (a.crossoverText (1), "2.5 kHz");
}
