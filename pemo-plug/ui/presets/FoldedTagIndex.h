#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pemo::ui::presets
{
// Finds which tag of a list folds (TagText.h) as a text does, at once, whatever the length of
// the list. It keeps no copy of the tags, only their places in a table of open addressing: a
// list of hundreds of thousands of tags is taken in and let go of in one allocation, where a
// set of folded copies would make and free one node each.
//
// The list is the caller's; the index holds positions in it, so it must be told of every tag
// added and rebuilt after one is removed from the middle.
class FoldedTagIndex
{
public:
    static constexpr std::size_t none = static_cast<std::size_t> (-1);

    void clear() noexcept;
    // Makes room for that many tags, so that filling it never has to grow the table.
    void reserve (std::size_t count);
    // What both lookups start from; a caller that looks a text up in two indexes works it out
    // once.
    static std::uint64_t hashOf (std::string_view text) noexcept;

    // The position of a tag of the list that folds as the text does, or none.
    std::size_t find (const std::vector<std::string>& tags, std::string_view text) const noexcept { return find (tags, text, hashOf (text)); }
    std::size_t find (const std::vector<std::string>& tags, std::string_view text, std::uint64_t hash) const noexcept;
    // Takes in tags[position], unless a tag it holds folds as that one does: then it answers
    // false and is as it was.
    bool insert (const std::vector<std::string>& tags, std::size_t position) { return insert (tags, position, hashOf (tags[position])); }
    bool insert (const std::vector<std::string>& tags, std::size_t position, std::uint64_t hash);
    // Asks the processor to fetch the slot a hash starts at, so that a loop over a long list
    // that calls this for a tag some way ahead does not wait for each slot in turn (the table
    // of a list of 350,000 tags is megabytes, and every tag's slot lies somewhere else in it).
    void prefetch (std::uint64_t hash) const noexcept;

    // Every tag of the list, the first of those that fold alike kept.
    void rebuild (const std::vector<std::string>& tags);

private:
    void place (std::size_t position, std::uint64_t hash) noexcept;

    std::vector<std::uint32_t> slots;   // a position plus one; 0 for an empty slot
    std::size_t used = 0;
};
} // namespace pemo::ui::presets
