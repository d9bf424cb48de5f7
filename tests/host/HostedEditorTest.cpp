// The built VST3's editor as a host shows it: JUCE's VST3 hosting embeds it in a window on the
// desktop (Xvfb), while another thread keeps processing audio. The hosted editor lives in a
// foreign X window, so its pixels are taken from the X root window with ImageMagick's import.
#include "BandColours.h"
#include "ComponentImages.h"
#include "HostedPlugin.h"
#include "PeerInput.h"
#include "SkivSettings.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// What a DAW's audio thread does: one block after another, in real time.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p) : plugin (p)
    {
        worker = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        stop = true;
        worker.join();
    }

    int blocksDone() const noexcept { return blocks.load(); }

private:
    void run()
    {
        const int channels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, 512);
        juce::MidiBuffer midi;
        juce::Random random (3);
        while (! stop)
        {
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, (random.nextFloat() - 0.5f) * 0.5f);
            plugin.processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread worker;
};

// The host's window at the screen's top left, holding the editor.
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editor)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        setTopLeftPosition (0, 0);
        addToDesktop (0);
        setVisible (true);
    }

    ~HostWindow() override
    {
        removeAllChildren();
        removeFromDesktop();
    }
};

// The X root window's pixels in the area, or an invalid image when import is missing or fails.
juce::Image captureScreen (juce::Rectangle<int> area)
{
    const auto file = pemo::test::screenshotFolder().getChildFile ("hosted-editor.png");
    file.deleteFile();
    juce::ChildProcess import;
    const juce::StringArray command { "import", "-window", "root", "-crop",
                                      juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+"
                                          + juce::String (area.getX()) + "+" + juce::String (area.getY()),
                                      file.getFullPathName() };
    if (! import.start (command) || ! import.waitForProcessToFinish (20000) || import.getExitCode() != 0)
        return {};
    return juce::ImageFileFormat::loadFrom (file);
}
} // namespace

// The first test of this program on purpose: the first editor of the process reads the theme
// from the settings, so the saved light theme shows in the hosted window.
TEST (HostedEditor, OpensPaintsAndClosesWhileAudioPlays)
{
    const pemo::test::ScopedConfigHome home;
    const auto paper = skiv::theme::themes()[6].config;
    ASSERT_TRUE (SkivSettings::setTheme (paper));

    auto plugin = pemo::test::createPemoSkiv();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    AudioThread audio (*plugin);

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1020);
        EXPECT_EQ (editor->getHeight(), 662);
        {
            HostWindow window (*editor);
            pemo::test::runMessageLoopFor (500);

            if (round == 0)
            {
                const auto image = captureScreen ({ 0, 0, 1020, 662 });
                ASSERT_TRUE (image.isValid()) << "import -window root failed";
                // The light theme's background beside the header and between the cards, the
                // header's "SKIV" somewhere in the top strip in another colour.
                const juce::Colour background (0xFFEFEDE8u);
                EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 3, 300), background, 2));
                EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 500, 355), background, 2));
                const int inked = 40 * 200 - pemo::test::countPixels (image, { 12, 2, 200, 40 }, background, 8);
                EXPECT_GT (inked, 400) << "the logo and the title";
            }
        }
        editor.reset();
        pemo::test::runMessageLoopFor (50);
    }

    EXPECT_GT (audio.blocksDone(), 100) << "the audio thread ran all along";
    // The theme was not changed, so closing wrote nothing else over it; the width is kept.
    EXPECT_EQ (SkivSettings::getTheme(), paper);
    EXPECT_EQ (SkivSettings::getWindowWidth(), 1020);
}
