#pragma once

#include "PresetRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pemo::ui::presets
{
// What the preset browser lists: the query that its search box and tag filters make, and the
// rows and tag counts last found for it. A plain record; the browser asks the queries.
struct ListState
{
    int limit = 500;                       // rows asked of every query
    // Tags asked of every query, for the filter chips: the most used ones, however many tags
    // the presets carry (a preset file may carry hundreds of thousands).
    int tagLimit = 500;
    std::string searchText;
    std::vector<std::string> selectedTags; // active tag filters, in the order they were switched on
    std::int32_t factoryFilter = 0;        // 0: factory and user presets alike; the browser keeps it
    bool pending = true;                   // a query is wanted and not asked yet
    std::int64_t dueAt = 0;                // not before this time (ms); 0: at the next poll
    bool loaded = false;                   // results have been stored at least once
    std::int64_t generation = 0;           // the library's change counter the rows were found at
    std::vector<pemo::db::PresetRow> rows; // in the library's order
    std::vector<pemo::db::TagCount> tagCounts; // in tag order
    int selected = -1;                     // index into rows, -1 for none

    pemo::db::PresetQuery makeQuery() const;

    // Moves the results in. The selection follows the preset it was on (the same path) through
    // the new order, else falls back to the first row; none without rows. Leaves pending alone:
    // the filters may have changed again while the query ran.
    void storeResults (std::vector<pemo::db::PresetRow> newRows, std::vector<pemo::db::TagCount> newTagCounts,
                       std::int64_t newGeneration);

    // Clamped to the rows; -1 without rows.
    void setSelected (int index);

    // Switches the tag filter, ignoring ASCII case; true when it is on now. Asks for a query at
    // the next poll.
    bool toggleTag (const std::string& tag);

    // The selected row, or null.
    const pemo::db::PresetRow* selectedRow() const noexcept;
};
} // namespace pemo::ui::presets
