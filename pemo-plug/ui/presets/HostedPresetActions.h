#pragma once

#include "PresetHost.h"
#include "PresetLibrary.h"

#include <optional>
#include <string>

namespace pemo::ui::presets
{
// The roads between the preset library and the plug-in that the browser and the preset bar
// share. Each calls the host in the order a host implementation may rely on, and not at all
// where the library fails. Message thread.

// Reads and decodes the file; when that works, hands its state to the host (applyState), then
// tells the host the name stored in the file (presetLoaded). A failed load reaches no host.
// The result carries the file's tags unless they are left out.
pemo::db::LoadResult loadIntoHost (const pemo::db::PresetLibrary& library, PresetHost& host, const std::string& path,
                                   pemo::db::FileTags tags = pemo::db::FileTags::read);

// A new preset of the host's current state with the save card's details: asks the host for
// productSlug, pluginVersion and captureState, once each, in this order.
pemo::db::PresetFile presetFileFromHost (PresetHost& host, const pemo::db::PresetInfo& details);

// Saves the host's current state as a new user preset from the save card's details: the file
// of presetFileFromHost, written by the library; only when it reports success the card's
// author is remembered (setDefaultAuthor). A refused save (say, an existing name not
// confirmed) still captured.
pemo::db::SaveResult saveHostState (pemo::db::PresetLibrary& library, PresetHost& host,
                                    const pemo::db::PresetInfo& details, bool overwrite);

// Changes an existing user preset's details, keeping its state: no capture; on success the
// card's author is remembered.
pemo::db::SaveResult updatePresetDetails (pemo::db::PresetLibrary& library, PresetHost& host, const std::string& path,
                                          const pemo::db::PresetInfo& details, bool overwrite);

// What the save card starts with in save mode: the current preset's name, tags and
// description, and always the host's default author (asked once), never the preset's.
pemo::db::PresetInfo saveCardPrefill (PresetHost& host, const std::optional<pemo::db::PresetRow>& current);
} // namespace pemo::ui::presets
