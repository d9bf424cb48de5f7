#pragma once

#include "Database.h"
#include "PresetLibrary.h"
#include "TemporaryHome.h"
#include "TemporaryPresetLibrary.h"
#include "TestFileSystems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace pemo::db::test
{
// A library over real folders in a temporary place, as the plug-in configures it: the factory
// folder inside the user folder, and a database whose folder does not exist yet.
struct LibraryTest : ::testing::Test
{
    void SetUp() override
    {
        folder = pemo::test::makeTemporaryFolder ("library");
        config = pemo::test::TemporaryPresetLibrary::configuration (folder);
    }

    std::unique_ptr<PresetLibrary> makeLibrary (FileSystem& files)
    {
        return std::make_unique<PresetLibrary> (config, files);
    }

    std::string userFile (const std::string& name) const { return pemo::ui::presets::JuceFileSystem().join (config.userFolder, name); }
    std::string factoryFile (const std::string& name) const { return pemo::ui::presets::JuceFileSystem().join (config.factoryFolder, name); }

    void writePreset (const std::string& path, const std::string& name, const std::vector<std::string>& tags = {})
    {
        std::filesystem::create_directories (std::filesystem::path (path).parent_path());
        writeText (path, presetText (name, tags));
    }

    // Waits for the worker to have finished this many runs in all.
    static bool waitForRuns (PresetLibrary& library, std::int64_t runs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (std::chrono::steady_clock::now() < deadline)
        {
            const auto status = library.scanStatus();
            if (status.runsFinished >= runs && ! status.scanning)
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return false;
    }

    static bool syncOnce (PresetLibrary& library)
    {
        const auto runs = library.scanStatus().runsFinished;
        library.startRescan();
        return waitForRuns (library, runs + 1);
    }

    std::string folder;
    LibraryConfig config;
};

// "p" and 7 give "p7" (built so that g++ 12 sees no overlapping copy where there is none).
inline std::string numbered (std::string prefix, int i)
{
    prefix += std::to_string (i);
    return prefix;
}

inline std::string queryOne (const std::string& dbPath, const std::string& sql)
{
    Database database;
    if (! database.open (dbPath, OpenOptions {}))
        return "<no database>";
    auto statement = database.prepare (sql);
    return statement.step() ? statement.columnText (0) : "<no row>";
}
// The part of a path from the library's "presets" folder on, with "/" between folders on every
// platform.
inline std::string fromPresets (const std::string& path)
{
    auto part = path.substr (path.find_last_of ("/\\", path.find ("presets")));
    std::replace (part.begin(), part.end(), '\\', '/');
    return part;
}

inline std::string rowsOf (PresetLibrary& library)
{
    std::string text;
    PresetQuery all;
    all.limit = 100000;
    for (const auto& row : library.search (all))
        text += fromPresets (row.path) + "|" + fromPresets (row.root) + "|" + (row.is_factory ? "F" : "U") + "|" + row.name + "\n";
    return text;
}
} // namespace pemo::db::test
