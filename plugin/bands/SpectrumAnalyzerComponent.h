#pragma once

#include "TraceLayer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The spectrum of the plug-in's output above the curve editor, with the bands and their
// crossovers on top. The audio thread writes output channel 0 into the processor's analyser
// FIFO; this component is the FIFO's only reader and drains it on its own 30 Hz timer into
// consecutive, non-overlapping 1024-sample windows, each of which replaces the picture.
//
// It is opaque: it fills itself with the panel colour, the colour of the well it sits in.
// Where the device's pixels are known (PixelGrid), at any scale of the window, the spectrum and
// the selected band's region are drawn into a layer of them; otherwise by the renderer.
//
// The band layer (with a parameter tree set): band regions, the crossover lines and their
// frequency labels, a caption per band, remove and listen buttons. A drag near a crossover
// moves it (one crossover pushes the other, 1 Hz apart), a double-click adds an outer band or
// picks a band, a right-click, a remove button or Delete removes an outer band. Every
// parameter edit is a host gesture: a drag's from press to release, any other around its write.
//
// The analysis works in arrays sized at construction and a paint builds nothing new, so
// neither allocates. Message thread.
class SpectrumAnalyzerComponent : public juce::Component, public juce::Timer
{
public:
    static constexpr int fftOrder = 10;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numDisplayPoints = 256;

    // The FIFO and its storage (capacity floats) are not owned: the processor outlives the
    // analyser.
    SpectrumAnalyzerComponent (juce::AbstractFifo& fifo, const float* samples, int capacity, juce::Colour accentColour);
    ~SpectrumAnalyzerComponent() override;

    // The analyser picked a band.
    std::function<void (int band)> onBandSelected;
    // Read and write a band's listen (solo) flag; without both there are no listen buttons.
    std::function<bool (int band)> isBandListening;
    std::function<void (int band, bool listening)> setBandListening;

    // The selected band's colour; the owner repaints after changing it.
    juce::Colour accentColour;
    // The well the spectrum is drawn on, the reference of its contrast.
    juce::Colour panelColour;
    // The crossovers and band switches; null until the owner sets it, and without it the
    // component only shows the spectrum.
    juce::AudioProcessorValueTreeState* parameters = nullptr;
    // The processor's current sample rate; 0 or unset reads as 48 kHz.
    std::function<double()> getSampleRate;
    // 0 low, 1 mid, 2 high.
    int selectedBand = 1;

    //==============================================================================
    // The analysis.
    // Samples collected for the window being filled, 0 to fftSize - 1 between ticks.
    int getFrameFill() const noexcept { return frameFill; }
    // Windows analysed since construction.
    std::uint64_t getFramesAnalysed() const noexcept { return framesAnalysed; }
    // The latest window's spectrum, 20 Hz to the top frequency on a log axis, each point in
    // 0..1: 1 at a bin's magnitude of 1024 (a sine of amplitude 2 through the normalised
    // window; a full-scale sine shows 6 dB lower), 0 at 80 dB under that and below.
    const std::array<float, numDisplayPoints>& getDisplayLevels() const noexcept { return displayLevels; }
    // The FFT bin that display point j reads at the current sample rate.
    int binOfDisplayPoint (int j) const noexcept;

    // One tick: takes every sample the FIFO holds; repaints when a window changed the picture.
    void timerCallback() override;

    //==============================================================================
    // The frequency axis: half the sample rate at the right edge (24 kHz without one).
    double topFrequency() const;
    float frequencyToX (float hz) const;
    float xToFrequency (float x) const;

    //==============================================================================
    // The bands.
    struct Region
    {
        float start = 0.0f, end = 0.0f;
        bool shown = false;
        float width() const noexcept { return end - start; }
    };
    Region bandRegion (int band) const;
    // Empty when the button is not shown.
    juce::Rectangle<float> removeButtonBounds (int band) const;
    juce::Rectangle<float> listenButtonBounds (int band) const;
    // The band whose listen button (grown by 2 px) holds the point, or -1.
    int listenButtonAt (juce::Point<float> position) const;

    void selectBand (int band);
    // Switches the low (0) or high (2) band off; any other band is ignored.
    void removeBand (int band);
    void toggleListen (int band);

    // 0 none, 1 the low crossover, 2 the high one.
    int getDragHandle() const noexcept { return dragHandle; }
    int getHoverHandle() const noexcept { return hoverHandle; }
    int getHoveredListenButton() const noexcept { return hoveredListenButton; }

    // The label of the low (0) or high (1) crossover: its value as the parameter holds it.
    const juce::String& crossoverText (int which);
    // Where the two labels are drawn (empty for a crossover not shown): centred on their
    // lines, side by side around the lines' midpoint where they would overlap, inside the
    // component.
    std::array<juce::Rectangle<float>, 2> frequencyLabelBounds();
    // "250 Hz", "1000 Hz" for 999.6, "1 kHz", "1.5 kHz", "12 kHz".
    static juce::String formatFrequency (float hz);
    // The caption of a band in space pixels: its letter, with "[n]" and " OFF" where they fit.
    static const juce::String& captionText (int band, float space, bool enabled);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    // The parameters the band layer reads and writes, looked up once per tree.
    struct Handles
    {
        juce::AudioProcessorValueTreeState* tree = nullptr;
        std::array<juce::RangedAudioParameter*, 2> crossover {};  // low, high
        std::array<std::atomic<float>*, 2> crossoverValue {};
        std::array<juce::RangedAudioParameter*, 2> activeSwitch {}; // "band_low_active", "band_high_active"
        std::array<std::atomic<float>*, 2> activeValue {};
        std::array<std::atomic<float>*, 3> enabledValue {};
    };

    void pushSamples (int start, int count);
    void analyseFrame();

    const Handles& handles() const;
    float crossoverHz (int which) const;
    bool outerBandOn (int band) const;
    bool isBandEnabled (int band) const;
    juce::Colour selectedBandColour() const;
    // The limits of a crossover's frequency: 20 Hz to 98 % of the top, inside its range.
    juce::Range<float> crossoverLimits() const;

    // Writes Hz into a crossover, or a switch on or off. Inside a drag's open gesture of that
    // parameter the write joins it; otherwise it is a gesture of its own.
    void setFrequencyParameter (int which, float hz);
    void setSwitchParameter (int band, bool on);
    void writeParameter (juce::RangedAudioParameter& parameter, float normalised);
    float asStored (int which, float hz) const;
    void beginDragGesture (int which);
    void endDragGestures();

    // The spectrum layer with the selected band's region, by the renderer or into the layer
    // on the device's pixels; then the rest of the band layer.
    void paintSpectrum (juce::Graphics& g);
    void paintSpectrumInLayer (juce::Graphics& g, const PixelGrid& grid);
    void paintBands (juce::Graphics& g);
    struct SelectedFill
    {
        float start, end;
        juce::Colour colour;
    };
    std::optional<SelectedFill> selectedFill() const;
    // The spectrum's line at x, above (sign -1) or below (1) the midline.
    float spectrumY (float x, float sign) const noexcept;
    void drawCrossoverLine (juce::Graphics& g, float x, bool highlighted, juce::Colour lineColour);
    void drawFrequencyLabels (juce::Graphics& g);
    void drawBandLabel (juce::Graphics& g, int band, float a, float b);
    void drawRemoveButton (juce::Graphics& g, int band);
    void drawListenButton (juce::Graphics& g, int band);
    static float labelWidth (const juce::String& text);
    void strokeKept (juce::Graphics& g, const juce::Path& path, float thickness, const juce::AffineTransform& transform = {});
    // The outline of the headphones in a listen button at (0, 0), off and on.
    const juce::Path& listenIcon (bool on);

    juce::AbstractFifo& fifo;
    const float* samples;
    int capacity;
    int dragHandle = 0;
    int hoverHandle = 0;
    int hoveredListenButton = -1;

    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, true, 0.0f };
    std::array<float, fftSize> frame {};
    std::array<float, 2 * fftSize> fftData {};
    std::array<float, numDisplayPoints> displayLevels {};
    std::array<int, numDisplayPoints> displayBins {};
    double displayBinsTop = 0.0;
    int frameFill = 0;
    bool nextFrameReady = false;
    bool pictureChanged = false;
    std::uint64_t framesAnalysed = 0;

    mutable Handles cachedHandles;
    std::array<bool, 2> dragGestureOpen { false, false };

    // Kept from paint to paint so that a frame builds nothing new.
    juce::Font labelFont, captionFont;
    juce::Path spectrumPath;
    TraceLayer layer;
    std::vector<float> spectrumSamples;
    juce::Path headphones;
    std::array<juce::Path, 2> listenIcons;
    // Outlines of strokes and crosses, filled as drawn.
    juce::Path outline;
    std::array<float, 2> shownCrossover { -1.0f, -1.0f };
    std::array<juce::String, 2> shownCrossoverText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzerComponent)
};
