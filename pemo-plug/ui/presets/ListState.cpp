/*
 * Turns the search text and tag filters into a query, and takes the rows found for it back in
 * without losing the user's place. The selection is an index, so it is looked up again by path
 * whenever the rows are replaced, and checked against the rows before a pointer into them is
 * handed out.
 */
#include "ListState.h"

#include "TagText.h"

#include <algorithm>
#include <optional>

namespace pemo::ui::presets
{
pemo::db::PresetQuery ListState::makeQuery() const
{
    pemo::db::PresetQuery query;
    query.text = searchText;
    query.tags = selectedTags;
    query.factoryFilter = factoryFilter;
    query.limit = limit;
    query.offset = 0;
    return query;
}

void ListState::storeResults (std::vector<pemo::db::PresetRow> newRows, std::vector<pemo::db::TagCount> newTagCounts,
                              std::int64_t newGeneration)
{
    // The path is copied because selectedRow points into the rows that the move below replaces.
    std::optional<std::string> followed;
    if (const auto* row = selectedRow())
        followed = row->path;

    rows = std::move (newRows);
    tagCounts = std::move (newTagCounts);
    generation = newGeneration;
    loaded = true;
    selected = rows.empty() ? -1 : 0;

    if (followed)
    {
        const auto found = std::find_if (rows.begin(), rows.end(), [&] (const pemo::db::PresetRow& r) { return r.path == *followed; });
        if (found != rows.end())
            selected = (int) (found - rows.begin());
    }
}

void ListState::setSelected (int index)
{
    selected = rows.empty() ? -1 : std::clamp (index, 0, (int) rows.size() - 1);
}

bool ListState::toggleTag (const std::string& tag)
{
    pending = true;
    dueAt = 0;
    const auto found = std::find_if (selectedTags.begin(), selectedTags.end(),
                                     [&] (const std::string& t) { return sameTagIgnoringCase (t, tag); });
    if (found == selectedTags.end())
    {
        selectedTags.push_back (tag);
        return true;
    }
    selectedTags.erase (found);
    return false;
}

const pemo::db::PresetRow* ListState::selectedRow() const noexcept
{
    // The pointer is good only until rows changes, so a caller that needs the row for longer has
    // to copy it.
    return selected >= 0 && selected < (int) rows.size() ? &rows[(size_t) selected] : nullptr;
}
} // namespace pemo::ui::presets
