// The analyser's first half: draining the FIFO, the analysis of each window, the frequency
// axis and the spectrum itself. The band layer on top is in SpectrumAnalyzerBands.cpp.
#include "SpectrumAnalyzerComponent.h"

#include "IconPaths.h"
#include "PixelGrid.h"
#include "TraceLayer.h"
#include "PemoSkivLookAndFeel.h"
#include "SkivPalette.h"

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
    fft.performFrequencyOnlyForwardTransform (fftData.data(), false);

    const double top = topFrequency();
    if (top != displayBinsTop)
    {
        displayBinsTop = top;
        for (int j = 0; j < numDisplayPoints; ++j)
            displayBins[(size_t) j] = binOfDisplayPoint (j);
    }

    // The reference is 20 log10 (fftSize): a full-scale sine through the normalised window
    // peaks at its bin 6 dB under it.
    const float reference = std::max (20.0f * std::log10 ((float) fftSize), floorDb);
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
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto lineColour = PemoSkivLookAndFeel::ensureContrast (accentColour, panelColour, 3.0f);

    // The well under it, painted here: then a new window repaints the analyser alone.
    g.fillAll (panelColour);

    g.setColour (accentColour.withAlpha (0.15f));
    g.fillRect (0.0f, (float) juce::roundToInt (h * 0.5f), w, 1.0f);

    // The spectrum mirrored about the midline, as two open lines. Where the device's pixels
    // are known, each device column takes the line's span in it, as the scope's traces do (a
    // stroke's outline of the jagged spectrum costs twice as much); otherwise the lines are a
    // path.
    const float step = w / (float) (numDisplayPoints - 1);
    const auto grid = getWidth() > 0 ? PixelGrid::of (*this, g) : std::nullopt;
    if (grid)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (grid->deviceToLocal());
        g.setColour (lineColour);
        const float left = grid->deviceX (0.0f), right = grid->deviceX (w);
        const int first = PixelGrid::pixelOf (left), count = PixelGrid::pixelAfter (right) - first;
        if (spectrumSamples.size() < (size_t) (2 * count + 1))
            spectrumSamples.resize ((size_t) (2 * count + 1)); // only when the device's scale grew
        for (int side = 0; side < 2; ++side)
        {
            const float sign = side == 0 ? -1.0f : 1.0f;
            // The line's y every half device column, between the display points on either side.
            for (int s = 0; s <= 2 * count; ++s)
            {
                const float x = grid->localX (std::clamp ((float) first + (float) s * 0.5f, left, right));
                const float j = std::clamp (x / step, 0.0f, (float) (numDisplayPoints - 1));
                const int below = std::min ((int) j, numDisplayPoints - 2);
                const float t = j - (float) below;
                const float level = displayLevels[(size_t) below] + (displayLevels[(size_t) below + 1] - displayLevels[(size_t) below]) * t;
                spectrumSamples[(size_t) s] = grid->deviceY (h * 0.5f + sign * h * level * 0.5f);
            }
            for (int k = 0; k < count; ++k)
            {
                const auto span = TraceLayer::lineSpan (spectrumSamples[(size_t) (2 * k)], spectrumSamples[(size_t) (2 * k + 1)],
                                                        spectrumSamples[(size_t) (2 * k + 2)], grid->scale.y);
                const float from = std::max ((float) (first + k), left), to = std::min ((float) (first + k + 1), right);
                g.fillRect (juce::Rectangle<float> (from, span.getStart(), to - from, span.getLength()));
            }
        }
    }
    else
    {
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
        g.setColour (lineColour);
        strokeKept (g, spectrumPath, 1.0f);
    }

    if (parameters != nullptr)
        paintBands (g, grid ? &*grid : nullptr);
}

void SpectrumAnalyzerComponent::strokeKept (juce::Graphics& g, const juce::Path& path, float thickness,
                                            const juce::AffineTransform& transform)
{
    // Into a kept outline: Graphics::strokePath would grow a new one for every line.
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, path, transform);
    g.fillPath (outline);
}
