#pragma once

// Pieces the scope and analyser tests share: a scope history filled with entries of chosen
// levels, and a processor playing noise (or a sine) into its scope history and analyser FIFO.
#include "BandColours.h"
#include "PemoSkivProcessor.h"
#include "ScopeHistory.h"
#include "SkivPalette.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace skiv::test
{
// One band's values in the entries written.
struct EntryLevels
{
    float in = 0.0f;
    float out = 0.0f;
    float gain = 1.0f;
};

// Heap-held: the rings are too large for a test's stack.
inline std::unique_ptr<ScopeHistory> makeScopeHistory (double sampleRate)
{
    auto history = std::make_unique<ScopeHistory>();
    history->prepare (sampleRate);
    return history;
}

// Writes count entries, each a block of one entry's samples of constant level per band, as the
// engine records them; triggerBand (if any) is marked on every entry.
inline void writeEntries (ScopeHistory& history, int count, const std::array<EntryLevels, 3>& levels, int triggerBand = -1)
{
    const int samples = history.getDecimation();
    std::array<juce::AudioBuffer<float>, 3> in, out;
    for (size_t b = 0; b < 3; ++b)
    {
        in[b].setSize (1, samples);
        out[b].setSize (1, samples);
        juce::FloatVectorOperations::fill (in[b].getWritePointer (0), levels[b].in, samples);
        juce::FloatVectorOperations::fill (out[b].getWritePointer (0), levels[b].out, samples);
    }
    for (int e = 0; e < count; ++e)
    {
        history.beginBlock (samples);
        for (int b = 0; b < 3; ++b)
        {
            history.setDetectorValues (b, 0.0f, 0.0f, b == triggerBand);
            history.captureInputPeaks (b, in[(size_t) b]);
            history.captureOutputPeaks (b, out[(size_t) b], levels[(size_t) b].gain);
        }
        history.endBlock (nullptr);
    }
}

inline void setParameter (PemoSkivProcessor& processor, const juce::String& id, float normalised)
{
    auto* parameter = processor.getParameterTree().getParameter (id);
    if (parameter == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

// Plays audio through the processor block by block, as a host's audio thread would.
class AudioPlayer
{
public:
    AudioPlayer (PemoSkivProcessor& p, double rate, int block) : processor (p), sampleRate (rate), blockSize (block)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        buffer.setSize (2, blockSize);
    }

    ~AudioPlayer() { processor.releaseResources(); }

    // White noise at the level, with bursts twice as loud for 20 ms every half second, so
    // that detectors listening for transients fire.
    void playNoise (double seconds, float level = 0.25f)
    {
        play (seconds, [this, level] (juce::int64 n) {
            const bool burst = (n % (juce::int64) (sampleRate / 2)) < (juce::int64) (sampleRate / 50);
            return (random.nextFloat() * 2.0f - 1.0f) * level * (burst ? 2.5f : 1.0f);
        });
    }

    void playSine (double seconds, double hz, float amplitude)
    {
        play (seconds, [this, hz, amplitude] (juce::int64 n) {
            return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) n / sampleRate);
        });
    }

    // Exactly this many samples, in one block.
    void playSilence (int numSamples)
    {
        juce::AudioBuffer<float> block (2, numSamples);
        block.clear();
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
        position += numSamples;
    }

    template <typename Source>
    void play (double seconds, Source&& source)
    {
        const auto total = (juce::int64) std::llround (seconds * sampleRate);
        juce::MidiBuffer midi;
        for (juce::int64 done = 0; done < total; done += blockSize)
        {
            const int n = (int) std::min<juce::int64> (blockSize, total - done);
            buffer.setSize (2, n, false, false, true);
            for (int i = 0; i < n; ++i)
            {
                const float v = source (position + i);
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }
            processor.processBlock (buffer, midi);
            position += n;
        }
    }

private:
    PemoSkivProcessor& processor;
    double sampleRate;
    int blockSize;
    juce::AudioBuffer<float> buffer;
    juce::Random random { 7 };
    juce::int64 position = 0;
};

// The editor's window at a scale: its 1020 x 662 canvas scaled by it, holding the component
// where the editor lays it out, on the editor's background.
struct ScaledCanvas
{
    struct Window : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (skiv::palette::background); }
    };

    ScaledCanvas (juce::Component& content, juce::Rectangle<int> place, float scale)
    {
        window.addAndMakeVisible (canvas);
        canvas.setBounds (0, 0, 1020, 662);
        canvas.setTransform (juce::AffineTransform::scale (scale));
        canvas.addAndMakeVisible (content);
        content.setBounds (place);
        window.setSize (juce::roundToInt (1020.0f * scale), juce::roundToInt (662.0f * scale));
        area = toWindow (place.toFloat());
        contentPosition = place.getPosition();
    }

    ~ScaledCanvas() { canvas.removeAllChildren(); }

    // The pixels of the window an area of the canvas touches.
    juce::Rectangle<int> toWindow (juce::Rectangle<float> inCanvas) const
    {
        return inCanvas.transformedBy (canvas.getTransform()).getSmallestIntegerContainer();
    }

    // Paints the window over an earlier picture of it only where the content's areas (in its
    // own coordinates) lie, as the window repaints them.
    void paintOver (juce::Image& picture, const juce::RectangleList<int>& areas)
    {
        juce::RectangleList<int> inWindow;
        for (const auto& a : areas)
            inWindow.add (toWindow ((a + contentPosition).toFloat()));
        juce::Graphics g (picture);
        g.reduceClipRegion (inWindow);
        window.paintEntireComponent (g, true);
    }

    Window window;
    juce::Component canvas;
    juce::Rectangle<int> area; // the component's pixels in the window
    juce::Point<int> contentPosition;
};

// JUCE's software renderer into an image, telling whoever paints through it a device scale a
// hair off its real one: drawing that works on the device's own pixels (PixelGrid) stands down
// and leaves everything to the renderer, at exactly the same pixels.
class RendererOnly final : public juce::LowLevelGraphicsContext
{
public:
    explicit RendererOnly (const juce::Image& image) : renderer (image) {}

    bool isVectorDevice() const override { return renderer.isVectorDevice(); }
    void setOrigin (juce::Point<int> o) override { renderer.setOrigin (o); }
    void addTransform (const juce::AffineTransform& t) override { renderer.addTransform (t); }
    float getPhysicalPixelScaleFactor() override { return renderer.getPhysicalPixelScaleFactor() * 1.001f; }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return renderer.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return renderer.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { renderer.excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { renderer.clipToPath (p, t); }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { renderer.clipToImageAlpha (i, t); }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return renderer.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return renderer.getClipBounds(); }
    bool isClipEmpty() const override { return renderer.isClipEmpty(); }
    void saveState() override { renderer.saveState(); }
    void restoreState() override { renderer.restoreState(); }
    void beginTransparencyLayer (float opacity) override { renderer.beginTransparencyLayer (opacity); }
    void endTransparencyLayer() override { renderer.endTransparencyLayer(); }
    void setFill (const juce::FillType& f) override { renderer.setFill (f); }
    void setOpacity (float o) override { renderer.setOpacity (o); }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { renderer.setInterpolationQuality (q); }
    void fillAll() override { renderer.fillAll(); }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override { renderer.fillRect (r, replace); }
    void fillRect (const juce::Rectangle<float>& r) override { renderer.fillRect (r); }
    void fillRectList (const juce::RectangleList<float>& r) override { renderer.fillRectList (r); }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override { renderer.fillPath (p, t); }
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override { renderer.drawImage (i, t); }
    void drawLine (const juce::Line<float>& l) override { renderer.drawLine (l); }
    void setFont (const juce::Font& f) override { renderer.setFont (f); }
    const juce::Font& getFont() override { return renderer.getFont(); }
    void drawGlyph (int glyph, const juce::AffineTransform& t) override { renderer.drawGlyph (glyph, t); }
    bool drawTextLayout (const juce::AttributedString& s, const juce::Rectangle<float>& r) override
    {
        return renderer.drawTextLayout (s, r);
    }

private:
    juce::LowLevelGraphicsSoftwareRenderer renderer;
};

// The component painted whole into an image of its size: on its device's pixels where it can
// tell them, or by the renderer alone.
inline juce::Image paintWhole (juce::Component& component, bool rendererOnly)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    if (rendererOnly)
    {
        RendererOnly context (image);
        juce::Graphics g (context);
        component.paintEntireComponent (g, true);
    }
    else
    {
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
    }
    return image;
}

// How far two pictures lie apart over an area: the mean of each pixel's largest channel
// difference, and the pixels further apart than a number of levels.
struct Difference
{
    double mean = 0.0;
    int far = 0, pixels = 0;
};

inline Difference compare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int farLevels,
                           const std::vector<int>& skippedColumns = {})
{
    Difference d;
    double total = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            if (std::find (skippedColumns.begin(), skippedColumns.end(), x) != skippedColumns.end())
                continue;
            const auto pa = a.getPixelAt (x, y), pb = b.getPixelAt (x, y);
            const int diff = std::max ({ std::abs (pa.getRed() - pb.getRed()), std::abs (pa.getGreen() - pb.getGreen()),
                                         std::abs (pa.getBlue() - pb.getBlue()) });
            total += diff;
            d.far += diff > farLevels ? 1 : 0;
            ++d.pixels;
        }
    d.mean = d.pixels > 0 ? total / d.pixels : 0.0;
    return d;
}

// The editor's window scales, from the smallest to the largest width, on and off whole device
// pixels.
inline const std::array<float, 5> windowScales { 0.8f, 1.0f, 1.37f, 1.5f, 2.0f };

inline juce::String scaleName (float scale)
{
    return juce::String (scale, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}
} // namespace skiv::test
