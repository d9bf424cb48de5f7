// The presets in the editor window, on a real processor and the process's real preset library:
// the bar's name opens the browser over the window and Escape closes it, the save icon opens
// the browser's save card, presets loaded by the browser or stepped through with the arrows
// become the instance's current preset with the state they hold, a save in the browser is
// shown in the bar, and the update notice waits while the browser is open
// (build/screenshots/editor-preset-*.png).
#include "EditorTestRig.h"
#include "PresetBrowserParts.h"
#include "SkivSettings.h"
#include "WorkTime.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>

using skiv::test::setNormalised;
using skiv::test::ShownEditorRig;
using Browser = pemo::ui::presets::PresetBrowser;

namespace
{
constexpr int low = 0, mid = 1, high = 2;

// A preset of its own state: the mid band's depth and the band it was saved with selected.
struct PresetToSave
{
    std::string name, author;
    float depth;
    int band;
};

// Saves presets through the process's shared library from a processor of their own, the way
// another instance would.
std::map<std::string, std::string> savePresets (const std::vector<PresetToSave>& presets)
{
    std::map<std::string, std::string> paths;
    PemoSkivProcessor maker;
    auto* shared = maker.getSharedPresets();
    if (shared == nullptr || ! shared->openIfNeeded())
    {
        ADD_FAILURE() << "no preset library";
        return paths;
    }
    for (const auto& preset : presets)
    {
        setNormalised (maker, "band_low_active", 1.0f);
        setNormalised (maker, "band_high_active", 1.0f);
        setNormalised (maker, "skiv_depth_mid", preset.depth);
        maker.setSelectedBand (preset.band);
        juce::MemoryBlock state;
        maker.getStateInformation (state);

        pemo::db::PresetFile file;
        file.product = "pemo-skiv";
        file.name = preset.name;
        file.author = preset.author;
        file.data.assign (static_cast<const std::uint8_t*> (state.getData()),
                          static_cast<const std::uint8_t*> (state.getData()) + state.getSize());
        const auto saved = shared->library.saveUserPreset (file, true);
        EXPECT_TRUE (saved.succeeded) << saved.error;
        paths[preset.name] = saved.path;
    }
    return paths;
}

float depthOf (PemoSkivProcessor& processor)
{
    return skiv::test::parameter (processor, "skiv_depth_mid").getValue();
}

bool waitFor (PemoSkivEditor& editor, const std::function<bool()>& condition, int milliseconds = 10000)
{
    for (int waited = 0; ! condition() && waited < milliseconds; waited += 10)
    {
        pemo::test::runMessageLoopFor (10);
        editor.tick();
    }
    return condition();
}

// The editor with its current preset shown in the bar, the processor's host remembering it.
struct PresetEditorRig
{
    explicit PresetEditorRig (const std::vector<PresetToSave>& presets = {}) : paths (savePresets (presets)) {}

    pemo::db::PresetLibrary& library() { return rig.processor.getSharedPresets()->library; }
    pemo::ui::presets::PresetBar& bar() { return rig.editor->getHeaderBar().presetBar; }
    Browser* browser() { return rig.editor->getPresetBrowser(); }
    std::string barName() { return bar().getCurrentPreset().has_value() ? bar().getCurrentPreset()->name : std::string(); }

    void clickName()
    {
        const auto name = bar().nameArea();
        rig.input.click (bar(), name.getCentre().toFloat());
    }

    // Opens the browser and waits for its first page.
    Browser& openBrowser (size_t rows)
    {
        clickName();
        EXPECT_NE (browser(), nullptr);
        EXPECT_TRUE (waitFor (*rig.editor, [&] { return browser() != nullptr && browser()->getListState().rows.size() == rows; }));
        return *browser();
    }

    const pemo::test::ScopedConfigHome home;
    std::map<std::string, std::string> paths;
    ShownEditorRig rig;
};
} // namespace

TEST (EditorPresets, TheNameOpensTheBrowserOverTheWindowAndEscapeClosesIt)
{
    PresetEditorRig presets ({ { "Warm Pad", "Ann", 0.3f, mid } });
    auto& editor = *presets.rig.editor;
    ASSERT_EQ (presets.browser(), nullptr);

    auto& browser = presets.openBrowser (1);
    EXPECT_EQ (browser.getParentComponent(), &editor) << "over the canvas, not scaled with it";
    EXPECT_EQ (browser.getBounds(), editor.getLocalBounds());
    EXPECT_TRUE (browser.isVisible());
    EXPECT_TRUE (browser.getSearchBox().hasKeyboardFocus (false)) << "typing searches at once";
    // Only the resize grip stays above it.
    const int index = editor.getIndexOfChildComponent (&browser);
    for (int i = index + 1; i < editor.getNumChildComponents(); ++i)
        EXPECT_TRUE (editor.getChildComponent (i)->isAlwaysOnTop() || ! editor.getChildComponent (i)->isVisible());
    pemo::test::saveScreenshot (pemo::test::paintComponent (editor), "editor-preset-browser");

    // The bar asks for nothing while the browser is open.
    presets.bar().onNameClicked();
    EXPECT_EQ (presets.browser(), &browser);

    // The browser keeps the keys it uses: digits go into the search, not to the bands.
    presets.rig.input.type ("3");
    EXPECT_EQ (browser.getSearchBox().getText(), "3");
    EXPECT_EQ (editor.getSelectedBand(), mid);

    EXPECT_TRUE (presets.rig.input.key (juce::KeyPress (juce::KeyPress::escapeKey)));
    pemo::test::runPendingMessages();
    EXPECT_EQ (presets.browser(), nullptr);
    EXPECT_TRUE (editor.hasKeyboardFocus (false)) << "the shortcuts work again";
    EXPECT_TRUE (presets.rig.input.key (juce::KeyPress ('3')));
    EXPECT_EQ (editor.getSelectedBand(), mid) << "the high band is off: consumed, not selected";

    // CLOSE and a click beside the panel close it too, from inside its own handlers (the
    // clicks aim at the editor: what they press is gone before they end).
    presets.clickName();
    ASSERT_NE (presets.browser(), nullptr);
    auto& close = presets.browser()->getButton (Browser::closeButton);
    presets.rig.input.click (editor, editor.getLocalArea (&close, close.getLocalBounds()).getCentre().toFloat());
    EXPECT_EQ (presets.browser(), nullptr);
    EXPECT_TRUE (editor.hasKeyboardFocus (false));

    presets.clickName();
    ASSERT_NE (presets.browser(), nullptr);
    const auto panel = presets.browser()->panelBounds();
    ASSERT_GT (panel.getX(), 8);
    presets.rig.input.click (editor, { (float) panel.getX() / 2.0f, (float) panel.getCentreY() });
    EXPECT_EQ (presets.browser(), nullptr);
    EXPECT_TRUE (editor.hasKeyboardFocus (false));

    // Left open: the whole browser goes when the editor closes with it open, at the end.
    presets.clickName();
    ASSERT_NE (presets.browser(), nullptr);
}

TEST (EditorPresets, OpeningTheBrowserClosesTheThemesPanelAndKeepsItsTheme)
{
    PresetEditorRig presets;
    auto& editor = *presets.rig.editor;
    editor.toggleThemePanel();
    ASSERT_NE (editor.getThemePanel(), nullptr);
    const auto chosen = skiv::theme::themes()[3].config;
    editor.applyThemeConfig (chosen);

    editor.togglePresetPanel();
    EXPECT_EQ (editor.getThemePanel(), nullptr);
    ASSERT_NE (presets.browser(), nullptr);
    EXPECT_EQ (SkivSettings::getTheme(), chosen) << "stored as the panel closed";

    // The browser takes the editor's colours: the selected band's as its accent, and new ones
    // when the band or the theme changes.
    using C = pemo::ui::presets::BrowserColours;
    const auto accentFor = [&] (int band) { return PemoSkivLookAndFeel::presetBrowserColours (PemoSkivLookAndFeel::bandColour (band))[4]; };
    EXPECT_EQ (presets.browser()->findColour (C::accentColourId), accentFor (mid));
    editor.selectBand (low);
    EXPECT_EQ (presets.browser()->findColour (C::accentColourId), accentFor (low));
    editor.applyThemeConfig (skiv::theme::themes()[6].config);
    EXPECT_EQ (presets.browser()->findColour (C::accentColourId), accentFor (low));
    const auto tagColour = presets.browser()->tagColourFor ("pads");
    const auto palette = PemoSkivLookAndFeel::presetTagColours();
    ASSERT_TRUE (tagColour.has_value());
    EXPECT_NE (std::find (palette.begin(), palette.end(), *tagColour), palette.end()) << "tags take the theme's five colours";
}

TEST (EditorPresets, ThePresetLoadedInTheBrowserIsTheInstancesCurrentPresetInTheBar)
{
    PresetEditorRig presets ({ { "Bright Keys", "Bo", 0.9f, low } });
    auto& editor = *presets.rig.editor;
    auto& processor = presets.rig.processor;
    ASSERT_EQ (editor.getSelectedBand(), mid);
    ASSERT_NE (depthOf (processor), 0.9f);

    presets.openBrowser (1);
    EXPECT_TRUE (presets.rig.input.key (juce::KeyPress (juce::KeyPress::returnKey))) << "loads the selected row";

    EXPECT_NEAR (depthOf (processor), 0.9f, 1e-6f);
    EXPECT_EQ (editor.getSelectedBand(), low) << "the band the preset was saved with";
    EXPECT_EQ (presets.barName(), "Bright Keys");
    const auto& host = processor.getPresetHost();
    EXPECT_EQ (host.currentPath, presets.paths["Bright Keys"]);
    EXPECT_EQ (host.currentName, "Bright Keys");
    EXPECT_EQ (host.currentAuthor, "Bo");

    presets.rig.input.key (juce::KeyPress (juce::KeyPress::escapeKey));
    pemo::test::runPendingMessages();
    ASSERT_EQ (presets.browser(), nullptr);
    editor.tick();
    pemo::test::saveScreenshot (pemo::test::paintComponent (editor), "editor-preset-loaded");
    const auto layout = presets.bar().currentTextLayout();
    EXPECT_EQ (layout.nameShown, "Bright Keys");
    EXPECT_EQ (layout.authorDrawn, "by Bo");

    // Another editor of this instance shows it too.
    std::unique_ptr<PemoSkivEditor> next (static_cast<PemoSkivEditor*> (processor.createEditor()));
    const auto& shownThere = next->getHeaderBar().presetBar.getCurrentPreset();
    ASSERT_TRUE (shownThere.has_value());
    EXPECT_EQ (shownThere->name, "Bright Keys");
    EXPECT_EQ (shownThere->path, presets.paths["Bright Keys"]);
}

TEST (EditorPresets, TheArrowsStepThroughTheLibraryAndTheStateFollows)
{
    PresetEditorRig presets ({ { "A", "", 0.1f, low }, { "B", "Bea", 0.5f, mid }, { "C", "", 0.9f, high } });
    auto& editor = *presets.rig.editor;
    auto& processor = presets.rig.processor;
    auto& bar = presets.bar();
    editor.tick();   // the bar reads its list at the first tick

    struct Step
    {
        int direction;
        const char* name;
        float depth;
        int band;
    };
    const Step steps[] = {
        { +1, "A", 0.1f, low }, { +1, "B", 0.5f, mid }, { +1, "C", 0.9f, high }, { -1, "B", 0.5f, mid },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        presets.rig.input.click (step.direction < 0 ? (juce::Component&) bar.getPreviousButton() : bar.getNextButton());
        pemo::test::runPendingMessages();
        EXPECT_EQ (presets.barName(), step.name);
        EXPECT_NEAR (depthOf (processor), step.depth, 1e-6f);
        EXPECT_EQ (editor.getSelectedBand(), step.band);
        EXPECT_EQ (processor.getPresetHost().currentPath, presets.paths[step.name]);
        EXPECT_EQ (processor.getPresetHost().currentName, step.name);
    }
    pemo::test::saveScreenshot (pemo::test::paintComponent (editor.getHeaderBar()), "editor-preset-bar-stepped");

    // One preset more in the library, seen at the next tick: after C now.
    editor.tick();
    EXPECT_TRUE (bar.getNextButton().isEnabled());
    savePresets ({ { "D", "", 0.7f, mid } });
    presets.rig.input.click (bar.getNextButton());
    presets.rig.input.click (bar.getNextButton());
    EXPECT_EQ (presets.barName(), "D");
    editor.tick();
    EXPECT_FALSE (bar.getNextButton().isEnabled());

    // INITIALIZE: no current preset, both arrows lead somewhere again.
    editor.resetToInitialState();
    EXPECT_EQ (presets.barName(), "");
    EXPECT_TRUE (bar.getPreviousButton().isEnabled() && bar.getNextButton().isEnabled());
}

TEST (EditorPresets, TheSaveIconOpensTheSaveCardForTheCurrentPresetAndTheSavedPresetIsShown)
{
    PresetEditorRig presets ({ { "Warm Pad", "Ann", 0.3f, mid } });
    auto& editor = *presets.rig.editor;
    editor.tick();
    presets.rig.input.click (presets.bar().getNextButton());
    ASSERT_EQ (presets.barName(), "Warm Pad");

    presets.rig.input.click (presets.bar().getSaveButton());
    pemo::test::runPendingMessages();
    ASSERT_NE (presets.browser(), nullptr) << "opened for the save";
    auto& card = presets.browser()->getSaveCard();
    EXPECT_TRUE (card.isVisible());
    EXPECT_EQ (card.getMode(), Browser::SaveCard::saveMode);
    EXPECT_EQ (card.getNameField().getText(), "Warm Pad") << "prefilled from the current preset";
    pemo::test::saveScreenshot (pemo::test::paintComponent (editor), "editor-preset-save-card");

    // Escape closes the card only; a second one the browser.
    presets.rig.input.key (juce::KeyPress (juce::KeyPress::escapeKey));
    pemo::test::runPendingMessages();
    ASSERT_NE (presets.browser(), nullptr);
    EXPECT_FALSE (card.isVisible());

    // The save icon's road with the browser already open: the same browser, the card again.
    auto* before = presets.browser();
    presets.bar().onSave (presets.bar().getCurrentPreset());
    EXPECT_EQ (presets.browser(), before);
    ASSERT_TRUE (card.isVisible());

    // Saved under a new name: once written, the new preset is the current one, in the bar too.
    card.getNameField().setText ("Night Drive", juce::sendNotification);
    presets.rig.input.click (card.getSaveButton());
    ASSERT_TRUE (waitFor (editor, [&] { return presets.barName() == "Night Drive"; })) << presets.barName();
    const auto saved = presets.library().findByPath (presets.bar().getCurrentPreset()->path);
    ASSERT_TRUE (saved.has_value());
    EXPECT_EQ (saved->name, "Night Drive");
    EXPECT_EQ (presets.rig.processor.getPresetHost().currentPath, saved->path);
    EXPECT_EQ (presets.rig.processor.getPresetHost().currentName, "Night Drive");
}

TEST (EditorPresets, TheUpdateNoticeWaitsWhileTheBrowserIsOpen)
{
    const pemo::test::ScopedConfigHome home;
    skiv::test::ScopedUpdateFetcher fetcher;
    fetcher.reply (200, R"({"success": true, "data": [{"version": "2027.01.3", "descriptionTitle": "Newer"}]})");
    fetcher.hold();
    PemoSkivProcessor processor;
    std::unique_ptr<PemoSkivEditor> editor (static_cast<PemoSkivEditor*> (processor.createEditor()));
    pemo::test::ShownOnDesktop shown (*editor);
    auto& prompt = editor->getUpdatePrompt();
    auto* client = processor.getUpdateClient();
    ASSERT_NE (client, nullptr);

    // Open before the answer is in: the notice does not come up over (or under) the browser.
    editor->togglePresetPanel();
    fetcher.release();
    ASSERT_TRUE (waitFor (*editor, [&] { return client->getStatus().state == pemo::ui::update::UpdateStatus::available; }));
    for (int i = 0; i < 5; ++i)
        editor->tick();
    EXPECT_FALSE (prompt.isVisible());
    EXPECT_FALSE (prompt.hasShown());

    // The first tick after the browser closes shows it.
    editor->togglePresetPanel();
    EXPECT_FALSE (prompt.isVisible());
    editor->tick();
    EXPECT_TRUE (prompt.isVisible());
    EXPECT_EQ (prompt.getShownVersion(), "2027.01.3");

    // Put off with LATER, offered again when the themes panel closes, which opening the
    // browser does: not then, but once the browser has closed.
    prompt.getOverlay().getLaterButton().triggerClick();
    pemo::test::runPendingMessages();
    ASSERT_FALSE (prompt.isVisible());
    editor->toggleThemePanel();
    editor->togglePresetPanel();
    ASSERT_EQ (editor->getThemePanel(), nullptr);
    editor->tick();
    EXPECT_FALSE (prompt.isVisible());
    editor->togglePresetPanel();
    editor->tick();
    EXPECT_TRUE (prompt.isVisible());
}

// An instance whose current preset carries 350,000 tags: the editor opens without reading them
// (the bar shows the name only), and the save icon's card still has every one.
TEST (EditorPresets, OverACurrentPresetOf350000TagsTheEditorOpensAtOnceAndTheSaveCardHasTheTags)
{
    constexpr int manyTags = 350'000;
    const pemo::test::ScopedConfigHome home;
    skiv::test::ScopedUpdateFetcher fetcher;
    PemoSkivProcessor processor;
    auto* shared = processor.getSharedPresets();
    ASSERT_TRUE (shared != nullptr && shared->openIfNeeded());
    pemo::db::PresetFile file;
    file.product = "pemo-skiv";
    file.name = "Many Tags";
    file.data = { 1, 2, 3 };
    for (int i = 0; i < manyTags; ++i)
        file.tags.push_back (std::string (1, 't').append (std::to_string (100'000 + i)));
    const auto saved = shared->library.saveUserPreset (file, true);
    ASSERT_TRUE (saved.succeeded) << saved.error;
    processor.getPresetHost().currentPath = saved.path;
    processor.getPresetHost().currentName = file.name;

    // Fonts and looks load once per process, before the editor that is timed.
    std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor()).reset();
    std::unique_ptr<PemoSkivEditor> editor;
    const double held = pemo::test::millisecondsHeld ([&] { editor.reset (static_cast<PemoSkivEditor*> (processor.createEditor())); });
    std::cout << "Editor opened over a current preset of 350,000 tags in " << held << " ms\n";
    EXPECT_LT (held, 50.0);
    auto& bar = editor->getHeaderBar().presetBar;
    ASSERT_TRUE (bar.getCurrentPreset().has_value());
    EXPECT_EQ (bar.getCurrentPreset()->name, "Many Tags");

    pemo::test::ShownOnDesktop shown (*editor);
    pemo::test::PeerInput input (*editor);
    input.click (bar.getSaveButton());
    pemo::test::runPendingMessages();
    ASSERT_NE (editor->getPresetBrowser(), nullptr);
    auto& card = editor->getPresetBrowser()->getSaveCard();
    ASSERT_TRUE (card.isVisible());
    const auto tags = card.getTagEditor().getTags();
    ASSERT_EQ (tags.size(), size_t (manyTags));
    EXPECT_EQ (tags.back(), file.tags.back());
}
