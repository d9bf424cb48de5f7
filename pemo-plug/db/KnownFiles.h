#pragma once

#include "PresetIndex.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pemo::db
{
// What one pass of the folder sync knows of a root: the path and stamp of every row the index
// holds for it, and which of them the walk has met. A root may hold a hundred thousand
// presets; their paths live end to end in one text and are found through a table of
// positions, so that a pass that ends, or is stopped, lets go of them in a few frees rather
// than two hundred thousand (which took a closing library some 60 ms).
class KnownFiles
{
public:
    static constexpr std::size_t none = static_cast<std::size_t> (-1);

    // A path not added yet.
    void add (std::string_view path, FileStamp stamp);
    std::size_t size() const noexcept { return rows.size(); }

    // The position of the path, or none.
    std::size_t find (std::string_view path) const noexcept;
    std::string_view pathAt (std::size_t position) const noexcept;
    const FileStamp& stampAt (std::size_t position) const noexcept { return rows[position].stamp; }

    // Met by the walk as a preset of the root, or not (again: refused, or gone meanwhile).
    void setSeen (std::string_view path, bool seen) noexcept;
    bool wasSeen (std::size_t position) const noexcept { return rows[position].seen; }

private:
    struct Row
    {
        std::size_t offset = 0;            // into paths
        std::size_t length = 0;
        FileStamp stamp;
        bool seen = false;
    };

    void place (std::size_t position) noexcept;

    std::string paths;
    std::vector<Row> rows;
    std::vector<std::uint32_t> slots;      // a position plus one; 0 for an empty slot
};
} // namespace pemo::db
