/*
 * Stores rows in the order they are added and finds them through an open-addressed table with
 * linear probing. Adding a row enters its position in the table, and a lookup follows the same
 * probe sequence until it meets the path or an empty slot. Rows are never removed, so a probe
 * chain has no gaps.
 */
#include "KnownFiles.h"

#include <functional>

namespace pemo::db
{
namespace
{
std::size_t hashOf (std::string_view path) noexcept
{
    return std::hash<std::string_view> {} (path);
}
} // namespace

void KnownFiles::add (std::string_view path, FileStamp stamp)
{
    rows.push_back ({ paths.size(), path.size(), stamp, false });
    paths.append (path);

    // At most half the slots in use: grown, every position is placed again.
    if (2 * rows.size() > slots.size())
    {
        // Doubling from 64 keeps the size a power of two, which the masks need. The 33rd row (66 >
        // 64) takes the table from 64 to 256 slots.
        std::size_t size = 64;
        while (size < 4 * rows.size())
            size *= 2;
        slots.assign (size, 0u);
        for (std::size_t i = 0; i < rows.size(); ++i)
            place (i);
        return;
    }
    place (rows.size() - 1);
}

std::size_t KnownFiles::find (std::string_view path) const noexcept
{
    if (slots.empty())
        return none;
    const auto mask = slots.size() - 1;
    for (auto at = hashOf (path) & mask; slots[at] != 0; at = (at + 1) & mask)
        if (pathAt (slots[at] - 1) == path)
            return slots[at] - 1;
    return none;
}

std::string_view KnownFiles::pathAt (std::size_t position) const noexcept
{
    const auto& row = rows[position];
    // The view points into paths, so a later add may invalidate it.
    return std::string_view (paths).substr (row.offset, row.length);
}

void KnownFiles::setSeen (std::string_view path, bool seen) noexcept
{
    if (const auto position = find (path); position != none)
        rows[position].seen = seen;
}

void KnownFiles::place (std::size_t position) noexcept
{
    const auto mask = slots.size() - 1;
    auto at = hashOf (pathAt (position)) & mask;
    while (slots[at] != 0)
        at = (at + 1) & mask;
    slots[at] = static_cast<std::uint32_t> (position + 1);
}
} // namespace pemo::db
