// The detector view's MIDI face: key geometry and hit tests, badge texts, note choice by
// clicking keys, key glows.
#include "BandsTestRig.h"
#include "DetectorFilterView.h"

namespace p = skiv::palette;
using skiv::test::setValue;
using skiv::test::valueOf;

namespace
{
// Tests the keyboard in three stages: static geometry helpers on a fixed rectangle, mouse input on
// a shown view, and pixels of a painted view. Tests with a live view build a KeyboardRig, whose
// constructor writes two mid-band parameters that bring up the MIDI face. A click travels from the
// view into sc_midi_note_mid, and badges and glows are then read back from the view. Incoming
// notes take another path: through the processor's audio block, then into the view by
// refreshLiveState().
void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-4f) << expected.toString();
    EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-4f) << expected.toString();
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-4f) << expected.toString();
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-4f) << expected.toString();
}

struct KeyboardRig : skiv::test::ShownComponent<DetectorFilterView>
{
    KeyboardRig() : ShownComponent (600, 120)
    {
        setValue (processor, "sc_source_mid", 2.0f);
        setValue (processor, "skiv_trigger_mid", 1.0f);
        // Clears the record after the setup writes, so that begins and touched() count from the
        // test's own clicks.
        gestures.reset();
    }

    DetectorFilterView& view = content;

    // A point low on the key, where no black key covers a white one.
    juce::Point<float> onKey (int note) const
    {
        const auto key = DetectorFilterView::keyBounds (note, view.keyboardArea());
        // Black keys reach down 60% of the keyboard (see KeyGeometry), so 85% of a white key's
        // height is clear of them. On a keyboard 100 px high this gives y 85 for a white key and y
        // 30, half of 60, for a black one.
        return { key.getCentreX(), key.getY() + key.getHeight() * (DetectorFilterView::isBlackKey (note) ? 0.5f : 0.85f) };
    }

    void playNotes (std::initializer_list<int> notes)
    {
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> audio (2, 512);
        audio.clear();
        juce::MidiBuffer midi;
        int at = 0;
        // The position steps on before it is used, so the first note lands at sample 10 and the
        // second at 20. No note-off follows: the notes are still held when the view is refreshed.
        for (const int note : notes)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), at += 10);
        processor.processBlock (audio, midi);
        view.refreshLiveState();
    }

    // The parameter holds the note number plus one, which leaves 0 for all notes: key 64 is stored
    // as 65. selectedNote() takes the one off again and gives -1 for all.
    int noteChoice() { return juce::roundToInt (valueOf (processor, "sc_midi_note_mid")); }
};
} // namespace

TEST (DetectorMidiKeyboard, KeyGeometry)
{
    const juce::Rectangle<float> kb (0, 0, 750, 100); // white keys 10 px wide
    expectNear (DetectorFilterView::keyBounds (0, kb), { 0, 0, 10, 100 });
    // A black key is 6 px wide, centred on the border between two white keys: the border at 10
    // less 3 gives 7.
    expectNear (DetectorFilterView::keyBounds (1, kb), { 7, 0, 6, 60 });
    expectNear (DetectorFilterView::keyBounds (4, kb), { 20, 0, 10, 100 });
    expectNear (DetectorFilterView::keyBounds (5, kb), { 30, 0, 10, 100 });
    // Five octaves of seven white keys lie before note 60, so it starts at 35 * 10 px.
    expectNear (DetectorFilterView::keyBounds (60, kb), { 350, 0, 10, 100 });
    expectNear (DetectorFilterView::keyBounds (61, kb), { 357, 0, 6, 60 });
    expectNear (DetectorFilterView::keyBounds (127, kb), { 740, 0, 10, 100 }); // 75 white keys

    int black = 0;
    for (int n = 0; n < 128; ++n)
        black += DetectorFilterView::isBlackKey (n) ? 1 : 0;
    // Ten whole octaves hold 50 black keys and notes 120 to 127 add 121, 123 and 126; the other 75
    // notes are the white keys that share the width.
    EXPECT_EQ (black, 53);

    struct Row { juce::Point<float> at; int note; };
    // Left and top edges belong to the keyboard, right and bottom edges do not: x 749 still hits
    // note 127, while x 750 and y 100 give -1.
    const Row rows[] = {
        { { 358, 10 }, 61 },  // on the black key, inside white 60's rectangle too: black wins
        { { 362, 59 }, 61 },
        { { 358, 61 }, 60 },  // below it
        { { 362, 80 }, 62 },
        { { 352, 10 }, 60 },
        { { 0, 0 }, 0 },
        { { 749, 99 }, 127 },
        { { 745, 10 }, 127 }, // no black key after G9
        { { -1, 50 }, -1 },
        { { 750, 50 }, -1 },
        { { 100, 100 }, -1 },
    };
    for (const auto& row : rows)
        EXPECT_EQ (DetectorFilterView::keyAt (row.at, kb), row.note) << row.at.toString();
}

TEST (DetectorMidiKeyboard, ClickingKeysChoosesTheNote)
{
    KeyboardRig rig;
    EXPECT_TRUE (rig.view.showsMidi());
    EXPECT_EQ (rig.view.selectedNote(), -1);
    EXPECT_EQ (rig.view.selectionBadgeText(), "ALL NOTES");

    rig.input.click (rig.view, rig.onKey (64));
    EXPECT_EQ (rig.noteChoice(), 65);
    EXPECT_EQ (rig.view.selectedNote(), 64);
    rig.input.moveTo (rig.window, { 300, 5 }); // off the keyboard
    rig.input.moveTo (rig.view, { 300, 10 });
    // A hovered key takes over the badge, so the pointer has to leave the keys before the chosen
    // note can be read here.
    EXPECT_EQ (rig.view.selectionBadgeText(), "ONLY E4");

    // Clicking the chosen key goes back to all notes.
    rig.input.click (rig.view, rig.onKey (64));
    EXPECT_EQ (rig.noteChoice(), 0);

    // Black keys too; a double-click toggles once.
    rig.input.doubleClick (rig.view, rig.onKey (61));
    EXPECT_EQ (rig.noteChoice(), 62);
    // Two clicks and one double-click make three gestures. If the second press of the double-click
    // toggled too, the count would be 4 and the choice back at 0.
    EXPECT_EQ (rig.gestures.of ("sc_midi_note_mid").begins, 3);
    EXPECT_TRUE (rig.gestures.problems().empty());
    EXPECT_EQ (rig.gestures.touched(), juce::StringArray ("sc_midi_note_mid"));

    // Drags and presses off the keys write nothing.
    rig.gestures.reset();
    // The press starts above the keys and only the release is over key 70, so a release alone must
    // not choose a note.
    rig.input.drag (rig.view, { 300, 10 }, rig.onKey (70));
    EXPECT_TRUE (rig.gestures.touched().isEmpty());
}

TEST (DetectorMidiKeyboard, BadgesAndHover)
{
    KeyboardRig rig;
    EXPECT_EQ (rig.view.inputBadgeText(), "NO MIDI RECEIVED");

    rig.input.moveTo (rig.view, rig.onKey (67));
    EXPECT_EQ (rig.view.hoveredKey(), 67);
    EXPECT_EQ (rig.view.selectionBadgeText(), "G4");
    EXPECT_EQ (rig.view.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    setValue (rig.processor, "sc_midi_note_mid", 68.0f);
    // 68 chooses note 67, the key under the pointer. The badge now also tells what a click would
    // do: go back to all notes.
    EXPECT_EQ (rig.view.selectionBadgeText(), juce::String::fromUTF8 ("G4  \xe2\x86\x92 ALL"));
    rig.input.moveTo (rig.view, rig.onKey (69));
    EXPECT_EQ (rig.view.selectionBadgeText(), "A4");
    rig.input.moveTo (rig.view, { 300, 5 });
    EXPECT_EQ (rig.view.hoveredKey(), -1);
    EXPECT_EQ (rig.view.selectionBadgeText(), "ONLY G4");

    rig.playNotes ({ 60 });
    // Note 67 is still the chosen one, yet the badge shows the 60 that came in: it reports input
    // whatever the choice.
    EXPECT_EQ (rig.view.inputBadgeText(), "IN  C4");
}

TEST (DetectorMidiKeyboard, KeysGlowForIncomingNotes)
{
    KeyboardRig rig;
    const auto kb = rig.view.keyboardArea();
    const auto centreOf = [&] (int note) { return rig.onKey (note).roundToInt(); };

    // No note chosen: every incoming note glows in the accent.
    rig.playNotes ({ 60, 72 });
    auto image = pemo::test::paintComponent (rig.view);
    for (const int note : { 60, 72 })
        EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, centreOf (note).x, centreOf (note).y),
                                             p::surfaceRaised.overlaidWith (p::accent.withAlpha (0.9f)), 2)) << note;
    // Note 62 was not played, so its key must show the plain key colour.
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, centreOf (62).x, centreOf (62).y), p::surfaceRaised));

    // A note chosen: its key glows bright, the others dim.
    setValue (rig.processor, "sc_midi_note_mid", 61.0f); // C4
    rig.playNotes ({ 60, 72 });
    image = pemo::test::paintComponent (rig.view);
    // The chosen key is filled with the accent before its glow goes on top, so the expected mix
    // starts from accent and not from surfaceRaised.
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, centreOf (60).x, centreOf (60).y),
                                         p::accent.overlaidWith (p::wellText.withAlpha (0.85f)), 2));
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, centreOf (72).x, centreOf (72).y),
                                         p::surfaceRaised.overlaidWith (p::textDim.withAlpha (0.9f)), 2));
    EXPECT_FALSE (kb.isEmpty());
    pemo::test::saveScreenshot (image, "detector-midi-keyboard");
}

TEST (DetectorMidiKeyboard, SmallViewsShowOnlyTheHeader)
{
    KeyboardRig rig;
    // The first size is too narrow for keys and the second too low; each alone is enough to leave
    // them out.
    for (const auto& size : { juce::Point<int> (90, 100), juce::Point<int> (300, 54) })
    {
        rig.view.setSize (size.x, size.y);
        const auto image = pemo::test::paintComponent (rig.view);
        const auto belowHeader = image.getBounds().withTrimmedTop (30);
        EXPECT_EQ (pemo::test::countPixels (image, belowHeader, p::well), belowHeader.getWidth() * belowHeader.getHeight())
            << size.x << " x " << size.y;
        EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, size.x / 2, size.y - 2), p::well));
    }
    // Wide enough for the hint beside the note selector: 176 + 80 + 8 px.
    rig.view.setSize (264, 100);
    auto image = pemo::test::paintComponent (rig.view);
    EXPECT_GT (pemo::test::countPixels ({ image.getClippedImage ({ 176, 0, 88, 30 }) }, { 0, 0, 88, 30 },
                                        PemoSkivLookAndFeel::ensureContrast (p::textDim, p::well, 4.5f), 40), 5);
    rig.view.setSize (263, 100);
    image = pemo::test::paintComponent (rig.view);
    // One pixel less and the hint goes as a whole, not clipped. The count covers the note
    // selector's 176 px too, so the view itself paints nothing there but its background.
    EXPECT_EQ (pemo::test::countPixels (image, { 0, 0, 263, 30 }, p::well), 263 * 30);
}
