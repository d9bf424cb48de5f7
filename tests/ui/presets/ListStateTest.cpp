// The browser's list state: the query it makes, where the selection goes when new results
// arrive, clamping, and switching tag filters.
#include "ListState.h"

#include <gtest/gtest.h>

using pemo::db::PresetRow;
using pemo::db::TagCount;
using pemo::ui::presets::ListState;

namespace
{
// Builds rows whose name equals their path, so a test can check which row is selected by its path
// alone. Tags and the other fields keep their defaults.
std::vector<PresetRow> rowsAt (std::initializer_list<const char*> paths)
{
    std::vector<PresetRow> rows;
    for (const char* path : paths)
    {
        PresetRow row;
        row.path = path;
        row.name = path;
        rows.push_back (row);
    }
    return rows;
}

std::string selectedPath (const ListState& state)
{
    const auto* row = state.selectedRow();
    return row != nullptr ? row->path : "<none>";
}
} // namespace

TEST (ListState, StartsWantingAQueryAndMakesItFromTheFilters)
{
    ListState state;
    EXPECT_TRUE (state.pending);
    EXPECT_EQ (state.dueAt, 0);
    EXPECT_FALSE (state.loaded);
    EXPECT_EQ (state.selected, -1);

    state.searchText = "warm pad";
    state.selectedTags = { "Pad", "Slow" };
    const auto query = state.makeQuery();
    EXPECT_EQ (query.text, "warm pad");
    EXPECT_EQ (query.tags, (std::vector<std::string> { "Pad", "Slow" }));
    EXPECT_EQ (query.factoryFilter, 0);
    EXPECT_EQ (query.limit, 500);
    EXPECT_EQ (query.offset, 0);
}

TEST (ListState, TheSelectionFollowsItsPresetThroughNewResults)
{
    // selectedBefore is an index into the first results /a, /b, /c, so 1 means "/b" and -1 means
    // no selection. selectedAfter is a path, because the index may differ in the new order.
    struct Case
    {
        const char* name;
        int selectedBefore;
        std::vector<PresetRow> next;
        std::string selectedAfter;
    };
    const Case cases[] = {
        { "moved in the order", 1, rowsAt ({ "/c", "/a", "/b" }), "/b" },
        { "gone: the first row", 1, rowsAt ({ "/a", "/c" }), "/a" },
        { "nothing selected: the first row", -1, rowsAt ({ "/c", "/b" }), "/c" },
        { "no rows: nothing", 0, {}, "<none>" },
        { "paths compare byte for byte", 1, rowsAt ({ "/a", "/B", "/b" }), "/b" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ListState state;
        // The first results carry generation 1 and no tag counts, so the 7 and the single count
        // checked below can only come from the second call.
        state.storeResults (rowsAt ({ "/a", "/b", "/c" }), {}, 1);
        state.selected = c.selectedBefore;
        // Stands for a filter changed after the query was sent. storeResults() must leave it set,
        // or the answer to the old filters would be the last one shown.
        state.pending = true;

        state.storeResults (c.next, { TagCount { "Pad", 2 } }, 7);
        EXPECT_EQ (selectedPath (state), c.selectedAfter);
        EXPECT_TRUE (state.loaded);
        EXPECT_EQ (state.generation, 7);
        ASSERT_EQ (state.tagCounts.size(), 1u);
        // Filters changed while the query ran still want theirs.
        EXPECT_TRUE (state.pending);
    }
}

TEST (ListState, SelectionIsClampedToTheRows)
{
    ListState state;
    // With no rows there is no valid index, so the request for 3 ends at -1.
    state.setSelected (3);
    EXPECT_EQ (state.selected, -1);
    state.storeResults (rowsAt ({ "/a", "/b", "/c" }), {}, 1);
    // Pairs of the index asked for and the index expected, with three rows: 12 goes down to 2 and
    // -5 up to 0. Asking for -1 also gives 0, so setSelected() cannot clear the selection while
    // rows exist.
    const std::pair<int, int> steps[] = { { 1, 1 }, { 12, 2 }, { -5, 0 }, { -1, 0 }, { 2, 2 } };
    for (const auto& [asked, got] : steps)
    {
        state.setSelected (asked);
        EXPECT_EQ (state.selected, got) << asked;
    }
}

TEST (ListState, TagFiltersSwitchIgnoringAsciiCaseInTheOrderSwitchedOn)
{
    ListState state;
    // Both fields start at values that toggleTag() has to change: pending to true, and dueAt to 0
    // so that the query does not wait.
    state.pending = false;
    state.dueAt = 500;

    EXPECT_TRUE (state.toggleTag ("Pad"));
    EXPECT_TRUE (state.pending);
    EXPECT_EQ (state.dueAt, 0);
    EXPECT_TRUE (state.toggleTag ("Bass"));
    EXPECT_TRUE (state.toggleTag ("\xc3\x96lpad"));
    EXPECT_TRUE (state.toggleTag ("\xc3\xb6lpad"));   // not the same tag: only A-Z fold
    EXPECT_EQ (state.selectedTags, (std::vector<std::string> { "Pad", "Bass", "\xc3\x96lpad", "\xc3\xb6lpad" }));

    state.pending = false;
    // "PAD" finds the stored "Pad" and removes it. The result tells whether the tag is on after
    // the call, so false here means switched off, and that too asks for a new query.
    EXPECT_FALSE (state.toggleTag ("PAD"));
    EXPECT_TRUE (state.pending);
    EXPECT_FALSE (state.toggleTag ("bass"));
    EXPECT_EQ (state.selectedTags, (std::vector<std::string> { "\xc3\x96lpad", "\xc3\xb6lpad" }));
    EXPECT_EQ (state.makeQuery().tags, state.selectedTags);
}
