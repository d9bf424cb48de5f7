#pragma once

#include "FileSystem.h"

namespace pemo::ui::presets
{
// The preset library's file access on juce::File, with the parts JUCE does not do safely done
// by the file layer: modification times in milliseconds, bounded reads of regular files only,
// writes that replace a file atomically and report a failed or short write, and exclusive
// creation of new names. Holds no state.
class JuceFileSystem : public pemo::db::FileSystem
{
public:
    std::vector<Entry> list (const std::string& dir) override;
    std::optional<std::vector<std::uint8_t>> readFile (const std::string& path) override;
    bool writeFile (const std::string& path, const void* data, std::size_t size) override;
    NewFile writeNewFile (const std::string& path, const void* data, std::size_t size) override;
    bool remove (const std::string& path) override;
    bool exists (const std::string& path) override;
    bool createDirectories (const std::string& path) override;
    std::optional<FileInfo> stat (const std::string& path) override;
    // The child's full path; empty for a name that is absolute or climbs out with "..".
    std::string join (const std::string& dir, const std::string& name) override;
};
} // namespace pemo::ui::presets
