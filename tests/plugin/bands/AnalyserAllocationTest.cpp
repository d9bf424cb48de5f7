// What the scope and the spectrum analyser ask of the heap while noise plays through a real
// processor: their own per-frame work (reading the history, display values, running filters,
// draining the FIFO, the transform) nothing at all; a whole paint of the scope on the device's
// pixels nothing either, at any scale, and otherwise only what JUCE's gradient fills and
// stroke outlines take inside the framework, the same few every frame.
#include "AllocationCounter.h"
#include "ScopeComponent.h"
#include "ScopeTestSupport.h"
#include "SkivPalette.h"
#include "SpectrumAnalyzerComponent.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Draws nothing: a paint into it costs only the component's own work and juce::Graphics's,
// not a renderer's. It tells the device scale it was given.
struct NullContext final : juce::LowLevelGraphicsContext
{
    explicit NullContext (float deviceScale) : scale (deviceScale) {}

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int>) override {}
    void addTransform (const juce::AffineTransform&) override {}
    float getPhysicalPixelScaleFactor() override { return scale; }
    bool clipToRectangle (const juce::Rectangle<int>&) override { return true; }
    bool clipToRectangleList (const juce::RectangleList<int>&) override { return true; }
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override {}
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    bool clipRegionIntersects (const juce::Rectangle<int>&) override { return true; }
    juce::Rectangle<int> getClipBounds() const override { return { 0, 0, 4096, 4096 }; }
    bool isClipEmpty() const override { return false; }
    void saveState() override {}
    void restoreState() override {}
    void beginTransparencyLayer (float) override {}
    void endTransparencyLayer() override {}
    void setFill (const juce::FillType& fill) override { gradientFills += fill.isGradient() ? 1 : 0; }
    void setOpacity (float) override {}
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>&, bool) override {}
    void fillRect (const juce::Rectangle<float>&) override {}
    void fillRectList (const juce::RectangleList<float>&) override {}
    void fillPath (const juce::Path&, const juce::AffineTransform&) override { ++paths; }
    void drawImage (const juce::Image&, const juce::AffineTransform&) override { ++images; }
    void drawLine (const juce::Line<float>&) override {}
    void setFont (const juce::Font& f) override { font = f; }
    const juce::Font& getFont() override { return font; }
    void drawGlyph (int, const juce::AffineTransform&) override {}

    float scale;
    juce::Font font;
    int gradientFills = 0, paths = 0, images = 0;
};

struct PaintCost
{
    std::size_t allocations;
    int gradientFills, paths, images;
};

PaintCost paintIntoNothing (juce::Component& component, float deviceScale = 1.0f)
{
    NullContext context (deviceScale);
    juce::Graphics g (context);
    const pemo::test::ScopedAllocationCounter counter;
    component.paint (g);
    return { counter.count(), context.gradientFills, context.paths, context.images };
}

// What juce::Graphics and JUCE's stroker allocate for one paint: two blocks for each gradient
// fill (the fill's copy of the gradient and its colour list), and for each outline the stroker
// builds, its list of segments (one block, a few for a line of hundreds of segments). Two per
// path filled bounds the second: many of the paths are fills, which take nothing.
std::size_t frameworkShare (const PaintCost& cost)
{
    return 2u * (std::size_t) cost.gradientFills + 2u * (std::size_t) cost.paths;
}

struct NoiseRig
{
    NoiseRig()
    {
        skiv::theme::setBandColours ({});
        skiv::test::setParameter (processor, "band_low_active", 1.0f);
        skiv::test::setParameter (processor, "band_high_active", 1.0f);
        skiv::test::setParameter (processor, "skiv_trigger_mid", 1.0f);
    }

    PemoSkivProcessor processor;
    skiv::test::AudioPlayer player { processor, 48000.0, 512 };
};
} // namespace

TEST (AnalyserAllocation, ScopeFrames)
{
    NoiseRig rig;
    ScopeComponent scope (rig.processor.getEngine().scopeHistory());
    // In a canvas scaled as the editor scales it to its window.
    juce::Component window, canvas;
    window.addChildComponent (canvas);
    canvas.addChildComponent (scope);
    scope.setSize (996, 100);
    const bool active[3] = { true, true, true }, transient[3] = { false, true, false }, enabled[3] = { true, false, true };
    scope.setBandStates (active, transient, enabled);
    rig.player.playNoise (0.5);
    paintIntoNothing (scope); // the first paint finds the glyphs of its texts

    std::size_t ownWork = 0;
    std::optional<std::size_t> steady;
    // A second of frames on device pixels at the canvas's scale, one and two device pixels per
    // pixel: the traces go into the lanes' layers, three images. The first paint at a scale
    // makes the layers' images of its size.
    for (const float scale : { 1.0f, 2.0f })
    {
        canvas.setTransform (juce::AffineTransform::scale (scale));
        paintIntoNothing (scope, scale);
        for (int frame = 0; frame < 30; ++frame)
        {
            rig.player.playNoise (1.0 / 30.0);
            {
                const pemo::test::ScopedAllocationCounter counter;
                scope.setBandStates (active, transient, enabled);
                scope.refreshHistory();
                ownWork += counter.count();
            }
            const auto cost = paintIntoNothing (scope, scale);
            EXPECT_EQ (cost.images, 3);
            EXPECT_EQ (cost.allocations, 0u) << "frame " << frame << ", scale " << scale;
            EXPECT_EQ (scope.getDrawCount(), 328);

            // A scale the canvas does not explain: paths, which JUCE's fills and strokes take
            // their scratch for.
            const auto scaled = paintIntoNothing (scope, 2.002f);
            EXPECT_GT (scaled.paths, 9) << "three lanes of traces";
            EXPECT_LE (scaled.allocations, frameworkShare (scaled)) << "frame " << frame;
            EXPECT_EQ (scaled.allocations, steady.value_or (scaled.allocations)) << "frame " << frame;
            steady = scaled.allocations;
        }
    }
    EXPECT_EQ (ownWork, 0u) << "reading the history, display values and running filters";

    // Frames painted one after the other, as the editor's ticks paint them: the lanes' layers
    // move with the entries and draw only some columns again, with nothing new either.
    canvas.setTransform ({});
    paintIntoNothing (scope);
    for (int frame = 0; frame < 30; ++frame)
    {
        rig.player.playNoise (1.0 / 30.0);
        scope.setBandStates (active, transient, enabled);
        const auto cost = paintIntoNothing (scope);
        EXPECT_EQ (cost.allocations, 0u) << "frame " << frame;
        EXPECT_EQ (scope.getMovedLanes(), 3) << "frame " << frame;
    }

    // A new size sizes everything again, once.
    scope.setSize (500, 100);
    paintIntoNothing (scope);
    const pemo::test::ScopedAllocationCounter counter;
    for (int frame = 0; frame < 10; ++frame)
        scope.refreshHistory();
    EXPECT_EQ (counter.count(), 0u);
}

TEST (AnalyserAllocation, AnalyserTicksAndFrames)
{
    NoiseRig rig;
    double sampleRate = 48000.0;
    SpectrumAnalyzerComponent analyser (rig.processor.getAnalyserFifo(), rig.processor.getAnalyserBuffer(),
                                        PemoSkivProcessor::analyserCapacity, skiv::palette::bandMid);
    analyser.stopTimer();
    analyser.setSize (980, 62);
    analyser.parameters = &rig.processor.getParameterTree();
    analyser.getSampleRate = [&] { return sampleRate; };
    analyser.isBandListening = [] (int band) { return band == 0; };
    analyser.setBandListening = [] (int, bool) {};
    rig.player.playNoise (0.1);
    analyser.timerCallback();
    paintIntoNothing (analyser);

    std::size_t ticks = 0;
    std::optional<std::size_t> steady;
    for (int frame = 0; frame < 60; ++frame)
    {
        rig.player.playNoise (1.0 / 30.0);
        {
            const pemo::test::ScopedAllocationCounter counter;
            analyser.timerCallback();
            ticks += counter.count();
        }
        if (frame == 30)
        {
            // The display points read other bins from now on, and the labels move: the
            // framework lays out their texts again, once.
            sampleRate = 44100.0;
            paintIntoNothing (analyser);
        }
        const auto cost = paintIntoNothing (analyser);
        EXPECT_LE (cost.allocations, frameworkShare (cost)) << "frame " << frame;
        EXPECT_EQ (cost.allocations, steady.value_or (cost.allocations)) << "frame " << frame;
        steady = cost.allocations;
    }
    EXPECT_EQ (ticks, 0u) << "draining the FIFO, windowing, the transform and the display levels";
    EXPECT_GE (analyser.getFramesAnalysed(), 90u);
}
