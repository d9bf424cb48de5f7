// The browser's actions over a real library in a temporary folder, driven through the window
// as a user drives them: save, a refused duplicate and OVERWRITE, edit with a rename, delete
// with two presses, load into the host, the refusals for factory presets and for no selection,
// the library's failures, REVEAL through the desktop's opener, and every text the status line
// shows.
#include "BrowserFixture.h"
#include "ComponentImages.h"

#include <filesystem>
#include <fstream>

using namespace pemo::ui::presets;
using pemo::test::BrowserWorld;
using B = PresetBrowser;
namespace fs = std::filesystem;

namespace
{
using Shown = pemo::test::ShownBrowser;

const juce::KeyPress shiftReturn (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0);

std::string fileName (const std::string& path)
{
    return fs::path (path).filename().string();
}

// A preset file's path as the library spells it on this platform.
std::string userFile (const BrowserWorld& world, const std::string& stem)
{
    return juce::File (juce::String::fromUTF8 (world.library->configuration().userFolder.c_str()))
        .getChildFile (juce::String::fromUTF8 ((stem + ".pmskivpreset").c_str()))
        .getFullPathName()
        .toStdString();
}

void writeFactoryPreset (BrowserWorld& world, const std::string& name)
{
    pemo::db::PresetFile file;
    file.product = "pemo-skiv";
    file.name = name;
    file.author = "Pemo";
    file.data = { 9, 9 };
    const fs::path folder (world.library->configuration().factoryFolder);
    fs::create_directories (folder);
    std::ofstream (folder / (name + ".pmskivpreset"), std::ios::binary) << pemo::db::PmPresetCodec::encode (file);
}

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Selects the name field's text and types over it.
void retype (Shown& s, juce::TextEditor& field, const juce::String& text)
{
    s.input.click (field);
    field.selectAll();
    s.input.type (text);
}
} // namespace

TEST (PresetBrowserFlow, SaveRefuseOverwriteRenameDeleteAndLoad)
{
    BrowserWorld world;
    world.host.author = "Ann";
    world.library.addPreset ("Old Pad", { "Pad" }, "Bo", { 4, 5, 6 });
    Shown s (world);
    auto& card = s.browser.getSaveCard();
    EXPECT_EQ (s.browser.getStatusLineText(), "1 preset");

    // Save: the card opens with the host's author and the name field focused.
    world.host.clearCalls();
    s.click (B::saveButton);
    ASSERT_TRUE (card.isVisible());
    EXPECT_EQ (world.host.describeCalls(), "defaultAuthor");
    EXPECT_EQ (card.getAuthorField().getText(), "Ann");
    EXPECT_TRUE (card.getNameField().hasKeyboardFocus (false));
    EXPECT_EQ (card.getSaveButton().getButtonText(), "SAVE");
    s.input.type ("Night Drive");
    s.input.click (card.getTagEditor().getInput());
    s.input.type ("Drive,");
    world.host.state = { 7, 7, 7 };
    world.host.clearCalls();
    s.input.click (card.getSaveButton());
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (world.host.describeCalls(), "productSlug, pluginVersion, captureState, setDefaultAuthor(Ann)");
    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (s.browser.getStatusLineText(), "Saved Night Drive");
    EXPECT_FALSE (s.browser.isStatusLineAnError());
    EXPECT_TRUE (s.browser.getSearchBox().hasKeyboardFocus (false));
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (world.listedNames(), (std::vector<std::string> { "Night Drive", "Old Pad" }));
    EXPECT_EQ (world.selectedName(), "Night Drive");
    EXPECT_FALSE (s.browser.getCurrentPreset().has_value());   // none was current
    auto saved = world.library->loadPreset (userFile (world, "Night Drive"));
    ASSERT_TRUE (saved.succeeded) << saved.error;
    EXPECT_EQ (saved.file.data, (std::vector<std::uint8_t> { 7, 7, 7 }));
    EXPECT_EQ (saved.file.author, "Ann");
    EXPECT_EQ (saved.file.tags, (std::vector<std::string> { "Drive" }));

    // The same name again is refused: the card stays, the host keeps its author, and the button
    // asks to overwrite.
    s.click (B::saveButton);
    s.input.type ("Night Drive");
    s.input.click (card.getTagEditor().getInput());
    s.input.type ("Dark,");
    world.host.state = { 8, 8 };
    world.host.clearCalls();
    s.input.click (card.getSaveButton());
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (world.host.describeCalls(), "productSlug, pluginVersion, captureState");
    ASSERT_TRUE (card.isVisible());
    EXPECT_EQ (card.getNotice(), "a preset named \"Night Drive\" already exists");
    EXPECT_EQ (card.getSaveButton().getButtonText(), "OVERWRITE");
    EXPECT_EQ (s.browser.getStatusLineText(), "Saved Night Drive");   // the status line is left alone
    EXPECT_EQ (world.library->loadPreset (userFile (world, "Night Drive")).file.data, (std::vector<std::uint8_t> { 7, 7, 7 }));

    // OVERWRITE replaces the file.
    s.input.click (card.getSaveButton());
    ASSERT_TRUE (world.settle());
    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (s.browser.getStatusLineText(), "Saved Night Drive");
    const auto overwritten = world.library->loadPreset (userFile (world, "Night Drive"));
    EXPECT_EQ (overwritten.file.data, (std::vector<std::uint8_t> { 8, 8 }));
    EXPECT_EQ (overwritten.file.tags, (std::vector<std::string> { "Dark" }));
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (world.listedNames().size(), 2u);

    // Edit with a rename: no capture, the state stays, the old file goes.
    s.clickRow ("Night Drive");
    world.host.clearCalls();
    s.click (B::editButton);
    ASSERT_TRUE (card.isVisible());
    EXPECT_EQ (card.getMode(), B::SaveCard::editMode);
    EXPECT_EQ (card.getSaveButton().getButtonText(), "UPDATE");
    EXPECT_EQ (card.getNameField().getText(), "Night Drive");
    EXPECT_EQ (card.getAuthorField().getText(), "Ann");
    EXPECT_EQ (card.getTagEditor().getNumChips(), 1);
    s.input.type ("Night Ride");                                   // the name is selected: typed over
    s.input.key (shiftReturn);
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (world.host.describeCalls(), "setDefaultAuthor(Ann)");
    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (s.browser.getStatusLineText(), "Updated Night Ride");
    EXPECT_FALSE (fs::exists (userFile (world, "Night Drive")));
    auto renamed = world.library->loadPreset (userFile (world, "Night Ride"));
    ASSERT_TRUE (renamed.succeeded) << renamed.error;
    EXPECT_EQ (renamed.file.data, (std::vector<std::uint8_t> { 8, 8 }));
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (world.listedNames(), (std::vector<std::string> { "Night Ride", "Old Pad" }));
    EXPECT_EQ (world.selectedName(), "Night Ride");

    // Load: a double click hands the file's state to the host, which learns its name.
    world.host.clearCalls();
    const int oldPad = world.rowNamed ("Old Pad");
    s.input.doubleClick (*s.browser.getRowComponent (oldPad), { 40.0f, 10.0f });
    EXPECT_EQ (world.host.describeCalls(), "applyState(3 bytes), presetLoaded(Old Pad)");
    ASSERT_FALSE (world.host.calls.empty());
    EXPECT_EQ (world.host.calls[0].bytes, (std::vector<std::uint8_t> { 4, 5, 6 }));
    EXPECT_EQ (s.browser.getStatusLineText(), "Loaded Old Pad");
    ASSERT_EQ (world.loadedPaths.size(), 1u);
    EXPECT_EQ (fileName (world.loadedPaths[0]), "Old Pad.pmskivpreset");
    ASSERT_TRUE (s.browser.getCurrentPreset().has_value());
    EXPECT_EQ (s.browser.getCurrentPreset()->name, "Old Pad");

    // Return in the search box loads the selected row too.
    s.clickRow ("Night Ride");
    world.host.clearCalls();
    EXPECT_TRUE (s.input.key (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (world.host.describeCalls(), "applyState(2 bytes), presetLoaded(Night Ride)");
    EXPECT_EQ (s.browser.getStatusLineText(), "Loaded Night Ride");

    // Saving while a preset is current makes the new file the current one.
    s.click (B::saveButton);
    EXPECT_EQ (card.getNameField().getText(), "Night Ride");      // prefilled from the current preset
    s.input.type ("Night Ride 2");
    s.input.click (card.getSaveButton());
    ASSERT_TRUE (world.settle());
    ASSERT_TRUE (s.browser.getCurrentPreset().has_value());
    EXPECT_EQ (s.browser.getCurrentPreset()->path, userFile (world, "Night Ride 2"));
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (world.selectedName(), "Night Ride 2");

    // Delete: the first press asks, the second within 3 s deletes.
    s.clickRow ("Night Ride");
    s.click (B::deleteButton);
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (s.browser.getButton (B::deleteButton).getButtonText(), "CONFIRM DELETE");
    EXPECT_EQ (s.browser.getStatusLineText(), "Press again to delete \"Night Ride\"");
    EXPECT_FALSE (s.browser.isStatusLineAnError());
    EXPECT_TRUE (fs::exists (userFile (world, "Night Ride")));
    world.advance (2999);
    s.browser.poll();
    EXPECT_EQ (s.browser.getButton (B::deleteButton).getButtonText(), "CONFIRM DELETE");
    s.click (B::deleteButton);
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (s.browser.getButton (B::deleteButton).getButtonText(), "DELETE");
    EXPECT_EQ (s.browser.getStatusLineText(), "Deleted Night Ride");
    EXPECT_FALSE (fs::exists (userFile (world, "Night Ride")));
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (world.listedNames(), (std::vector<std::string> { "Night Ride 2", "Old Pad" }));
    EXPECT_EQ (world.selectedName(), "Night Ride 2");                // the deleted row's path is gone

    // One press, then more than 3 s: the button comes back, and the next press asks again.
    s.click (B::deleteButton);
    ASSERT_TRUE (world.settle());
    world.advance (3001);
    s.browser.poll();
    EXPECT_EQ (s.browser.getButton (B::deleteButton).getButtonText(), "DELETE");
    s.click (B::deleteButton);
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (s.browser.getButton (B::deleteButton).getButtonText(), "CONFIRM DELETE");
    EXPECT_TRUE (fs::exists (userFile (world, "Night Ride 2")));

    // The message lives 4 s, drawn in bold; then the summary.
    world.advance (4001);
    s.browser.poll();
    EXPECT_EQ (s.browser.getStatusLineText(), "2 presets");
}

TEST (PresetBrowserFlow, FactoryPresetsAreRefusedForEditAndDelete)
{
    BrowserWorld world;
    writeFactoryPreset (world, "Init");
    syncFolders (world);
    Shown s (world);
    ASSERT_EQ (world.listedNames(), (std::vector<std::string> { "Init" }));
    const auto path = world.browser->getListState().rows[0].path;

    s.click (B::editButton);
    EXPECT_FALSE (s.browser.getSaveCard().isVisible());
    EXPECT_EQ (s.browser.getStatusLineText(), "Factory presets cannot be edited");
    EXPECT_TRUE (s.browser.isStatusLineAnError());

    for (int press = 0; press < 2; ++press)
    {
        s.click (B::deleteButton);
        ASSERT_TRUE (world.settle());
        EXPECT_EQ (s.browser.getStatusLineText(), "Factory presets cannot be deleted");
        EXPECT_TRUE (s.browser.isStatusLineAnError());
        EXPECT_EQ (s.browser.getButton (B::deleteButton).getButtonText(), "DELETE");
    }
    EXPECT_TRUE (fs::exists (path));

    // A factory preset still loads.
    world.host.clearCalls();
    s.input.key (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (world.host.describeCalls(), "applyState(2 bytes), presetLoaded(Init)");
    EXPECT_EQ (s.browser.getStatusLineText(), "Loaded Init");
}

TEST (PresetBrowserFlow, EveryActionWithoutASelectionSaysSo)
{
    BrowserWorld world;
    world.library.addPreset ("Only");
    Shown s (world);
    s.browser.setSearchText ("nothing like it");
    world.advance (200);
    ASSERT_TRUE (world.settle());
    ASSERT_TRUE (world.listedNames().empty());

    struct Case
    {
        const char* what;
        std::function<void()> act;
        const char* status;
    };
    const Case cases[] = {
        { "Return", [&] { s.input.key (juce::KeyPress (juce::KeyPress::returnKey)); }, "Nothing selected" },
        { "EDIT", [&] { s.click (B::editButton); }, "Select a preset to edit" },
        { "DELETE", [&] { s.click (B::deleteButton); }, "Nothing selected" },
        { "REVEAL", [&] { s.click (B::revealButton); }, "Nothing selected" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        world.host.clearCalls();
        c.act();
        EXPECT_EQ (s.browser.getStatusLineText(), c.status);
        EXPECT_TRUE (s.browser.isStatusLineAnError());
        EXPECT_EQ (world.host.describeCalls(), "");
        world.advance (4001);
        s.browser.poll();
        EXPECT_EQ (s.browser.getStatusLineText(), utf8 ("1 preset  \xc2\xb7  0 shown"));
    }
    EXPECT_TRUE (world.revealed.empty());
    EXPECT_FALSE (s.browser.getSaveCard().isVisible());
}

TEST (PresetBrowserFlow, TheLibrarysFailuresAreShownAsTheyCome)
{
    BrowserWorld world;
    const auto gone = world.library.addPreset ("Gone Missing");
    const auto taken = world.library.addPreset ("Taken Away");
    world.library.addPreset ("Stays");
    Shown s (world);

    // A file removed since the scan: the read error, in the error colour, and no host call.
    fs::remove (gone);
    s.clickRow ("Gone Missing");
    world.host.clearCalls();
    s.input.key (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (world.host.describeCalls(), "");
    EXPECT_EQ (s.browser.getStatusLineText(), "could not read " + juce::String (gone));
    EXPECT_TRUE (s.browser.isStatusLineAnError());
    EXPECT_TRUE (world.loadedPaths.empty());
    EXPECT_FALSE (s.browser.getCurrentPreset().has_value());

    // Another instance deletes the preset between the two presses.
    s.clickRow ("Taken Away");
    s.click (B::deleteButton);
    ASSERT_TRUE (world.settle());
    std::string error;
    ASSERT_TRUE (world.library->deletePreset (taken, error));
    s.click (B::deleteButton);
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (s.browser.getStatusLineText(), "preset is not in the index");
    EXPECT_TRUE (s.browser.isStatusLineAnError());

    // An update of a preset deleted meanwhile: the card keeps the library's text, and the
    // status line stays as it was.
    ASSERT_TRUE (world.settle());
    s.clickRow ("Stays");
    s.click (B::editButton);
    ASSERT_TRUE (s.browser.getSaveCard().isVisible());
    ASSERT_TRUE (world.library->deletePreset (userFile (world, "Stays"), error));
    s.input.click (s.browser.getSaveCard().getSaveButton());
    ASSERT_TRUE (world.settle());
    EXPECT_TRUE (s.browser.getSaveCard().isVisible());
    EXPECT_EQ (s.browser.getSaveCard().getNotice(), "preset is not in the index");
    EXPECT_EQ (s.browser.getSaveCard().getSaveButton().getButtonText(), "UPDATE");
    EXPECT_EQ (s.browser.getStatusLineText(), "preset is not in the index");   // still the delete's message
}

TEST (PresetBrowserFlow, AnEmptyNameIsSavedAndUpdatedAsUntitled)
{
    BrowserWorld world;
    Shown s (world);
    auto& card = s.browser.getSaveCard();

    s.click (B::saveButton);
    s.input.type ("   ");
    s.input.key (shiftReturn);
    ASSERT_TRUE (world.settle());
    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (s.browser.getStatusLineText(), "Saved Untitled");
    EXPECT_TRUE (fs::exists (userFile (world, "Untitled")));
    ASSERT_TRUE (world.settle());

    s.click (B::editButton);
    ASSERT_TRUE (card.isVisible());
    s.input.key (juce::KeyPress (juce::KeyPress::deleteKey));    // the selected name goes
    EXPECT_TRUE (card.getNameField().isEmpty());
    s.input.click (card.getSaveButton());
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (s.browser.getStatusLineText(), "Updated Untitled");
}

TEST (PresetBrowserFlow, TheCardsKeysAndTheBackdropCloseInTurn)
{
    BrowserWorld world;
    world.library.addPreset ("One");
    Shown s (world);
    auto& card = s.browser.getSaveCard();

    // Return moves on to the next field and saves nothing; Escape cancels.
    s.click (B::saveButton);
    s.input.type ("Two");
    s.input.key (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (card.getAuthorField().hasKeyboardFocus (false));
    EXPECT_TRUE (card.isVisible());
    s.input.key (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (card.isVisible());
    EXPECT_TRUE (s.browser.getSearchBox().hasKeyboardFocus (false));
    EXPECT_FALSE (fs::exists (userFile (world, "Two")));

    // A click on the backdrop closes the card first, the panel only with a second click.
    s.click (B::saveButton);
    s.input.click (s.browser, { 3.0f, 3.0f });
    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (world.closeRequests, 0);
    s.input.click (s.browser, { 3.0f, 3.0f });
    EXPECT_EQ (world.closeRequests, 1);

    // CANCEL, then CLOSE.
    s.click (B::saveButton);
    s.input.click (card.getCancelButton());
    EXPECT_FALSE (card.isVisible());
    s.click (B::closeButton);
    EXPECT_EQ (world.closeRequests, 2);
    s.input.key (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (world.closeRequests, 3);
}

//==============================================================================
// The faults: a confirmation belongs to what it was given for, and REVEAL runs no shell.

TEST (PresetBrowserFaults, ChangingTheSelectionDisarmsTheDeleteConfirmation)
{
    BrowserWorld world;
    world.library.addPreset ("Keep Me");
    world.library.addPreset ("Lose Me");
    Shown s (world);

    s.clickRow ("Lose Me");
    s.click (B::deleteButton);
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (s.browser.getButton (B::deleteButton).getButtonText(), "CONFIRM DELETE");

    // Another row by the keyboard, within the window: the second press only asks again, for it.
    s.input.key (juce::KeyPress (juce::KeyPress::upKey));
    ASSERT_EQ (world.selectedName(), "Keep Me");
    EXPECT_EQ (s.browser.getButton (B::deleteButton).getButtonText(), "DELETE");
    s.click (B::deleteButton);
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (s.browser.getStatusLineText(), "Press again to delete \"Keep Me\"");
    EXPECT_TRUE (fs::exists (userFile (world, "Keep Me")));
    EXPECT_TRUE (fs::exists (userFile (world, "Lose Me")));

    // By the mouse: the same.
    s.clickRow ("Lose Me");
    EXPECT_EQ (s.browser.getButton (B::deleteButton).getButtonText(), "DELETE");
    s.click (B::deleteButton);
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (s.browser.getStatusLineText(), "Press again to delete \"Lose Me\"");
    EXPECT_TRUE (fs::exists (userFile (world, "Keep Me")));

    // A re-query that keeps the selection on the same preset keeps the confirmation.
    world.library.addPreset ("Another");
    ASSERT_TRUE (world.settle());
    ASSERT_EQ (world.selectedName(), "Lose Me");
    EXPECT_EQ (s.browser.getButton (B::deleteButton).getButtonText(), "CONFIRM DELETE");
    s.click (B::deleteButton);
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (s.browser.getStatusLineText(), "Deleted Lose Me");
    EXPECT_FALSE (fs::exists (userFile (world, "Lose Me")));
    EXPECT_TRUE (fs::exists (userFile (world, "Keep Me")));
}

TEST (PresetBrowserFaults, EditingTheNameDisarmsTheOverwriteConfirmation)
{
    BrowserWorld world;
    world.library.addPreset ("First", {}, {}, { 1 });
    world.library.addPreset ("Second", {}, {}, { 2 });
    Shown s (world);
    auto& card = s.browser.getSaveCard();
    world.host.state = { 3 };

    s.click (B::saveButton);
    s.input.type ("First");
    s.input.click (card.getSaveButton());
    ASSERT_TRUE (world.settle());
    ASSERT_EQ (card.getSaveButton().getButtonText(), "OVERWRITE");

    // The name changed to another preset's: that one is not overwritten unasked.
    retype (s, card.getNameField(), "Second");
    EXPECT_EQ (card.getSaveButton().getButtonText(), "SAVE");
    EXPECT_TRUE (card.getNotice().isEmpty());
    s.input.click (card.getSaveButton());
    ASSERT_TRUE (world.settle());
    EXPECT_TRUE (card.isVisible());
    EXPECT_EQ (card.getNotice(), "a preset named \"Second\" already exists");
    EXPECT_EQ (world.library->loadPreset (userFile (world, "Second")).file.data, (std::vector<std::uint8_t> { 2 }));
    pemo::test::saveScreenshot (pemo::test::paintComponent (s.browser), "preset-save-card-overwrite");

    // Back to the refused name: it must be refused again before it is overwritten.
    retype (s, card.getNameField(), "First");
    EXPECT_EQ (card.getSaveButton().getButtonText(), "SAVE");
    s.input.click (card.getSaveButton());
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (card.getSaveButton().getButtonText(), "OVERWRITE");
    EXPECT_EQ (world.library->loadPreset (userFile (world, "First")).file.data, (std::vector<std::uint8_t> { 1 }));

    // Another field edited: the confirmation stays, and OVERWRITE replaces "First".
    s.input.click (card.getDescriptionField());
    s.input.type ("now with a description");
    EXPECT_EQ (card.getSaveButton().getButtonText(), "OVERWRITE");
    s.input.click (card.getSaveButton());
    ASSERT_TRUE (world.settle());
    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (s.browser.getStatusLineText(), "Saved First");
    EXPECT_EQ (world.library->loadPreset (userFile (world, "First")).file.data, (std::vector<std::uint8_t> { 3 }));
    EXPECT_EQ (world.library->loadPreset (userFile (world, "Second")).file.data, (std::vector<std::uint8_t> { 2 }));

    // The edit card's rename onto an existing preset: the same rule.
    ASSERT_TRUE (world.settle());
    s.clickRow ("First");
    s.click (B::editButton);
    s.input.type ("Second");
    s.input.click (card.getSaveButton());
    ASSERT_TRUE (world.settle());
    ASSERT_EQ (card.getSaveButton().getButtonText(), "OVERWRITE");
    pemo::test::saveScreenshot (pemo::test::paintComponent (s.browser), "preset-edit-card-overwrite");
    s.input.type ("!");
    EXPECT_EQ (card.getSaveButton().getButtonText(), "UPDATE");
    s.input.key (shiftReturn);
    ASSERT_TRUE (world.settle());
    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (s.browser.getStatusLineText(), "Updated Second!");
    EXPECT_EQ (world.library->loadPreset (userFile (world, "Second")).file.data, (std::vector<std::uint8_t> { 2 }));
    EXPECT_EQ (world.library->loadPreset (userFile (world, "Second!")).file.data, (std::vector<std::uint8_t> { 3 }));
}

TEST (PresetBrowserFaults, TagChipsRemovedByTheirOwnClickThroughTheWindow)
{
    BrowserWorld world;
    world.library.addPreset ("Lone", { "Only" });
    world.library.addPreset ("Other", { "Else" });
    Shown s (world);

    // Clicked through the window: the flow chip's click filters every other chip away, the row
    // chip's click brings them back, rebuilt with the rows once the click has returned (that
    // nothing goes inside the click itself: PresetBrowserSearch).
    s.input.click (s.filterChip ("Only"));
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (world.listedNames(), (std::vector<std::string> { "Lone" }));
    EXPECT_EQ (world.chipTexts(), "Only 1");

    auto* row = s.browser.getRowComponent (0);
    ASSERT_NE (row, nullptr);
    ASSERT_EQ (row->getNumChips(), 1);
    s.input.click (*row->getChip (0));
    ASSERT_TRUE (world.settle());
    EXPECT_TRUE (s.browser.getListState().selectedTags.empty());
    EXPECT_EQ (world.listedNames(), (std::vector<std::string> { "Lone", "Other" }));
    EXPECT_EQ (world.chipTexts(), "Else 1, Only 1");
}

//==============================================================================
using pemo::test::HeldFileSystem;

TEST (PresetBrowserFlow, ASaveIsWrittenOnceAndNotLostWhenTheBrowserCloses)
{
    HeldFileSystem files;
    BrowserWorld world (1000, 700, &files);
    {
        Shown s (world);
        auto& card = s.browser.getSaveCard();

        // While the file is being written the card stays as it is, and a second press writes
        // nothing more.
        s.click (B::saveButton);
        s.input.type ("Held Up");
        files.hold ("Held Up");
        s.input.click (card.getSaveButton());
        ASSERT_TRUE (files.waitUntilHeld());
        EXPECT_TRUE (card.isVisible());
        EXPECT_TRUE (s.browser.isWaitingForResults());
        world.host.clearCalls();
        s.input.click (card.getSaveButton());
        EXPECT_EQ (world.host.describeCalls(), "");
        files.release();
        ASSERT_TRUE (world.settle());
        EXPECT_FALSE (card.isVisible());
        EXPECT_EQ (s.browser.getStatusLineText(), "Saved Held Up");
        EXPECT_EQ (world.host.describeCalls(), "setDefaultAuthor()");
        EXPECT_EQ (world.listedNames(), (std::vector<std::string> { "Held Up" }));

        // Closed while the next one is being written: it is written all the same.
        s.click (B::saveButton);
        s.input.type ("Closed Meanwhile");
        files.hold ("Closed Meanwhile");
        s.input.click (card.getSaveButton());
        ASSERT_TRUE (files.waitUntilHeld());
    }
    std::thread releaser ([&files]
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        files.release();
    });
    world.browser.reset();
    releaser.join();
    EXPECT_TRUE (fs::exists (userFile (world, "Closed Meanwhile")));
    EXPECT_TRUE (world.library->findByPath (userFile (world, "Closed Meanwhile")).has_value());
}

TEST (PresetBrowserFlow, TheSummaryShowsTheScanAndItsLastError)
{
    HeldFileSystem files;
    BrowserWorld world (1000, 700, &files);
    for (const char* name : { "Alpha", "Beta", "Gamma" })
        world.library.addPreset (name, { "Tag" });
    const fs::path user (world.library->configuration().userFolder);
    fs::create_directories (user / "Zz Held");
    std::ofstream (user / "Broken.pmskivpreset") << "not a preset at all";
    Shown s (world);
    EXPECT_EQ (s.browser.getStatusLineText(), "3 presets");

    // While the sync runs: its running count.
    files.hold ("Zz Held");
    world.library->startRescan();
    ASSERT_TRUE (files.waitUntilHeld());
    s.browser.poll();
    const auto seen = world.library->scanStatus().filesSeen;
    ASSERT_TRUE (world.library->scanStatus().scanning);
    EXPECT_EQ (s.browser.getStatusLineText(), utf8 ("Scanning\xe2\x80\xa6  ") + juce::String (seen) + " found");
    s.browser.setSearchText ("alp");
    world.advance (200);
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (s.browser.getStatusLineText(), utf8 ("Scanning\xe2\x80\xa6  ") + juce::String (seen) + utf8 (" found  \xc2\xb7  1 shown"));

    // Once it has ended: the total again, and the last error of the run.
    files.release();
    for (int i = 0; i < 6000 && world.library->scanStatus().scanning; ++i)
        juce::Thread::sleep (5);
    ASSERT_TRUE (world.settle());
    const auto error = world.library->scanStatus().lastError;
    ASSERT_FALSE (error.empty());
    EXPECT_EQ (s.browser.getStatusLineText(), utf8 ("3 presets  \xc2\xb7  1 shown  \xc2\xb7  ") + juce::String (error));
    s.browser.setSearchText ("");
    world.advance (200);
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (s.browser.getStatusLineText(), utf8 ("3 presets  \xc2\xb7  ") + juce::String (error));
}

// Many damaged files: the summary says how many, before the last one's text (whose path the
// line may cut); one alone reads as it always did.
TEST (PresetBrowserFlow, TheSummaryCountsTheErrorsOfTheLastRun)
{
    BrowserWorld world (1000, 700);
    world.library.addPreset ("Alpha");
    const fs::path user (world.library->configuration().userFolder);
    for (int i = 0; i < 255; ++i)
        std::ofstream (user / ("Broken " + std::to_string (i) + ".pmskivpreset")) << "not a preset at all";
    syncFolders (world);
    Shown s (world);
    const auto error = juce::String (world.library->scanStatus().lastError);
    ASSERT_TRUE (error.startsWith ("not a preset: "));
    EXPECT_EQ (s.browser.getStatusLineText(), utf8 ("1 preset  \xc2\xb7  255 errors, the last: ") + error);

    for (int i = 1; i < 255; ++i)
        fs::remove (user / ("Broken " + std::to_string (i) + ".pmskivpreset"));
    syncFolders (world);
    s.browser.poll();
    EXPECT_EQ (s.browser.getStatusLineText(), utf8 ("1 preset  \xc2\xb7  not a preset: ") + juce::String ((user / "Broken 0.pmskivpreset").string()));
}
