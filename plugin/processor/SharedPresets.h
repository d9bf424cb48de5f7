#pragma once

#include "JuceFileSystem.h"
#include "PresetLibrary.h"

#include <memory>

namespace skiv
{
// The preset library every instance in the host process shares: one database, one set of
// folders, one folder-sync worker. Made by the first processor that asks, gone with the last.
struct SharedPresets
{
    SharedPresets();

    // The library's folders and database in the plug-in's data folder. Touches nothing on disk.
    static pemo::db::LibraryConfig makeConfig();

    // Opens the library and starts the folder sync the first time the plug-in needs it. A
    // failed open (a full disk, a locked file) is tried again on the next call. Never throws.
    bool openIfNeeded() noexcept;

    // Declared before the library, which reaches the disk through it: destroyed after it.
    pemo::ui::presets::JuceFileSystem fileSystem;
    pemo::db::PresetLibrary library;
    bool openAttempted = false;
    bool openFailed = false;
};

// The live shared object, or a new one. Null when it could not be created: the plug-in then
// works without presets. Any host thread; never throws and touches no file.
std::shared_ptr<SharedPresets> getSharedPresets() noexcept;
} // namespace skiv
