/*
 * Carries presets between library and host, and passes the library's result back unchanged so that
 * the caller sees why something failed. Loading goes from library to host; saving captures from
 * the host through presetFileFromHost, then writes.
 */
#include "HostedPresetActions.h"

namespace pemo::ui::presets
{
pemo::db::LoadResult loadIntoHost (const pemo::db::PresetLibrary& library, PresetHost& host, const std::string& path,
                                   pemo::db::FileTags tags)
{
    auto result = library.loadPreset (path, tags);
    if (result.succeeded)
    {
        // The pointer leads into result, which lives until this function returns, so the bytes
        // hold for the length of the call.
        host.applyState (result.file.data.data(), result.file.data.size());
        host.presetLoaded (result.file.name);
    }
    return result;
}

pemo::db::PresetFile presetFileFromHost (PresetHost& host, const pemo::db::PresetInfo& details)
{
    // Built afresh on each save; name, author, description and tags come from the card, the other
    // three fields set here from the host.
    pemo::db::PresetFile file;
    file.name = details.name;
    file.author = details.author;
    file.description = details.description;
    file.tags = details.tags;
    // Sequenced apart: the host is promised this order.
    file.product = host.productSlug();
    file.pluginVersion = host.pluginVersion();
    file.data = host.captureState();
    return file;
}

pemo::db::SaveResult saveHostState (pemo::db::PresetLibrary& library, PresetHost& host,
                                    const pemo::db::PresetInfo& details, bool overwrite)
{
    // The argument is evaluated before the library is entered, so the host is asked even when the
    // save is then refused.
    auto result = library.saveUserPreset (presetFileFromHost (host, details), overwrite);
    if (result.succeeded)
        host.setDefaultAuthor (details.author);
    return result;
}

pemo::db::SaveResult updatePresetDetails (pemo::db::PresetLibrary& library, PresetHost& host, const std::string& path,
                                          const pemo::db::PresetInfo& details, bool overwrite)
{
    // Takes only the details, so the host's current sound state cannot end up in the file.
    auto result = library.updatePreset (path, details, overwrite);
    if (result.succeeded)
        host.setDefaultAuthor (details.author);
    return result;
}

pemo::db::PresetInfo saveCardPrefill (PresetHost& host, const std::optional<pemo::db::PresetRow>& current)
{
    pemo::db::PresetInfo info;
    // Without a current preset these three fields stay as PresetInfo initialises them.
    if (current.has_value())
    {
        info.name = current->name;
        info.tags = current->tags;
        info.description = current->description;
    }
    info.author = host.defaultAuthor();
    return info;
}
} // namespace pemo::ui::presets
