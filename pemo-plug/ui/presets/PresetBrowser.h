#pragma once

#include "BrowserColours.h"
#include "ChipLookAndFeel.h"
#include "ListState.h"
#include "PresetHost.h"
#include "PresetLibrary.h"
#include "PresetQueryWorker.h"

#include "ButtonPopAnimation.h"
#include "NeoLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pemo::ui::presets
{
// The preset panel the editor lays over its whole area: a dimmed backdrop, and in one panel a
// header with title and subtitle, the search box and tag filter chips, the list of the
// product's presets (name, author, tag chips, a "FACTORY" badge), a status line, the buttons
// "SAVE", "EDIT", "REVEAL", "DELETE" and "CLOSE", and on demand the save card over the panel.
//
// It reads presets only through the library and reaches the plug-in only through the host,
// both held by plain pointers (they outlive the browser). Message thread only; its queries run
// on a worker thread of their own and their results come back as a message, so the message
// thread never waits for the index, however large, nor for the folder sync. Saves, updates
// and deletes are written on the same thread, before any query, and finish here once written;
// the host is asked and told only here. Loading reads the file without the index, here.
//
// The owner creates it when the presets are opened, sets onCloseRequested and onPresetLoaded,
// calls setColours and setTagPalette, adds it with its full bounds, calls focusSearch, calls
// poll from its 30 Hz timer, and destroys it when onCloseRequested asks.
class PresetBrowser : public juce::Component,
                      public juce::ListBoxModel,
                      public BrowserColours      // the colour ids: PresetBrowser::accentColourId, ...
{
public:
    class SearchBox;
    class ChipFlow;
    class RowComponent;
    class SaveCard;

    static constexpr int automaticLayout = 0;
    static constexpr int stackedLayout = 1;
    static constexpr int sideBySideLayout = 2;

    // The five buttons, in order everywhere.
    enum ButtonIndex
    {
        saveButton,
        editButton,
        revealButton,
        deleteButton,
        closeButton
    };

    PresetBrowser (pemo::db::PresetLibrary& library, PresetHost& host, const juce::String& title, const juce::String& subtitle);
    ~PresetBrowser() override;

    // Set by the owner; each is called only when set. onCloseRequested: the user asked to close
    // the panel (the owner destroys it). onPresetLoaded: a preset from the list was applied.
    std::function<void()> onCloseRequested;
    std::function<void (const pemo::db::PresetRow&)> onPresetLoaded;

    // How "REVEAL" shows the folder of the selected preset: the desktop's file manager
    // (pemo::ui::openWithSystem) unless replaced; false when it could not.
    std::function<bool (const std::string& folder)> openFolder;
    // Wall-clock milliseconds, which the search pause, the status messages and the delete
    // confirmation count in: juce::Time::currentTimeMillis unless replaced (tests drive it).
    std::function<juce::int64()> clock;

    // One step of the owner's 30 Hz timer: expiries, the folder sync's progress, and a query
    // when something changed. Asks nothing of the library while nothing changed.
    void poll();
    // Gives the search box the keys; while the save card is shown its fields keep them.
    void focusSearch();
    // The preset bar's save icon: the row (when given) becomes the current preset, then the save
    // card opens in save mode.
    void openSaveCardFor (std::optional<pemo::db::PresetRow> row);

    void setColours (const BrowserColourSet& colours);
    void resetColours();
    static BrowserColourSet defaultColours();
    // Tag chips take their colours from the palette by the tag's hash; empty: the theme's chip
    // colours.
    void setTagPalette (std::vector<juce::Colour> palette);
    std::optional<juce::Colour> tagColourFor (const std::string& tag) const;

    // As if typed.
    void setSearchText (const juce::String& text);
    // automaticLayout, stackedLayout or sideBySideLayout.
    void setLayoutMode (int mode);
    // Side by side in a short, wide editor (automatic), or as the layout mode says.
    bool useSideBySide() const;
    juce::Rectangle<int> panelBounds() const;

    // What the owner, and tests, may look at.
    const ListState& getListState() const noexcept { return state; }
    const std::optional<pemo::db::PresetRow>& getCurrentPreset() const noexcept { return currentPreset; }
    // A query is asked and its result has not arrived yet, or a save, update or delete is
    // still being written.
    bool isWaitingForResults() const;
    // Queries asked since construction.
    int getQueriesAsked() const noexcept { return queriesAsked; }
    // The status line's text as drawn now, and whether it is drawn as an error.
    juce::String getStatusLineText() const;
    bool isStatusLineAnError() const;
    juce::Rectangle<int> getStatusArea() const noexcept { return statusArea; }
    juce::Rectangle<int> getChipBand() const noexcept { return chipBand; }
    juce::Rectangle<int> getDivider() const noexcept { return divider; }
    SearchBox& getSearchBox() noexcept { return *searchBox; }
    ChipFlow& getChipFlow() noexcept { return *chipFlow; }
    juce::Viewport& getChipViewport() noexcept { return chipViewport; }
    juce::ListBox& getList() noexcept { return list; }
    juce::TextButton& getButton (ButtonIndex index) noexcept { return buttons[(size_t) index]; }
    SaveCard& getSaveCard() noexcept { return *saveCard; }
    // The row component the list shows for a row, when it is on screen.
    RowComponent* getRowComponent (int row) const;

    // juce::Component
    void mouseDown (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void colourChanged() override;

    // juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;

private:
    struct ResultDelivery : juce::AsyncUpdater
    {
        std::function<void()> deliver;
        void handleAsyncUpdate() override { deliver(); }
    };

    juce::int64 now() const;

    // Queries and their results
    void refresh();
    void refreshIfStale (juce::int64 time);
    void takeResults();
    void searchTextChanged();
    void toggleTagFilter (const std::string& tag);
    std::vector<std::string> allTagNames() const { return allTags; }

    // Selection
    void moveSelection (int delta);
    void syncListSelection();
    std::optional<pemo::db::PresetRow> selectedRowCopy() const;
    // A confirmation armed for one preset ends when another one is selected.
    void selectionMayHaveChanged();

    // Actions (PresetBrowserActions.cpp)
    void loadSelected();
    void openSaveCard();
    void editSelected();
    // What a commit of the save card asked for, carried to its end on the message thread.
    struct CommitRequest
    {
        bool editing = false;
        std::string editedPath;
        bool overwrite = false;
        pemo::db::PresetInfo info;
        bool lookUpSaved = false;          // the saved file becomes the current preset
    };
    void commitSaveCard();
    void finishCommit (const CommitRequest& commit, const pemo::db::SaveResult& result,
                       std::optional<pemo::db::PresetRow> saved);
    void deleteSelected();
    // Runs a save, update or delete on the worker; what it returns follows on this thread.
    void runChange (PresetQueryWorker::Change change);
    void revealSelected();
    void closeOrCancel();
    void disarmDelete();

    // Status line
    void setStatus (const juce::String& text, bool isError);
    juce::String statusSummary() const;

    // Layout and style (PresetBrowserLayout.cpp)
    void layoutStacked (juce::Rectangle<int> p);
    void layoutSideBySide (juce::Rectangle<int> p);
    void restyle();

    pemo::db::PresetLibrary* library;
    PresetHost* host;
    juce::String title, subtitle;
    ListState state;
    pemo::ui::NeoLookAndFeel lookAndFeel;
    ChipLookAndFeel chipLookAndFeel;
    std::vector<juce::Colour> tagPalette;
    std::unique_ptr<SearchBox> searchBox;
    juce::Viewport chipViewport;
    std::unique_ptr<ChipFlow> chipFlow;
    juce::ListBox list;
    std::array<juce::TextButton, 5> buttons;
    std::unique_ptr<SaveCard> saveCard;
    std::vector<std::unique_ptr<pemo::ui::ButtonPopAnimation>> popAnimations;
    int layoutMode = automaticLayout;
    juce::Rectangle<int> statusArea, chipBand, divider;
    juce::String statusText;
    bool statusIsError = false;
    juce::int64 statusUntil = 0;
    juce::int64 deleteArmedUntil = 0;
    std::string deleteArmedPath;           // the preset the confirmation was armed for
    std::optional<pemo::db::PresetRow> currentPreset;
    bool syncingSelection = false;
    bool lastScanning = false;
    std::int64_t lastScanCount = 0;
    std::int64_t totalCount = 0;

    // The queries on their own thread: the delivery outlives the worker that triggers it.
    ResultDelivery delivery;
    std::unique_ptr<PresetQueryWorker> queries;
    std::uint64_t latestTicket = 0;        // of the newest query asked; 0 before the first
    std::int64_t askedGeneration = 0;      // the change counter the newest query was asked at
    int queriesAsked = 0;
    int changesInFlight = 0;               // submitted, and not finished on this thread yet
    std::optional<std::string> selectAfterResults; // a saved preset's path, selected once listed
    std::vector<std::string> allTags;      // the library's most used tags, for the save card
    std::int64_t allTagsGeneration = -1;
    bool settingColours = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
} // namespace pemo::ui::presets
