// The analyser's first half on a real processor: samples through the processor's analyser
// FIFO, windows across ticks, where a sine peaks, the level scale, the frequency axis, and
// when it repaints.
#include "BandsTestRig.h"
#include "ScopeTestSupport.h"
#include "SpectrumAnalyzerComponent.h"

#include <cmath>

namespace p = skiv::palette;
using skiv::test::AudioPlayer;

namespace
{
// A processor whose output is its input (the mid band alone, shaping off), and an analyser
// reading its FIFO. The analyser's timer is stopped: the tests tick it.
struct AnalyserRig
{
    explicit AnalyserRig (double rate = 48000.0, int block = 512) : sampleRate (rate)
    {
        skiv::theme::setBandColours ({});
        skiv::test::setParameter (processor, "skiv_enabled_mid", 0.0f);
        analyser.stopTimer();
        analyser.getSampleRate = [this] { return sampleRate; };
        analyser.setSize (600, 62);
        player = std::make_unique<AudioPlayer> (processor, rate, block);
    }

    double sampleRate;
    PemoSkivProcessor processor;
    SpectrumAnalyzerComponent analyser { processor.getAnalyserFifo(), processor.getAnalyserBuffer(),
                                         PemoSkivProcessor::analyserCapacity, p::bandMid };
    std::unique_ptr<AudioPlayer> player;
};

// Display points whose bin is k, by the rule: log spaced from 20 Hz to the top, each reading
// the nearest of 512 bins.
std::vector<int> pointsReadingBin (double top, int k)
{
    std::vector<int> points;
    for (int j = 0; j < 256; ++j)
    {
        const double f = 20.0 * std::exp (j / 255.0 * std::log (top / 20.0));
        if (std::clamp ((int) std::lround (f / top * 512.0), 0, 511) == k)
            points.push_back (j);
    }
    return points;
}

int loudestPoint (const SpectrumAnalyzerComponent& analyser)
{
    const auto& levels = analyser.getDisplayLevels();
    return (int) (std::max_element (levels.begin(), levels.end()) - levels.begin());
}

// The level a sine of this amplitude shows at its bin: 0 dB for a sine of amplitude 2.
float expectedLevel (float amplitude)
{
    const float db = 20.0f * std::log10 (amplitude * 512.0f) - 20.0f * std::log10 (1024.0f);
    return std::clamp ((db + 80.0f) / 80.0f, 0.0f, 1.0f);
}
} // namespace

TEST (SpectrumAnalyzer, ASinePeaksAtItsBin)
{
    struct Row { double sampleRate; int bin; };
    for (const auto& row : { Row { 48000.0, 20 }, Row { 48000.0, 5 }, Row { 44100.0, 20 }, Row { 96000.0, 12 } })
    {
        SCOPED_TRACE (row.sampleRate);
        SCOPED_TRACE (row.bin);
        AnalyserRig rig (row.sampleRate);
        const double hz = row.bin * row.sampleRate / 1024.0;
        rig.player->playSine (2048.0 / row.sampleRate, hz, 0.5f);
        rig.analyser.timerCallback();
        EXPECT_EQ (rig.analyser.getFramesAnalysed(), 2u);
        EXPECT_EQ (rig.analyser.getFrameFill(), 0);

        const auto points = pointsReadingBin (row.sampleRate / 2.0, row.bin);
        ASSERT_FALSE (points.empty());
        for (int j : points)
            EXPECT_EQ (rig.analyser.binOfDisplayPoint (j), row.bin);
        const int loudest = loudestPoint (rig.analyser);
        EXPECT_TRUE (std::find (points.begin(), points.end(), loudest) != points.end()) << "loudest at " << loudest;
        EXPECT_NEAR (rig.analyser.getDisplayLevels()[(size_t) loudest], expectedLevel (0.5f), 0.005f);
        // Far from the sine the window's leakage is under the scale.
        EXPECT_EQ (rig.analyser.getDisplayLevels()[255], 0.0f);
    }
}

TEST (SpectrumAnalyzer, LevelScale)
{
    // At bin 20 of 48 kHz: 0 dB for an amplitude of 2, -80 dB for 2e-4.
    struct Row { float amplitude, shown; };
    const Row rows[] = { { 2.0f, 1.0f }, { 4.0f, 1.0f }, { 0.2f, 0.75f }, { 0.02f, 0.5f }, { 2.0e-4f, 0.0f }, { 1.0e-5f, 0.0f } };
    for (const auto& row : rows)
    {
        AnalyserRig rig;
        rig.player->playSine (1024.0 / 48000.0, 20 * 48000.0 / 1024.0, row.amplitude);
        rig.analyser.timerCallback();
        ASSERT_EQ (rig.analyser.getFramesAnalysed(), 1u);
        const auto points = pointsReadingBin (24000.0, 20);
        EXPECT_NEAR (rig.analyser.getDisplayLevels()[(size_t) points.front()], row.shown, 0.005f) << row.amplitude;
    }
}

TEST (SpectrumAnalyzer, WindowsRunOnAcrossTicks)
{
    AnalyserRig rig (48000.0, 600);
    // An empty FIFO: nothing happens.
    rig.analyser.timerCallback();
    EXPECT_EQ (rig.analyser.getFrameFill(), 0);

    rig.player->playSine (600.0 / 48000.0, 1000.0, 0.5f);
    EXPECT_EQ (rig.processor.getAnalyserFifo().getNumReady(), 600);
    rig.analyser.timerCallback();
    EXPECT_EQ (rig.analyser.getFramesAnalysed(), 0u);
    EXPECT_EQ (rig.analyser.getFrameFill(), 600);
    EXPECT_EQ (rig.processor.getAnalyserFifo().getNumReady(), 0) << "the analyser took them all";
    for (float level : rig.analyser.getDisplayLevels())
        EXPECT_EQ (level, 0.0f);

    rig.player->playSine (600.0 / 48000.0, 1000.0, 0.5f);
    rig.analyser.timerCallback();
    EXPECT_EQ (rig.analyser.getFramesAnalysed(), 1u);
    EXPECT_EQ (rig.analyser.getFrameFill(), 176);

    // A full FIFO (4095 samples; the rest of the audio was dropped) holds three windows and
    // 1023 samples more.
    rig.player->playSine (8000.0 / 48000.0, 1000.0, 0.5f);
    EXPECT_EQ (rig.processor.getAnalyserFifo().getNumReady(), 4095);
    rig.analyser.timerCallback();
    EXPECT_EQ (rig.analyser.getFramesAnalysed(), 1u + 4u);
    EXPECT_EQ (rig.analyser.getFrameFill(), (176 + 4095) % 1024);
}

TEST (SpectrumAnalyzer, FrequencyAxis)
{
    struct Row
    {
        const char* what;
        bool callback;
        double rate;
        double top;
    };
    const Row rows[] = {
        { "no callback", false, 0.0, 24000.0 },      { "no sample rate yet", true, 0.0, 24000.0 },
        { "a negative rate", true, -1.0, 24000.0 },   { "44.1 kHz", true, 44100.0, 22050.0 },
        { "48 kHz", true, 48000.0, 24000.0 },         { "96 kHz", true, 96000.0, 48000.0 },
        { "60 Hz: the axis keeps an octave", true, 60.0, 30.0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        PemoSkivProcessor processor;
        SpectrumAnalyzerComponent analyser (processor.getAnalyserFifo(), processor.getAnalyserBuffer(), 4096, p::bandMid);
        analyser.setSize (600, 62);
        if (row.callback)
            analyser.getSampleRate = [&] { return row.rate; };

        EXPECT_DOUBLE_EQ (analyser.topFrequency(), row.top);
        const float end = std::max ((float) row.top, 40.0f);
        EXPECT_FLOAT_EQ (analyser.frequencyToX (20.0f), 0.0f);
        EXPECT_FLOAT_EQ (analyser.frequencyToX (5.0f), 0.0f);
        EXPECT_NEAR (analyser.frequencyToX (end), 600.0f, 1.0e-3f);
        EXPECT_NEAR (analyser.frequencyToX (1.0e6f), 600.0f, 1.0e-3f);
        EXPECT_NEAR (analyser.frequencyToX (20.0f * std::sqrt (end / 20.0f)), 300.0f, 1.0e-2f);
        EXPECT_FLOAT_EQ (analyser.xToFrequency (-10.0f), 20.0f);
        EXPECT_NEAR (analyser.xToFrequency (600.0f), end, end * 1.0e-5f);
        EXPECT_NEAR (analyser.xToFrequency (300.0f), 20.0f * std::sqrt (end / 20.0f), end * 1.0e-5f);
        EXPECT_NEAR (analyser.xToFrequency (900.0f), end, end * 1.0e-5f);
        // The last point reads bin 511 (512 clamped), the first bin 0.
        EXPECT_EQ (analyser.binOfDisplayPoint (255), 511);
        EXPECT_EQ (analyser.binOfDisplayPoint (0), row.top >= 40.0 ? 0 : 341);
    }
}

TEST (SpectrumAnalyzer, CurveBetweenMidlineAndEdges)
{
    // Without a parameter tree only the spectrum is drawn, on the panel colour.
    const auto rowsWithInk = [] (const juce::Image& image) {
        std::vector<int> rows;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != p::well)
                {
                    rows.push_back (y);
                    break;
                }
        return rows;
    };

    AnalyserRig rig;
    auto image = pemo::test::paintComponent (rig.analyser);
    EXPECT_EQ (rowsWithInk (image), (std::vector<int> { 30, 31 })) << "before the first window: the midline";

    // 80 dB under the reference (and below) draws on the midline too.
    rig.player->playSine (1024.0 / 48000.0, 20 * 48000.0 / 1024.0, 2.0e-4f);
    rig.analyser.timerCallback();
    image = pemo::test::paintComponent (rig.analyser);
    EXPECT_EQ (rowsWithInk (image), (std::vector<int> { 30, 31 }));

    // The reference level reaches both edges.
    rig.player->playSine (1024.0 / 48000.0, 20 * 48000.0 / 1024.0, 2.0f);
    rig.analyser.timerCallback();
    image = pemo::test::paintComponent (rig.analyser);
    const auto rows = rowsWithInk (image);
    EXPECT_EQ (rows.front(), 0);
    EXPECT_EQ (rows.back(), 61);
}

TEST (SpectrumAnalyzer, RepaintsWhenAWindowChangesThePicture)
{
    struct CountingAnalyser : SpectrumAnalyzerComponent
    {
        using SpectrumAnalyzerComponent::SpectrumAnalyzerComponent;
        void paint (juce::Graphics& g) override
        {
            ++paints;
            SpectrumAnalyzerComponent::paint (g);
        }
        int paints = 0;
    };

    skiv::theme::setBandColours ({});
    PemoSkivProcessor processor;
    CountingAnalyser analyser (processor.getAnalyserFifo(), processor.getAnalyserBuffer(), 4096, p::bandMid);
    analyser.stopTimer();
    analyser.getSampleRate = [] { return 48000.0; };
    analyser.setSize (600, 62);
    AudioPlayer player (processor, 48000.0, 512);
    pemo::test::ShownOnDesktop shown (analyser);

    const auto tick = [&] {
        analyser.paints = 0;
        analyser.timerCallback();
        pemo::test::paintPendingRepaints (analyser);
        return analyser.paints;
    };
    EXPECT_EQ (tick(), 0) << "an empty FIFO";
    player.playSilence (1024);
    EXPECT_EQ (tick(), 0) << "a window of silence over silence";
    player.playSine (512.0 / 48000.0, 1000.0, 0.5f);
    EXPECT_EQ (tick(), 0) << "half a window";
    player.playSine (3072.0 / 48000.0, 1000.0, 0.5f);
    EXPECT_EQ (tick(), 1) << "three windows in one tick: one paint, of the last";
    EXPECT_EQ (analyser.getFramesAnalysed(), 4u);
    player.playSilence (2048);
    EXPECT_EQ (tick(), 1) << "silence again";
}

TEST (SpectrumAnalyzer, ColumnsDrawWhatThePathDraws)
{
    // At every scale of the editor's window the spectrum is drawn in device columns and the
    // selected band's gradient in device rows; by the renderer alone they are a stroked path
    // and a gradient fill. The two pictures of noise, with the three bands over them, agree
    // but for the edges of steep lines.
    AnalyserRig rig;
    skiv::test::setParameter (rig.processor, "band_low_active", 1.0f);
    skiv::test::setParameter (rig.processor, "band_high_active", 1.0f);
    rig.analyser.parameters = &rig.processor.getParameterTree();
    rig.analyser.isBandListening = [] (int band) { return band == 2; };
    rig.analyser.setBandListening = [] (int, bool) {};
    rig.player->playNoise (0.2, 0.25f);
    rig.analyser.timerCallback();

    pemo::test::ContactSheet sheet (1240, p::background, p::text);
    sheet.heading ("Spectrum at its low end (canvas x 16 to 76) and its high end; columns above the renderer's path");
    for (const float scale : skiv::test::windowScales)
    {
        SCOPED_TRACE (scale);
        skiv::test::ScaledCanvas canvas (rig.analyser, { 16, 52, 984, 62 }, scale);
        const auto columns = skiv::test::paintWhole (canvas.window, false);
        const auto path = skiv::test::paintWhole (canvas.window, true);
        const auto d = skiv::test::compare (columns, path, canvas.area, 24);
        EXPECT_LT (d.mean, 2.0) << "mean difference of a channel";
        EXPECT_LT (d.far, d.pixels / 100) << "pixels more than 24 levels apart";

        const auto name = skiv::test::scaleName (scale);
        if (scale == 1.0f || scale == 1.5f || scale == 2.0f)
            pemo::test::saveScreenshot (columns.getClippedImage (canvas.area), "spectrum-scale-" + name);
        const auto low = canvas.toWindow ({ 16.0f, 52.0f, 60.0f, 62.0f });
        const auto high = canvas.toWindow ({ 930.0f, 52.0f, 70.0f, 62.0f });
        const int times = scale < 1.2f ? 4 : 3;
        const auto zoom = [times] (const juce::Image& image, juce::Rectangle<int> area) {
            return image.getClippedImage (area).rescaled (area.getWidth() * times, area.getHeight() * times,
                                                          juce::Graphics::lowResamplingQuality);
        };
        sheet.add (zoom (columns, low), "columns, scale " + name);
        sheet.add (zoom (columns, high));
        sheet.add (zoom (path, low), "path");
        sheet.add (zoom (path, high));
        sheet.newRow();
    }
    pemo::test::saveScreenshot (sheet.render(), "spectrum-columns-and-path");
}
