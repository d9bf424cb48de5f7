// DetectorFilterView's MIDI face: a keyboard of all 128 notes for picking the trigger note.
#include "DetectorFilterView.h"

#include "PemoSkivLookAndFeel.h"
#include "SkivPalette.h"

#include <cmath>

namespace palette = skiv::palette;
using Laf = PemoSkivLookAndFeel;

namespace
{
// Notes 0 to 127 hold this many white keys: ten full octaves give 70, and 120 to 127 add five
// more. Note 127 gets white index 10 * 7 + 4 = 74, the last slot.
constexpr int numWhiteKeys = 75;
constexpr int whiteOffsets[12] = { 0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6 };

// Counts the white keys below a note; a black key gets the index of the white key just under it.
// Notes 60 and 61 both give 35, note 62 gives 36. The note must not be negative, as its remainder
// indexes the table.
int whiteIndex (int note)
{
    return (note / 12) * 7 + whiteOffsets[note % 12];
}

juce::String noteName (int note)
{
    // A juce::String result lets the badge texts join it to plain literals with +.
    return juce::String (midiNoteName (note));
}
} // namespace

bool DetectorFilterView::isBlackKey (int note)
{
    switch (note % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

juce::Rectangle<float> DetectorFilterView::keyboardArea() const
{
    const auto b = getLocalBounds();
    // Leaves 8 pixels at each side, 32 above for the header and 15 below for the octave labels. A
    // 316 by 147 view gives a 300 by 100 keyboard; a smaller view stops at zero instead of going
    // negative.
    return juce::Rectangle<int> (b.getX() + 8, b.getY() + 32, std::max (0, b.getWidth() - 16), std::max (0, b.getHeight() - 47)).toFloat();
}

juce::Rectangle<float> DetectorFilterView::keyBounds (int note, juce::Rectangle<float> kb)
{
    const float kw = kb.getWidth() / (float) numWhiteKeys;
    const float x = kb.getX() + (float) whiteIndex (note) * kw;
    if (! isBlackKey (note))
        return { x, kb.getY(), kw, kb.getHeight() };
    // Centred on the boundary after the white key below it.
    return { x + kw - 0.3f * kw, kb.getY(), 0.6f * kw, 0.6f * kb.getHeight() };
}

// Returns the note under a point, or -1 off the keyboard. It tests the same rectangles that
// painting starts from, so a change to keyBounds moves both.
int DetectorFilterView::keyAt (juce::Point<float> position, juce::Rectangle<float> kb)
{
    if (! kb.contains (position))
        return -1;
    // Black keys lie over the upper part of the white ones, so they must be tried first or the
    // white key beneath would win.
    for (const bool black : { true, false })
        for (int n = 0; n < 128; ++n)
            if (isBlackKey (n) == black && keyBounds (n, kb).contains (position))
                return n;
    return -1;
}

int DetectorFilterView::selectedNote() const
{
    // The stored choice is one above the note: 0 means all notes and becomes -1, 61 becomes note
    // 60, and 128 becomes note 127.
    return (int) std::clamp (std::round (noteChoice.read (0.0f)), 0.0f, 128.0f) - 1;
}

juce::String DetectorFilterView::selectionBadgeText() const
{
    const int selected = selectedNote();
    // A hovered key takes over the badge from the selection, and gets the extra ALL only when it
    // is the selected key itself.
    if (hoverKey >= 0)
        return hoverKey == selected ? noteName (hoverKey) + juce::String::fromUTF8 ("  \xe2\x86\x92 ALL") : noteName (hoverKey);
    return selected < 0 ? juce::String ("ALL NOTES") : "ONLY " + noteName (selected);
}

juce::String DetectorFilterView::inputBadgeText() const
{
    return lastNote >= 0 ? "IN  " + noteName (lastNote) : juce::String ("NO MIDI RECEIVED");
}

void DetectorFilterView::paintBadge (juce::Graphics& g, const juce::String& text, juce::Colour colour,
                                     juce::Rectangle<float> kb, bool left)
{
    const auto font = Laf::makeUiFont (8.0f, true);
    const float w = font.getStringWidthFloat (text) + 8.0f;
    // The box is sized to its text and sits 3 pixels above the keyboard's bottom edge. The right
    // badge is placed from its right end, so longer text grows leftwards.
    const juce::Rectangle<float> badge (left ? kb.getX() + 4.0f : kb.getRight() - w - 4.0f, kb.getBottom() - 15.0f, w, 12.0f);
    g.setColour (palette::well.withAlpha (0.85f));
    g.fillRect (badge);
    g.setColour (Laf::ensureContrast (colour, palette::well, 4.5f));
    g.setFont (font);
    g.drawText (text, badge, juce::Justification::centred, false);
}

void DetectorFilterView::paintMidiFace (juce::Graphics& g)
{
    g.fillAll (palette::well);
    const auto bounds = getLocalBounds();
    const auto dimText = Laf::ensureContrast (palette::textDim, palette::well, 4.5f);

    // The hint, right of where the band row puts its note selector.
    const auto header = bounds.withHeight (std::min (30, bounds.getHeight()));
    const int xs = header.getX() + 156 + noteSelectorBounds (bounds).getX() + 12;
    const int tw = std::max (0, header.getRight() - xs - 8);
    if (tw > 79)
    {
        g.setColour (dimText);
        // The second line takes the height left over, so an odd header loses no row: 29 splits
        // into 14 and 15.
        const int half = header.getHeight() / 2;
        g.setFont (Laf::makeUiFont (9.0f, true));
        // Squeezed rather than cut where the row leaves the hint little room.
        g.drawFittedText ("ANY NOTE-ON RESTARTS THIS BAND", xs, header.getY(), tw, half, juce::Justification::centredBottom, 1);
        g.setFont (Laf::makeUiFont (8.0f, false));
        g.drawFittedText ("ROUTE A MIDI TRACK TO THIS PLUGIN", xs, header.getY() + half, tw, header.getHeight() - half,
                          juce::Justification::centredTop, 1);
    }

    const auto kb = keyboardArea();
    // Below about one pixel per white key nothing useful can be drawn, so the keys, badges and
    // octave labels are all left out.
    if (kb.getWidth() <= 74.0f || kb.getHeight() <= 7.0f)
        return;

    const float kw = kb.getWidth() / (float) numWhiteKeys;
    const int selected = selectedNote();
    // White keys go first because the black ones overlap them. Glow and hover frame are drawn
    // within the same pass, so a lit white key stays behind its black neighbours.
    for (const bool black : { false, true })
    {
        for (int n = 0; n < 128; ++n)
        {
            if (isBlackKey (n) != black)
                continue;
            auto key = keyBounds (n, kb);
            // The missing pixel lets the background show as a gap between white keys. Only the
            // painted key shrinks; keyAt still counts the gap as part of the key.
            if (! black)
                key.setWidth (std::max (0.0f, kw - 1.0f));

            const auto keyColour = black ? palette::background : palette::surfaceRaised;
            g.setColour (n == selected ? accent : keyColour);
            g.fillRect (key);
            if (black)
            {
                g.setColour (palette::well);
                g.drawRect (key, 1.0f);
            }

            const float level = noteLevels[(size_t) n];
            if (level > 0.0f)
            {
                // With a note chosen, only its own key lights brightly.
                const auto glow = selected < 0 ? accent : n == selected ? palette::wellText : palette::textDim;
                // The level scales the opacity: 0.5 on an unselected key gives 0.45.
                const float k = selected >= 0 && n == selected ? 0.85f : 0.9f;
                g.setColour (glow.withAlpha (k * level));
                g.fillRect (key);
            }

            if (n == hoverKey)
            {
                g.setColour (Laf::ensureContrast (palette::wellText, keyColour, 3.0f).withAlpha (0.9f));
                g.drawRect (key, 1.0f);
            }
        }
    }

    // Follows the order of cases in selectionBadgeText, so text and colour agree: hovered key,
    // then all notes, then the chosen note.
    const auto selectionColour = hoverKey >= 0 ? palette::wellText : selected < 0 ? palette::textDim : accent;
    paintBadge (g, selectionBadgeText(), selectionColour, kb, true);
    paintBadge (g, inputBadgeText(), lastNote >= 0 ? palette::wellText : palette::textDim, kb, false);

    g.setColour (dimText);
    g.setFont (Laf::makeUiFont (8.0f, false));
    // Multiples of 12 are white keys that start an octave. A label is about three white keys wide
    // and the next starts seven further on, so they do not run into each other.
    for (int n = 0; n <= 120; n += 12)
    {
        const juce::Rectangle<float> label (keyBounds (n, kb).getX(), kb.getBottom() + 2.0f, std::max (0.0f, std::ceil (3.0f * kw)), 11.0f);
        g.drawText (noteName (n), label, juce::Justification::centredLeft, false);
    }
}
