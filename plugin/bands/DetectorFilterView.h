#pragma once

#include "DetectorSpectrumTap.h"
#include "PemoSkivProcessor.h"

#include <array>
#include <memory>

// The band row's trigger-detector panel, rebound to whichever band the editor selects. Its
// face follows the band's "sc_source":
//
//   audio (Audio Input, External Sidechain): the live spectrum of what the detector listens to
//   over a log axis from 20 Hz to half the sample rate, the band's crossover range, the
//   detector's band-pass ("sc_freq", "sc_size") with draggable edges, and on the right a meter
//   of the detector's level against its threshold that sets "sc_sensitivity" by dragging;
//   MIDI: a keyboard of all 128 notes that picks "sc_midi_note" (or all notes), lights the keys
//   of incoming notes and names the last one received.
//
// The band row calls refreshLiveState on every editor tick; the view is the only reader of the
// engine's eight detector feeds and of its note-activity words.
class DetectorFilterView : public juce::Component
{
public:
    explicit DetectorFilterView (PemoSkivProcessor& processor);
    // Ends a drag whose mouse-up never came.
    ~DetectorFilterView() override;

    // Rebinds to a band; during a drag the switch waits for the mouse-up, so no gesture spans
    // two bands.
    void setBand (int band);
    int getBand() const noexcept { return band; }

    void setColours (juce::Colour accent, juce::Colour second);

    // One editor tick: drains every feed, fades the note lights and the meter, and repaints
    // when something shown changed.
    void refreshLiveState();

    // Where the band row puts its NOTE label and note selector: a 156 x 24 rectangle inside
    // the area, 8 px in from its left edge and centred in its top 30 px.
    static juce::Rectangle<int> noteSelectorBounds (juce::Rectangle<int> area);

    // Parts of the audio face a point can grab.
    enum Part
    {
        noPart = 0,
        lowEdgePart,
        highEdgePart,
        bandBodyPart,
        sensitivityPart
    };

    //==============================================================================
    // The geometry and values both faces draw from, for the band row and for tests.
    juce::Rectangle<int> filterArea() const;
    juce::Rectangle<int> sensitivityStrip() const;
    // The meter inside the strip: its top and height.
    juce::Range<float> meterSpan() const;
    double topFrequency() const;
    float xOfFrequency (float frequency) const;
    float frequencyAtX (float x) const;
    std::pair<float, float> bandEdges() const;
    Part partAt (juce::Point<float> position) const;

    int source() const;
    int split() const;
    bool showsMidi() const { return source() == 2; }
    // The tap the audio face shows: 0..2 band feeds, 3..5 side-chain bands, 6 input, 7 side-chain.
    int shownTap() const;
    const DetectorSpectrumTap& tap (int index) const { return *taps[(size_t) juce::jlimit (0, 7, index)]; }

    // The MIDI face's keyboard (notes 0..127 over 75 white keys), the selected trigger note
    // (-1 for all notes) and the two badges.
    juce::Rectangle<float> keyboardArea() const;
    static juce::Rectangle<float> keyBounds (int note, juce::Rectangle<float> keyboard);
    // Black keys first, since they lie over the white ones; -1 outside the keyboard.
    static int keyAt (juce::Point<float> position, juce::Rectangle<float> keyboard);
    static bool isBlackKey (int note);
    int selectedNote() const;
    juce::String selectionBadgeText() const;
    juce::String inputBadgeText() const;

    float noteLevel (int note) const { return noteLevels[(size_t) juce::jlimit (0, 127, note)]; }
    int lastNoteReceived() const noexcept { return lastNote; }
    int hoveredKey() const noexcept { return hoverKey; }
    Part draggedPart() const noexcept { return dragPart; }
    Part hoveredPart() const noexcept { return hoverPart; }

    static juce::String formatFrequency (float frequency);
    // "2.24×" and the like: the threshold factor as the meter's drag label writes it.
    static juce::String formatFactor (float factor);
    static juce::String sourceLabel (int source, int split);

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    using Parameter = juce::RangedAudioParameter;

    struct Binding
    {
        Parameter* parameter = nullptr;
        const std::atomic<float>* raw = nullptr;
        float read (float fallback) const { return readRaw (raw, fallback); }
    };

    // Everything a paint reads from parameters; a tick repaints when it moved.
    struct Shown
    {
        std::array<float, 11> values {};
        bool operator== (const Shown& other) const { return values == other.values; }
    };
    Shown currentlyShown() const;

    bool hasFace() const;
    // The processor's band-active test on raw values held since construction: it runs on
    // every tick and paint.
    bool isBandActive (int bandIndex) const;
    void bind (int band);
    void write (Parameter* parameter, float value);
    void beginGesture (Parameter* parameter);
    void closeGestures();
    void dragTo (juce::Point<float> position);
    void setHover (Part part, int key);

    bool updateNoteLevels();
    bool updateDetectorState();

    void paintAudioFace (juce::Graphics& g);
    void paintSensitivityStrip (juce::Graphics& g, juce::Rectangle<int> strip);
    void paintMidiFace (juce::Graphics& g);
    void paintBadge (juce::Graphics& g, const juce::String& text, juce::Colour colour, juce::Rectangle<float> keyboard, bool left);

    PemoSkivProcessor& processor;
    int band = Band::Mid;
    int deferredBand = Band::Mid;
    bool bandPending = false;

    juce::Colour accent, secondColour;
    std::array<std::unique_ptr<DetectorSpectrumTap>, SkivEngine::numFeeds> taps;

    juce::String freqId, sizeId, sensitivityId, noteId;
    Binding freq, size, sensitivity, noteChoice, sourceValue, splitValue;
    const std::atomic<float>* crossoverLow = nullptr;
    const std::atomic<float>* crossoverHigh = nullptr;
    const std::atomic<float>* lowActive = nullptr;
    const std::atomic<float>* highActive = nullptr;

    Part dragPart = noPart;
    Part hoverPart = noPart;
    int hoverKey = -1;
    float dragOffset = 0.0f;
    std::array<Parameter*, 2> gestures {};
    int numGestures = 0;

    std::array<float, 128> noteLevels {};
    int lastNote = -1;

    float threshold = 0.0f;
    bool detectorActive = false;
    float levelHold = 0.0f;
    float onsetLevel = 0.0f;
    float onsetFlash = 0.0f;
    int lastSuppressedCount = 0;
    float suppressedPulse = 0.0f;

    Shown lastShown;
    bool lastTapStale = false;
    juce::Path spectrumPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetectorFilterView)
};
