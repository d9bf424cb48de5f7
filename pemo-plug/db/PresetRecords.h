#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pemo::db
{
// What a preset library indexes and where new presets go. Paths are full paths in the
// platform's form; texts are UTF-8 byte strings.
struct LibraryConfig
{
    std::string product;
    std::string pluginVersion;
    std::string dbPath;
    std::string userFolder;                // empty: no user presets can be saved
    std::string factoryFolder;             // indexed with rows marked factory
    std::vector<std::string> extraRoots;   // indexed as user presets
    std::vector<std::string> extensions { ".pmpreset" }; // with the dot; the first names new files
};

// One preset as the index holds it.
struct PresetRow
{
    std::int64_t id = 0;                   // 0 for a row not stored yet
    std::string product;
    std::string path;                      // unique in the index
    std::string root;                      // the configured folder the file was found under
    bool is_factory = false;
    std::string name;
    std::string author;
    std::string plugin_version;
    std::string description;
    std::int64_t mtime = 0;                // milliseconds since 1970-01-01 UTC
    std::int64_t size_bytes = 0;
    std::vector<std::string> tags;
};

struct PresetQuery
{
    std::string text;                      // free search over name, author and tags
    std::vector<std::string> tags;         // every one must be present
    std::int32_t factoryFilter = 0;        // 0 all, 1 user only, 2 factory only
    std::int32_t limit = 500;              // negative counts as 0
    std::int32_t offset = 0;               // negative counts as 0
};

struct TagCount
{
    std::string tag;
    std::int64_t count = 0;
};

// Progress of the folder sync, counted over the whole life of the library.
struct ScanStatus
{
    bool scanning = false;
    std::int64_t runsFinished = 0;
    std::int64_t filesSeen = 0;
    std::int64_t filesChanged = 0;
    std::int64_t rowsWritten = 0;
    std::int64_t rowsRemoved = 0;
    std::int64_t errors = 0;
    std::string lastError;
    // Errors recorded since the latest run began; lastError is the last of them.
    std::int64_t lastRunErrors = 0;
};
} // namespace pemo::db
