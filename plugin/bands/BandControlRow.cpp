/*
 * Binds the controls of one band at a time to the processor's parameter tree and keeps controls
 * that depend on each other in step. The constructor wires the callbacks and the grid knob, which
 * belongs to no band; the per-band controls stay unbound until setBand leads to applyBand, which
 * drops the old attachments, makes new ones and then settles ranges, texts and visibility. Rate
 * mode, trigger and source choices act on other controls through onChange. Each tick,
 * refreshLiveState updates the LED and repeats the trigger-dependent update.
 */
#include "BandControlRow.h"

#include "BandQueries.h"
#include "PemoSkivLookAndFeel.h"
#include "SkivPalette.h"

namespace palette = skiv::palette;
using Laf = PemoSkivLookAndFeel;
using Apvts = juce::AudioProcessorValueTreeState;

namespace
{
// Halves the spare space in whole pixels: a 34 px button in a 46 px column starts 6 px in. A w or
// h larger than r gives a negative offset, so the result overhangs both sides.
juce::Rectangle<int> centred (juce::Rectangle<int> r, int w, int h)
{
    return { r.getX() + (r.getWidth() - w) / 2, r.getY() + (r.getHeight() - h) / 2, w, h };
}

void makeKnob (juce::Slider& knob, bool editable)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // JUCE's second argument means read-only, hence the negation.
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, ! editable, 64, 16);
}
} // namespace

BandControlRow::BandControlRow (PemoSkivProcessor& p)
    : processor (p), detectorView (p)
{
    enableButton.setButtonText ("ON");
    addAndMakeVisible (enableButton);

    // The rate and grid boxes show texts that do not read back (divisions, notes, choices).
    makeKnob (depthKnob, true);
    makeKnob (rateKnob, false);
    makeKnob (smoothKnob, true);
    makeKnob (gridKnob, false);
    for (auto* knob : { &depthKnob, &rateKnob, &smoothKnob, &gridKnob })
        addAndMakeVisible (*knob);
    // The owner can assign onGridChanged only after construction, so it is still empty when the
    // grid attachment below sets the knob's first value.
    gridKnob.onValueChange = [this] {
        if (onGridChanged != nullptr)
            onGridChanged();
    };

    for (auto* buttons : { &rateModeButtons, &triggerButtons, &envModeButtons, &sourceButtons, &splitButtons })
        addAndMakeVisible (*buttons);
    // The interval comes first because it may move the knob, and the text must describe the final
    // value. The smoothing text changes too: its unit depends on the rate mode.
    rateModeButtons.onChange = [this] {
        updateRateInterval();
        rateKnob.updateText();
        smoothKnob.updateText();
    };
    rateKnob.onValueChange = [this] { rateKnob.updateText(); };
    // Arming the band can turn the rate text from a frequency into a period, so it is rebuilt here
    // and on an envelope mode change.
    triggerButtons.onChange = [this] {
        updateTriggerControls();
        rateKnob.updateText();
    };
    envModeButtons.onChange = [this] { rateKnob.updateText(); };
    sourceButtons.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    sourceButtons.onChange = [this] {
        updateTriggerControls();
        detectorView.repaint();
    };
    // Choosing an outside source arms the band: that is what the user picked it for.
    sourceButtons.onUserChange = [this] {
        // This hangs on onUserChange, not onChange, so a source that arrives by preset, automation
        // or a band switch leaves the trigger choice alone.
        if (sourceButtons.getSelectedIndex() != 0 && triggerButtons.getSelectedIndex() != 1)
            triggerButtons.setSelectedIndex (1, juce::sendNotification);
    };
    splitButtons.setConnectedEdges (juce::Button::ConnectedOnRight | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    splitButtons.onChange = [this] { detectorView.repaint(); };

    addAndMakeVisible (detectorView);

    noteSelector.setJustificationType (juce::Justification::centred);
    noteSelector.setScrollWheelEnabled (true);
    // Added hidden; updateTriggerControls shows the selector and its label while the source is
    // MIDI.
    addChildComponent (noteSelector);
    noteLabel.setText ("NOTE", juce::dontSendNotification);
    noteLabel.setJustificationType (juce::Justification::centredRight);
    addChildComponent (noteLabel);

    addAndMakeVisible (triggerLed);

    enableScrim.setText ("TRANSIENT DETECTION OFF\nCLICK TO ARM THIS BAND\nTRIGGER FROM AUDIO, SIDECHAIN OR MIDI");
    // Goes through the trigger buttons, so the parameter is written and their onChange hides the
    // scrim again.
    enableScrim.onClick = [this] { triggerButtons.setSelectedIndex (1, juce::sendNotification); };
    addAndMakeVisible (enableScrim);

    const std::pair<juce::Label*, const char*> labels[] = {
        { &depthLabel, "DEPTH" }, { &rateLabel, "RATE" }, { &smoothLabel, "SMOOTH" }, { &modeLabel, "MODE" },
        { &triggerLabel, "TRIGGER" }, { &envModeLabel, "ENV MODE" }, { &gridLabel, "GRID" }, { &detectorTitle, "TRANSIENT DETECTION" },
    };
    for (const auto& [label, text] : labels)
    {
        label->setText (text, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*label);
    }
    detectorTitle.setJustificationType (juce::Justification::centredLeft);
    // Must follow the loop above, which centres every label it handles.
    for (auto* label : { &modeLabel, &triggerLabel, &envModeLabel })
        label->setJustificationType (juce::Justification::centredRight);

    refreshColours();

    // The curve grid is shared by all bands, so it is bound once here and applyBand never touches
    // it.
    if (processor.getParameterTree().getParameter ("curve_grid") != nullptr)
        gridAttachment = std::make_unique<Apvts::SliderAttachment> (processor.getParameterTree(), "curve_grid", gridKnob);

    // The labels were added after the scrim and would otherwise lie above it, leaving the detector
    // title uncovered.
    enableScrim.toFront (false);
    // The row hears its children's mouse-ups: a band switch may be waiting for one.
    addMouseListener (this, true);
}

BandControlRow::~BandControlRow()
{
    removeMouseListener (this);
}

//==============================================================================
void BandControlRow::setBand (int newBand)
{
    // Rebinding a control mid-drag would leave its gesture open on the old band and send the
    // drag's end to the new one.
    if (isMouseButtonDown (true))
    {
        // Only the latest request is kept. Until it is applied, getBand and the live state still
        // refer to the old band.
        pendingBand = newBand;
        bandPending = true;
        return;
    }
    applyBand (newBand);
}

void BandControlRow::mouseUp (const juce::MouseEvent&)
{
    // Checked again because another pointer may still hold a control down; the switch then waits
    // for that mouse-up.
    if (bandPending && ! isMouseButtonDown (true))
        applyBand (pendingBand);
}

// Runs in a fixed order: forget the old band, attach the new one, install the texts, then settle
// what depends on several controls. band is set first because callbacks fired during the rebind
// already read it.
void BandControlRow::applyBand (int newBand)
{
    bandPending = false;
    band = newBand;
    auto& tree = processor.getParameterTree();
    const auto id = [newBand] (const char* base) { return bandParameterId (base, newBand); };
    const auto has = [&tree] (const juce::String& parameterId) { return tree.getParameter (parameterId) != nullptr; };

    // The old attachments go before any new one exists. Otherwise the new band's initial value,
    // set on a control, would be heard by the old attachment and written to the old band. A
    // parameter the tree lacks leaves its control unbound.
    enableAttachment.reset();
    depthAttachment.reset();
    rateAttachment.reset();
    smoothAttachment.reset();
    noteAttachment.reset();

    if (has (id ("skiv_enabled")))
        enableAttachment = std::make_unique<Apvts::ButtonAttachment> (tree, id ("skiv_enabled"), enableButton);
    const std::pair<std::unique_ptr<Apvts::SliderAttachment>*, juce::Slider*> knobs[] = {
        { &depthAttachment, &depthKnob }, { &rateAttachment, &rateKnob }, { &smoothAttachment, &smoothKnob }
    };
    // In the same order as the pairs above; index k links an id to its attachment and knob.
    const char* knobIds[] = { "skiv_depth", "skiv_rate", "skiv_smooth" };
    for (size_t k = 0; k < 3; ++k)
        if (has (id (knobIds[k])))
            *knobs[k].first = std::make_unique<Apvts::SliderAttachment> (tree, id (knobIds[k]), *knobs[k].second);

    // A slider attachment installs its own text functions when it is made, so the row's must be
    // set after it and the box refreshed. They ask for the rate mode at each call, so a mode
    // change needs only updateText.
    smoothKnob.textFromValueFunction = [this] (double value) { return smoothText (value, rateMode()); };
    smoothKnob.valueFromTextFunction = [this] (const juce::String& text) { return smoothFromText (text, rateMode()); };
    smoothKnob.updateText();
    trimDecimals (depthKnob);
    rateKnob.textFromValueFunction = [this] (double value) { return rateText (value, rateMode(), periodShown()); };

    // Attaching lights the current choice and runs onChange, but not onUserChange. Those callbacks
    // can still see the old band's choices in buttons not yet attached, so the updates at the end
    // run once more with all of them in place.
    rateModeButtons.attachTo (tree, id ("skiv_rate_mode"));
    triggerButtons.attachTo (tree, id ("skiv_trigger"));
    envModeButtons.attachTo (tree, id ("skiv_env_mode"));
    sourceButtons.attachTo (tree, id ("sc_source"));
    splitButtons.attachTo (tree, id ("sc_split"));

    detectorView.setBand (newBand);

    if (auto* notes = tree.getParameter (id ("sc_midi_note")))
    {
        // Every band has the same list, so it is filled once.
        if (noteSelector.getNumItems() == 0)
            noteSelector.addItemList (notes->getAllValueStrings(), 1);
        // The attachment selects an item by its position, so the list has to be filled first.
        noteAttachment = std::make_unique<Apvts::ComboBoxAttachment> (tree, id ("sc_midi_note"), noteSelector);
    }

    // The middle band has no active flag, so the LED test gets a null pointer for it.
    activeValue = newBand == Band::Mid ? nullptr
                                       : tree.getRawParameterValue (newBand == Band::Low ? "band_low_active" : "band_high_active");
    triggerValue = tree.getRawParameterValue (id ("skiv_trigger"));

    // A band switch never flashes the LED.
    lastTriggerCount = processor.getEngine().bandLiveState (newBand).triggerCount;
    triggerLed.reset();

    // The rate interval has to be set after the attachment, which gives the knob the parameter's
    // own range.
    updateTriggerControls();
    updateRateInterval();
    rateKnob.updateText();
}

//==============================================================================
int BandControlRow::rateMode() const
{
    // Unbound buttons report -1, which counts as Hz here.
    return std::clamp (rateModeButtons.getSelectedIndex(), 0, 3);
}

bool BandControlRow::periodShown() const
{
    // Both choices must be at index 1: transient trigger and the second envelope mode.
    return triggerButtons.getSelectedIndex() == 1 && envModeButtons.getSelectedIndex() == 1;
}

void BandControlRow::updateRateInterval()
{
    // Sync has 18 divisions and Note 108 notes; Hz and Audio are continuous.
    const int mode = rateMode();
    // N values have N - 1 gaps, hence 17 and 107; an interval of 0 is continuous. A parameter at
    // 0.6 shows in Sync as step 10 (0.6 * 17 = 10.2), "1/4T", and is 0.6 again back in Hz.
    rateKnob.setRange (0.0, 1.0, mode == 1 ? 1.0 / 17.0 : mode == 2 ? 1.0 / 107.0 : 0.0);
    // A new step snaps the knob's value; the parameter keeps its own, so the knob takes that
    // back (snapped only where the mode has steps, as the text rounds it), and a return to a
    // continuous mode shows the value the engine plays.
    if (const auto* raw = processor.getParameterTree().getRawParameterValue (bandParameterId ("skiv_rate", band)))
        rateKnob.setValue (raw->load(), juce::dontSendNotification);
}

// Derives everything from the two current choices, so it can run from callbacks and on every tick
// in any order.
void BandControlRow::updateTriggerControls()
{
    const bool transient = triggerButtons.getSelectedIndex() == 1;
    envModeButtons.setEnabled (transient);
    envModeLabel.setAlpha (transient ? 1.0f : 0.4f);

    const bool midi = sourceButtons.getSelectedIndex() == 2;
    // Made once: this runs on every tick.
    static const juce::String midiTitle ("MIDI TRIGGER"), transientTitle ("TRANSIENT DETECTION");
    detectorTitle.setText (midi ? midiTitle : transientTitle, juce::dontSendNotification);
    // Equal means the split buttons are in the wrong state for the source. Only that flip needs a
    // new header layout, so ordinary ticks skip it.
    if (splitButtons.isVisible() == midi)
    {
        splitButtons.setVisible (! midi);
        layoutDetectorHeader();
    }
    noteSelector.setVisible (midi);
    noteLabel.setVisible (midi);
    enableScrim.setVisible (! transient);
}

void BandControlRow::refreshLiveState()
{
    const auto live = processor.getEngine().bandLiveState (band);
    triggerLed.setActive (skiv::isBandActive (activeValue, band) && skiv::isTransientTrigger (triggerValue));
    // Only a difference counts: several triggers between two ticks give one flash, and the light
    // decays on ticks without a new one.
    if (live.triggerCount != lastTriggerCount)
    {
        lastTriggerCount = live.triggerCount;
        triggerLed.flash();
    }
    else
    {
        triggerLed.decay();
    }
    detectorView.refreshLiveState();
    updateTriggerControls();
}

// Thin marks on the background (knob arcs, the tick) take the readable colour, filled areas the
// plain accent; the detector view gets both.
void BandControlRow::setAccentColour (juce::Colour accent, juce::Colour readableAccent)
{
    for (auto* knob : { &depthKnob, &rateKnob, &smoothKnob, &gridKnob })
        knob->setColour (juce::Slider::rotarySliderFillColourId, readableAccent);
    enableButton.setColour (juce::ToggleButton::tickColourId, readableAccent);
    for (auto* buttons : { &rateModeButtons, &triggerButtons, &envModeButtons, &sourceButtons, &splitButtons })
        buttons->setAccentColour (accent);
    enableScrim.setColour (accent);
    triggerLed.setColour (accent);
    detectorView.setColours (accent, readableAccent);
}

void BandControlRow::refreshColours()
{
    // Labels keep the colour they were given, so a changed palette has to be set on them again; a
    // repaint alone would show the old one.
    for (auto* label : { &depthLabel, &rateLabel, &smoothLabel, &modeLabel, &triggerLabel, &envModeLabel, &gridLabel,
                         &detectorTitle, &noteLabel })
        label->setColour (juce::Label::textColourId, palette::textDim);
    noteSelector.repaint();
    detectorView.repaint();
    repaint();
}

//==============================================================================
void BandControlRow::trimDecimals (juce::Slider& slider)
{
    // Replaces the slider's text function, so on an attached slider it must run after the
    // attachment is made: 0.5 shows as "0.50".
    slider.textFromValueFunction = [] (double value) { return juce::String (value, 2); };
    slider.updateText();
}

juce::String BandControlRow::formatRateHz (double f)
{
    // 1500 gives "1.50 kHz", 440 gives "440 Hz" and 0.7071 gives "0.71 Hz". Rounding happens after
    // the unit is chosen, so 999.6 reads "1000 Hz".
    if (f >= 1000.0)
        return juce::String (f / 1000.0, 2) + " kHz";
    return (f >= 100.0 ? juce::String (juce::roundToInt (f)) : juce::String (f, 2)) + " Hz";
}

juce::String BandControlRow::rateText (double value, int mode, bool period)
{
    static const char* const divisions[] = { "16 bars", "8 bars", "4 bars", "2 bars", "1 bar", "1/2", "1/2.", "1/2T", "1/4",
                                             "1/4.", "1/4T", "1/8", "1/8.", "1/8T", "1/16", "1/16.", "1/16T", "1/32" };
    const double p = std::clamp (value, 0.0, 1.0);
    // Adding 0.5 before the cast rounds to the nearest division: 0.5 gives 9, "1/4.".
    if (mode == 1)
        return divisions[std::clamp ((int) (17.0 * p + 0.5), 0, 17)];
    if (mode == 2)
    {
        // n counts semitones from 0 to 107, with 57 at 440 Hz; adding 12 makes that MIDI note 69.
        // A value of 0.5 gives n = 54, about 370 Hz.
        const int n = std::clamp ((int) (107.0 * p + 0.5), 0, 107);
        const double f = 440.0 * std::pow (2.0, (n - 57) / 12.0);
        return juce::String (midiNoteName (n + 12)) + "  " + formatRateHz (f);
    }

    // Exponential, so equal knob travel is an equal ratio: Audio spans 20 Hz to 20 kHz, Hz spans
    // 0.01 to 50 Hz. At 0.5 they give about 632 Hz and 0.71 Hz.
    const double f = mode == 3 ? 20.0 * std::pow (1000.0, p) : 0.01 * std::pow (5000.0, p);
    if (period && f > 0.0)
    {
        // 0.7071 Hz becomes 1414 ms, shown as "1.41 s"; 20 Hz becomes "50 ms". Sync and Note have
        // returned above and never show a period.
        const double t = 1000.0 / f;
        if (t >= 1000.0)
            return juce::String (t / 1000.0, 2) + " s";
        return (t >= 10.0 ? juce::String (juce::roundToInt (t)) : juce::String (t, 2)) + " ms";
    }
    return formatRateHz (f);
}

juce::String BandControlRow::smoothText (double milliseconds, int mode)
{
    if (mode == 2 || mode == 3)
    {
        // The clamp keeps the base of the fractional power from going negative. 0.15 ms maps to 1
        // percent, 30 ms to 100, and 2.02 ms to about 10, since the fourth root of 1/16 is 0.5 and
        // 100 to the 0.5 is 10.
        const double s = std::clamp (milliseconds, 0.15, 30.0);
        const double percent = std::pow (100.0, std::pow ((s - 0.15) / 29.85, 0.25));
        return (percent < 10.0 ? juce::String (percent, 1) : juce::String (juce::roundToInt (percent))) + "% cyc";
    }
    return juce::String (milliseconds, milliseconds < 10.0 ? 2 : 1) + " ms";
}

double BandControlRow::smoothFromText (const juce::String& text, int mode)
{
    const auto trimmed = text.trim().toLowerCase();
    // Reads the leading number and ignores what follows, so "8.4% cyc" gives 8.4. Text without a
    // number gives 0, which the share branch raises to 1 percent.
    const double number = trimmed.getDoubleValue();
    if ((mode == 2 || mode == 3) && ! trimmed.endsWith ("ms"))
    {
        // The inverse of smoothText's share of a cycle.
        const double percent = std::clamp (number, 1.0, 100.0);
        // 10 percent gives q = 0.5, and 0.15 + 29.85 / 16 is about 2.02 ms, the value smoothText
        // shows as 10.
        const double q = std::log (percent) / std::log (100.0);
        return 0.15 + 29.85 * std::pow (q, 4.0);
    }
    return number;
}

//==============================================================================
void BandControlRow::paint (juce::Graphics& g)
{
    const auto panel = detectorPanel;
    if (panel.getWidth() > 0 && panel.getHeight() > 0)
    {
        // The card sits 2 px in from the left and 1 px down, its shadow 2 px off, its well 2 px in.
        Laf::drawCardWithWell (g, panel.toFloat().withTrimmedLeft (2.0f).withTrimmedTop (1.0f).withTrimmedRight (2.0f).withTrimmedBottom (1.0f),
                               2.0f, 0.0f);
    }

    if (shortcutHintArea.getWidth() > 0 && shortcutHintArea.getHeight() > 0)
    {
        g.setFont (Laf::makeUiFont (9.0f, true));
        g.setColour (Laf::ensureContrast (palette::textDim, palette::background, 4.5f));
        g.drawText ("[0]", shortcutHintArea, juce::Justification::centred, false);
    }
}

void BandControlRow::resized()
{
    auto r = getLocalBounds();

    // Fixed columns take 562 px from the left and 92 px from the right, and the detector panel
    // gets the rest: 346 px of a 1000 px row. In a narrow row the panel is the first to shrink to
    // nothing.
    const auto enableColumn = r.removeFromLeft (46);
    enableButton.setBounds (centred (enableColumn, 34, 34));
    shortcutHintArea = { enableButton.getX(), enableButton.getBottom() + 4, enableButton.getWidth(), 11 };
    r.removeFromLeft (6);

    const auto placeKnob = [] (juce::Rectangle<int> column, juce::Slider& knob, juce::Label& label) {
        auto box = centred (column, 76, std::min (column.getHeight(), 94));
        label.setBounds (box.removeFromTop (std::min (box.getHeight(), 14)));
        knob.setBounds (box);
    };
    for (const auto& [knob, label] : { std::pair { &depthKnob, &depthLabel }, std::pair { &rateKnob, &rateLabel },
                                       std::pair { &smoothKnob, &smoothLabel } })
    {
        placeKnob (r.removeFromLeft (76), *knob, *label);
        r.removeFromLeft (6);
    }

    const auto modeColumn = r.removeFromLeft (254);
    r.removeFromLeft (10);
    // Three rows of 26 px and two gaps of 4 px make 86; the gap after the last row finds nothing
    // left to remove.
    auto block = centred (modeColumn, modeColumn.getWidth(), std::min (modeColumn.getHeight(), 86));
    for (const auto& [label, buttons] : { std::pair { &modeLabel, &rateModeButtons }, std::pair { &triggerLabel, &triggerButtons },
                                          std::pair { &envModeLabel, &envModeButtons } })
    {
        auto row = block.removeFromTop (26);
        label->setBounds (row.removeFromLeft (std::min (row.getWidth(), 72)));
        row.removeFromLeft (std::min (row.getWidth(), 6));
        buttons->setBounds (row);
        block.removeFromTop (4);
    }

    const auto gridColumn = r.removeFromRight (76);
    r.removeFromRight (16);
    placeKnob (gridColumn, gridKnob, gridLabel);

    detectorPanel = r;
    // Leaves 4 px left, 3 px top, 6 px right and 5 px bottom inside the panel; the limits stop a
    // tiny panel from giving a negative size.
    const juce::Rectangle<int> inner (r.getX() + 4, r.getY() + 3, std::max (0, r.getWidth() - 10), std::max (0, r.getHeight() - 8));
    auto rest = inner;
    // Kept as a member so that layoutDetectorHeader can run alone when the split buttons appear or
    // vanish.
    detectorHeader = rest.removeFromTop (22);
    layoutDetectorHeader();
    sourceButtons.setBounds (rest.removeFromTop (22));
    detectorView.setBounds (rest);

    // The selector is a child of the row, not of the detector view, so its place is worked out
    // from the view's bounds in row coordinates.
    auto note = DetectorFilterView::noteSelectorBounds (detectorView.getBounds());
    noteLabel.setBounds (note.removeFromLeft (40));
    note.removeFromLeft (6);
    noteSelector.setBounds (note);

    enableScrim.setBounds (inner);
}

void BandControlRow::layoutDetectorHeader()
{
    auto h = detectorHeader;
    // A band can be bound before the first layout, when the header is still empty.
    if (h.getWidth() < 1 || h.getHeight() < 1)
        return;

    // While hidden, the buttons' 112 px go to the title, and the LED moves right: in a 336 px
    // header the title grows from 192 to 304 px.
    if (splitButtons.isVisible())
        splitButtons.setBounds (h.removeFromRight (112));
    h.removeFromRight (8);
    const auto lamp = h.removeFromRight (16);
    triggerLed.setBounds (centred ({ lamp.getX(), h.getY(), lamp.getWidth(), h.getHeight() }, 12, 12));
    h.removeFromRight (4);
    detectorTitle.setBounds (h.withTrimmedLeft (4));
}
