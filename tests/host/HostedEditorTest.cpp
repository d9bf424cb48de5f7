// The built VST3's editor as a host shows it: JUCE's VST3 hosting embeds it in a window on the
// desktop (Xvfb), while another thread keeps processing audio. The hosted editor lives in a
// foreign X window, so its pixels are taken from the X root window.
#include "BandColours.h"
#include "ComponentImages.h"
#include "HostedEditorRig.h"
#include "HostedPlugin.h"
#include "JuceFileSystem.h"
#include "PeerInput.h"
#include "PemoSkivLookAndFeel.h"
#include "PresetBrowserParts.h"
#include "PresetLibrary.h"
#include "RecordingPresetHost.h"
#include "ScreenKeyboard.h"
#include "ScreenPointer.h"
#include "SharedPresets.h"
#include "SkivHeaderBar.h"
#include "SkivSettings.h"
#include "TemporaryHome.h"
#include "TemporaryPresetLibrary.h"
#include "XConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using pemo::test::AudioThread;
using pemo::test::pixelsDiffering;

namespace
{
// The host's window at the screen's top left, holding the editor, mapped and focused.
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editor)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        shown = std::make_unique<pemo::test::ShownOnDesktop> (*this);
    }

    ~HostWindow() override
    {
        removeAllChildren();
        shown.reset();
    }

    // The X root window's pixels in the area once they show what the predicate looks for, or
    // the last ones taken when they never do; written to build/screenshots/<name>.png. The
    // plug-in paints its editor from a connection of its own, in the X server's time.
    juce::Image captureWhen (juce::Rectangle<int> area, const juce::String& name,
                             const std::function<bool (const juce::Image&)>& shows)
    {
        juce::Image image;
        waitFor ([&] {
            image = pemo::test::captureScreen (area);
            return image.isValid() && shows (image);
        });
        if (image.isValid())
            pemo::test::saveScreenshot (image, name);
        return image;
    }

    // Runs the message loop until the condition holds, nudging the plug-in's window meanwhile
    // so that its connection reads the events that reached it.
    bool waitFor (const std::function<bool()>& condition)
    {
        return pemo::test::runMessageLoopUntil ([&] {
            if (condition())
                return true;
            server.nudge (getWindowHandle());
            return false;
        });
    }

    // The host's window takes the X focus, as its toolkit may while a click on the plug-in's
    // window ends.
    bool takeFocus() { return server.focus (getWindowHandle()); }

private:
    std::unique_ptr<pemo::test::ShownOnDesktop> shown;
    pemo::test::XConnection server;
};

bool isOneColour (const juce::Image& image)
{
    const auto first = image.getPixelAt (0, 0);
    return pemo::test::countPixels (image, image.getBounds(), first, 0) == image.getWidth() * image.getHeight();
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
            if (round == 0)
            {
                // The light theme's background beside the header and between the cards, the
                // header's "SKIV" somewhere in the top strip in another colour.
                const juce::Colour background (0xFFEFEDE8u);
                const auto isBackground = [&] (const juce::Image& image, int x, int y) {
                    return pemo::test::sameColour (pemo::test::pixelAt (image, x, y), background, 2);
                };
                const auto inked = [&] (const juce::Image& image) {
                    return 40 * 200 - pemo::test::countPixels (image, { 12, 2, 200, 40 }, background, 8);
                };
                const auto image = window.captureWhen ({ 0, 0, 1020, 662 }, "hosted-editor", [&] (const juce::Image& shown) {
                    return isBackground (shown, 3, 300) && isBackground (shown, 500, 355) && inked (shown) > 400;
                });
                ASSERT_TRUE (image.isValid()) << "no screen to capture";
                EXPECT_TRUE (isBackground (image, 3, 300));
                EXPECT_TRUE (isBackground (image, 500, 355));
                EXPECT_GT (inked (image), 400) << "the logo and the title";
            }
            // The editor stays open a while with its timers running as the audio plays.
            pemo::test::runMessageLoopFor (500);
        }
        editor.reset();
        pemo::test::runMessageLoopFor (50);
    }

    // The audio thread ran all along (and goes on until it has done a hundred blocks: on a busy
    // machine, or under Wine, its sleeps take longer than they ask for).
    for (int wait = 0; wait < 400 && audio.blocksDone() <= 100; ++wait)
        pemo::test::runMessageLoopFor (50);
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
        // The bar shows a name (or "PRESETS") once the plug-in has painted it.
        const auto before = window.captureWhen (arrows.bar, "hosted-preset-bar-before",
                                                [] (const juce::Image& shown) { return ! isOneColour (shown); });
        ASSERT_TRUE (before.isValid()) << "no screen to capture";
        ASSERT_FALSE (isOneColour (before)) << "the plug-in never painted its editor";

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
            EXPECT_TRUE (pemo::test::runMessageLoopUntil ([&] { return std::abs (hostedDepth (*plugin) - step.depth) <= 1e-4f; }))
                << "the preset's state reached the instance: " << hostedDepth (*plugin);

            // The bar repaints with the new name.
            const auto shown = window.captureWhen (arrows.bar, "hosted-preset-bar-" + juce::String (number) + "-" + step.name,
                                                   [&] (const juce::Image& image) { return pixelsDiffering (image, last) > 50; });
            ASSERT_TRUE (shown.isValid());
            EXPECT_GT (pixelsDiffering (shown, last), 50) << "the name in the bar changed";
            last = shown;
        }
        pemo::test::saveScreenshot (pemo::test::captureScreen ({ 0, 0, 1020, 662 }), "hosted-preset-editor");
    }
    editor.reset();
    pemo::test::runMessageLoopFor (50);
}

namespace
{
// Where the preset browser and its save card put their parts in an editor window at its
// default size: laid out here by the same code and fonts, over the whole editor, as the editor
// lays the browser out.
struct SaveCardPositions
{
    juce::Point<int> barName, saveButton, author;
    juce::Rectangle<int> bar, panelHeader, authorField, popup;
};

SaveCardPositions saveCardInTheEditor()
{
    using pemo::ui::presets::PresetBrowser;
    pemo::test::TemporaryPresetLibrary library ("hosted-save-card");
    pemo::test::RecordingPresetHost host;
    SaveCardPositions at;

    PemoSkivLookAndFeel look;
    SkivHeaderBar header (*library, host);
    header.setLookAndFeel (&look);
    header.setBounds (12, 0, 996, 44);
    at.bar = header.presetBar.getBounds() + juce::Point<int> (12, 0);
    at.barName = header.presetBar.nameArea().getCentre() + at.bar.getPosition();
    header.setLookAndFeel (nullptr);

    PresetBrowser browser (*library, host, "PRESETS", "Pemo Skiv");
    browser.setBounds (0, 0, 1020, 662);
    const auto areaOf = [&browser] (juce::Component& c) { return browser.getLocalArea (&c, c.getLocalBounds()); };
    at.saveButton = areaOf (browser.getButton (PresetBrowser::saveButton)).getCentre();
    // The middle of the panel's header band, a plain fill in the accent colour.
    at.panelHeader = browser.panelBounds().withHeight (30).reduced (150, 4);

    auto& card = browser.getSaveCard();
    card.setVisible (true);
    card.resized();
    at.authorField = areaOf (card.getAuthorField());
    at.author = at.authorField.getCentre();
    // The suggestion popup opens under the tag field, at least 220 px wide, one row of 24 px.
    const auto field = areaOf (card.getTagEditor().getInput());
    at.popup = { field.getX(), field.getBottom() + 2, 220, 26 };
    return at;
}

void savePreset (pemo::db::PresetLibrary& library, juce::AudioPluginInstance& plugin, const std::string& name,
                 std::vector<std::string> tags)
{
    pemo::db::PresetFile file;
    file.product = "pemo-skiv";
    file.name = name;
    file.author = "Someone Else";
    file.tags = std::move (tags);
    const auto chunk = pemo::test::pluginChunkOf (plugin);
    const auto* bytes = static_cast<const std::uint8_t*> (chunk.getData());
    file.data = { bytes, bytes + chunk.getSize() };
    ASSERT_TRUE (library.saveUserPreset (file, false).succeeded) << name;
}
} // namespace

// The user names a preset in the save card of the built plug-in's editor, hosted in a window of
// the host's, with the X server's own pointer and keyboard. Before every click another window
// of the host's takes the X focus, as a host and its window manager take it when a click
// begins, and the plug-in's window gets it back as the click is handled; once the host's window
// takes it again just after the click, as a host's toolkit may; presets saved elsewhere
// (another instance, a folder sync) come into the list while the card is open. Each field
// keeps what is typed into it, Tab and Shift+Tab go round the card's fields, and the preset is
// saved with the typed name, author, description and tags (build/screenshots/hosted-save-card.png,
// hosted-saved-preset.png).
TEST (HostedEditor, TheSaveCardKeepsWhatIsTypedWhileTheHostTakesTheFocusAndResultsArrive)
{
    const pemo::test::ScopedConfigHome home;
    pemo::test::ScreenPointer pointer;
    pemo::test::ScreenKeyboard keyboard;
    pemo::test::ForeignWindow hostsOtherWindow (1060, 40, 200, 160);
    ASSERT_TRUE (pointer.isAvailable() && keyboard.isAvailable() && hostsOtherWindow.isAvailable()) << "no display with XTEST";

    auto plugin = pemo::test::createPemoSkiv();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    auto* midEnabled = pemo::test::findHostedParameter (*plugin, "skiv_enabled_mid");
    ASSERT_NE (midEnabled, nullptr);
    const float midEnabledBefore = midEnabled->getValue();

    // The library another instance writes to.
    pemo::ui::presets::JuceFileSystem files;
    pemo::db::PresetLibrary elsewhere (skiv::SharedPresets::makeConfig(), files);
    ASSERT_TRUE (elsewhere.open());
    savePreset (elsewhere, *plugin, "Mellow", {});

    const auto at = saveCardInTheEditor();
    AudioThread audio (*plugin);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    {
        HostWindow window (*editor);
        const auto screen = [] (juce::Rectangle<int> area) { return pemo::test::captureScreen (area); };
        const auto click = [&] (juce::Point<int> position)
        {
            hostsOtherWindow.takeFocus();
            pointer.click (position.x, position.y);
        };
        // The keys go where the X focus is: wait until the plug-in's window has it back.
        const auto clickField = [&] (juce::Point<int> position)
        {
            click (position);
            return window.waitFor ([&] { const auto f = keyboard.focusedWindow(); return f != 0 && f != hostsOtherWindow.id(); });
        };

        const auto editorArea = juce::Rectangle<int> (0, 0, 1020, 662);
        window.captureWhen (at.bar, "hosted-save-card-before", [] (const juce::Image& shown) { return ! isOneColour (shown); });
        const auto curves = screen (at.panelHeader);
        click (at.barName);
        ASSERT_TRUE (window.waitFor ([&] { return pixelsDiffering (screen (at.panelHeader), curves) > at.panelHeader.getWidth() * at.panelHeader.getHeight() / 2; }))
            << "the browser opened";

        const auto list = screen (at.authorField);
        click (at.saveButton);
        ASSERT_TRUE (window.waitFor ([&] { return pixelsDiffering (screen (at.authorField), list) > 200; })) << "the save card opened";

        // A click in AUTHOR while the card gave NAME the keys; as it ends, the host's toolkit
        // sets the X focus on the host's window, and the plug-in's window takes it back.
        ASSERT_TRUE (clickField (at.author));
        const auto pluginWindow = keyboard.focusedWindow();
        ASSERT_TRUE (window.takeFocus());
        EXPECT_TRUE (window.waitFor ([&] { return keyboard.focusedWindow() == pluginWindow; })) << "the keys stayed with the host";
        keyboard.type ("Tester");
        // Shift+Tab back to NAME; digits stay in the field, away from the editor's band keys.
        keyboard.press ("Tab", true);
        keyboard.type ("Night Pad 10");
        // Shift+Tab from the first field goes round to the last.
        keyboard.press ("Tab", true);
        keyboard.type ("Late night");
        keyboard.press ("Tab", true);
        keyboard.type ("zq");

        // Another instance saves a preset with a tag the card has not seen: the list takes it in
        // and the tag field, which still has the keys, offers the tag in its popup, over the tag
        // editor's plain background.
        ASSERT_TRUE (window.waitFor ([&] { return isOneColour (screen (at.popup)); })) << "no popup yet";
        savePreset (elsewhere, *plugin, "Aaa Elsewhere", { "zqx1" });
        EXPECT_TRUE (window.waitFor ([&] { return ! isOneColour (screen (at.popup)); }))
            << "the arriving results took the keys from the tag field";
        keyboard.press ("Tab");            // takes the suggestion, and the popup closes
        keyboard.type ("warm");
        EXPECT_TRUE (window.waitFor ([&] { return isOneColour (screen (at.popup)); }));
        pemo::test::saveScreenshot (screen (editorArea), "hosted-save-card");
        const auto card = screen (at.authorField);
        keyboard.press ("Return", true);   // Shift+Return saves

        const auto config = skiv::SharedPresets::makeConfig();
        const auto path = config.userFolder + "/Night Pad 10" + config.extensions.front();
        pemo::db::LoadResult saved;
        EXPECT_TRUE (window.waitFor ([&] { saved = elsewhere.loadPreset (path); return saved.succeeded; })) << saved.error;
        EXPECT_EQ (saved.file.name, "Night Pad 10");
        EXPECT_EQ (saved.file.author, "Tester");
        EXPECT_EQ (saved.file.description, "Late night");
        EXPECT_EQ (saved.file.tags, (std::vector<std::string> { "zqx1", "warm" }));
        EXPECT_EQ (midEnabled->getValue(), midEnabledBefore) << "a typed 0 reached the editor's band keys";
        window.captureWhen (editorArea, "hosted-saved-preset",
                            [&] (const juce::Image& shown) { return pixelsDiffering (shown.getClippedImage (at.authorField), card) > 200; });
    }
    editor.reset();
    pemo::test::runMessageLoopFor (50);
}
