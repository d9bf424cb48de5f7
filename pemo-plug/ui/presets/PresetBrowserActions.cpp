// What the preset browser's buttons and keys do: load, save, edit, delete, reveal, close.
#include "PresetBrowserParts.h"

#include "HostedPresetActions.h"

namespace pemo::ui::presets
{
namespace
{
// How long the delete confirmation stays armed, end included: armed at 10000 ms, a second press at
// 13000 still deletes and one at 13001 does not.
constexpr juce::int64 deleteWindowMs = 3000;

// The bytes are decoded as UTF-8 with an explicit length; the juce::String constructor for a plain
// char pointer expects ASCII.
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
    auto row = selectedRowCopy();
    if (! row)
    {
        setStatus ("Nothing selected", true);
        return;
    }

    // The file is read without the index: no query stands in the way. The row has the tags
    // already; the file's are left out (there may be hundreds of thousands).
    const auto result = loadIntoHost (*library, *host, row->path, pemo::db::FileTags::leftOut);
    // A failed load leaves currentPreset as it was and tells the owner nothing; only the status
    // line changes.
    if (! result.succeeded)
    {
        setStatus (fromUtf8 (result.error), true);
        return;
    }
    // Moved, not copied: a row may carry hundreds of thousands of tags.
    currentPreset = std::move (row);
    // The name comes from the file just read, not from the row, which has been moved from and must
    // not be used below.
    setStatus ("Loaded " + fromUtf8 (result.file.name), false);
    if (onPresetLoaded)
        onPresetLoaded (*currentPreset);
}

// Prefilled from the host and the current preset, not from the row selected in the list. The
// edited path stays empty in save mode.
void PresetBrowser::openSaveCard()
{
    saveCard->open (SaveCard::saveMode, saveCardPrefill (*host, currentPreset), {});
}

void PresetBrowser::editSelected()
{
    // Read in place: its tags are copied once, into the card, and may be hundreds of thousands.
    const auto* row = state.selectedRow();
    if (row == nullptr)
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
    // The path, not the name, tells the commit which file to update, so the name can be changed in
    // the card.
    const auto path = row->path;
    saveCard->open (SaveCard::editMode, std::move (info), path);
}

void PresetBrowser::commitSaveCard()
{
    // One commit at a time: a second press while the first is written changes nothing.
    if (changesInFlight > 0)
        return;

    // Everything the write needs is copied out of the card now, since the card may be closed while
    // the worker is still writing.
    CommitRequest commit;
    commit.editing = saveCard->getMode() == SaveCard::editMode;
    commit.editedPath = saveCard->getEditedPath();
    commit.overwrite = saveCard->isOverwriteArmed();
    commit.info = saveCard->collect();
    // A new save replaces the current preset only if there is one already. An edit does so only
    // for the current preset itself: with A current, editing B leaves A in place.
    commit.lookUpSaved = currentPreset && (! commit.editing || currentPreset->path == commit.editedPath);
    // The host is asked here, on the message thread; the library writes on the worker.
    std::optional<pemo::db::PresetFile> file;
    // When editing, file stays empty; the worker dereferences it only in the save branch.
    if (! commit.editing)
        file = presetFileFromHost (*host, commit.info);

    // The outer function runs on the worker and uses only its own copies and the library pointer.
    // Whatever touches the browser belongs in the function it returns, which runs on the message
    // thread.
    runChange ([this, commit, file = std::move (file), lib = library]() -> std::function<void()>
    {
        auto result = commit.editing ? lib->updatePreset (commit.editedPath, commit.info, commit.overwrite)
                                     : lib->saveUserPreset (*file, commit.overwrite);
        std::optional<pemo::db::PresetRow> saved;
        if (result.succeeded && commit.lookUpSaved)
            saved = lib->findByPath (result.path);
        return [this, commit, result = std::move (result), saved = std::move (saved)]() mutable
        {
            finishCommit (commit, result, std::move (saved));
        };
    });
}

void PresetBrowser::finishCommit (const CommitRequest& commit, const pemo::db::SaveResult& result,
                                  std::optional<pemo::db::PresetRow> saved)
{
    // On failure the card stays open with its fields, and neither the list nor the current preset
    // changes.
    if (! result.succeeded)
    {
        if (saveCard->isVisible())
            saveCard->setNotice (fromUtf8 (result.error), result.alreadyExists);
        else
            setStatus (fromUtf8 (result.error), true);   // the card was closed meanwhile
        return;
    }

    saveCard->setVisible (false);
    host->setDefaultAuthor (commit.info.author);
    if (saved)
        currentPreset = std::move (saved);
    state.pending = true;
    state.dueAt = 0;
    // Set before the query is asked, so that its results can select the saved preset once they
    // list it.
    selectAfterResults = result.path;
    refresh();
    setStatus ((commit.editing ? "Updated " : "Saved ")
                   + (commit.info.name.empty() ? juce::String ("Untitled") : fromUtf8 (commit.info.name)),
               false);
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
    // While a change is being written a press neither deletes nor arms the confirmation.
    if (changesInFlight > 0)
        return;

    const auto time = now();
    // Deletes only if armed, still within the window, and for this same preset; otherwise the
    // press arms the confirmation anew.
    if (deleteArmedUntil != 0 && time <= deleteArmedUntil && row->path == deleteArmedPath)
    {
        // Disarmed before the write starts, so a further press has to begin a new confirmation.
        disarmDelete();
        runChange ([this, path = row->path, name = row->name, lib = library]() -> std::function<void()>
        {
            std::string error;
            const bool deleted = lib->deletePreset (path, error);
            return [this, deleted, error, name]
            {
                if (! deleted)
                {
                    setStatus (fromUtf8 (error), true);
                    return;
                }
                setStatus ("Deleted " + fromUtf8 (name), false);
                state.pending = true;
                state.dueAt = 0;
                refresh();
                focusSearch();
            };
        });
        return;
    }

    // The confirmation belongs to this preset: selecting another one takes it back.
    deleteArmedUntil = time + deleteWindowMs;
    deleteArmedPath = row->path;
    buttons[deleteButton].setButtonText ("CONFIRM DELETE");
    // The button's label has changed, so the buttons are laid out again.
    resized();
    setStatus ("Press again to delete " + quoted (row->name), false);
}

void PresetBrowser::runChange (PresetQueryWorker::Change change)
{
    // Counted up here and down in the follow-up, both on the message thread, so a plain int is
    // enough.
    ++changesInFlight;
    queries->submitChange ([change = std::move (change), this]() -> std::function<void()>
    {
        auto followUp = change();
        return [this, followUp = std::move (followUp)]
        {
            // Counted down before the follow-up runs, so that anything it calls already sees this
            // change as finished.
            --changesInFlight;
            if (followUp)
                followUp();
        };
    });
}

void PresetBrowser::disarmDelete()
{
    // The label is checked as well as the time, so a leftover "CONFIRM DELETE" is put back too.
    // With nothing armed, no layout is done.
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
    // The folder is the parent of the preset's file: "/a/b/c" gives "/a/b".
    const auto folder = juce::File (fromUtf8 (row->path)).getParentDirectory().getFullPathName().toStdString();
    if (! openFolder || ! openFolder (folder))
        setStatus ("Could not open " + fromUtf8 (folder), true);
}

void PresetBrowser::closeOrCancel()
{
    // The first request only hides the save card; the next one closes the panel. A write already
    // under way is not cancelled, and finishCommit then reports a failure in the status line.
    if (saveCard->isVisible())
    {
        saveCard->setVisible (false);
        focusSearch();
        return;
    }
    // The owner destroys the browser on this request, so no member may be used after the call.
    if (onCloseRequested)
        onCloseRequested();
}
} // namespace pemo::ui::presets
