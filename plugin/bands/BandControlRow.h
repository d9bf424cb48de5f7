#pragma once

#include "ChoiceButtons.h"
#include "DetectorFilterView.h"
#include "EnableScrim.h"
#include "PemoSkivProcessor.h"
#include "TriggerLed.h"

#include <functional>
#include <memory>

// The strip under the curve editor that edits the selected band: the enable toggle, the
// depth, rate and smoothing knobs, the rate mode, trigger and envelope mode choices, the curve
// grid knob and a framed trigger-detection panel (source and split choices, trigger LED,
// detector view and, for MIDI triggering, the note selector). The editor owns one row and
// rebinds it with setBand; every control is bound to the processor's parameter tree, the row
// stores no value of its own.
class BandControlRow : public juce::Component
{
public:
    explicit BandControlRow (PemoSkivProcessor& processor);
    ~BandControlRow() override;

    // Run when the grid knob's value changes.
    std::function<void()> onGridChanged;

    // Binds every per-band control to the band. While a control of the row is held down the
    // switch waits for the mouse-up, so that drag's gestures end on the band they began on.
    void setBand (int band);
    int getBand() const noexcept { return band; }

    // One editor tick: the trigger LED, the detector view and the trigger-dependent controls.
    void refreshLiveState();

    // The band colour, and the same made readable on the background (3:1).
    void setAccentColour (juce::Colour accent, juce::Colour readableAccent);
    // Re-reads the palette (after a theme change).
    void refreshColours();

    //==============================================================================
    // Texts of the knobs. Rate modes: 0 Hz, 1 Sync, 2 Note, 3 Audio.
    // The rate knob's text for its value; periodShown replaces the Hz and Audio rates by their
    // period (the band is triggered and plays its curve once as an envelope).
    static juce::String rateText (double value, int mode, bool periodShown);
    static juce::String formatRateHz (double frequency);
    // The smoothing in milliseconds, or in Note and Audio modes as a share of one cycle.
    static juce::String smoothText (double milliseconds, int mode);
    // What a typed smoothing means: in Note and Audio modes the share of a cycle the box shows
    // ("8.4% cyc", or a plain number), unless it is given in "ms"; otherwise milliseconds.
    static double smoothFromText (const juce::String& text, int mode);
    // Shows a slider's value with exactly two decimals.
    static void trimDecimals (juce::Slider& slider);

    //==============================================================================
    // The children, for the editor and for tests.
    juce::ToggleButton& getEnableButton() noexcept { return enableButton; }
    juce::Slider& getDepthKnob() noexcept { return depthKnob; }
    juce::Slider& getRateKnob() noexcept { return rateKnob; }
    juce::Slider& getSmoothKnob() noexcept { return smoothKnob; }
    juce::Slider& getGridKnob() noexcept { return gridKnob; }
    ChoiceButtons& getRateModeButtons() noexcept { return rateModeButtons; }
    ChoiceButtons& getTriggerButtons() noexcept { return triggerButtons; }
    ChoiceButtons& getEnvModeButtons() noexcept { return envModeButtons; }
    ChoiceButtons& getSourceButtons() noexcept { return sourceButtons; }
    ChoiceButtons& getSplitButtons() noexcept { return splitButtons; }
    DetectorFilterView& getDetectorView() noexcept { return detectorView; }
    juce::Label& getDetectorTitle() noexcept { return detectorTitle; }
    juce::Label& getEnvModeLabel() noexcept { return envModeLabel; }
    juce::Label& getNoteLabel() noexcept { return noteLabel; }
    juce::ComboBox& getNoteSelector() noexcept { return noteSelector; }
    TriggerLed& getTriggerLed() noexcept { return triggerLed; }
    EnableScrim& getEnableScrim() noexcept { return enableScrim; }
    juce::Rectangle<int> getDetectorPanel() const noexcept { return detectorPanel; }
    juce::Rectangle<int> getShortcutHintArea() const noexcept { return shortcutHintArea; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    // The row hears the mouse-ups of all its children, to apply a band switch that waited.
    void mouseUp (const juce::MouseEvent& e) override;

private:
    int rateMode() const;
    bool periodShown() const;
    void updateRateInterval();
    void updateTriggerControls();
    void layoutDetectorHeader();
    void applyBand (int band);

    PemoSkivProcessor& processor;
    int band = Band::Mid;
    int pendingBand = Band::Mid;
    bool bandPending = false;

    juce::ToggleButton enableButton;
    juce::Slider depthKnob, rateKnob, smoothKnob;
    ChoiceButtons rateModeButtons, triggerButtons, envModeButtons;
    juce::Label depthLabel, rateLabel, smoothLabel, modeLabel, triggerLabel, envModeLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> enableAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> depthAttachment, rateAttachment, smoothAttachment;
    juce::Slider gridKnob;
    juce::Label gridLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> gridAttachment;
    ChoiceButtons sourceButtons, splitButtons;
    DetectorFilterView detectorView;
    juce::Label detectorTitle;
    TriggerLed triggerLed;
    juce::ComboBox noteSelector;
    juce::Label noteLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> noteAttachment;
    EnableScrim enableScrim;
    juce::Rectangle<int> detectorPanel, detectorHeader, shortcutHintArea;
    int lastTriggerCount = 0;
    // The bound band's active flag and trigger, held for the tick's LED test.
    const std::atomic<float>* activeValue = nullptr;
    const std::atomic<float>* triggerValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandControlRow)
};
