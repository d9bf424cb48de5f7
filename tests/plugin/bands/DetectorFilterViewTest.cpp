// The detector view's audio face on a real processor: its axis, the edge and sensitivity
// drags, band switches and source changes in the middle of a drag, and the spectrum of a sine
// fed through a detector feed.
#include "BandsTestRig.h"
#include "DetectorFilterView.h"

#include <cmath>

namespace p = skiv::palette;
using skiv::test::setValue;
using skiv::test::valueOf;

namespace
{
// Works the view with simulated mouse input and reads the outcome back from the processor's
// parameters. A test sets up the mid band, finds its pointer positions through the view's own
// axis, and then checks values and gestures. setValue leaves gestures of its own, so tests call
// gestures.reset() after the setup and before the input they judge. The live tests push samples or
// MIDI into the processor and call refreshLiveState by hand, one call for one tick. Pixel numbers
// hold for the 600 x 120 view at 48 kHz made here.
struct ViewRig : skiv::test::ShownComponent<DetectorFilterView>
{
    ViewRig() : ShownComponent (600, 120) { processor.setRateAndBufferSizeDetails (48000.0, 512); }

    DetectorFilterView& view = content;

    float middle() const { return (float) view.getHeight() / 2.0f; }
    juce::Point<float> atFrequency (float f) const { return { view.xOfFrequency (f), middle() }; }
};

// sc_size for a band this many octaves wide.
float sizeForOctaves (float octaves) { return (octaves - 0.5f) / 9.5f; }

using skiv::test::ids;
} // namespace

TEST (DetectorFilterView, FrequencyAxis)
{
    ViewRig rig;
    // 554 px of axis, one column that belongs to neither part, and 45 px of strip make up the 600.
    const auto area = rig.view.filterArea();
    EXPECT_EQ (area, juce::Rectangle<int> (0, 0, 554, 120));
    EXPECT_EQ (rig.view.sensitivityStrip(), juce::Rectangle<int> (555, 0, 45, 120));

    // Half the sample rate at the right edge; no sample rate yet reads as 48 kHz.
    const std::pair<double, float> rows[] = { { 48000.0, 24000.0f }, { 0.0, 24000.0f }, { -1.0, 24000.0f },
                                              { 96000.0, 48000.0f }, { 44100.0, 22050.0f }, { 50.0, 40.0f } };
    // Half of 50 would be 25 Hz, but the top stays at 40, so the axis keeps a range above its 20
    // Hz start.
    for (const auto& [rate, top] : rows)
    {
        rig.processor.setRateAndBufferSizeDetails (rate, 512);
        EXPECT_FLOAT_EQ ((float) rig.view.topFrequency(), top) << rate;
        EXPECT_FLOAT_EQ (rig.view.xOfFrequency (20.0f), 0.0f) << rate;
        EXPECT_FLOAT_EQ (rig.view.xOfFrequency (5.0f), 0.0f) << rate;
        EXPECT_NEAR (rig.view.xOfFrequency (top), 554.0f, 1.0e-3f) << rate;
        EXPECT_NEAR (rig.view.xOfFrequency (1.0e6f), 554.0f, 1.0e-3f) << rate;
        // The axis is logarithmic, so its centre is the geometric mean of its ends: at 48 kHz, 20
        // x sqrt (1200) is about 693 Hz at x 277.
        EXPECT_NEAR (rig.view.xOfFrequency (20.0f * std::sqrt (top / 20.0f)), 277.0f, 1.0e-2f) << rate;
        EXPECT_NEAR (rig.view.frequencyAtX (277.0f), 20.0f * std::sqrt (top / 20.0f), top * 1.0e-5f) << rate;
        // Positions outside the axis give its end frequencies, so a drag that leaves the view
        // still yields a usable value.
        EXPECT_FLOAT_EQ (rig.view.frequencyAtX (-30.0f), 20.0f) << rate;
        EXPECT_NEAR (rig.view.frequencyAtX (900.0f), top, top * 1.0e-5f) << rate;
    }
}

TEST (DetectorFilterView, NoteSelectorPlace)
{
    struct Row { juce::Rectangle<int> area, expected; };
    // The selector is 156 x 24, normally 8 px in and 3 px down. At width 100, 92 px are left after
    // the inset with their centre at 54, so x is 54 - 78 = -24. At width 0 what is left counts as
    // 0 and not as -8: 10 + 8 - 78 = -60. Too low an area centres it: (20 - 24) / 2 = -2.
    const Row rows[] = {
        { { 566, 47, 332, 80 }, { 574, 50, 156, 24 } }, // the band row's view
        { { 0, 0, 164, 30 }, { 8, 3, 156, 24 } },
        { { 0, 0, 100, 20 }, { -24, -2, 156, 24 } },    // narrow: centred on what is left, low: centred
        { { 10, 10, 0, 0 }, { -60, -2, 156, 24 } },
    };
    for (const auto& row : rows)
        EXPECT_EQ (DetectorFilterView::noteSelectorBounds (row.area), row.expected) << row.area.toString();
}

TEST (DetectorFilterView, TextsOfTheFace)
{
    EXPECT_EQ (DetectorFilterView::formatFrequency (250.0f), "250 Hz");
    EXPECT_EQ (DetectorFilterView::formatFrequency (999.4f), "999 Hz");
    // Two decimals at 1.25 kHz and one at 12.0 kHz: three significant digits in both.
    EXPECT_EQ (DetectorFilterView::formatFrequency (1250.0f), "1.25 kHz");
    EXPECT_EQ (DetectorFilterView::formatFrequency (12000.0f), "12.0 kHz");
    // The factor runs from 50 at sensitivity 0 to 0.1 at 1 on a logarithmic scale, so halfway it
    // is sqrt (50 x 0.1), about 2.24.
    EXPECT_EQ (DetectorFilterView::formatFactor (sensitivityToThresholdFactor (0.5f)), juce::String::fromUTF8 ("2.24\xc3\x97"));
    EXPECT_EQ (DetectorFilterView::sourceLabel (0, 0), "AUDIO");
    EXPECT_EQ (DetectorFilterView::sourceLabel (0, 1), "AUDIO (THIS BAND ONLY)");
    EXPECT_EQ (DetectorFilterView::sourceLabel (1, 0), "SIDECHAIN");
    EXPECT_EQ (DetectorFilterView::sourceLabel (1, 1), "SIDECHAIN (THIS BAND ONLY)");
}

TEST (DetectorFilterView, PartsUnderThePointer)
{
    ViewRig rig;
    setValue (rig.processor, "sc_freq_mid", 200.0f);
    // Two octaves is a size of 1.5 / 9.5, about 0.158. sc_freq is the lower edge and not the
    // centre, so the band runs from 200 to 800 Hz.
    setValue (rig.processor, "sc_size_mid", sizeForOctaves (2.0f));
    const auto [low, high] = rig.view.bandEdges();
    EXPECT_NEAR (low, 200.0f, 0.05f);
    EXPECT_NEAR (high, 800.0f, 0.5f);

    const float x1 = rig.view.xOfFrequency (low), x2 = rig.view.xOfFrequency (high), y = rig.middle();
    using Part = DetectorFilterView::Part;
    // The grab zone reaches 6 px to both sides of an edge, the sixth included; at 7 px outside
    // there is nothing to grab.
    EXPECT_EQ (rig.view.partAt ({ x1 + 6.0f, y }), Part::lowEdgePart);
    EXPECT_EQ (rig.view.partAt ({ x1 - 6.0f, y }), Part::lowEdgePart);
    EXPECT_EQ (rig.view.partAt ({ x1 - 7.0f, y }), Part::noPart);
    EXPECT_EQ (rig.view.partAt ({ (x1 + x2) / 2.0f, y }), Part::bandBodyPart);
    EXPECT_EQ (rig.view.partAt ({ x2 + 5.0f, y }), Part::highEdgePart);
    EXPECT_EQ (rig.view.partAt ({ 580.0f, 5.0f }), Part::sensitivityPart);
    EXPECT_EQ (rig.view.partAt ({ 554.5f, y }), Part::noPart) << "the column between";

    // Edges within 6 px of each other (half an octave on a 54 px axis): the low one wins.
    rig.view.setSize (100, 120);
    setValue (rig.processor, "sc_size_mid", 0.0f);
    const auto [nearLow, nearHigh] = rig.view.bandEdges();
    // Asked right on the high edge, and the low one still answers.
    EXPECT_EQ (rig.view.partAt ({ rig.view.xOfFrequency (nearHigh), y }), Part::lowEdgePart);
}

TEST (DetectorFilterView, DraggingTheEdges)
{
    ViewRig rig;
    setValue (rig.processor, "sc_freq_mid", 200.0f);
    setValue (rig.processor, "sc_size_mid", sizeForOctaves (2.0f));
    rig.gestures.reset();

    // The low edge moves the band; its width stays.
    rig.input.drag (rig.view, rig.atFrequency (200.0f), rig.atFrequency (500.0f));
    // A pixel is about 1.3 % of the frequency here, or 6 Hz at 500, so the tolerance is less than
    // a pixel.
    EXPECT_NEAR (valueOf (rig.processor, "sc_freq_mid"), 500.0f, 5.0f);
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "sc_size_mid"), sizeForOctaves (2.0f));
    auto [low, high] = rig.view.bandEdges();
    EXPECT_NEAR (high / low, 4.0f, 1.0e-3f);
    rig.expectCleanGestures (ids ({ "sc_freq_mid" }));

    // Grabbing the body away from the edge keeps the offset.
    rig.gestures.reset();
    // The geometric mean is the middle of the band on this axis, well clear of both edges.
    const float body = std::sqrt (low * high);
    rig.input.drag (rig.view, rig.atFrequency (body), rig.atFrequency (body * 2.0f));
    // low still holds the edge from before this drag. Doubling the pointer's frequency doubles the
    // edge; a band that jumped to the pointer would land at four times low.
    EXPECT_NEAR (valueOf (rig.processor, "sc_freq_mid") / low, 2.0f, 0.03f);
    rig.expectCleanGestures (ids ({ "sc_freq_mid" }));

    // The low edge stops where the band would pass the top.
    rig.input.drag (rig.view, rig.atFrequency (rig.view.bandEdges().first), { 700.0f, rig.middle() });
    // About 14142 Hz, which leaves room below 20 kHz for the smallest width, half an octave.
    EXPECT_NEAR (valueOf (rig.processor, "sc_freq_mid"), 20000.0f / std::sqrt (2.0f), 1.0f) << "20 kHz (below 0.495 x 48 kHz), over the root of 2";

    // The high edge sets the width from the low edge; at the right end it is the full width.
    setValue (rig.processor, "sc_freq_mid", 200.0f);
    rig.gestures.reset();
    // Read again, because the drags above and setValue have moved the band.
    std::tie (low, high) = rig.view.bandEdges();
    rig.input.drag (rig.view, rig.atFrequency (high), rig.atFrequency (1600.0f));
    // 1600 over 200 is 8, so three octaves.
    EXPECT_NEAR (valueOf (rig.processor, "sc_size_mid"), sizeForOctaves (3.0f), 0.003f);
    // Taken literally, the right end would be 24000 / 200, about 6.9 octaves and a size near 0.67.
    // The end of the axis therefore counts as full width, or size 1 would be out of reach from
    // here.
    rig.input.drag (rig.view, rig.atFrequency (1600.0f), { 553.0f, rig.middle() });
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "sc_size_mid"), 1.0f);
    rig.expectCleanGestures (ids ({ "sc_size_mid" }));
}

TEST (DetectorFilterView, SensitivityStrip)
{
    ViewRig rig;
    // The span covers +40 dB at its top to -26 dB at its bottom, 66 dB over 106 px.
    const auto span = rig.view.meterSpan();
    EXPECT_FLOAT_EQ (span.getStart(), 12.0f) << "room for the SENS caption";
    EXPECT_FLOAT_EQ (span.getLength(), 106.0f);

    // A press sets it at once: the top is +40 dB, beyond the range, so 0 (T = 50).
    rig.input.press (rig.view, { 580.0f, 1.0f });
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "sc_sensitivity_mid"), 0.0f);
    EXPECT_EQ (rig.view.draggedPart(), DetectorFilterView::sensitivityPart);
    EXPECT_EQ (DetectorFilterView::formatFactor (sensitivityToThresholdFactor (0.0f)), juce::String::fromUTF8 ("50.00\xc3\x97"));
    // Painted between press and release, so the picture shows the drag in progress.
    const auto pressed = pemo::test::paintComponent (rig.view, p::well);
    pemo::test::saveScreenshot (pressed, "detector-sensitivity-drag");

    // 0 dB: the threshold factor 1.
    const float zeroDb = span.getStart() + span.getLength() * 40.0f / 66.0f;
    rig.input.dragTo (rig.view, { 580.0f, zeroDb });
    EXPECT_NEAR (sensitivityToThresholdFactor (valueOf (rig.processor, "sc_sensitivity_mid")), 1.0f, 1.0e-3f);
    // Far below the view; the drag stays with the part that was pressed and the value stops at its
    // limit.
    rig.input.dragTo (rig.view, { 580.0f, 500.0f });
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "sc_sensitivity_mid"), 1.0f) << "-26 dB is below T = 0.1";
    rig.input.release (rig.view, { 580.0f, 500.0f });
    EXPECT_EQ (rig.view.draggedPart(), DetectorFilterView::noPart);
    rig.expectCleanGestures (ids ({ "sc_sensitivity_mid" }));

    // A double-click on the strip resets nothing.
    setValue (rig.processor, "sc_freq_mid", 300.0f);
    // After setValue, so a frequency gesture in the list below could come from nothing but a reset
    // by the double-click.
    rig.gestures.reset();
    rig.input.doubleClick (rig.view, { 580.0f, zeroDb });
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "sc_freq_mid"), 300.0f);
    // The presses of the double-click still set the sensitivity, so its gestures are expected.
    rig.expectCleanGestures (ids ({ "sc_sensitivity_mid" }));
}

TEST (DetectorFilterView, DoubleClickResetsTheFullRange)
{
    ViewRig rig;
    setValue (rig.processor, "sc_freq_mid", 300.0f);
    setValue (rig.processor, "sc_size_mid", 0.2f);
    rig.gestures.reset();
    const auto [low, high] = rig.view.bandEdges();
    // The middle of a band 2.4 octaves or about 130 px wide, out of reach of the edge zones.
    rig.input.doubleClick (rig.view, rig.atFrequency (std::sqrt (low * high)));
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "sc_freq_mid"), 20.0f);
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "sc_size_mid"), 1.0f);
    // A press on the body drags the frequency and not the width, so the one gesture on the size
    // belongs to the reset.
    EXPECT_EQ (rig.gestures.of ("sc_size_mid").begins, 1);
    rig.expectCleanGestures (ids ({ "sc_freq_mid", "sc_size_mid" }));
}

TEST (DetectorFilterView, BandSwitchDuringADragWaitsForTheMouseUp)
{
    ViewRig rig;
    setValue (rig.processor, "sc_freq_mid", 200.0f);
    rig.gestures.reset();

    rig.input.press (rig.view, rig.atFrequency (200.0f));
    rig.input.dragTo (rig.view, rig.atFrequency (300.0f));
    // A gesture that began on the mid parameter has to end on it. Switching at once would send the
    // rest of the drag to the low band and leave the mid gesture open.
    rig.view.setBand (Band::Low);
    EXPECT_EQ (rig.view.getBand(), Band::Mid) << "the old band's parameters until the release";
    rig.input.dragTo (rig.view, rig.atFrequency (400.0f));
    rig.input.release (rig.view, rig.atFrequency (400.0f));
    EXPECT_EQ (rig.view.getBand(), Band::Low);
    EXPECT_NEAR (valueOf (rig.processor, "sc_freq_mid"), 400.0f, 5.0f);
    // Nothing of the drag reached the new band.
    EXPECT_FLOAT_EQ (valueOf (rig.processor, "sc_freq_low"), 20.0f);
    rig.expectCleanGestures (ids ({ "sc_freq_mid" }));
}

TEST (DetectorFilterView, SourceChangeDuringADragStillEndsIt)
{
    ViewRig rig;
    setValue (rig.processor, "sc_freq_mid", 200.0f);
    rig.gestures.reset();

    rig.input.press (rig.view, rig.atFrequency (200.0f));
    rig.input.dragTo (rig.view, rig.atFrequency (250.0f));
    setValue (rig.processor, "sc_source_mid", 2.0f); // now the MIDI face
    rig.input.dragTo (rig.view, rig.atFrequency (400.0f));
    EXPECT_NEAR (valueOf (rig.processor, "sc_freq_mid"), 250.0f, 5.0f) << "the keyboard face does not drag";
    // The release must end the drag even though the face now shown has no edges; otherwise the
    // host would see a gesture that stays open.
    rig.input.release (rig.view, rig.atFrequency (400.0f));
    EXPECT_EQ (rig.view.draggedPart(), DetectorFilterView::noPart);
    // sc_source_mid is listed because setValue changed it in the middle of the drag.
    rig.expectCleanGestures (ids ({ "sc_source_mid", "sc_freq_mid" }));

    // Not stuck: a band switch now goes through at once.
    rig.view.setBand (Band::High);
    // A band switch waits while a part is held, so going through at once proves that the drag is
    // over.
    EXPECT_EQ (rig.view.getBand(), Band::High);
}

TEST (DetectorFilterView, SineThroughAFeedPeaksAtItsLevel)
{
    ViewRig rig;
    auto& engine = rig.processor.getEngine();
    ASSERT_EQ (rig.view.shownTap(), SkivEngine::inputFeed);

    // The second pass is 20 dB lower, a quarter of the 80 dB scale, so the peak drops from about
    // 0.92 to 0.67.
    for (const float amplitude : { 1.0f, 0.1f })
    {
        std::vector<float> sine (2048);
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = amplitude * std::sin (juce::MathConstants<float>::twoPi * 1000.0f * (float) i / 48000.0f);
        engine.detectorFeed (SkivEngine::inputFeed).push (sine.data(), (int) sine.size());
        // 700 samples are less than a frame of 1024. The frame fills in the second pass, at 1400,
        // and 376 are left over.
        engine.detectorFeed (SkivEngine::midBandFeed).push (sine.data(), 700);
        rig.view.refreshLiveState();

        for (int feed = 0; feed < SkivEngine::numFeeds; ++feed)
            EXPECT_EQ (engine.detectorFeed (feed).getNumReady(), 0) << "every feed is drained, shown or not";

        const auto& levels = rig.view.tap (SkivEngine::inputFeed).getLevels();
        const auto peak = std::max_element (levels.begin(), levels.end());
        const int index = (int) (peak - levels.begin());
        EXPECT_NEAR (DetectorSpectrumTap::levelFrequency (index, 48000.0), 1000.0f, 47.0f) << "within a bin of 1 kHz";

        // 1 kHz lies a third of a bin above bin 21, where the Hann window gives 0.93 of the
        // amplitude: A x 512 x 0.93 against the reference of 1024.
        const float expected = DetectorSpectrumTap::levelOfMagnitude (amplitude * 512.0f * 0.930f);
        EXPECT_NEAR (*peak, expected, 0.005f) << amplitude;
        // The levels are spaced logarithmically, so a third of the index is far down, near 74 Hz.
        // There the level must be at least 16 dB below the peak.
        EXPECT_LT (levels[(size_t) (index / 3)], *peak - 0.2f);
        EXPECT_EQ (rig.view.tap (SkivEngine::inputFeed).getStaleTicks(), 0);
    }
    // Half the reference is 6 dB down on a scale of 80 dB, so about 0.925.
    EXPECT_NEAR (DetectorSpectrumTap::levelOfMagnitude (512.0f), (80.0f - 20.0f * std::log10 (2.0f)) / 80.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (DetectorSpectrumTap::levelOfMagnitude (0.0f), 0.0f);

    // The band-only feed holds its part frame until more arrives.
    EXPECT_EQ (rig.view.tap (SkivEngine::midBandFeed).getStaleTicks(), 0) << "1400 samples completed one frame";

    const auto image = pemo::test::paintComponent (rig.view, p::well);
    pemo::test::saveScreenshot (image, "detector-audio-1khz");
    // At the peak's x the filled spectrum reaches up to its level, over the detector band's tint.
    const auto& levels = rig.view.tap (SkivEngine::inputFeed).getLevels();
    const int index = (int) (std::max_element (levels.begin(), levels.end()) - levels.begin());
    const int peakX = juce::roundToInt ((float) index * 554.0f / 255.0f);
    // Level 0 lies at y 119 and level 1 at y 2.
    const int peakY = juce::roundToInt (119.0f - 117.0f * levels[(size_t) index]);
    const auto tint = p::well.overlaidWith (p::accent.withAlpha (0.16f));
    // Four pixels to either side of the computed height, so rounding does not decide: bare tint
    // above, spectrum below.
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, peakX, peakY - 4), tint, 2));
    EXPECT_FALSE (pemo::test::sameColour (pemo::test::pixelAt (image, peakX, peakY + 4), tint, 2));

    // Fifteen quiet ticks keep the spectrum; the sixteenth dims it.
    for (int tick = 0; tick < 16; ++tick)
        rig.view.refreshLiveState();
    // Counts refreshes without new samples; the last pass above left it at 0.
    EXPECT_EQ (rig.view.tap (SkivEngine::inputFeed).getStaleTicks(), 16);
}

TEST (DetectorFilterView, NoteLightsFadePerTick)
{
    ViewRig rig;
    setValue (rig.processor, "sc_source_mid", 2.0f);
    setValue (rig.processor, "skiv_trigger_mid", 1.0f);
    rig.processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> audio (2, 512);
    audio.clear();
    // All three notes fall into one block and are handled before the next refresh, so the view
    // meets them in a single tick.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 100); // its repeat within the tick
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 200);
    rig.processor.processBlock (audio, midi);

    // The view learns of notes in refreshLiveState, not while the block is processed.
    EXPECT_EQ (rig.view.lastNoteReceived(), -1);
    rig.view.refreshLiveState();
    // Full brightness after velocities of 0.8 and 0.5: the light does not depend on how hard a
    // note is played.
    EXPECT_FLOAT_EQ (rig.view.noteLevel (60), 1.0f);
    EXPECT_FLOAT_EQ (rig.view.noteLevel (64), 1.0f);
    EXPECT_FLOAT_EQ (rig.view.noteLevel (61), 0.0f);
    EXPECT_EQ (rig.view.lastNoteReceived(), 64) << "of several in one tick the highest";

    float expected = 1.0f;
    for (int tick = 1; tick <= 16; ++tick)
    {
        rig.view.refreshLiveState();
        // Keeps falling without the cut-off, which is applied in the comparison alone. After 15
        // ticks it is about 0.024 and still shown; after 16 it is 0.019 and reads as 0.
        expected *= 0.78f;
        EXPECT_NEAR (rig.view.noteLevel (60), expected < 0.02f ? 0.0f : expected, 1.0e-5f) << tick;
    }
    EXPECT_FLOAT_EQ (rig.view.noteLevel (60), 0.0f) << "0.78 to the 16th is below 0.02";
    // The last note stays known after its light has gone out.
    EXPECT_EQ (rig.view.lastNoteReceived(), 64);
}

TEST (DetectorFilterView, TooSmallToPaint)
{
    ViewRig rig;
    // A width of 54 leaves 8 px of axis beside the strip; the other size is wide enough but only 8
    // px high.
    for (const auto& size : { juce::Point<int> (54, 80), juce::Point<int> (300, 8) })
    {
        // Source 0 gives the audio face and 2 the MIDI face, and neither may draw at these sizes.
        for (const float source : { 0.0f, 2.0f })
        {
            setValue (rig.processor, "sc_source_mid", source);
            rig.view.setSize (size.x, size.y);
            const auto image = pemo::test::paintComponent (rig.view);
            // The whole image must stay transparent, so a single painted pixel fails the count.
            EXPECT_EQ (pemo::test::countPixels (image, image.getBounds(), juce::Colours::transparentBlack), size.x * size.y)
                << size.x << " x " << size.y << " source " << source;
        }
    }
}
