// DetectorFilterView: binding, the editor tick, the geometry and the mouse.
#include "DetectorFilterView.h"

#include "BandQueries.h"
#include "SkivPalette.h"

#include <cmath>

namespace palette = skiv::palette;

namespace
{
// Half an octave as a frequency ratio: the narrowest band a drag can set, at size 0.
constexpr float sqrtTwo = 1.41421356f;

// One decay step per tick. The floor ends the fade at exactly 0, after which the value stops
// changing and asks for no more repaints. From 1, with factor 0.78 and floor 0.02, it reaches 0 on
// the 16th tick.
float fallingTowardsZero (float value, float factor, float floor)
{
    value *= factor;
    return value < floor ? 0.0f : value;
}
} // namespace

// The taps are stored in the engine's feed order, so the index from shownTap picks feed and tap
// alike. They must exist before setBand, which discards the shown one. The parameter ids are still
// empty at that point, so this first setBand call binds even though band already holds Mid.
DetectorFilterView::DetectorFilterView (PemoSkivProcessor& p)
    : processor (p), accent (palette::accent), secondColour (palette::accent)
{
    auto& engine = processor.getEngine();
    for (int i = 0; i < SkivEngine::numFeeds; ++i)
        taps[(size_t) i] = std::make_unique<DetectorSpectrumTap> (engine.detectorFeed (i));

    auto& tree = processor.getParameterTree();
    crossoverLow = tree.getRawParameterValue ("crossover_low");
    crossoverHigh = tree.getRawParameterValue ("crossover_high");
    lowActive = tree.getRawParameterValue ("band_low_active");
    highActive = tree.getRawParameterValue ("band_high_active");
    setBand (Band::Mid);
}

DetectorFilterView::~DetectorFilterView()
{
    // A gesture left open would leave the host waiting for its end. The gestures hold plain
    // pointers to the processor's parameters, so the processor must outlive the view.
    dragPart = noPart;
    closeGestures();
}

// An area too narrow for the selector lets it overhang equally on both sides. At a width of 150,
// 142 px remain after the margin, so it shifts left by 7 and starts 1 px in. Below 30 px of height
// it is centred vertically instead, and may overhang there too.
juce::Rectangle<int> DetectorFilterView::noteSelectorBounds (juce::Rectangle<int> area)
{
    const int w = std::max (0, area.getWidth() - 8);
    const int s = w < 156 ? (w - 156) / 2 : 0;
    const int y = area.getHeight() >= 30 ? area.getY() + 3 : area.getY() + (area.getHeight() - 24) / 2;
    return { area.getX() + 8 + s, y, 156, 24 };
}

void DetectorFilterView::setColours (juce::Colour newAccent, juce::Colour second)
{
    accent = newAccent;
    secondColour = second;
    repaint();
}

//==============================================================================
void DetectorFilterView::setBand (int newBand)
{
    // Only the latest request is kept. mouseUp applies it once the drag has ended.
    if (dragPart != noPart)
    {
        deferredBand = newBand;
        bandPending = true;
        return;
    }

    // A switch made now replaces any that was still waiting.
    bandPending = false;
    band = newBand;
    // Compares parameter ids rather than band numbers, so choosing the band already shown neither
    // rebinds nor throws away its waiting spectrum.
    const auto id = [newBand] (const char* base) { return bandParameterId (base, newBand); };
    if (id ("sc_freq") != freqId || id ("sc_size") != sizeId || id ("sc_sensitivity") != sensitivityId
        || id ("sc_midi_note") != noteId)
    {
        // Must come before the discard, because shownTap reads the source and split of the newly
        // bound band.
        bind (newBand);
        // What waited for the old band's spectrum is no news for this one.
        taps[(size_t) shownTap()]->discard();
    }
    repaint();
}

// Looks each parameter up once, for its host-facing object and its raw value, so ticks and paints
// need no search by name. Four ids are kept for the comparison in setBand. An id the tree does not
// know gives null pointers, which write and beginGesture accept.
void DetectorFilterView::bind (int newBand)
{
    auto& tree = processor.getParameterTree();
    const auto binding = [&tree] (const juce::String& parameterId) {
        return Binding { tree.getParameter (parameterId), tree.getRawParameterValue (parameterId) };
    };
    freqId = bandParameterId ("sc_freq", newBand);
    sizeId = bandParameterId ("sc_size", newBand);
    sensitivityId = bandParameterId ("sc_sensitivity", newBand);
    noteId = bandParameterId ("sc_midi_note", newBand);
    freq = binding (freqId);
    size = binding (sizeId);
    sensitivity = binding (sensitivityId);
    noteChoice = binding (noteId);
    sourceValue = binding (bandParameterId ("sc_source", newBand));
    splitValue = binding (bandParameterId ("sc_split", newBand));
}

// The raw value is a float, so it is rounded to an index: 0 for audio, 1 for side-chain, 2 for
// MIDI. The clamp keeps it within these.
int DetectorFilterView::source() const
{
    return (int) std::clamp (std::round (sourceValue.read (0.0f)), 0.0f, 2.0f);
}

int DetectorFilterView::split() const
{
    return (int) std::clamp (std::round (splitValue.read (0.0f)), 0.0f, 1.0f);
}

// A band other than Low or High counts as Mid. MIDI takes the same branch as audio input, so a
// valid tap is shown and drained under the keyboard face as well.
int DetectorFilterView::shownTap() const
{
    const int b = band == Band::Low || band == Band::High ? band : Band::Mid;
    if (source() == 1)
        return split() == 1 ? SkivEngine::lowSidechainFeed + b : SkivEngine::sidechainFeed;
    return split() == 1 ? SkivEngine::lowBandFeed + b : SkivEngine::inputFeed;
}

//==============================================================================
void DetectorFilterView::refreshLiveState()
{
    const double sampleRate = processor.getSampleRate();
    const int shown = shownTap();
    bool changed = false;

    // Every feed, so that none fills up; only the shown one is worth its transforms.
    for (int i = 0; i < SkivEngine::numFeeds; ++i)
    {
        // The call stands to the left of the "or" so that it runs even when something has already
        // changed. The same order matters for the two update calls below.
        if (i == shown)
            changed = taps[(size_t) i]->drain (sampleRate) || changed;
        else
            taps[(size_t) i]->discard();
    }
    // A feed that has gone quiet delivers nothing new, so crossing this limit has to trigger the
    // repaint that dims the spectrum.
    const bool stale = taps[(size_t) shown]->getStaleTicks() > 15;
    changed = changed || stale != lastTapStale;
    lastTapStale = stale;

    changed = updateNoteLevels() || changed;
    changed = updateDetectorState() || changed;

    // mouseExit is ignored during a drag, so a highlight can remain after the pointer has left. It
    // is cleared here.
    if (dragPart == noPart && ! isMouseOver() && (hoverPart != noPart || hoverKey != -1))
    {
        hoverPart = noPart;
        hoverKey = -1;
        changed = true;
    }

    // Comparing values catches changes that did not come through this view, such as host
    // automation or a new sample rate.
    const auto now = currentlyShown();
    changed = changed || ! (now == lastShown);
    lastShown = now;

    if (changed)
        repaint();
}

// Each word carries 64 notes, one per bit: note 60 is bit 60 of the first, note 64 is bit 0 of the
// second. A note that arrives again while fading goes back to full brightness, and lastNote stays
// until another note comes.
bool DetectorFilterView::updateNoteLevels()
{
    auto& engine = processor.getEngine();
    const std::uint64_t words[2] = { engine.takeNoteActivity (0), engine.takeNoteActivity (1) };
    bool changed = false;
    for (int n = 0; n < 128; ++n)
    {
        auto& level = noteLevels[(size_t) n];
        if (((words[n / 64] >> (n % 64)) & 1u) != 0)
        {
            level = 1.0f;
            lastNote = n; // of several notes in one tick the highest wins
            changed = true;
        }
        else if (level > 0.0f)
        {
            level = fallingTowardsZero (level, 0.78f, 0.02f);
            changed = true;
        }
    }
    return changed;
}

bool DetectorFilterView::updateDetectorState()
{
    const auto live = processor.getEngine().detectorLiveState (band);
    // Taken before the update and compared at the end, so the caller repaints only when something
    // the meter draws has moved.
    const auto before = std::make_tuple (threshold, detectorActive, levelHold, onsetLevel, onsetFlash, suppressedPulse);

    threshold = live.threshold;
    detectorActive = live.active;
    // A positive rearmLevel counts as an onset. Its level is kept while the flash fades, so the
    // line has a position on later ticks too.
    if (live.active && live.rearmLevel > 0.0f)
    {
        onsetLevel = live.rearmLevel;
        onsetFlash = 1.0f;
    }
    else
    {
        onsetFlash = fallingTowardsZero (onsetFlash, 0.72f, 0.02f);
    }
    // A peak hold that loses 28 % per tick unless a higher peak arrives: 1, 0.72, 0.52. An
    // inactive detector drops it to 0 at once.
    levelHold = live.active ? std::max (levelHold * 0.72f, live.fluxPeak) : 0.0f;

    if (live.suppressedCount != lastSuppressedCount)
    {
        lastSuppressedCount = live.suppressedCount;
        suppressedPulse = 1.0f;
    }
    else
    {
        suppressedPulse = fallingTowardsZero (suppressedPulse, 0.8f, 0.01f);
    }

    return before != std::make_tuple (threshold, detectorActive, levelHold, onsetLevel, onsetFlash, suppressedPulse);
}

// Only equality matters, so the order is free. A parameter newly read by a paint must be added
// here and the array enlarged, or its changes would not repaint by themselves. The sample rate is
// included because it sets the top of the frequency axis.
DetectorFilterView::Shown DetectorFilterView::currentlyShown() const
{
    return { { sourceValue.read (0.0f), splitValue.read (0.0f), freq.read (20.0f), size.read (1.0f),
               sensitivity.read (0.5f), noteChoice.read (0.0f), readRaw (crossoverLow, 250.0f), readRaw (crossoverHigh, 2500.0f),
               isBandActive (Band::Low) ? 1.0f : 0.0f, isBandActive (Band::High) ? 1.0f : 0.0f,
               (float) processor.getSampleRate() } };
}

//==============================================================================
juce::Rectangle<int> DetectorFilterView::filterArea() const
{
    // Leaves 45 px for the strip and 1 px for the divider: a 300 px view has 254 px of filter
    // area, the divider at 254 and the strip from 255.
    return getLocalBounds().withWidth (std::max (0, getWidth() - 46));
}

juce::Rectangle<int> DetectorFilterView::sensitivityStrip() const
{
    // A view narrower than 45 px is all strip, and its filter area is empty.
    const int w = std::min (45, getWidth());
    return { getWidth() - w, 0, w, getHeight() };
}

// Used by both the painter and dragTo, so the marker follows the pointer. A strip 100 px high
// gives a meter from 12 to 98, below the caption. One 40 px high has no caption and gives 2 to 38.
juce::Range<float> DetectorFilterView::meterSpan() const
{
    const auto strip = sensitivityStrip();
    float top = (float) strip.getY() + 2.0f;
    float height = (float) std::max (0, strip.getHeight() - 4);
    if (height > 45.0f)
    {
        top = (float) strip.getY() + 12.0f;
        height -= 10.0f;
    }
    return juce::Range<float>::withStartAndLength (top, height);
}

bool DetectorFilterView::isBandActive (int bandIndex) const
{
    return skiv::isBandActive (bandIndex == Band::Low ? lowActive : highActive, bandIndex);
}

bool DetectorFilterView::hasFace() const
{
    const auto area = filterArea();
    return area.getWidth() > 8 && area.getHeight() > 8;
}

double DetectorFilterView::topFrequency() const
{
    const double rate = processor.getSampleRate();
    // Before the sample rate is known the axis ends at 24 kHz. The minimum of 40 keeps the top
    // above the 20 Hz start, so xOfFrequency never divides by the logarithm of 1.
    return std::max (40.0, rate > 0.0 ? rate / 2.0 : 24000.0);
}

// Equal ratios take equal widths. With a top of 24 kHz, about 693 Hz, the geometric mean of both
// ends, lies in the middle. Frequencies off the axis land on its nearer end.
float DetectorFilterView::xOfFrequency (float frequency) const
{
    const auto area = filterArea().toFloat();
    const auto top = (float) topFrequency();
    return area.getX() + area.getWidth() * std::log (std::clamp (frequency, 20.0f, top) / 20.0f) / std::log (top / 20.0f);
}

// The inverse of xOfFrequency, with positions outside the area held to its ends. The minimum width
// of 1 avoids a division by zero.
float DetectorFilterView::frequencyAtX (float x) const
{
    const auto area = filterArea().toFloat();
    const auto top = (float) topFrequency();
    return 20.0f * std::pow (top / 20.0f, std::clamp ((x - area.getX()) / std::max (area.getWidth(), 1.0f), 0.0f, 1.0f));
}

std::pair<float, float> DetectorFilterView::bandEdges() const
{
    // The fallbacks, 20 Hz and size 1, are the full range that a double-click also sets.
    return detectorBandEdges (freq.read (20.0f), size.read (1.0f), processor.getSampleRate());
}

DetectorFilterView::Part DetectorFilterView::partAt (juce::Point<float> position) const
{
    if (showsMidi())
        return noPart;
    if (sensitivityStrip().toFloat().contains (position))
        return sensitivityPart;
    if (! filterArea().toFloat().contains (position))
        return noPart;

    const auto [low, high] = bandEdges();
    const float x1 = xOfFrequency (low), x2 = xOfFrequency (high);
    // The low edge is tested first and wins where both zones overlap. With edges at 100 and 108, a
    // press at 104 takes the low one and a press at 107 the high one. The edges come before the
    // body, or their inner halves could not be grabbed.
    if (std::abs (position.x - x1) <= 6.0f)
        return lowEdgePart;
    if (std::abs (position.x - x2) <= 6.0f)
        return highEdgePart;
    if (x1 < position.x && position.x < x2)
        return bandBodyPart;
    return noPart;
}

//==============================================================================
void DetectorFilterView::write (Parameter* parameter, float value)
{
    // Takes the value in the parameter's own units and converts it to the 0 to 1 the host expects.
    // Callers open the gesture themselves.
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Remembers the parameter itself, so closeGestures ends the gesture on the one that began it,
// whatever the view is bound to by then.
void DetectorFilterView::beginGesture (Parameter* parameter)
{
    if (parameter == nullptr || numGestures >= (int) gestures.size())
        return;
    parameter->beginChangeGesture();
    gestures[(size_t) numGestures++] = parameter;
}

// Closes in reverse order and empties the list, so a further call does nothing.
void DetectorFilterView::closeGestures()
{
    while (numGestures > 0)
        gestures[(size_t) --numGestures]->endChangeGesture();
}

void DetectorFilterView::setHover (Part part, int key)
{
    // Mouse moves arrive far more often than the hover changes, so an unchanged one costs no
    // repaint.
    if (part == hoverPart && key == hoverKey)
        return;
    hoverPart = part;
    hoverKey = key;
    repaint();
}

void DetectorFilterView::mouseMove (const juce::MouseEvent& e)
{
    if (showsMidi())
    {
        const int key = keyAt (e.position, keyboardArea());
        if (key != hoverKey)
        {
            setMouseCursor (key >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
            setHover (noPart, key);
        }
        return;
    }

    const auto part = partAt (e.position);
    if (part == hoverPart)
        return;
    // Indexed by Part, so the order must follow the enum, and a new part needs an entry here.
    static const juce::MouseCursor::StandardCursorType cursors[] = {
        juce::MouseCursor::NormalCursor, juce::MouseCursor::LeftRightResizeCursor, juce::MouseCursor::LeftRightResizeCursor,
        juce::MouseCursor::DraggingHandCursor, juce::MouseCursor::UpDownResizeCursor
    };
    setMouseCursor (cursors[part]);
    setHover (part, hoverKey);
}

void DetectorFilterView::mouseExit (const juce::MouseEvent&)
{
    // During a drag the pointer may leave the view, and the highlight stays with the dragged part.
    if (dragPart == noPart)
        setHover (noPart, -1);
}

void DetectorFilterView::mouseDown (const juce::MouseEvent& e)
{
    // A drag whose mouse-up never came ends here.
    closeGestures();
    dragPart = noPart;

    if (showsMidi())
    {
        // The second press of a double-click would toggle the note straight back.
        const int key = keyAt (e.position, keyboardArea());
        if (e.getNumberOfClicks() > 1 || key < 0 || noteChoice.parameter == nullptr)
            return;
        noteChoice.parameter->beginChangeGesture();
        // The choice has "all notes" at 0 and each note one higher: key 60 writes 61, and pressing
        // the selected key again writes 0.
        write (noteChoice.parameter, key == selectedNote() ? 0.0f : (float) (key + 1));
        noteChoice.parameter->endChangeGesture();
        repaint();
        return;
    }

    dragPart = partAt (e.position);
    if (dragPart == noPart)
        return;

    // One gesture is enough, as each part moves a single parameter: size for the high edge,
    // frequency for the low edge and the body.
    beginGesture (dragPart == sensitivityPart ? sensitivity.parameter : dragPart == highEdgePart ? size.parameter : freq.parameter);
    const auto [low, high] = bandEdges();
    if (dragPart == sensitivityPart)
    {
        // A click sets the sensitivity where it lands.
        dragOffset = 0.0f;
        dragTo (e.position);
    }
    else
    {
        // Keeps the distance between pointer and edge, so nothing jumps on the press. With the low
        // edge at 100 and the body grabbed at 150, moving to 170 puts the edge at 120.
        dragOffset = e.position.x - xOfFrequency (dragPart == highEdgePart ? high : low);
        repaint();
    }
}

void DetectorFilterView::mouseDrag (const juce::MouseEvent& e)
{
    // If the source turns to MIDI during a drag, the drag stops writing, and mouseUp still closes
    // its gesture.
    if (dragPart == noPart || showsMidi())
        return;
    dragTo (e.position);
}

void DetectorFilterView::dragTo (juce::Point<float> position)
{
    const double rate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;
    const float f = frequencyAtX (position.x - dragOffset);

    if (dragPart == lowEdgePart || dragPart == bandBodyPart)
    {
        // Moves the whole band: its width stays, so the high edge follows.
        const float limit = std::min (0.495f * (float) rate, 20000.0f);
        // Leaves room for the narrowest band below the limit: at 48 kHz the limit is 20 kHz and
        // the low edge stops near 14.1 kHz. The inner max keeps the clamp's bounds in order at
        // very low sample rates.
        write (freq.parameter, std::clamp (f, 20.0f, std::max (20.0f, limit / sqrtTwo)));
    }
    else if (dragPart == highEdgePart)
    {
        const float lowRaw = freq.read (20.0f);
        const float lo = std::max (std::isfinite (lowRaw) ? lowRaw : 20.0f, 20.0f);
        // Held at least half an octave above the low edge, so dragging past it cannot turn the
        // band inside out.
        const float hi = std::max (std::isfinite (f) ? f : 20000.0f, lo * sqrtTwo);
        // Size runs from half an octave at 0 to ten octaves at 1. From 1 kHz to 4 kHz is two
        // octaves, so 1.5 / 9.5 gives about 0.16. Reaching 20 kHz sets 1 outright, where a low
        // edge at 1 kHz would otherwise give only about 0.40.
        write (size.parameter, hi >= 20000.0f ? 1.0f : std::clamp ((std::log2 (hi / lo) - 0.5f) / 9.5f, 0.0f, 1.0f));
    }
    else if (dragPart == sensitivityPart)
    {
        const auto span = meterSpan();
        // The meter's scale read backwards, with the same +40 and -26 dB ends as in
        // paintSensitivityStrip.
        const float db = 40.0f - std::clamp ((position.y - span.getStart()) / std::max (span.getLength(), 1.0f), 0.0f, 1.0f) * 66.0f;
        const float ratio = std::pow (10.0f, db / 20.0f);
        // Solves ratio = 50 * 0.002^s for s: a ratio of 1 gives about 0.63. The sensitivity
        // reaches 0 at a ratio of 50, about 34 dB, and 1 at a ratio of 0.1, -20 dB, so the clamp
        // holds it over the rest of the meter at both ends.
        write (sensitivity.parameter, std::clamp (std::log (std::max (ratio, 0.0001f) / 50.0f) / std::log (0.002f), 0.0f, 1.0f));
    }
    repaint();
}

void DetectorFilterView::mouseUp (const juce::MouseEvent& e)
{
    // Whatever the face shows now: a change of source during a drag must not leave it open.
    closeGestures();
    // Has to be cleared before setBand, which would otherwise defer the switch again. The hover is
    // worked out after it, against the new band's edges.
    dragPart = noPart;
    if (bandPending)
        setBand (deferredBand);
    hoverPart = partAt (e.position);
    repaint();
}

void DetectorFilterView::mouseDoubleClick (const juce::MouseEvent& e)
{
    // On the strip a press already sets the sensitivity, so a double-click there must not reset
    // the filter.
    if (showsMidi() || sensitivityStrip().toFloat().contains (e.position))
        return;

    // Back to the full range, as one edit of both parameters.
    if (freq.parameter != nullptr)
        freq.parameter->beginChangeGesture();
    if (size.parameter != nullptr)
        size.parameter->beginChangeGesture();
    write (freq.parameter, 20.0f);
    write (size.parameter, 1.0f);
    if (size.parameter != nullptr)
        size.parameter->endChangeGesture();
    if (freq.parameter != nullptr)
        freq.parameter->endChangeGesture();
    repaint();
}
