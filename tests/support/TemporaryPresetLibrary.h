#pragma once

#include "JuceFileSystem.h"
#include "PresetLibrary.h"
#include "TemporaryHome.h"

#include <memory>
#include <string>
#include <vector>

namespace pemo::test
{
// A real preset library for the preset UI's tests: its SQLite index and preset folders in a new
// temporary folder, configured the way the plug-in configures its own (product "pemo-skiv",
// ".pmskivpreset" files, the factory folder inside the user folder), and open. Its files are
// reached through the given file system (which must outlive it), else through the real one.
class TemporaryPresetLibrary
{
public:
    explicit TemporaryPresetLibrary (const std::string& prefix = "preset-library", pemo::db::FileSystem* fileSystem = nullptr)
        : folder (makeTemporaryFolder (prefix)),
          library (std::make_unique<pemo::db::PresetLibrary> (configuration (folder), fileSystem != nullptr ? *fileSystem : files))
    {
        library->open();
    }

    static pemo::db::LibraryConfig configuration (const std::string& folder)
    {
        pemo::db::LibraryConfig config;
        config.product = "pemo-skiv";
        config.pluginVersion = "2026.10.120";
        // Spelled as the plug-in spells its own folders: the platform's full paths.
        pemo::ui::presets::JuceFileSystem files;
        config.dbPath = files.join (folder, "data/pemo.db");
        config.userFolder = files.join (folder, "presets");
        config.factoryFolder = files.join (folder, "presets/Factory");
        config.extensions = { ".pmskivpreset" };
        return config;
    }

    // A user preset saved straight through the library (indexed at once); its path.
    std::string addPreset (const std::string& name, const std::vector<std::string>& tags = {},
                           const std::string& author = {}, std::vector<std::uint8_t> data = { 1, 2, 3 })
    {
        pemo::db::PresetFile file;
        file.name = name;
        file.author = author;
        file.tags = tags;
        file.data = std::move (data);
        return library->saveUserPreset (file, true).path;
    }

    pemo::db::PresetLibrary& operator*() const noexcept { return *library; }
    pemo::db::PresetLibrary* operator->() const noexcept { return library.get(); }

    const std::string folder;
    pemo::ui::presets::JuceFileSystem files;

private:
    std::unique_ptr<pemo::db::PresetLibrary> library;
};
} // namespace pemo::test
