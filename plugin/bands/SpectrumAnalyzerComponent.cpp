// The analyser's first half: draining the FIFO, the analysis of each window, the frequency
// axis and the spectrum itself. The band layer on top is in SpectrumAnalyzerBands.cpp.
#include "SpectrumAnalyzerComponent.h"

#include "IconPaths.h"
#include "PemoSkivLookAndFeel.h"
#include "SkivPalette.h"
#include "SpectrumFloor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float lowestFrequency = 20.0f;
constexpr float floorDb = -100.0f;
// Levels from 80 dB under the reference up to it fill the height.
constexpr float rangeDb = 80.0f;
} // namespace

SpectrumAnalyzerComponent::SpectrumAnalyzerComponent (juce::AbstractFifo& f, const float* s, int size, juce::Colour accent)
    : accentColour (accent),
      panelColour (skiv::palette::well),
      fifo (f),
      samples (s),
      capacity (size),
      labelFont (PemoSkivLookAndFeel::makeUiFont (9.0f, true)),
      captionFont (PemoSkivLookAndFeel::makeUiFont (10.0f, true)),
      headphones (skiv::makeIconPath (skiv::headphonesIcon))
{
    // Two sub-paths of 256 points each.
    spectrumPath.preallocateSpace (2 * numDisplayPoints * 3 + 8);
    outline.preallocateSpace (2 * numDisplayPoints * 24 + 64);
    setOpaque (true);
    setWantsKeyboardFocus (true);
    startTimerHz (30);
}

SpectrumAnalyzerComponent::~SpectrumAnalyzerComponent()
{
    stopTimer();
    endDragGestures();
}

void SpectrumAnalyzerComponent::resized()
{
    // The owner places the component; the spectrum's samples follow its width (and grow where
    // a device pixel is smaller than one of ours).
    spectrumSamples.assign ((size_t) std::max (2 * getWidth() + 1, 1), 0.0f);
}

//==============================================================================
void SpectrumAnalyzerComponent::timerCallback()
{
    const int ready = fifo.getNumReady();
    if (ready <= 0)
        return;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (ready, start1, size1, start2, size2);
    pushSamples (start1, size1);
    pushSamples (start2, size2);
    fifo.finishedRead (size1 + size2);

    if (nextFrameReady)
    {
        nextFrameReady = false;
        // Windows of silence after silence draw the same picture again: leave it.
        if (std::exchange (pictureChanged, false))
            repaint();
    }
}

void SpectrumAnalyzerComponent::pushSamples (int start, int count)
{
    while (count > 0)
    {
        const int take = std::min (count, fftSize - frameFill);
        std::copy (samples + start, samples + start + take, frame.begin() + frameFill);
        frameFill += take;
        start += take;
        count -= take;
        // Windows follow each other without overlap.
        if (frameFill == fftSize)
        {
            analyseFrame();
            frameFill = 0;
            nextFrameReady = true;
        }
    }
}

void SpectrumAnalyzerComponent::analyseFrame()
{
    std::copy (frame.begin(), frame.end(), fftData.begin());
    std::fill (fftData.begin() + fftSize, fftData.end(), 0.0f);
    window.multiplyWithWindowingTable (fftData.data(), (size_t) fftSize);

    // The reference is 20 log10 (fftSize): a full-scale sine through the normalised window
    // peaks at its bin 6 dB under it.
    const float reference = std::max (20.0f * std::log10 ((float) fftSize), floorDb);
    if (spectrumUnderFloor (fftData.data(), fftSize, std::pow (10.0f, (reference - rangeDb) / 20.0f)))
        std::fill (fftData.begin(), fftData.end(), 0.0f);
    else
        fft.performFrequencyOnlyForwardTransform (fftData.data(), false);

    const double top = topFrequency();
    if (top != displayBinsTop)
    {
        displayBinsTop = top;
        for (int j = 0; j < numDisplayPoints; ++j)
            displayBins[(size_t) j] = binOfDisplayPoint (j);
    }

    for (size_t j = 0; j < displayLevels.size(); ++j)
    {
        const float magnitude = fftData[(size_t) displayBins[j]];
        const float level = magnitude > 0.0f ? std::max (20.0f * std::log10 (magnitude), floorDb) : floorDb;
        const float shown = std::clamp ((level - reference + rangeDb) / rangeDb, 0.0f, 1.0f);
        pictureChanged = pictureChanged || shown != displayLevels[j];
        displayLevels[j] = shown;
    }
    ++framesAnalysed;
}

int SpectrumAnalyzerComponent::binOfDisplayPoint (int j) const noexcept
{
    const double top = topFrequency();
    const double f = lowestFrequency * std::exp ((double) j / (numDisplayPoints - 1) * std::log (top / lowestFrequency));
    return std::clamp (juce::roundToInt (f / top * (fftSize / 2)), 0, fftSize / 2 - 1);
}

//==============================================================================
double SpectrumAnalyzerComponent::topFrequency() const
{
    double rate = getSampleRate ? getSampleRate() : 0.0;
    if (! (rate > 0.0))
        rate = 48000.0;
    return rate * 0.5;
}

float SpectrumAnalyzerComponent::frequencyToX (float hz) const
{
    const float top = std::max ((float) topFrequency(), 2.0f * lowestFrequency);
    return std::log (std::clamp (hz, lowestFrequency, top) / lowestFrequency) / std::log (top / lowestFrequency)
           * (float) getWidth();
}

float SpectrumAnalyzerComponent::xToFrequency (float x) const
{
    const float top = std::max ((float) topFrequency(), 2.0f * lowestFrequency);
    const float position = std::clamp (x / (float) std::max (getWidth(), 1), 0.0f, 1.0f);
    return lowestFrequency * std::pow (top / lowestFrequency, position);
}

//==============================================================================
void SpectrumAnalyzerComponent::paint (juce::Graphics& g)
{
    // The spectrum, and the selected band's region over it, drawn whole into a layer of the
    // device's pixels where they are known (at any scale of the window), else by the
    // renderer; the rest of the band layer over them by the renderer.
    if (const auto grid = getWidth() > 0 && getHeight() > 0 ? PixelGrid::of (*this, g) : std::nullopt)
        paintSpectrumInLayer (g, *grid);
    else
        paintSpectrum (g);

    if (parameters != nullptr)
        paintBands (g);
}

std::optional<SpectrumAnalyzerComponent::SelectedFill> SpectrumAnalyzerComponent::selectedFill() const
{
    // The selected band, whether or not it is shown.
    if (parameters == nullptr)
        return {};
    const float w = (float) getWidth();
    const auto region = bandRegion (selectedBand);
    const float start = std::clamp (region.start, 0.0f, w), end = std::clamp (region.end, 0.0f, w);
    if (! (end > start))
        return {};
    return SelectedFill { start, end, selectedBandColour() };
}

float SpectrumAnalyzerComponent::spectrumY (float x, float sign) const noexcept
{
    // Between the display points on either side of x.
    const float h = (float) getHeight(), step = (float) getWidth() / (float) (numDisplayPoints - 1);
    const float j = std::clamp (x / step, 0.0f, (float) (numDisplayPoints - 1));
    const int below = std::min ((int) j, numDisplayPoints - 2);
    const float t = j - (float) below;
    const float level = displayLevels[(size_t) below] + (displayLevels[(size_t) below + 1] - displayLevels[(size_t) below]) * t;
    return h * 0.5f + sign * h * level * 0.5f;
}

void SpectrumAnalyzerComponent::paintSpectrum (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    // The well under it, painted here: then a new window repaints the analyser alone.
    g.fillAll (panelColour);
    g.setColour (accentColour.withAlpha (0.15f));
    g.fillRect (0.0f, (float) juce::roundToInt (h * 0.5f), w, 1.0f);

    // The spectrum mirrored about the midline, as two open lines.
    const float step = w / (float) (numDisplayPoints - 1);
    spectrumPath.clear();
    for (int side = 0; side < 2; ++side)
    {
        const float sign = side == 0 ? -1.0f : 1.0f;
        for (int j = 0; j < numDisplayPoints; ++j)
        {
            const juce::Point<float> point ((float) j * step, h * 0.5f + sign * h * displayLevels[(size_t) j] * 0.5f);
            if (j == 0)
                spectrumPath.startNewSubPath (point);
            else
                spectrumPath.lineTo (point);
        }
    }
    g.setColour (PemoSkivLookAndFeel::ensureContrast (accentColour, panelColour, 3.0f));
    strokeKept (g, spectrumPath, 1.0f);

    // The selected band's region: a vertical gradient from nothing at the top to 0.2 at the
    // bottom, and a bar along the bottom.
    if (const auto fill = selectedFill())
    {
        g.setGradientFill (juce::ColourGradient (fill->colour.withAlpha (0.0f), 0.0f, 0.0f, fill->colour.withAlpha (0.2f), 0.0f, h, false));
        g.fillRect (juce::Rectangle<float> (fill->start, 0.0f, fill->end - fill->start, h));
        g.setColour (fill->colour.withAlpha (0.9f));
        g.fillRect (fill->start, h - 4.0f, fill->end - fill->start, 4.0f);
    }
}

void SpectrumAnalyzerComponent::paintSpectrumInLayer (juce::Graphics& g, const PixelGrid& grid)
{
    // What paintSpectrum paints, in the same order, into the layer: each device column takes
    // the lines' spans in it as the scope's traces do (a stroke's outline of the jagged
    // spectrum costs twice as much), and the gradient is laid row by row (a gradient fill
    // costs four times as much).
    const float w = (float) getWidth(), h = (float) getHeight();
    layer.begin (grid.pixelsTouched (getLocalBounds().toFloat()), grid);
    layer.fillAll (panelColour);
    layer.blend (juce::Rectangle<float> (0.0f, (float) juce::roundToInt (h * 0.5f), w, 1.0f), accentColour.withAlpha (0.15f));

    const auto lineColour = PemoSkivLookAndFeel::ensureContrast (accentColour, panelColour, 3.0f);
    const auto columns = layer.columnsOver (0.0f, w);
    const auto sampleCount = (size_t) (2 * columns.count + 1);
    if (spectrumSamples.size() < sampleCount)
        spectrumSamples.resize (sampleCount); // only when the device's scale grew
    for (const float sign : { -1.0f, 1.0f })
    {
        for (size_t s = 0; s < sampleCount; ++s)
            spectrumSamples[s] = spectrumY (std::clamp (columns.sampleStart + (float) s * columns.sampleStep, 0.0f, w), sign);
        layer.line (spectrumSamples.data(), columns, 1.0f, lineColour);
    }

    if (const auto fill = selectedFill())
    {
        // The gradient is the area under a curve along the top.
        const auto region = layer.columnsOver (fill->start, fill->end);
        std::fill_n (spectrumSamples.begin(), 2 * region.count + 1, 0.0f);
        layer.fillBelow (spectrumSamples.data(), region, h, fill->colour.withAlpha (0.2f), fill->colour.withAlpha (0.0f), 0.0f);
        layer.blend (juce::Rectangle<float> (fill->start, h - 4.0f, fill->end - fill->start, 4.0f), fill->colour.withAlpha (0.9f));
    }
    layer.drawTo (g);
}

void SpectrumAnalyzerComponent::strokeKept (juce::Graphics& g, const juce::Path& path, float thickness,
                                            const juce::AffineTransform& transform)
{
    // Into a kept outline: Graphics::strokePath would grow a new one for every line.
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, path, transform);
    g.fillPath (outline);
}
