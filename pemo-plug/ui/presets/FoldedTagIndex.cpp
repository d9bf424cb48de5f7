/*
 * An open-addressing table with linear probing: a hash picks the starting slot and a search walks
 * on until it meets a match or an empty slot. insert searches first, grows the table when it would
 * pass half full, then lets place write the position. Since the slots hold no text or hash, each
 * call needs the same list the positions came from.
 */
#include "FoldedTagIndex.h"

#include "TextFolding.h"

#include <algorithm>

namespace pemo::ui::presets
{
namespace
{
// At most half the slots in use, a power of two of them.
std::size_t slotsFor (std::size_t count)
{
    // 8 tags fit 16 slots, 9 need 32. The power of two lets a mask stand in for the modulo.
    std::size_t size = 16;
    while (size < 2 * count)
        size *= 2;
    return size;
}
} // namespace

std::uint64_t FoldedTagIndex::hashOf (std::string_view text) noexcept
{
    return pemo::db::foldedHash (text);
}

void FoldedTagIndex::clear() noexcept
{
    // The table keeps its size, so refilling it need not allocate.
    std::fill (slots.begin(), slots.end(), 0u);
    used = 0;
}

void FoldedTagIndex::reserve (std::size_t count)
{
    // Only while empty: assign wipes the slots, and held positions would be lost.
    if (used == 0 && slotsFor (count) > slots.size())
        slots.assign (slotsFor (count), 0u);
}

void FoldedTagIndex::prefetch (std::uint64_t hash) const noexcept
{
    if (! slots.empty())
        __builtin_prefetch (slots.data() + (static_cast<std::size_t> (hash) & (slots.size() - 1)));
}

std::size_t FoldedTagIndex::find (const std::vector<std::string>& tags, std::string_view text, std::uint64_t hash) const noexcept
{
    if (slots.empty())
        return none;
    const auto mask = slots.size() - 1;
    // Ends because at least half the slots are empty. In 16 slots hash 37 starts at 37 & 15 = 5
    // and slot 15 is followed by 0.
    for (auto at = static_cast<std::size_t> (hash) & mask; slots[at] != 0; at = (at + 1) & mask)
        if (const auto position = static_cast<std::size_t> (slots[at] - 1); pemo::db::foldedEqual (tags[position], text))
            return position;
    return none;
}

bool FoldedTagIndex::insert (const std::vector<std::string>& tags, std::size_t position, std::uint64_t hash)
{
    if (find (tags, tags[position], hash) != none)
        return false;
    if (2 * (used + 1) > slots.size())
    {
        // Grown: every position placed again by its hash.
        const auto old = std::move (slots);
        // With 8 used of 16 slots, a ninth tag makes 18 > 16 and the table grows to 32.
        slots.assign (slotsFor (used + 1), 0u);
        for (const auto slot : old)
            if (slot != 0)
                place (slot - 1, hashOf (tags[slot - 1]));
    }
    place (position, hash);
    ++used;
    return true;
}

void FoldedTagIndex::rebuild (const std::vector<std::string>& tags)
{
    clear();
    reserve (tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i)
        insert (tags, i);
}

void FoldedTagIndex::place (std::size_t position, std::uint64_t hash) noexcept
{
    const auto mask = slots.size() - 1;
    auto at = static_cast<std::size_t> (hash) & mask;
    while (slots[at] != 0)
        at = (at + 1) & mask;
    // Plus one keeps position 0 apart from an empty slot.
    slots[at] = static_cast<std::uint32_t> (position + 1);
}
} // namespace pemo::ui::presets
