// The editor's live views while audio plays: an audio thread plays noise through the processor
// in real time for two seconds with all three bands on, the message loop runs the editor's
// timer, whose tick drains the analyser too, and the editor is painted
// (build/screenshots/editor-live-noise.png).
#include "EditorTestRig.h"
#include "SkivPalette.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace p = skiv::palette;
using skiv::test::setNormalised;

namespace
{
// Noise with louder bursts every half second, block by block at the pace of the audio, on a
// thread of its own as a host's audio thread.
class NoisePlayer
{
public:
    NoisePlayer (PemoSkivProcessor& p, double rate, int block) : processor (p), sampleRate (rate), blockSize (block)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        worker = std::thread ([this] { run(); });
    }

    ~NoisePlayer()
    {
        stop = true;
        worker.join();
        processor.releaseResources();
    }

    juce::int64 samplesPlayed() const { return played.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (11);
        const auto period = std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();
        juce::int64 n = 0;
        while (! stop)
        {
            for (int i = 0; i < blockSize; ++i, ++n)
            {
                const bool burst = n % (juce::int64) (sampleRate / 2) < (juce::int64) (sampleRate / 50);
                const float v = (random.nextFloat() * 2.0f - 1.0f) * (burst ? 0.6f : 0.25f);
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }
            processor.processBlock (buffer, midi);
            played += blockSize;
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    PemoSkivProcessor& processor;
    double sampleRate;
    int blockSize;
    std::atomic<bool> stop { false };
    std::atomic<juce::int64> played { 0 };
    std::thread worker;
};

// Pixels of the area that are not the colour.
int pixelsOtherThan (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    return area.getWidth() * area.getHeight() - pemo::test::countPixels (image, area, colour, 2);
}
} // namespace

TEST (EditorLiveViews, NoiseThroughAllThreeBands)
{
    const pemo::test::ScopedConfigHome home;
    skiv::test::ShownEditorRig rig;
    auto& editor = *rig.editor;
    setNormalised (rig.processor, "band_low_active", 1.0f);
    setNormalised (rig.processor, "band_high_active", 1.0f);
    setNormalised (rig.processor, "skiv_trigger_mid", 1.0f); // marks on the mid lane
    setNormalised (rig.processor, "skiv_rate_low", 0.7f);

    // Painted while the audio still plays: releasing the processor clears the scope's history.
    // Two seconds of it at least, and then as long as the views take to show it on a busy
    // machine (the scope's lanes full, the analyser's windows taken).
    auto& analyser = editor.getSpectrumAnalyzer();
    auto& scope = editor.getScope();
    juce::Image image;
    {
        NoisePlayer player (rig.processor, 48000.0, 512);
        pemo::test::runMessageLoopUntil ([&] {
            return player.samplesPlayed() >= 2 * 48000 && analyser.getFramesAnalysed() >= 70u && scope.getDrawCount() == 328;
        });
        EXPECT_GT (player.samplesPlayed(), 48000 * 3 / 2);
        image = pemo::test::paintComponent (editor);
    }
    pemo::test::saveScreenshot (image, "editor-live-noise");

    // Both views kept up with the audio: the analyser took about 90 windows, the scope shows
    // three lanes of 328 entries each (1.3 s).
    EXPECT_GE (analyser.getFramesAnalysed(), 70u);
    EXPECT_EQ (scope.getDrawCount(), 328);
    EXPECT_EQ (scope.getTimeSpanText(), "1.3 s");
    for (int band = 0; band < 3; ++band)
        EXPECT_EQ (scope.laneBounds (band).getWidth(), 328) << band;


    // The spectrum left its midline, and every lane of the scope holds traces.
    const auto spectrum = editor.getContentPanel().getLocalArea (&analyser, analyser.getLocalBounds());
    const auto lineColour = PemoSkivLookAndFeel::ensureContrast (analyser.accentColour, analyser.panelColour, 3.0f);
    EXPECT_GT (pemo::test::countPixels (image, spectrum.withHeight (spectrum.getHeight() / 2 - 4), lineColour, 60), 50);
    const auto scopeArea = editor.getContentPanel().getLocalArea (&scope, scope.getLocalBounds());
    for (int band = 0; band < 3; ++band)
    {
        const auto lane = scope.laneBounds (band).translated (scopeArea.getX(), scopeArea.getY());
        const auto lower = lane.withTop (lane.getCentreY() + 2).withTrimmedBottom (6);
        EXPECT_GT (pixelsOtherThan (image, lower, p::well), lower.getWidth() * lower.getHeight() / 4) << band;
    }
}
