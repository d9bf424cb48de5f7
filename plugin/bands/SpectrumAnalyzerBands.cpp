// The analyser's band layer: regions, crossover lines and labels, captions, the remove and
// listen buttons, and what mouse and keys do to the crossovers, the outer bands and the
// listen flags.
#include "SpectrumAnalyzerComponent.h"

#include "PemoSkivLookAndFeel.h"
#include "SkivPalette.h"

#include <algorithm>
#include <cmath>

namespace palette = skiv::palette;

namespace
{
// The frequency axis in SpectrumAnalyzerComponent.cpp starts at its own constant of the same
// value. The two must change together, or the limits of the crossovers and the drawn axis would no
// longer agree.
constexpr float lowestFrequency = 20.0f;
// The two crossovers never come closer than this.
constexpr float crossoverGap = 1.0f;
// Reach in pixels to either side of a crossover line. mouseMove and mouseDown share it, so the
// resize cursor shows just where a press would take hold of the line.
constexpr float nearHandle = 6.0f;
// Both kinds of button use this size, and listenIcon() fits its kept outlines to it once, so it
// has to stay a constant.
constexpr float buttonSize = 10.0f;

juce::Colour bandColourOf (int band)
{
    return band == 0 ? palette::bandLow : band == 2 ? palette::bandHigh : palette::bandMid;
}

// Completes a parameter ID: band 0 gives "skiv_enabled_low", band 2 "skiv_enabled_high", and any
// other number the middle one.
juce::String enabledSuffix (int band) { return band == 0 ? "_low" : band == 2 ? "_high" : "_mid"; }
} // namespace

//==============================================================================
const SpectrumAnalyzerComponent::Handles& SpectrumAnalyzerComponent::handles() const
{
    // Looking parameters up by their string IDs is left to the first call after the tree pointer
    // changed. Painting and mouse handling read the handles many times, and otherwise get the kept
    // pointers.
    if (cachedHandles.tree != parameters)
    {
        Handles h;
        h.tree = parameters;
        if (parameters != nullptr)
        {
            const char* crossoverIds[] = { "crossover_low", "crossover_high" };
            const char* activeIds[] = { "band_low_active", "band_high_active" };
            for (size_t i = 0; i < 2; ++i)
            {
                // Both lookups give null for an ID the tree doesn't have, so whoever uses a handle
                // tests it first.
                h.crossover[i] = parameters->getParameter (crossoverIds[i]);
                h.crossoverValue[i] = parameters->getRawParameterValue (crossoverIds[i]);
                h.activeSwitch[i] = parameters->getParameter (activeIds[i]);
                h.activeValue[i] = parameters->getRawParameterValue (activeIds[i]);
            }
            for (int band = 0; band < 3; ++band)
                h.enabledValue[(size_t) band] = parameters->getRawParameterValue ("skiv_enabled" + enabledSuffix (band));
        }
        cachedHandles = h;
    }
    return cachedHandles;
}

// Takes 0 for the low crossover and 1 for the high one. Without a parameter the result is 0 Hz,
// which frequencyToX clamps to the lowest frequency, so the line falls at x = 0.
float SpectrumAnalyzerComponent::crossoverHz (int which) const
{
    const auto* value = handles().crossoverValue[(size_t) which];
    return value != nullptr ? value->load() : 0.0f;
}

// Takes a band number, not a crossover index: band 0 reads the first switch and any other band the
// second. The middle band has no switch, so callers ask only about 0 and 2.
bool SpectrumAnalyzerComponent::outerBandOn (int band) const
{
    const auto* value = handles().activeValue[band == 0 ? 0u : 1u];
    return value != nullptr && value->load() >= 0.5f;
}

bool SpectrumAnalyzerComponent::isBandEnabled (int band) const
{
    // With no parameter tree at all, bands count as enabled; with a tree that lacks the parameter,
    // the band counts as disabled.
    if (parameters == nullptr)
        return true;
    const auto* value = handles().enabledValue[(size_t) std::clamp (band, 0, 2)];
    return value != nullptr && value->load() >= 0.5f;
}

juce::Colour SpectrumAnalyzerComponent::selectedBandColour() const
{
    return isBandEnabled (selectedBand) ? accentColour : accentColour.withSaturation (0.12f);
}

juce::Range<float> SpectrumAnalyzerComponent::crossoverLimits() const
{
    // At a sample rate of 48 kHz the top is 24000 Hz, so the limit starts out as 23520 Hz and the
    // high line stays short of the right edge.
    juce::Range<float> limits (lowestFrequency, 0.98f * (float) topFrequency());
    // Where the parameter cannot follow, the gap would close: stay inside its range too.
    for (const auto* parameter : handles().crossover)
        if (parameter != nullptr)
        {
            const auto& range = parameter->getNormalisableRange();
            // Both parameters' ranges narrow the same limits, so any frequency inside them can be
            // stored by either crossover.
            limits = { std::max (limits.getStart(), range.start), std::min (limits.getEnd(), range.end) };
        }
    // A range too narrow for two crossovers leaves them where the gap can be kept at all.
    if (limits.getLength() < crossoverGap)
        limits.setEnd (limits.getStart() + crossoverGap);
    return limits;
}

//==============================================================================
SpectrumAnalyzerComponent::Region SpectrumAnalyzerComponent::bandRegion (int band) const
{
    const float w = (float) getWidth();
    // The middle band takes over the space of an outer band that is off, out to the component's
    // edge. An outer band that is off still gets its start and end, with shown set to false, so
    // users of the region must check that flag themselves if it matters to them.
    const bool lowOn = outerBandOn (0), highOn = outerBandOn (2);
    const float xLow = frequencyToX (crossoverHz (0)), xHigh = frequencyToX (crossoverHz (1));
    if (band == 0)
        return { 0.0f, xLow, lowOn };
    if (band == 2)
        return { xHigh, w, highOn };
    return { lowOn ? xLow : 0.0f, highOn ? xHigh : w, true };
}

juce::Rectangle<float> SpectrumAnalyzerComponent::removeButtonBounds (int band) const
{
    // An empty rectangle stands for "no button". It contains no point, so mouseDown can test a
    // press against it without asking first whether the button is there.
    if (band != 0 && band != 2)
        return {};
    const auto region = bandRegion (band);
    if (! region.shown || region.width() < 36.0f)
        return {};
    // A low band that ends at x = 100 has its button from 87 to 97, which leaves 3 px to the
    // crossover line.
    return { region.end - 13.0f, 2.0f, buttonSize, buttonSize };
}

juce::Rectangle<float> SpectrumAnalyzerComponent::listenButtonBounds (int band) const
{
    // Listening needs both callbacks from the owner, and at least one outer band that is on.
    if (! isBandListening || ! setBandListening || ! (outerBandOn (0) || outerBandOn (2)))
        return {};
    const auto region = bandRegion (band);
    const bool mid = band != 0 && band != 2;
    // An outer band needs 12 px more than its remove button asks for, since two buttons stand side
    // by side there. Between 36 and 48 px wide it shows the remove button alone.
    if (! region.shown || region.width() < (mid ? 36.0f : 48.0f))
        return {};
    // In an outer band the button runs from 25 to 15 px before the end, 2 px left of the remove
    // button. The middle band has no remove button, so its listen button takes that place.
    return { region.end - (mid ? 13.0f : 25.0f), 2.0f, buttonSize, buttonSize };
}

int SpectrumAnalyzerComponent::listenButtonAt (juce::Point<float> position) const
{
    // The reach is 2 px larger than the button on every side, and in an outer band it ends exactly
    // where the remove button begins. The test for empty has to come before the expansion: an
    // empty rectangle expanded by 2 px would become a 4 px square around the origin and catch
    // presses there.
    for (int band = 0; band < 3; ++band)
        if (const auto button = listenButtonBounds (band); ! button.isEmpty() && button.expanded (2.0f).contains (position))
            return band;
    return -1;
}

//==============================================================================
void SpectrumAnalyzerComponent::selectBand (int band)
{
    // Set before the callback, so an owner that reads the selection from inside it gets the new
    // band. The callback runs even when the band was selected already.
    selectedBand = band;
    if (onBandSelected)
        onBandSelected (band);
    repaint();
}

void SpectrumAnalyzerComponent::removeBand (int band)
{
    if (band != 0 && band != 2)
        return;
    // Removing only turns the band's switch off. Its crossover keeps its frequency, and the
    // selection falls back to the middle band, which has no switch and is always shown.
    setSwitchParameter (band, false);
    if (band == selectedBand)
        selectBand (1);
    repaint();
}

void SpectrumAnalyzerComponent::toggleListen (int band)
{
    if (! isBandListening || ! setBandListening)
        return;
    // The flag lives with the owner, not here: it is read through one callback and written back
    // inverted through the other.
    const bool on = isBandListening (band);
    setBandListening (band, ! on);
    repaint();
}

juce::String SpectrumAnalyzerComponent::formatFrequency (float hz)
{
    if (hz < 1000.0f)
        return juce::String (juce::roundToInt (hz)) + " Hz";

    // Two decimals below 10 kHz, one from there on: 1250 Hz gives "1.25 kHz" and 12340 Hz gives
    // "12.3 kHz".
    auto text = juce::String (hz / 1000.0f, hz >= 10000.0f ? 1 : 2);
    // Zeros go first, then a point left bare: "2.00" becomes "2." and then "2". Without a point
    // there are no decimals to trim, and trimming would turn "10" into "1".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text + " kHz";
}

const juce::String& SpectrumAnalyzerComponent::captionText (int band, float space, bool enabled)
{
    // Every caption there is, made once: letter; letter and tag; letter and " OFF"; all three.
    static const auto texts = [] {
        std::array<std::array<juce::String, 4>, 3> all;
        const char* letters[] = { "L", "M", "H" };
        for (int b = 0; b < 3; ++b)
        {
            const juce::String letter (letters[b]), tag = " [" + juce::String (b + 1) + "]";
            all[(size_t) b] = { letter, letter + tag, letter + " OFF", letter + tag + " OFF" };
        }
        return all;
    }();
    const auto& forBand = texts[(size_t) std::clamp (band, 0, 2)];
    // With 40 px of space, band 0 reads "L [1]" when enabled and "L OFF" when disabled: where both
    // don't fit, the state wins over the tag. From 62 px a disabled band shows "L [1] OFF", and
    // below 36 px only the letter is left.
    if (enabled)
        return forBand[space >= 36.0f ? 1 : 0];
    return forBand[space >= 62.0f ? 3 : space >= 36.0f ? 2 : 0];
}

//==============================================================================
float SpectrumAnalyzerComponent::asStored (int which, float hz) const
{
    // Converting to the normalised value and back gives the frequency the parameter will really
    // hold, with any rounding or snapping of its range included. The drag and double-click code
    // compares and spaces the crossovers by this value, not by the one under the mouse.
    const auto* parameter = handles().crossover[(size_t) which];
    if (parameter == nullptr)
        return hz;
    return parameter->convertFrom0to1 (parameter->convertTo0to1 (hz));
}

void SpectrumAnalyzerComponent::writeParameter (juce::RangedAudioParameter& parameter, float normalised)
{
    // A parameter whose drag gesture is open gets the bare value, because a begin and end here
    // would nest inside that gesture and close it early. Any other change, such as a switch or a
    // double-click, is wrapped in a short gesture of its own.
    const auto& h = handles();
    for (size_t i = 0; i < 2; ++i)
        if (dragGestureOpen[i] && h.crossover[i] == &parameter)
        {
            parameter.setValueNotifyingHost (normalised);
            return;
        }

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

void SpectrumAnalyzerComponent::setFrequencyParameter (int which, float hz)
{
    // Only converts and writes: keeping to the limits and the gap is left to the callers.
    if (auto* parameter = handles().crossover[(size_t) which])
        writeParameter (*parameter, parameter->convertTo0to1 (hz));
}

void SpectrumAnalyzerComponent::setSwitchParameter (int band, bool on)
{
    if (auto* parameter = handles().activeSwitch[band == 0 ? 0u : 1u])
        writeParameter (*parameter, on ? 1.0f : 0.0f);
}

void SpectrumAnalyzerComponent::beginDragGesture (int which)
{
    auto* parameter = handles().crossover[(size_t) which];
    // mouseDrag calls this on every move while one crossover pushes the other, so the flag lets
    // only the first call open the gesture.
    if (parameter != nullptr && ! dragGestureOpen[(size_t) which])
    {
        parameter->beginChangeGesture();
        dragGestureOpen[(size_t) which] = true;
    }
}

void SpectrumAnalyzerComponent::endDragGestures()
{
    // The flag is cleared as it is read, so a second call, such as the destructor's after mouseUp,
    // ends nothing twice. The kept handles are read directly, because handles() could go looking
    // in another tree.
    for (size_t i = 0; i < 2; ++i)
        if (std::exchange (dragGestureOpen[i], false))
            if (auto* parameter = cachedHandles.crossover[i])
                parameter->endChangeGesture();
}

//==============================================================================
void SpectrumAnalyzerComponent::mouseMove (const juce::MouseEvent& e)
{
    // Without parameters paint() draws no band layer, so there is nothing to point at.
    if (parameters == nullptr)
        return;

    const float x = e.position.x;
    // 0 is no line, 1 the low crossover and 2 the high one. dragHandle counts the same way, so the
    // parameter index is the handle less one.
    int handle = 0;
    if (outerBandOn (0) && std::abs (x - frequencyToX (crossoverHz (0))) <= nearHandle)
        handle = 1;
    else if (outerBandOn (2) && std::abs (x - frequencyToX (crossoverHz (1))) <= nearHandle)
        handle = 2;

    setMouseCursor (handle != 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::PointingHandCursor);
    // Mouse moves arrive in great numbers, so a repaint is asked for only when the highlighted
    // line, or below the hovered button, really changes.
    if (std::exchange (hoverHandle, handle) != handle)
        repaint();
    const int listen = listenButtonAt (e.position);
    if (std::exchange (hoveredListenButton, listen) != listen)
        repaint();
}

void SpectrumAnalyzerComponent::mouseExit (const juce::MouseEvent&)
{
    if (parameters == nullptr)
        return;
    if (hoverHandle != 0 || hoveredListenButton >= 0)
    {
        hoverHandle = 0;
        hoveredListenButton = -1;
        repaint();
    }
}

void SpectrumAnalyzerComponent::mouseDown (const juce::MouseEvent& e)
{
    if (parameters == nullptr)
        return;
    // Focus is what brings the delete key to keyPressed, and JUCE wants a component to be on
    // screen before it grabs focus.
    if (isShowing())
        grabKeyboardFocus();

    const auto p = e.position;
    const bool right = e.mods.isRightButtonDown();
    // Buttons come before the lines because their areas overlap: a press 5 px left of the low
    // crossover is within reach of the line, but near the top it lies on the remove button. A
    // right press on a listen button is swallowed, so it can't remove the band underneath.
    if (const int band = listenButtonAt (p); band >= 0)
    {
        if (! right)
            toggleListen (band);
        return;
    }
    if (removeButtonBounds (0).contains (p))
    {
        removeBand (0);
        return;
    }
    if (removeButtonBounds (2).contains (p))
    {
        removeBand (2);
        return;
    }

    const bool lowOn = outerBandOn (0), highOn = outerBandOn (2);
    const float xLow = frequencyToX (crossoverHz (0)), xHigh = frequencyToX (crossoverHz (1));
    // A right press removes the outer band under it and does nothing in the middle one. It never
    // starts a drag or changes the selection by itself; only removeBand may do that.
    if (right)
    {
        if (p.x < xLow && lowOn)
            removeBand (0);
        else if (p.x > xHigh && highOn)
            removeBand (2);
        return;
    }

    // When both lines are within reach, the low one is taken, as in mouseMove. Taking hold of a
    // line leaves the selection alone.
    if (lowOn && std::abs (p.x - xLow) <= nearHandle)
        dragHandle = 1;
    else if (highOn && std::abs (p.x - xHigh) <= nearHandle)
        dragHandle = 2;
    else
        selectBand (p.x < xLow && lowOn ? 0 : p.x > xHigh && highOn ? 2 : 1);

    // The host hears the drag as one gesture, from the press to the release.
    if (dragHandle != 0)
    {
        beginDragGesture (dragHandle - 1);
        repaint();
    }
}

void SpectrumAnalyzerComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (parameters == nullptr || dragHandle == 0)
        return;

    // Each crossover keeps room for the other, 1 Hz apart, inside the limits.
    const auto limits = crossoverLimits();
    const float f = std::clamp (xToFrequency (e.position.x), lowestFrequency, 0.98f * (float) topFrequency());
    if (dragHandle == 1)
    {
        // Stops one gap short of the upper limit, so there is always room left for the high
        // crossover: with limits of 20 and 20000 Hz, the low one gets no further than 19999 Hz.
        const float low = asStored (0, std::clamp (f, limits.getStart(), limits.getEnd() - crossoverGap));
        setFrequencyParameter (0, low);
        // The dragged line pushes the other ahead of it, even when that one's band is off. With
        // the high crossover at 500 Hz, dragging the low one to 800 Hz moves the high one to 801
        // Hz. The pushed parameter gets a gesture too, which stays open until the release.
        if (low > crossoverHz (1) - crossoverGap)
        {
            beginDragGesture (1);
            setFrequencyParameter (1, std::min (low + crossoverGap, limits.getEnd()));
        }
    }
    else
    {
        // The same the other way round: dragging the high crossover to 300 Hz with the low one at
        // 500 Hz takes the low one down to 299 Hz.
        const float high = asStored (1, std::clamp (f, limits.getStart() + crossoverGap, limits.getEnd()));
        setFrequencyParameter (1, high);
        if (high < crossoverHz (0) + crossoverGap)
        {
            beginDragGesture (0);
            setFrequencyParameter (0, std::max (high - crossoverGap, limits.getStart()));
        }
    }
    repaint();
}

void SpectrumAnalyzerComponent::mouseUp (const juce::MouseEvent&)
{
    if (dragHandle != 0)
        repaint();
    // Both gestures are ended, since a drag that pushed the other crossover has opened two.
    dragHandle = 0;
    endDragGestures();
}

void SpectrumAnalyzerComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (parameters == nullptr)
        return;

    const auto limits = crossoverLimits();
    const float x = e.position.x;
    const float f = std::clamp (xToFrequency (x), lowestFrequency, 0.98f * (float) topFrequency());
    const bool lowOn = outerBandOn (0), highOn = outerBandOn (2);

    // With both outer bands on there is none left to add, so a double-click only selects. With one
    // on it adds the other, and with neither on the half of the component decides which is added.
    if (lowOn && highOn)
    {
        const float xLow = frequencyToX (crossoverHz (0)), xHigh = frequencyToX (crossoverHz (1));
        selectBand (x < xLow ? 0 : x > xHigh ? 2 : 1);
    }
    else if (lowOn)
    {
        // A high band from here up; the low crossover stays below it.
        const float high = asStored (1, std::clamp (f, limits.getStart() + crossoverGap, limits.getEnd()));
        // With the low crossover at 500 Hz, a double-click at 300 Hz moves it to 299 Hz before the
        // high one is set to 300 Hz. The switch is turned on last, so the new band doesn't appear
        // at its former frequency first.
        if (high <= crossoverHz (0) + crossoverGap)
            setFrequencyParameter (0, std::max (high - crossoverGap, limits.getStart()));
        setFrequencyParameter (1, high);
        setSwitchParameter (2, true);
        selectBand (2);
    }
    else if (highOn)
    {
        const float low = asStored (0, std::clamp (f, limits.getStart(), limits.getEnd() - crossoverGap));
        // The mirror case: with the high crossover at 500 Hz, a double-click at 800 Hz puts it at
        // 801 Hz and the low one at 800 Hz.
        if (low >= crossoverHz (1) - crossoverGap)
            setFrequencyParameter (1, std::min (low + crossoverGap, limits.getEnd()));
        setFrequencyParameter (0, low);
        setSwitchParameter (0, true);
        selectBand (0);
    }
    else if (x < (float) getWidth() / 2.0f)
    {
        setFrequencyParameter (0, std::clamp (f, limits.getStart(), limits.getEnd()));
        setSwitchParameter (0, true);
        selectBand (0);
    }
    else
    {
        setFrequencyParameter (1, std::clamp (f, limits.getStart(), limits.getEnd()));
        setSwitchParameter (2, true);
        selectBand (2);
    }
}

bool SpectrumAnalyzerComponent::keyPressed (const juce::KeyPress& key)
{
    if (parameters == nullptr)
        return false;
    const bool removeKey = key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey);
    // False passes the key on to whoever else may want it. After a removal the middle band is
    // selected, so pressing the key again is passed on too.
    if (! removeKey || (selectedBand != 0 && selectedBand != 2))
        return false;
    removeBand (selectedBand);
    return true;
}

//==============================================================================
void SpectrumAnalyzerComponent::paintBands (juce::Graphics& g)
{
    // Over the selected band's region, which is drawn with the spectrum.
    const float w = (float) getWidth();
    const bool lowOn = outerBandOn (0), highOn = outerBandOn (2);
    const float xLow = frequencyToX (crossoverHz (0)), xHigh = frequencyToX (crossoverHz (1));
    const auto lineColour = PemoSkivLookAndFeel::ensureContrast (accentColour, panelColour, 3.0f);

    // The lines are drawn first, because the frequency labels cover a piece of them with their own
    // background.
    if (lowOn)
        drawCrossoverLine (g, xLow, hoverHandle == 1 || dragHandle == 1, lineColour);
    if (highOn)
        drawCrossoverLine (g, xHigh, hoverHandle == 2 || dragHandle == 2, lineColour);

    drawFrequencyLabels (g);

    if (lowOn)
        drawBandLabel (g, 0, 0.0f, xLow);
    drawBandLabel (g, 1, lowOn ? xLow : 0.0f, highOn ? xHigh : w);
    if (highOn)
        drawBandLabel (g, 2, xHigh, w);

    drawRemoveButton (g, 0);
    drawRemoveButton (g, 2);
    for (int band = 0; band < 3; ++band)
        drawListenButton (g, band);
}

void SpectrumAnalyzerComponent::drawCrossoverLine (juce::Graphics& g, float x, bool highlighted, juce::Colour lineColour)
{
    const float t = highlighted ? 1.6f : 1.0f;
    g.setColour (lineColour.withAlpha (highlighted ? 1.0f : 0.8f));
    g.fillRect (x - t / 2.0f, 0.0f, t, (float) getHeight());
}

float SpectrumAnalyzerComponent::labelWidth (const juce::String& text)
{
    // An estimate from the number of characters, without measuring the font: "440 Hz" has 6
    // characters and gets 39 px.
    return (float) text.length() * 5.5f + 6.0f;
}

const juce::String& SpectrumAnalyzerComponent::crossoverText (int which)
{
    // The text is made again only when the crossover moved. The value is taken to 0.01 Hz
    // first: the parameter keeps 1 kHz as 999.99994, which is still "1 kHz".
    const float hz = std::round (crossoverHz (which) * 100.0f) / 100.0f;
    if (hz != shownCrossover[(size_t) which])
    {
        // The number and its text are replaced together, as the number tells the next call whether
        // the text still fits. Callers get a reference to the kept text, which changes with the
        // next move.
        shownCrossover[(size_t) which] = hz;
        shownCrossoverText[(size_t) which] = formatFrequency (hz);
    }
    return shownCrossoverText[(size_t) which];
}

std::array<juce::Rectangle<float>, 2> SpectrumAnalyzerComponent::frequencyLabelBounds()
{
    const bool lowOn = outerBandOn (0), highOn = outerBandOn (2);
    const float xLow = frequencyToX (crossoverHz (0)), xHigh = frequencyToX (crossoverHz (1));
    const float lowWidth = labelWidth (crossoverText (0)), highWidth = labelWidth (crossoverText (1));
    float lowX = xLow - lowWidth / 2.0f, highX = xHigh - highWidth / 2.0f;

    // Labels that would overlap sit side by side, 3 px apart around the lines' midpoint.
    if (lowOn && highOn && highX < lowX + lowWidth)
    {
        // With lines at 100 and 120 and labels 39 px wide, the midpoint is 110: the low label runs
        // from 69.5 to 108.5 and the high one from 111.5 to 150.5.
        const float m = (xLow + xHigh) / 2.0f;
        lowX = m - 1.5f - lowWidth;
        highX = m + 1.5f;
    }

    // Inside the component, vertically centred.
    const auto box = [this] (float x, float width) {
        const float height = 11.0f;
        // The inner maximum keeps the upper bound from going negative when a label is wider than
        // the component; such a label starts at 0.
        return juce::Rectangle<float> (std::clamp (x, 0.0f, std::max ((float) getWidth() - width, 0.0f)),
                                       ((float) getHeight() - height) * 0.5f, width, height);
    };
    return { lowOn ? box (lowX, lowWidth) : juce::Rectangle<float>(), highOn ? box (highX, highWidth) : juce::Rectangle<float>() };
}

void SpectrumAnalyzerComponent::drawFrequencyLabels (juce::Graphics& g)
{
    const auto boxes = frequencyLabelBounds();
    for (int which = 0; which < 2; ++which)
    {
        const auto& box = boxes[(size_t) which];
        if (box.isEmpty())
            continue;
        // The label's box hides the crossover line behind the text.
        g.setColour (panelColour);
        g.fillRect (box);
        g.setFont (labelFont);
        g.setColour (PemoSkivLookAndFeel::ensureContrast (accentColour, panelColour, 4.5f));
        g.drawText (crossoverText (which), box, juce::Justification::centred, false);
    }
}

void SpectrumAnalyzerComponent::drawBandLabel (juce::Graphics& g, int band, float a, float b)
{
    // The caption keeps 3 px free on either side, so a region narrower than 22 px gets none.
    const float space = b - a - 6.0f;
    if (space < 16.0f)
        return;
    const bool enabled = isBandEnabled (band);
    const auto base = enabled ? bandColourOf (band).interpolatedWith (panelColour, 0.25f) : palette::textDim;
    g.setFont (captionFont);
    g.setColour (PemoSkivLookAndFeel::ensureContrast (base, panelColour, 4.5f));
    g.drawText (captionText (band, space, enabled), juce::Rectangle<float> (a + 3.0f, 2.0f, space, 10.0f),
                juce::Justification::centredLeft, false);
}

void SpectrumAnalyzerComponent::drawRemoveButton (juce::Graphics& g, int band)
{
    const auto button = removeButtonBounds (band);
    if (button.isEmpty())
        return;
    g.setColour (PemoSkivLookAndFeel::ensureContrast (bandColourOf (band).interpolatedWith (panelColour, 0.25f), panelColour, 3.0f));
    const float x = button.getX() + 1.75f, y = button.getY() + 1.75f;
    const float dx = std::max (button.getWidth() - 3.5f, 0.0f), dy = std::max (button.getHeight() - 3.5f, 0.0f);
    // strokeKept builds its strokes in this same path, so what it holds from earlier must go
    // first. Reusing it saves allocating a new path for each button.
    outline.clear();
    outline.addLineSegment ({ x, y, x + dx, y + dy }, 1.4f);
    outline.addLineSegment ({ x + dx, y, x, y + dy }, 1.4f);
    g.fillPath (outline);
}

void SpectrumAnalyzerComponent::drawListenButton (juce::Graphics& g, int band)
{
    // An empty rectangle also covers missing callbacks, so isBandListening can be called below
    // without a test of its own.
    const auto button = listenButtonBounds (band);
    if (button.isEmpty())
        return;

    const auto colour = bandColourOf (band);
    const auto contrast = [this] (juce::Colour c) { return PemoSkivLookAndFeel::ensureContrast (c, panelColour, 3.0f); };
    const bool on = isBandListening (band);
    const bool hovered = hoveredListenButton == band;
    juce::Colour icon;
    if (on)
    {
        g.setColour (colour.withAlpha (0.18f));
        g.fillRect (button.expanded (1.5f));
        icon = hovered ? contrast (colour).brighter (0.25f) : contrast (colour);
    }
    else
    {
        // At rest the icon is blended a quarter of the way into the panel, and hovering brings it
        // to the full band colour. When listening is on it has that colour already, so hovering
        // brightens it instead.
        icon = hovered ? contrast (colour) : contrast (colour.interpolatedWith (panelColour, 0.25f));
    }

    // Every listen button has the same size: its two outlines are made once.
    g.setColour (icon);
    // The kept outline starts at the origin, so only a translation is needed to place it.
    g.fillPath (listenIcon (on), juce::AffineTransform::translation (button.getX(), button.getY()));
}

const juce::Path& SpectrumAnalyzerComponent::listenIcon (bool on)
{
    // An empty path means the outline has not been made yet. Colour is left out of it, so the same
    // two outlines serve all three bands.
    auto& icon = listenIcons[on ? 1 : 0];
    if (icon.isEmpty())
    {
        // The headphones fitted into the button less 1 px on every side, and centred there.
        const float inner = std::max (buttonSize - 2.0f, 0.0f), s = inner / 24.0f;
        const auto fit = juce::AffineTransform::scale (s).translated ((inner - 24.0f * s) / 2.0f + 1.0f, (inner - 24.0f * s) / 2.0f + 1.0f);
        juce::PathStrokeType (on ? 1.8f : 1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (icon, headphones, fit);
    }
    return icon;
}
