// The themes and settings panel on its own (a fake update client, callbacks that record) and in
// the editor (the theme installed, saved when the panel closes, the buttons restyled).
#include "EditorTestRig.h"
#include "PluginInfo.h"
#include "SkivPalette.h"
#include "SkivSettings.h"
#include "SkivThemePanel.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace p = skiv::palette;
using pemo::ui::update::Release;
using pemo::ui::update::UpdateStatus;
using skiv::theme::ThemeConfig;

namespace
{
// Answers the panel without any network. Tests write the status directly and the panel reads it on
// its next refresh, so each state can be shown without a real check.
class FakeUpdateClient final : public pemo::ui::update::UpdateClient
{
public:
    void checkOnce() override { ++checksOnce; }
    void checkNow() override
    {
        // The status changes inside the call, so a panel that reads it straight after asking
        // already sees the check running. It stays that way until a test sets the outcome.
        ++checksNow;
        status = { UpdateStatus::checking, {} };
    }
    UpdateStatus getStatus() const override { return status; }
    std::string currentVersion() const override { return "2026.10.120"; }

    UpdateStatus status;
    int checksOnce = 0, checksNow = 0;
};

// A release whose download for the platform this build runs on is url; the other platforms
// have one each.
Release release (const std::string& version, const std::string& url)
{
    Release r;
    r.version = version;
    r.macDownloadUrl = "https://example.test/pemo-skiv.dmg";
    r.windowsDownloadUrl = "https://example.test/setup.exe";
    r.linuxTarballDownloadUrl = "https://example.test/pemo-skiv.tar.gz";
    // A reference to the one field this build reads, so assigning url replaces just that address.
    // With an empty url the other two platforms still have theirs, and a panel that looked at the
    // wrong field would offer a download.
    auto& here = Release::thisPlatform == Release::windowsPlatform ? r.windowsDownloadUrl
               : Release::thisPlatform == Release::linuxPlatform  ? r.linuxTarballDownloadUrl
                                                                  : r.macDownloadUrl;
    here = url;
    return r;
}

// A panel over an editor-sized window in the plug-in's look, its callbacks recorded.
struct PanelRig
{
    PanelRig()
    {
        // The order matters: default colours first, then the look that reads them, then the panel,
        // which is given the band colours when it is built.
        skiv::theme::setBandColours ({});
        look.refreshColours();
        window.setLookAndFeel (&look);
        window.setSize (1020, 662);
        panel = std::make_unique<SkivThemePanel> (skiv::theme::bandColours(), client);
        // The theme is installed inside the callback, so by the time it returns the palette is the
        // new one and the panel can restyle its buttons from it.
        panel->onThemeChanged = [this] (const ThemeConfig& config) {
            themes.push_back (config);
            skiv::theme::setBandColours (config); // as the editor does
        };
        panel->onClose = [this] { ++closes; };
        // These callbacks read the flags when they run, so a test can change the outcome between
        // two clicks on the same panel.
        panel->onSaveDefault = [this] { return saveWorks; };
        panel->onClearDefault = [this] { return clearWorks; };
        panel->onHasDefault = [this] {
            ++hasDefaultAsked;
            return hasDefault;
        };
        window.addAndMakeVisible (*panel);
        panel->setBounds (window.getLocalBounds());
    }

    ~PanelRig()
    {
        // The panel goes first, while the window, the look and the client it uses still exist.
        // Then the window lets go of the look, and the shared colours return to the default for
        // the next test.
        panel.reset();
        window.setLookAndFeel (nullptr);
        skiv::theme::setBandColours ({});
    }

    // The panel keeps reading this client after it is built, so the client is declared before it
    // and outlives it.
    FakeUpdateClient client;
    PemoSkivLookAndFeel look;
    juce::Component window;
    std::unique_ptr<SkivThemePanel> panel;
    std::vector<ThemeConfig> themes;
    int closes = 0;
    bool saveWorks = true, clearWorks = true, hasDefault = false;
    int hasDefaultAsked = 0;   // the panel asks at every tick of its timer
};

juce::Colour fillOf (juce::TextButton& button)
{
    return button.findColour (juce::TextButton::buttonColourId);
}

int selectedChip (SkivThemePanel& panel)
{
    // Returns -1 when no chip is selected and -2 when several are, so a test that expects one
    // index also proves it is the only one. With chips 2 and 5 selected, the value goes from 2 to
    // -2 and stays there.
    int selected = -1;
    for (int i = 0; i < panel.getNumChips(); ++i)
        if (panel.getChip (i).isSelected())
            selected = selected == -1 ? i : -2;
    return selected;
}
} // namespace

TEST (ThemePanel, LayoutAndDefaultTheme)
{
    PanelRig rig;
    auto& panel = *rig.panel;
    // The card is centred in the 1020 by 662 window: (1020 - 350) / 2 = 335 and (662 - 500) / 2 =
    // 81.
    EXPECT_EQ (panel.getCard(), juce::Rectangle<int> (335, 81, 350, 500));
    ASSERT_EQ (panel.getNumChips(), 8);
    const char* names[] = { "Pemo", "Void", "Nord", "Gruvbox", "Sunset", "Mono", "Paper", "Daylight" };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (panel.getChip (i).getName(), names[i]);
        // Four chips to a row, 6 pixels apart both ways (82 - 76 and 50 - 44). Chip 6 is in column
        // 2 of row 1, at x 349 + 164 = 513 and y 129 + 50 = 179. The last column ends at 671, 14
        // pixels inside the card, as the first begins.
        EXPECT_EQ (panel.getChip (i).getBounds(), juce::Rectangle<int> (349 + (i % 4) * 82, 81 + 48 + (i / 4) * 50, 76, 44));
    }
    EXPECT_EQ (panel.getSwatch (2).getBounds(), juce::Rectangle<int> (335 + 204, 81 + 167 + 52, 132, 20));
    EXPECT_EQ (panel.getDoneButton().getBounds(), juce::Rectangle<int> (335 + 178, 81 + 444, 158, 28));
    EXPECT_EQ (panel.getCheckButton().getBounds(), juce::Rectangle<int> (335 + 123, 81 + 410, 103, 22));

    // The default configuration has to equal the first theme's for its chip to be selected, and
    // there is then nothing to reset.
    EXPECT_EQ (selectedChip (panel), 0);
    EXPECT_EQ (fillOf (panel.getDarkButton()), p::accent);
    EXPECT_EQ (fillOf (panel.getLightButton()), p::surface);
    EXPECT_FALSE (panel.getResetButton().isEnabled());
    EXPECT_EQ (panel.getVersionLabel().getText(), "Pemo Skiv 2026.10.120");
    EXPECT_EQ (fillOf (panel.getSwatch (0)), juce::Colour (0xFF1A73FFu));

    pemo::test::saveScreenshot (pemo::test::paintComponent (rig.window, p::background), "theme-panel-default");
}

TEST (ThemePanel, ChipsModesAndReset)
{
    PanelRig rig;
    auto& panel = *rig.panel;
    pemo::test::ShownOnDesktop shown (rig.window);
    pemo::test::PeerInput input (rig.window);

    // "Paper": its colours and light mode, and the buttons in the palette installed meanwhile.
    input.click (panel.getChip (6));
    ASSERT_EQ (rig.themes.size(), 1u);
    // Chips and themes share one order, so a chip's index also finds its configuration.
    EXPECT_EQ (rig.themes.back(), skiv::theme::themes()[6].config);
    EXPECT_EQ (selectedChip (panel), 6);
    EXPECT_TRUE (panel.getResetButton().isEnabled());
    EXPECT_EQ (p::background, juce::Colour (0xFFEFEDE8u)) << "light";
    // This holds only if the panel reads the palette after its callback has returned; reading it
    // before would leave the previous theme's accent on the button.
    EXPECT_EQ (fillOf (panel.getDoneButton()), juce::Colour (0xFFD6453Du)) << "the new accent, not the old";
    EXPECT_EQ (fillOf (panel.getLightButton()), p::accent);
    EXPECT_EQ (fillOf (panel.getDarkButton()), juce::Colour (0xFFFFFFFFu)) << "the light surface";
    pemo::test::saveScreenshot (pemo::test::paintComponent (rig.window, p::background), "theme-panel-paper");

    // LIGHT again changes nothing; DARK keeps the Paper colours and matches no chip.
    input.click (panel.getLightButton());
    // The mode is already light, so no second report is made; an extra one would make the host
    // install the same theme again.
    EXPECT_EQ (rig.themes.size(), 1u);
    input.click (panel.getDarkButton());
    ASSERT_EQ (rig.themes.size(), 2u);
    // Only the mode differs from the Paper theme. Chips compare the whole configuration, so one
    // changed field is enough to leave them all unselected.
    auto darkPaper = skiv::theme::themes()[6].config;
    darkPaper.dark = true;
    EXPECT_EQ (rig.themes.back(), darkPaper);
    EXPECT_EQ (selectedChip (panel), -1);

    input.click (panel.getResetButton());
    EXPECT_EQ (rig.themes.back(), ThemeConfig {});
    EXPECT_EQ (selectedChip (panel), 0);
    EXPECT_FALSE (panel.getResetButton().isEnabled());

    // A press that leaves the chip before the release does nothing.
    input.press (panel.getChip (3), { 10, 10 });
    input.dragTo (panel.getChip (3), { 100, 10 });
    input.release (panel.getChip (3), { 100, 10 });
    EXPECT_EQ (rig.themes.size(), 3u);
}

TEST (ThemePanel, ColourPickerChangesTheBandLive)
{
    PanelRig rig;
    auto& panel = *rig.panel;
    pemo::test::ShownOnDesktop shown (rig.window);
    pemo::test::PeerInput input (rig.window);

    input.click (panel.getSwatch (1));
    pemo::test::runPendingMessages();
    EXPECT_EQ (panel.getPickerBand(), 1);
    auto* picker = panel.getPicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getName(), "MID");
    EXPECT_EQ (picker->getCurrentColour(), juce::Colour (0xFFFF2D78u));

    // Another theme's mid colour alone selects no chip. (The selector's synchronous notification
    // sets its sliders one at a time and reports each step: the user's moves come asynchronously.)
    picker->setCurrentColour (juce::Colour (0x80FE8019u), juce::sendNotificationAsync);
    // The notification is posted as a message, so nothing has been recorded until the queue runs.
    pemo::test::runPendingMessages();
    ASSERT_FALSE (rig.themes.empty());
    EXPECT_EQ (rig.themes.back().mid, 0xFFFE8019u) << "opaque";
    EXPECT_EQ (fillOf (panel.getSwatch (1)), juce::Colour (0xFFFE8019u));
    EXPECT_EQ (selectedChip (panel), -1);

    // Opening another swatch closes the first picker.
    input.click (panel.getSwatch (0));
    pemo::test::runPendingMessages();
    EXPECT_EQ (panel.getPickerBand(), 0);
    // The picker is fetched again, since the pointer taken for the first swatch belongs to one
    // that has closed.
    ASSERT_NE (panel.getPicker(), nullptr);
    EXPECT_EQ (panel.getPicker()->getName(), "LOW");
    // The panel is destroyed while its picker is still open. Running the loop afterwards lets
    // messages already posted arrive within the test, where they must cope with the panel being
    // gone.
    rig.panel.reset();
    pemo::test::runMessageLoopFor (50);
}

TEST (ThemePanel, UpdateStatusTable)
{
    struct Case
    {
        const char* what;
        UpdateStatus status;
        // The text is UTF-8 and not all ASCII, so it has to go through fromUTF8 before the
        // comparison.
        const char* text;
        bool checkEnabled, downloadEnabled;
    };
    // Two rows cover incomplete answers: a release without an address for this platform still
    // shows its version but cannot be downloaded, and "available" with no release in the list
    // reads as up to date.
    const Case cases[] = {
        { "not checked", { UpdateStatus::notChecked, {} }, "Not checked yet", true, false },
        { "checking", { UpdateStatus::checking, {} }, "Checking\xe2\x80\xa6", false, false },
        { "up to date", { UpdateStatus::upToDate, {} }, "Up to date", true, false },
        { "available", { UpdateStatus::available, { release ("2027.01.2", "https://example.test/a.tar.gz") } },
          "Version 2027.01.2 is available", true, true },
        { "available, no address for this platform", { UpdateStatus::available, { release ("2027.01.2", "") } },
          "Version 2027.01.2 is available", true, false },
        { "available, empty list", { UpdateStatus::available, {} }, "Up to date", true, false },
        { "failed", { UpdateStatus::failed, {} }, "Could not reach the update server", true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets a new panel, so no text or button state carries over from the row before.
        PanelRig rig;
        rig.client.status = c.status;
        // The status was set after the panel was built, and no message loop runs here for its
        // timer, so the refresh is called by hand.
        rig.panel->refreshUpdateStatus();
        EXPECT_EQ (rig.panel->getStatusLabel().getText(), juce::String::fromUTF8 (c.text));
        EXPECT_EQ (rig.panel->getCheckButton().isEnabled(), c.checkEnabled);
        EXPECT_EQ (rig.panel->getDownloadButton().isEnabled(), c.downloadEnabled);
    }

    // CHECK FOR UPDATES asks the client and shows the check at once; the 4 Hz timer follows it.
    PanelRig rig;
    pemo::test::ShownOnDesktop shown (rig.window);
    pemo::test::PeerInput input (rig.window);
    input.click (rig.panel->getCheckButton());
    EXPECT_EQ (rig.client.checksNow, 1);
    // No messages are run between the click and this line, so the panel must update its text
    // within the click and not wait for the timer.
    EXPECT_EQ (rig.panel->getStatusLabel().getText(), juce::String::fromUTF8 ("Checking\xe2\x80\xa6"));
    // Nothing tells the panel about this change; it can only find it by asking the client again on
    // a tick.
    rig.client.status = { UpdateStatus::failed, {} };
    pemo::test::runMessageLoopUntil ([&] { return rig.panel->getStatusLabel().getText() == "Could not reach the update server"; });
    EXPECT_EQ (rig.panel->getStatusLabel().getText(), "Could not reach the update server");
    EXPECT_TRUE (rig.panel->getCheckButton().isEnabled());
}

TEST (ThemePanel, DefaultStateRow)
{
    PanelRig rig;
    auto& panel = *rig.panel;
    pemo::test::ShownOnDesktop shown (rig.window);
    pemo::test::PeerInput input (rig.window);
    EXPECT_EQ (panel.getDefaultLabel().getText(), "New instances use the factory setup");
    EXPECT_FALSE (panel.getClearDefaultButton().isEnabled());
    EXPECT_TRUE (panel.getSetDefaultButton().isEnabled());

    rig.saveWorks = false;
    input.click (panel.getSetDefaultButton());
    EXPECT_EQ (panel.getDefaultLabel().getText(), "Couldn't write the default file");
    // The count is taken before the wait, so a higher one proves that a tick has passed. Without
    // that, the text below could still be there just because no refresh had happened yet.
    const int asked = rig.hasDefaultAsked;
    EXPECT_TRUE (pemo::test::runMessageLoopUntil ([&] { return rig.hasDefaultAsked > asked; })) << "a tick of the timer";
    EXPECT_EQ (panel.getDefaultLabel().getText(), "Couldn't write the default file") << "kept through the timer";

    // The rig's save writes nothing, so the test sets both the result of the save and the state
    // the panel then asks about.
    rig.saveWorks = true;
    rig.hasDefault = true;
    input.click (panel.getSetDefaultButton());
    EXPECT_EQ (panel.getDefaultLabel().getText(), "New instances load your saved default");
    EXPECT_TRUE (panel.getClearDefaultButton().isEnabled());

    rig.clearWorks = false;
    input.click (panel.getClearDefaultButton());
    EXPECT_EQ (panel.getDefaultLabel().getText(), "Couldn't remove the default file");

    // A default made or removed elsewhere shows within a quarter of a second.
    rig.clearWorks = true;
    input.click (panel.getClearDefaultButton());
    // The default disappears only after the click, so the click itself still saw one. The factory
    // text can therefore only come from a later tick.
    rig.hasDefault = false;
    pemo::test::runMessageLoopUntil ([&] { return panel.getDefaultLabel().getText() == "New instances use the factory setup"; });
    EXPECT_EQ (panel.getDefaultLabel().getText(), "New instances use the factory setup");
    EXPECT_FALSE (panel.getClearDefaultButton().isEnabled());

    // Without callbacks a save counts as failed.
    panel.onSaveDefault = nullptr;
    input.click (panel.getSetDefaultButton());
    EXPECT_EQ (panel.getDefaultLabel().getText(), "Couldn't write the default file");
}

TEST (ThemePanel, EscapeScrimAndDoneClose)
{
    PanelRig rig;
    auto& panel = *rig.panel;
    pemo::test::ShownOnDesktop shown (rig.window);
    pemo::test::PeerInput input (rig.window);
    // Keys go to the component with the focus, so the panel needs it before the presses below.
    panel.grabKeyboardFocus();

    // A key the panel has no use for must come back unhandled, so that others can still take it.
    EXPECT_FALSE (input.key (juce::KeyPress ('a')));
    EXPECT_EQ (rig.closes, 0);
    EXPECT_TRUE (input.key (juce::KeyPress (juce::KeyPress::escapeKey)));
    // The rig's callback only counts and leaves the panel alive, which lets one panel be closed
    // several times here.
    EXPECT_EQ (rig.closes, 1);

    // The card starts at (335, 81), so this point is outside it.
    input.click (panel, { 20, 20 }); // the scrim
    EXPECT_EQ (rig.closes, 2);
    // The card's centre is (510, 331), so this click at (510, 341) is inside the card. The panel
    // receives it just as it does one on the scrim, and has to tell them apart by position.
    input.click (panel, panel.getCard().getCentre().toFloat().translated (0, 10) - panel.getPosition().toFloat());
    input.click (panel, panel.getCard().getTopLeft().toFloat() + juce::Point<float> (300, 140));
    EXPECT_EQ (rig.closes, 2) << "the card's empty space";
    input.click (panel.getDoneButton());
    EXPECT_EQ (rig.closes, 3);
}

//==============================================================================
TEST (ThemePanelInTheEditor, OpensClosesAndSavesTheTheme)
{
    // Settings are kept in a temporary home. It is declared before the rig, so it is still in
    // place when the editor is destroyed and may save its theme.
    const pemo::test::ScopedConfigHome home;
    skiv::test::ShownEditorRig rig;
    auto& editor = *rig.editor;
    rig.input.click (editor.getHeaderBar().getSettingsButton());
    auto* panel = editor.getThemePanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getBounds(), editor.getLocalBounds());
    // The argument also accepts focus on one of the panel's children.
    EXPECT_TRUE (panel->hasKeyboardFocus (true));
    EXPECT_EQ (panel->getParentComponent(), &editor) << "unscaled, over the whole window";

    rig.input.click (panel->getChip (7));
    EXPECT_EQ (skiv::theme::bandColours(), skiv::theme::themes()[7].config);
    EXPECT_EQ (editor.getPemoLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xFFEFEDE8u));
    // The accent has to be worked out again for the light background, even though the band's
    // colour comes straight from the theme.
    EXPECT_EQ (editor.getHeaderBar().getAccentColour(),
               PemoSkivLookAndFeel::ensureContrast (juce::Colour (0xFFD62D6Bu), p::background, 4.5f));
    EXPECT_EQ (SkivSettings::getTheme(), ThemeConfig {}) << "not saved while the panel is open";
    pemo::test::saveScreenshot (pemo::test::paintComponent (editor), "editor-theme-panel-daylight");

    EXPECT_TRUE (rig.input.key (juce::KeyPress (juce::KeyPress::escapeKey)));
    // The panel is gone after the key, so the local pointer must not be used from here on; the
    // editor is asked instead.
    EXPECT_EQ (editor.getThemePanel(), nullptr);
    EXPECT_EQ (SkivSettings::getTheme(), skiv::theme::themes()[7].config);
    // Here the argument is false: the focus must be on the editor itself, as a focused child would
    // not do.
    EXPECT_TRUE (editor.hasKeyboardFocus (false)) << "the shortcuts work again";
    EXPECT_TRUE (rig.input.key (juce::KeyPress ('2')));

    rig.input.click (editor.getHeaderBar().getSettingsButton());
    ASSERT_NE (editor.getThemePanel(), nullptr);
    rig.input.click (editor.getHeaderBar().getSettingsButton() , { 1, 1 }); // covered: the click lands on the scrim
    EXPECT_EQ (editor.getThemePanel(), nullptr);
    // The theme outlives the editor because the whole process shares it, so it is put back for the
    // tests that follow.
    editor.applyThemeConfig ({});
}

TEST (ThemePanelInTheEditor, AThemeChosenWhileThePanelIsOpenIsSavedWhenTheEditorCloses)
{
    // The home encloses the inner block, so the settings can still be read after the editor has
    // been destroyed.
    const pemo::test::ScopedConfigHome home;
    {
        skiv::test::ShownEditorRig rig;
        rig.input.click (rig.editor->getHeaderBar().getSettingsButton());
        ASSERT_NE (rig.editor->getThemePanel(), nullptr);
        rig.input.click (rig.editor->getThemePanel()->getChip (3));
        EXPECT_EQ (SkivSettings::getTheme(), ThemeConfig {}) << "not yet";
    }
    // The panel was not closed by the user, so the end of the block, which destroys the editor, is
    // what saves the theme.
    EXPECT_EQ (SkivSettings::getTheme(), skiv::theme::themes()[3].config);
    // No editor is left to apply the default, so the shared colours are reset directly.
    skiv::theme::setBandColours ({});
}

TEST (ThemePanelInTheEditor, ALaterEditorKeepsTheThemeTheProcessShows)
{
    const pemo::test::ScopedConfigHome home;
    skiv::test::EditorRig first;
    first.editor->applyThemeConfig (skiv::theme::themes()[1].config);

    // Another instance's panel saved an older theme meanwhile; the next editor does not bring it
    // back over the one every open editor shows.
    ASSERT_TRUE (SkivSettings::setTheme (skiv::theme::themes()[6].config));
    // Opening an editor must not load the saved theme over the one already shown, or the first
    // editor would change along with it.
    skiv::test::EditorRig second;
    EXPECT_EQ (skiv::theme::bandColours(), skiv::theme::themes()[1].config);
    EXPECT_EQ (p::background, juce::Colour (0xFF141414u)) << "still dark";

    // A theme chosen in the second editor restyles the first as well.
    second.editor->applyThemeConfig (skiv::theme::themes()[7].config);
    // The call was made on the second editor, yet the first must have new colours too: its header
    // and its look are checked separately, since each holds its own.
    EXPECT_EQ (first.editor->getHeaderBar().getAccentColour(),
               PemoSkivLookAndFeel::ensureContrast (juce::Colour (0xFFD62D6Bu), p::background, 4.5f));
    EXPECT_EQ (first.editor->getPemoLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
               juce::Colour (0xFFEFEDE8u));
    first.editor->applyThemeConfig ({});
}

TEST (ThemePanelInTheEditor, DownloadClosesThePanelAndShowsTheUpdateNoticeAgain)
{
    const pemo::test::ScopedConfigHome home;
    skiv::test::ScopedUpdateFetcher fetcher;
    // The reply is ready before the editor exists, so the automatic check finds it. It has
    // addresses for Linux and Windows, which the download button needs to be enabled.
    fetcher.reply (200, R"({"success": true, "data": [{"version": "2027.01.2", "descriptionTitle": "New shapes",
        "linuxTarballDownloadUrl": "https://example.test/pemo-skiv.tar.gz", "windowsDownloadUrl": "https://example.test/setup.exe"}]})");
    PemoSkivProcessor processor;
    // The caller owns the editor that createEditor returns. It is declared after the processor, so
    // it is destroyed first, as JUCE requires.
    std::unique_ptr<PemoSkivEditor> editor (static_cast<PemoSkivEditor*> (processor.createEditor()));
    pemo::test::ShownOnDesktop shown (*editor);
    pemo::test::PeerInput input (*editor);
    auto& prompt = editor->getUpdatePrompt();

    // The automatic check finds the release and the next tick shows it.
    pemo::test::runMessageLoopUntil ([&] { return prompt.isVisible(); });
    ASSERT_TRUE (prompt.isVisible());
    EXPECT_EQ (prompt.getShownVersion(), "2027.01.2");
    input.click (prompt.getOverlay().getLaterButton());
    pemo::test::runPendingMessages();
    EXPECT_FALSE (prompt.isVisible());
    // The tick is called directly, so the test need not wait for the timer to show that the notice
    // stays away.
    editor->tick();
    EXPECT_FALSE (prompt.isVisible()) << "decided: not again by itself";

    input.click (editor->getHeaderBar().getSettingsButton());
    auto* panel = editor->getThemePanel();
    ASSERT_NE (panel, nullptr);
    // The panel shows the result of the check already made, without the user asking for a new one.
    EXPECT_EQ (panel->getStatusLabel().getText(), "Version 2027.01.2 is available");
    ASSERT_TRUE (panel->getDownloadButton().isEnabled());
    // The button does not start a download itself: it closes the panel and brings back the notice,
    // even though "later" was chosen for this release. The panel pointer is not used after this
    // click.
    input.click (panel->getDownloadButton());
    EXPECT_EQ (editor->getThemePanel(), nullptr);
    EXPECT_TRUE (prompt.isVisible());
    pemo::test::saveScreenshot (pemo::test::paintComponent (*editor), "editor-update-notice");
}
