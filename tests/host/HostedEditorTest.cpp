// The built VST3's editor as a host shows it: JUCE's VST3 hosting embeds it in a window on the
// desktop (Xvfb), while another thread keeps processing audio. The hosted editor lives in a
// foreign X window, so its pixels are taken from the X root window with ImageMagick's import.
#include "BandColours.h"
#include "ComponentImages.h"
#include "HostedPlugin.h"
#include "JuceFileSystem.h"
#include "PeerInput.h"
#include "PemoSkivLookAndFeel.h"
#include "PresetLibrary.h"
#include "RecordingPresetHost.h"
#include "ScreenPointer.h"
#include "SharedPresets.h"
#include "SkivHeaderBar.h"
#include "SkivSettings.h"
#include "TemporaryHome.h"
#include "TemporaryPresetLibrary.h"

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
juce::Image captureScreen (juce::Rectangle<int> area, const juce::String& name = "hosted-editor")
{
    const auto file = pemo::test::screenshotFolder().getChildFile (name + ".png");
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

namespace
{
// Where the preset bar's arrows lie in an editor window at its default size: the header bar is
// laid out here as the plug-in lays it out (the same code and fonts), at the canvas's (12, 0).
struct ArrowPositions
{
    juce::Point<int> previous, next;
    juce::Rectangle<int> bar;
};

ArrowPositions presetArrowsInTheEditor()
{
    pemo::test::TemporaryPresetLibrary library ("hosted-arrows");
    pemo::test::RecordingPresetHost host;
    PemoSkivLookAndFeel look;
    SkivHeaderBar header (*library, host);
    header.setLookAndFeel (&look);
    header.setBounds (12, 0, 996, 44);
    auto& bar = header.presetBar;
    const juce::Point<int> origin (12 + bar.getX(), bar.getY());
    ArrowPositions positions { origin + bar.getPreviousButton().getBounds().getCentre(),
                               origin + bar.getNextButton().getBounds().getCentre(), bar.getBounds() + juce::Point<int> (12, 0) };
    header.setLookAndFeel (nullptr);
    return positions;
}

// The hosted instance's state as the preset files keep it, with the mid band's depth set.
std::vector<std::uint8_t> stateWithDepth (juce::AudioPluginInstance& plugin, float depth)
{
    auto* parameter = pemo::test::findHostedParameter (plugin, "skiv_depth_mid");
    if (parameter == nullptr)
    {
        ADD_FAILURE() << "no skiv_depth_mid";
        return {};
    }
    parameter->setValueNotifyingHost (depth);
    const auto chunk = pemo::test::pluginChunkOf (plugin);
    const auto* bytes = static_cast<const std::uint8_t*> (chunk.getData());
    return { bytes, bytes + chunk.getSize() };
}

float hostedDepth (juce::AudioPluginInstance& plugin)
{
    auto* parameter = pemo::test::findHostedParameter (plugin, "skiv_depth_mid");
    return parameter != nullptr ? parameter->getValue() : -1.0f;
}
} // namespace

// Previous and next in the header of the built plug-in's editor, clicked with the X server's
// pointer in the host's window, load the presets of a real library into the hosted instance;
// the window is captured after each load (build/screenshots/hosted-preset-*.png).
TEST (HostedEditor, ThePresetArrowsStepThroughARealLibrary)
{
    const pemo::test::ScopedConfigHome home;
    pemo::test::ScreenPointer pointer;
    ASSERT_TRUE (pointer.isAvailable()) << "no display with XTEST";

    auto plugin = pemo::test::createPemoSkiv();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    // Three presets of the instance's own state, each with its own depth, saved into the
    // plug-in's preset folder and its index, as another instance would have saved them.
    const std::vector<std::pair<std::string, float>> presets { { "Alpha", 0.15f }, { "Bravo", 0.55f }, { "Charlie", 0.85f } };
    {
        pemo::ui::presets::JuceFileSystem files;
        pemo::db::PresetLibrary library (skiv::SharedPresets::makeConfig(), files);
        ASSERT_TRUE (library.open());
        for (const auto& [name, depth] : presets)
        {
            pemo::db::PresetFile file;
            file.product = "pemo-skiv";
            file.name = name;
            file.author = "Tester";
            file.data = stateWithDepth (*plugin, depth);
            ASSERT_TRUE (library.saveUserPreset (file, false).succeeded);
        }
    }
    stateWithDepth (*plugin, 0.4f);
    ASSERT_NEAR (hostedDepth (*plugin), 0.4f, 1e-6f);

    const auto arrows = presetArrowsInTheEditor();
    AudioThread audio (*plugin);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    {
        HostWindow window (*editor);
        pemo::test::runMessageLoopFor (500);
        const auto before = captureScreen (arrows.bar, "hosted-preset-bar-before");
        ASSERT_TRUE (before.isValid()) << "import -window root failed";

        struct Step
        {
            int direction;
            const char* name;
            float depth;
        };
        const Step steps[] = { { +1, "Alpha", 0.15f }, { +1, "Bravo", 0.55f }, { +1, "Charlie", 0.85f }, { -1, "Bravo", 0.55f } };
        juce::Image last = before;
        int number = 0;
        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.name);
            ++number;
            const auto at = step.direction < 0 ? arrows.previous : arrows.next;
            pointer.click (at.x, at.y);
            for (int waited = 0; std::abs (hostedDepth (*plugin) - step.depth) > 1e-4f && waited < 3000; waited += 20)
                pemo::test::runMessageLoopFor (20);
            EXPECT_NEAR (hostedDepth (*plugin), step.depth, 1e-4f) << "the preset's state reached the instance";

            pemo::test::runMessageLoopFor (100);   // the bar repaints with the new name
            const auto shown = captureScreen (arrows.bar, "hosted-preset-bar-" + juce::String (number) + "-" + step.name);
            ASSERT_TRUE (shown.isValid());
            int changed = 0;
            for (int y = 0; y < shown.getHeight(); ++y)
                for (int x = 0; x < shown.getWidth(); ++x)
                    changed += shown.getPixelAt (x, y) != last.getPixelAt (x, y) ? 1 : 0;
            EXPECT_GT (changed, 50) << "the name in the bar changed";
            last = shown;
        }
        captureScreen ({ 0, 0, 1020, 662 }, "hosted-preset-editor");
    }
    editor.reset();
    pemo::test::runMessageLoopFor (50);
}
