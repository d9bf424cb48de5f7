#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pemo::ui::presets
{
// What the library's file access needs to know of a path, following links. The device and
// inode pair identifies a folder, so that a scan meets each folder once: on Linux st_dev and
// st_ino; on Windows the volume serial number and the file index, since the C runtime's stat
// gives every folder the same pair there.
struct FileStatus
{
    bool isDirectory = false;
    bool isRegular = false;
    std::int64_t modifiedMilliseconds = 0; // since 1970, UTC
    std::int64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// nullopt when the path (UTF-8) does not exist or cannot be queried.
std::optional<FileStatus> statusOf (const std::string& path);
} // namespace pemo::ui::presets
