#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pemo::db
{
// The preset library's only way to the disk. The library calls it from the message thread and
// from its folder-sync worker at the same time, so implementations keep no state.
class FileSystem
{
public:
    struct Entry
    {
        std::string path;                  // full path
        std::string name;                  // last path component, with extension
        bool isDirectory = false;
        std::int64_t mtime = 0;            // milliseconds since 1970; 0 for folders
        std::int64_t size = 0;             // bytes; 0 for folders
        // The file's identity on its device, 0 and 0 when unknown: lets a walk notice a
        // folder link that leads back to a folder it has already met.
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };

    struct FileInfo
    {
        std::int64_t mtime = 0;            // milliseconds since 1970
        std::int64_t size = 0;
    };
    using Stat = FileInfo;

    enum class NewFile
    {
        created,
        alreadyExists,
        failed,
    };

    virtual ~FileSystem() = default;

    // Files and folders directly inside the folder, in any order; empty when it is not a folder.
    // Only regular files and folders (links followed) are listed: a pipe or a device never is.
    virtual std::vector<Entry> list (const std::string& dir) = 0;
    // The whole content of a regular file (links followed), or nothing when it cannot be read.
    // A file larger than a preset can be is not read, nor anything that could block the reader.
    virtual std::optional<std::vector<std::uint8_t>> readFile (const std::string& path) = 0;
    // Creates the missing parent folder, then replaces the file's whole content.
    virtual bool writeFile (const std::string& path, const void* data, std::size_t size) = 0;
    // Creates the missing parent folder, then writes a file of a name that must be free: when
    // anything is there, or another writer takes the name first, nothing is written and
    // alreadyExists comes back.
    virtual NewFile writeNewFile (const std::string& path, const void* data, std::size_t size) = 0;
    virtual bool remove (const std::string& path) = 0;
    virtual bool exists (const std::string& path) = 0;
    virtual bool createDirectories (const std::string& path) = 0;
    // Only for an existing file.
    virtual std::optional<FileInfo> stat (const std::string& path) = 0;
    virtual std::string join (const std::string& dir, const std::string& name);
};

// How the library reads the path texts it is given; "/" and "\" both separate.

// The text before the last separator, empty when there is none.
std::string parentPath (const std::string& path);

// The path without separators at its end; a path of one separator stays as it is.
std::string withoutTrailingSeparator (std::string path);

// True when path names something inside folder: it starts with the folder and a separator
// and no part of the rest is "." or "..".
bool isInsideFolder (const std::string& path, const std::string& folder);
} // namespace pemo::db
