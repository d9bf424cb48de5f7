// What the preset browser's buttons and keys do: load, save, edit, delete, reveal, close.
#include "PresetBrowserParts.h"

#include "HostedPresetActions.h"

namespace pemo::ui::presets
{
namespace
{
constexpr juce::int64 deleteWindowMs = 3000;

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

juce::String quoted (const std::string& text)
{
    return "\"" + fromUtf8 (text) + "\"";
}
} // namespace

void PresetBrowser::loadSelected()
{
    const auto row = selectedRowCopy();
    if (! row)
    {
        setStatus ("Nothing selected", true);
        return;
    }

    // The file is read without the index: no query stands in the way.
    const auto result = loadIntoHost (*library, *host, row->path);
    if (! result.succeeded)
    {
        setStatus (fromUtf8 (result.error), true);
        return;
    }
    currentPreset = *row;
    setStatus ("Loaded " + fromUtf8 (result.file.name), false);
    if (onPresetLoaded)
        onPresetLoaded (*row);
}

void PresetBrowser::openSaveCard()
{
    saveCard->open (SaveCard::saveMode, saveCardPrefill (*host, currentPreset), {});
}

void PresetBrowser::editSelected()
{
    const auto row = selectedRowCopy();
    if (! row)
    {
        setStatus ("Select a preset to edit", true);
        return;
    }
    if (row->is_factory)
    {
        setStatus ("Factory presets cannot be edited", true);
        return;
    }

    pemo::db::PresetInfo info;
    info.name = row->name;
    info.author = row->author;
    info.description = row->description;
    info.tags = row->tags;
    saveCard->open (SaveCard::editMode, info, row->path);
}

void PresetBrowser::commitSaveCard()
{
    const bool editing = saveCard->getMode() == SaveCard::editMode;
    const auto editedPath = saveCard->getEditedPath();
    const bool overwrite = saveCard->isOverwriteArmed();
    const auto info = saveCard->collect();

    pemo::db::SaveResult result;
    std::optional<pemo::db::PresetRow> saved;
    {
        // A query of the list must not hold the library up.
        const PresetQueryWorker::Pause pause (*queries);
        result = editing ? updatePresetDetails (*library, *host, editedPath, info, overwrite)
                         : saveHostState (*library, *host, info, overwrite);
        if (result.succeeded && currentPreset && (! editing || currentPreset->path == editedPath))
            saved = library->findByPath (result.path);
    }

    if (! result.succeeded)
    {
        saveCard->setNotice (fromUtf8 (result.error), result.alreadyExists);
        return;
    }

    saveCard->setVisible (false);
    if (saved)
        currentPreset = std::move (saved);
    state.pending = true;
    state.dueAt = 0;
    selectAfterResults = result.path;
    refresh();
    setStatus ((editing ? "Updated " : "Saved ") + (info.name.empty() ? juce::String ("Untitled") : fromUtf8 (info.name)), false);
    focusSearch();
}

void PresetBrowser::deleteSelected()
{
    const auto row = selectedRowCopy();
    if (! row)
    {
        setStatus ("Nothing selected", true);
        return;
    }
    if (row->is_factory)
    {
        setStatus ("Factory presets cannot be deleted", true);
        return;
    }

    const auto time = now();
    if (deleteArmedUntil != 0 && time <= deleteArmedUntil && row->path == deleteArmedPath)
    {
        disarmDelete();
        std::string error;
        bool deleted = false;
        {
            const PresetQueryWorker::Pause pause (*queries);
            deleted = library->deletePreset (row->path, error);
        }
        if (! deleted)
        {
            setStatus (fromUtf8 (error), true);
            return;
        }
        setStatus ("Deleted " + fromUtf8 (row->name), false);
        state.pending = true;
        state.dueAt = 0;
        refresh();
        focusSearch();
        return;
    }

    // The confirmation belongs to this preset: selecting another one takes it back.
    deleteArmedUntil = time + deleteWindowMs;
    deleteArmedPath = row->path;
    buttons[deleteButton].setButtonText ("CONFIRM DELETE");
    resized();
    setStatus ("Press again to delete " + quoted (row->name), false);
}

void PresetBrowser::disarmDelete()
{
    const bool wasArmed = deleteArmedUntil != 0 || buttons[deleteButton].getButtonText() != "DELETE";
    deleteArmedUntil = 0;
    deleteArmedPath.clear();
    if (! wasArmed)
        return;
    buttons[deleteButton].setButtonText ("DELETE");
    resized();
}

void PresetBrowser::revealSelected()
{
    const auto row = selectedRowCopy();
    if (! row)
    {
        setStatus ("Nothing selected", true);
        return;
    }
    const auto folder = juce::File (fromUtf8 (row->path)).getParentDirectory().getFullPathName().toStdString();
    if (! openFolder || ! openFolder (folder))
        setStatus ("Could not open " + fromUtf8 (folder), true);
}

void PresetBrowser::closeOrCancel()
{
    if (saveCard->isVisible())
    {
        saveCard->setVisible (false);
        focusSearch();
        return;
    }
    if (onCloseRequested)
        onCloseRequested();
}
} // namespace pemo::ui::presets
