// The editor's side of the presets: the browser over the window, the preset bar's save icon,
// and which preset this instance shows as its current one.
#include "PemoSkivEditor.h"

#include "PluginInfo.h"

namespace
{
bool sameShownPreset (const std::optional<pemo::db::PresetRow>& a, const std::optional<pemo::db::PresetRow>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return ! a.has_value() || (a->path == b->path && a->name == b->name && a->author == b->author);
}
} // namespace

void PemoSkivEditor::togglePresetPanel()
{
    if (presetBrowser != nullptr)
    {
        // Called from inside the browser as well (its CLOSE, Escape, a click beside the panel):
        // nothing of the browser is touched once it is gone.
        removeChildComponent (presetBrowser.get());
        presetBrowser.reset();
        browserPresetSeen.reset();
        if (isShowing())
            grabKeyboardFocus();
        return;
    }

    // Closing the themes panel offers a waiting update notice again; it would come up under
    // the browser, so it waits until the browser closes.
    openingPresetBrowser = true;
    if (themePanel != nullptr)
        toggleThemePanel();

    presetBrowser = std::make_unique<pemo::ui::presets::PresetBrowser> (presets.library, processor.getPresetHost(),
                                                                         "PRESETS", skiv::info::productName);
    presetBrowser->setColours (PemoSkivLookAndFeel::presetBrowserColours (PemoSkivLookAndFeel::bandColour (selectedBand)));
    presetBrowser->setTagPalette (PemoSkivLookAndFeel::presetTagColours());
    presetBrowser->onCloseRequested = [this] { togglePresetPanel(); };
    presetBrowser->onPresetLoaded = [this] (const pemo::db::PresetRow& row) { adoptBrowserPreset (row); };
    browserPresetSeen = presetBrowser->getCurrentPreset();
    openingPresetBrowser = false;

    addAndMakeVisible (*presetBrowser);
    presetBrowser->setBounds (getLocalBounds());
    presetBrowser->focusSearch();
}

void PemoSkivEditor::openPresetSave (std::optional<pemo::db::PresetRow> row)
{
    if (presetBrowser == nullptr)
        togglePresetPanel();
    if (presetBrowser == nullptr)
        return;
    // The row shown since the editor opened came without its tags; the card offers them.
    if (row.has_value() && row->path == shownWithoutTags)
        if (auto full = presets.library.findByPath (row->path))
            row->tags = std::move (full->tags);
    presetBrowser->openSaveCardFor (std::move (row));
    // The row handed in is the bar's own: nothing to adopt.
    browserPresetSeen = presetBrowser->getCurrentPreset();
}

void PemoSkivEditor::adoptBrowserPreset (const pemo::db::PresetRow& row)
{
    browserPresetSeen = row;
    rememberCurrentPreset (row);
    headerBar.presetBar.setCurrentPreset (row);
}

void PemoSkivEditor::followBrowserPreset()
{
    // A load tells the editor at once (onPresetLoaded); a save or an update makes the written
    // file the browser's current preset when it finishes, which is seen here.
    const auto& current = presetBrowser->getCurrentPreset();
    if (current.has_value() && ! sameShownPreset (current, browserPresetSeen))
        adoptBrowserPreset (*current);
}

//==============================================================================
void PemoSkivEditor::showRememberedPreset()
{
    // The preset this instance loaded last, as the library knows it now; failing that (a file
    // moved or removed, a library that did not open), by the name remembered with it.
    // Read without its tags, which the bar does not show and a preset may have by the hundred
    // thousand: they are read if the save icon asks for them.
    const auto& host = processor.getPresetHost();
    if (auto row = presets.library.findByPath (host.currentPath, pemo::db::RowTags::leftOut))
    {
        shownWithoutTags = row->path;
        headerBar.presetBar.setCurrentPreset (*row);
        return;
    }
    if (host.currentName.empty())
        return;

    pemo::db::PresetRow row;
    row.path = host.currentPath;
    row.name = host.currentName;
    row.author = host.currentAuthor;
    headerBar.presetBar.setCurrentPreset (row);
}

void PemoSkivEditor::rememberCurrentPreset (const pemo::db::PresetRow& row)
{
    shownWithoutTags.clear();   // a loaded row comes with its tags
    auto& host = processor.getPresetHost();
    host.currentPath = row.path;
    host.currentName = row.name;
    host.currentAuthor = row.author;
    selectBand (activeOrMid (processor.getSelectedBand()));
}
