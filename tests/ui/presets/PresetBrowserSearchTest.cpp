// The browser's search box and tag filters over a real library: the pause after typing, chips
// that switch filters (in the flow and in the rows), intersecting filters, counts over the
// filtered set, and what the chip flow and the list show at their edges.
#include "BrowserFixture.h"

using namespace pemo::ui::presets;
using pemo::test::BrowserWorld;

namespace
{
using Shown = pemo::test::ShownBrowser;

// The flow's chips in lower case: of a tag spelt several ways the library shows one spelling.
std::string chips (const BrowserWorld& world)
{
    return juce::String (world.chipTexts()).toLowerCase().toStdString();
}

void addBand (BrowserWorld& world)
{
    world.library.addPreset ("Deep Bass", { "Bass", "Dark" }, "Ana");
    world.library.addPreset ("Dark Pad", { "Pad", "Dark" }, "Bo");
    world.library.addPreset ("Warm Pad", { "pad", "Warm" }, "Cy");
    world.library.addPreset ("Bright Lead", { "Lead" }, "Ana");
    world.library.addPreset ("Dark Lead", { "Lead", "DARK", "Pad" }, "Di");
}
} // namespace

TEST (PresetBrowserSearch, FiveKeystrokesThirtyMillisecondsApartStartOneSearch)
{
    BrowserWorld world;
    addBand (world);
    Shown s (world);
    ASSERT_EQ (world.listedNames().size(), 5u);
    const int before = s.browser.getQueriesAsked();

    for (const char c : std::string ("dark "))
    {
        s.input.type (juce::String::charToString (c));
        world.advance (30);
        s.browser.poll();
    }
    EXPECT_EQ (s.browser.getQueriesAsked(), before);
    EXPECT_EQ (world.listedNames().size(), 5u);

    // 120 ms after the last keystroke.
    world.advance (89);
    s.browser.poll();
    EXPECT_EQ (s.browser.getQueriesAsked(), before);
    world.advance (1);
    s.browser.poll();
    EXPECT_EQ (s.browser.getQueriesAsked(), before + 1);
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (world.listedNames(), (std::vector<std::string> { "Dark Lead", "Dark Pad", "Deep Bass" }));
    EXPECT_EQ (s.browser.getStatusLineText(), juce::String::fromUTF8 ("5 presets  \xc2\xb7  3 shown"));

    // A change notice that brings the text already searched for starts nothing.
    s.browser.getSearchBox().setText ("dark ", true);
    pemo::test::runPendingMessages();
    world.advance (500);
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (s.browser.getQueriesAsked(), before + 1);
}

TEST (PresetBrowserSearch, ChipsSwitchFiltersAtOnceAndTwoTagsIntersect)
{
    BrowserWorld world;
    addBand (world);
    Shown s (world);
    EXPECT_EQ (chips (world), "bass 1, dark 3, lead 2, pad 3, warm 1");

    // A click asks at once, without the typing pause; the search box keeps the focus.
    const int before = s.browser.getQueriesAsked();
    s.input.click (s.filterChip ("Dark"));
    EXPECT_EQ (s.browser.getQueriesAsked(), before + 1);
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (world.listedNames(), (std::vector<std::string> { "Dark Lead", "Dark Pad", "Deep Bass" }));
    EXPECT_EQ (chips (world), "bass 1, dark 3, lead 1, pad 2");     // counted over the filtered set
    EXPECT_TRUE (s.browser.getSearchBox().hasKeyboardFocus (false));
    const auto active = chipColours (s.browser, ChipKind::filter, std::nullopt, true);
    EXPECT_EQ (s.filterChip ("Dark").findColour (juce::TextButton::buttonColourId), active.button);
    EXPECT_NE (s.filterChip ("Pad").findColour (juce::TextButton::buttonColourId), active.button);

    // A second filter intersects.
    s.input.click (s.filterChip ("Pad"));
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (world.listedNames(), (std::vector<std::string> { "Dark Lead", "Dark Pad" }));
    EXPECT_EQ (chips (world), "dark 2, lead 1, pad 2");
    ASSERT_EQ (s.browser.getListState().selectedTags.size(), 2u);
    EXPECT_TRUE (juce::String (s.browser.getListState().selectedTags[0]).equalsIgnoreCase ("dark"));
    EXPECT_TRUE (juce::String (s.browser.getListState().selectedTags[1]).equalsIgnoreCase ("pad"));
    EXPECT_EQ (s.browser.getStatusLineText(), juce::String::fromUTF8 ("5 presets  \xc2\xb7  2 shown"));

    // A row's chip switches the same filter, whatever its letter case: "Dark" of Dark Pad
    // takes the "DARK" of the filter chip off.
    auto* row = s.browser.getRowComponent (1);
    ASSERT_NE (row, nullptr);
    ASSERT_EQ (row->getRow().name, "Dark Pad");
    juce::TextButton* dark = nullptr;
    for (int i = 0; i < row->getNumChips(); ++i)
        if (row->getChip (i)->getButtonText() == "Dark")
            dark = row->getChip (i);
    ASSERT_NE (dark, nullptr);
    EXPECT_EQ (dark->getTooltip(), "Filter by Dark");
    s.input.click (*dark);
    ASSERT_TRUE (world.settle());
    ASSERT_EQ (s.browser.getListState().selectedTags.size(), 1u);
    EXPECT_TRUE (juce::String (s.browser.getListState().selectedTags[0]).equalsIgnoreCase ("pad"));
    EXPECT_EQ (world.listedNames(), (std::vector<std::string> { "Dark Lead", "Dark Pad", "Warm Pad" }));

    // The same tag spelt otherwise is the same filter.
    s.input.click (s.filterChip ("Pad"));
    ASSERT_TRUE (world.settle());
    EXPECT_TRUE (s.browser.getListState().selectedTags.empty());
    EXPECT_EQ (world.listedNames().size(), 5u);
}

TEST (PresetBrowserSearch, ChipsRemovedByTheirOwnClickGoOnlyAfterItReturns)
{
    BrowserWorld world;
    addBand (world);
    Shown s (world);

    // "Warm" filters the rest away: every other chip, and this one's row, are made anew.
    juce::Component::SafePointer<juce::TextButton> warm (&s.filterChip ("Warm"));
    juce::Component::SafePointer<juce::TextButton> bass (&s.filterChip ("Bass"));
    warm->onClick();
    EXPECT_NE (warm.getComponent(), nullptr);
    EXPECT_NE (bass.getComponent(), nullptr);
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (bass.getComponent(), nullptr);
    EXPECT_EQ (chips (world), "pad 1, warm 1");
    EXPECT_EQ (world.listedNames(), (std::vector<std::string> { "Warm Pad" }));

    // A row chip whose click rebuilds its own row.
    auto* row = s.browser.getRowComponent (0);
    ASSERT_NE (row, nullptr);
    ASSERT_EQ (row->getChip (1)->getButtonText(), "Warm");
    juce::Component::SafePointer<juce::TextButton> rowChip (row->getChip (1));
    rowChip->onClick();                     // "Warm" off again
    EXPECT_NE (rowChip.getComponent(), nullptr);
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (world.listedNames().size(), 5u);
}

TEST (PresetBrowserSearch, NothingFoundEmptiesListAndChipsAndKeepsTheFilters)
{
    BrowserWorld world;
    addBand (world);
    Shown s (world);
    s.input.click (s.filterChip ("Lead"));
    ASSERT_TRUE (world.settle());
    ASSERT_EQ (world.listedNames().size(), 2u);

    s.browser.setSearchText ("zzz");
    world.advance (150);
    ASSERT_TRUE (world.settle());
    EXPECT_TRUE (world.listedNames().empty());
    EXPECT_EQ (world.selectedName(), "<none>");
    EXPECT_EQ (s.browser.getChipFlow().getNumChips(), 0);
    EXPECT_EQ (s.browser.getChipFlow().getHeight(), 1);
    EXPECT_EQ (s.browser.getListState().selectedTags, (std::vector<std::string> { "Lead" }));
    EXPECT_EQ (s.browser.getStatusLineText(), juce::String::fromUTF8 ("5 presets  \xc2\xb7  0 shown"));

    s.browser.setSearchText ("");
    world.advance (150);
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (world.listedNames(), (std::vector<std::string> { "Bright Lead", "Dark Lead" }));
    EXPECT_EQ (chips (world), "dark 1, lead 2, pad 1");
}

TEST (PresetBrowserSearch, ChipFlowWrapsAndShrinksAChipWiderThanItself)
{
    BrowserWorld world;
    world.library.addPreset ("One", { "A", "B", std::string (120, 'w') });
    Shown s (world);
    auto& flow = s.browser.getChipFlow();
    ASSERT_EQ (flow.getNumChips(), 3);
    const int width = flow.getWidth();
    ASSERT_EQ (width, s.browser.getChipViewport().getMaximumVisibleWidth());

    // The long chip is cut to the flow's width on a line of its own, below the two short ones.
    EXPECT_EQ (flow.getChip (0)->getY(), 0);
    EXPECT_EQ (flow.getChip (1)->getX(), flow.getChip (0)->getRight() + 6);
    EXPECT_EQ (flow.getChip (2)->getBounds().toString(), juce::Rectangle<int> (0, 26, width, 20).toString());
    EXPECT_EQ (flow.getHeight(), 46);
}

TEST (PresetBrowserSearch, CursorAndPageKeysMoveTheSelectionFromTheSearchBox)
{
    BrowserWorld world;
    for (int i = 0; i < 25; ++i)
        world.library.addPreset ("Preset " + std::string (i < 10 ? "0" : "") + std::to_string (i));
    Shown s (world);
    ASSERT_EQ (world.selectedName(), "Preset 00");

    const std::pair<juce::KeyPress, const char*> steps[] = {
        { juce::KeyPress (juce::KeyPress::downKey), "Preset 01" },
        { juce::KeyPress (juce::KeyPress::pageDownKey), "Preset 11" },
        { juce::KeyPress (juce::KeyPress::pageDownKey), "Preset 21" },
        { juce::KeyPress (juce::KeyPress::pageDownKey), "Preset 24" },   // stops at the last row
        { juce::KeyPress (juce::KeyPress::downKey), "Preset 24" },
        { juce::KeyPress (juce::KeyPress::pageUpKey), "Preset 14" },
        { juce::KeyPress (juce::KeyPress::upKey), "Preset 13" },
    };
    for (const auto& [key, name] : steps)
    {
        EXPECT_TRUE (s.input.key (key));
        EXPECT_EQ (world.selectedName(), name);
        EXPECT_EQ (s.browser.getList().getSelectedRow(), s.browser.getListState().selected);
    }
    EXPECT_TRUE (s.browser.getSearchBox().hasKeyboardFocus (false));
    EXPECT_TRUE (s.browser.getSearchBox().isEmpty());

    // A click on a row selects it, and the search box keeps the keys.
    auto* row = s.browser.getRowComponent (14);
    ASSERT_NE (row, nullptr);
    s.input.click (*row, { 40.0f, 10.0f });
    EXPECT_EQ (world.selectedName(), "Preset 14");
    EXPECT_TRUE (s.browser.getSearchBox().hasKeyboardFocus (false));
}

TEST (PresetBrowserSearch, AnEmptyLibraryShowsNothingSelectedAndZeroPresets)
{
    BrowserWorld world;
    Shown s (world);
    EXPECT_TRUE (world.listedNames().empty());
    EXPECT_TRUE (s.input.key (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (s.browser.getListState().selected, -1);
    EXPECT_EQ (s.browser.getStatusLineText(), "0 presets");
}
