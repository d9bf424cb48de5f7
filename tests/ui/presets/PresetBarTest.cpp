// The preset bar on a real preset library: which neighbour the arrows pick, when the list is
// read again, what the arrows, the name and the save icon do, and how it looks.
#include "GuiHarness.h"
#include "PresetBar.h"
#include "RecordingPresetHost.h"
#include "TemporaryPresetLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>

using pemo::ui::presets::PresetBar;

namespace
{
pemo::db::PresetRow row (const std::string& path, const std::string& name = {})
{
    pemo::db::PresetRow r;
    r.path = path;
    r.name = name.empty() ? path : name;
    return r;
}

struct BarRig
{
    BarRig()
    {
        bar.setSize (400, 26);
        bar.setColours ({ juce::Colour (0xFF0A0A0Au), juce::Colour (0xFFFF5C93u), juce::Colour (0xFFFF5C93u),
                          juce::Colour (0xFFFF5C93u), juce::Colour (0xFF888888u) });
    }

    pemo::test::TemporaryPresetLibrary library;
    pemo::test::RecordingPresetHost host;
    PresetBar bar { *library, host, "PRESETS" };
};
} // namespace

TEST (PresetBarNavigation, PicksTheNeighbourWithoutWrappingAround)
{
    PresetBar::Navigation navigation;
    navigation.setList ({ row ("a"), row ("b"), row ("c") }, 1);
    struct Case
    {
        const char* current; // empty: none
        int direction;
        const char* expected; // empty: none
    };
    const Case cases[] = {
        { "", +1, "a" },  { "", -1, "c" },  { "a", +1, "b" }, { "a", -1, "" }, { "b", -1, "a" },
        { "c", +1, "" },  { "x", +1, "a" }, { "x", -1, "c" }, { "b", 0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.current) + " " + std::to_string (c.direction));
        navigation.current.reset();
        if (*c.current != 0)
            navigation.current = row (c.current);
        const auto picked = navigation.pickNeighbour (c.direction);
        EXPECT_EQ (picked.has_value() ? picked->path : std::string(), c.expected);
    }

    PresetBar::Navigation empty;
    EXPECT_TRUE (empty.needsReload (0));
    EXPECT_FALSE (empty.pickNeighbour (+1).has_value());

    // A fresh list refreshes the current row found in it by path.
    navigation.current = row ("b", "old name");
    navigation.setList ({ row ("a"), row ("b", "new name") }, 2);
    EXPECT_EQ (navigation.current->name, "new name");
    EXPECT_FALSE (navigation.needsReload (2));
    EXPECT_TRUE (navigation.needsReload (3));
}

TEST (PresetBar, ArrowsStepThroughTheLibraryAndLoadThroughTheHost)
{
    BarRig rig;
    rig.library.addPreset ("Alpha");
    rig.library.addPreset ("Beta", {}, "Ann");
    std::vector<std::string> loaded;
    rig.bar.onPresetChanged = [&] (const pemo::db::PresetRow& r) { loaded.push_back (r.name); };

    rig.bar.refresh();
    EXPECT_TRUE (rig.bar.getPreviousButton().isEnabled()) << "from no preset: the last";
    EXPECT_TRUE (rig.bar.getNextButton().isEnabled()) << "from no preset: the first";

    pemo::test::ShownOnDesktop shown (rig.bar);
    pemo::test::PeerInput input (rig.bar);
    input.click (rig.bar.getNextButton());
    pemo::test::runPendingMessages();
    ASSERT_EQ (loaded, std::vector<std::string> { "Alpha" });
    EXPECT_EQ (rig.host.describeCalls(), "applyState(3 bytes), presetLoaded(Alpha)");
    EXPECT_FALSE (rig.bar.getPreviousButton().isEnabled());
    EXPECT_TRUE (rig.bar.getNextButton().isEnabled());

    input.click (rig.bar.getNextButton());
    pemo::test::runPendingMessages();
    EXPECT_EQ (rig.bar.getCurrentPreset()->name, "Beta");
    EXPECT_FALSE (rig.bar.getNextButton().isEnabled()) << "no wrap-around";
    pemo::test::saveScreenshot (pemo::test::paintComponent (rig.bar, juce::Colour (0xFF141414u)), "preset-bar");

    // A preset that no longer loads changes nothing and tells nobody.
    const auto alpha = rig.library->search ({}).front();
    std::filesystem::remove (alpha.path);
    rig.host.clearCalls();
    input.click (rig.bar.getPreviousButton());
    pemo::test::runPendingMessages();
    EXPECT_EQ (rig.bar.getCurrentPreset()->name, "Beta");
    EXPECT_EQ (loaded.size(), 2u);
    EXPECT_EQ (rig.host.describeCalls(), "");
}

TEST (PresetBar, ReadsTheListAgainOnlyWhenTheLibraryChanged)
{
    BarRig rig;
    rig.library.addPreset ("Alpha");
    rig.bar.refresh();
    rig.bar.setCurrentPreset (rig.library->search ({}).front());
    EXPECT_FALSE (rig.bar.getNextButton().isEnabled());

    // Written to the index without a change being counted: the bar does not look again.
    const auto counter = rig.library->changeCounter.load();
    rig.library.addPreset ("Beta");
    rig.library->changeCounter = counter;
    rig.bar.refresh();
    EXPECT_FALSE (rig.bar.getNextButton().isEnabled());

    rig.library->notifyChanged();
    rig.bar.refresh();
    EXPECT_TRUE (rig.bar.getNextButton().isEnabled());

    rig.bar.clearCurrentPreset();
    EXPECT_FALSE (rig.bar.getCurrentPreset().has_value());
    EXPECT_TRUE (rig.bar.getPreviousButton().isEnabled());
    EXPECT_TRUE (rig.bar.getNextButton().isEnabled());
}

TEST (PresetBar, NameAndSaveAreTheOwners)
{
    BarRig rig;
    int nameClicks = 0;
    std::vector<std::optional<pemo::db::PresetRow>> saves;
    rig.bar.onNameClicked = [&] { ++nameClicks; };
    rig.bar.onSave = [&] (std::optional<pemo::db::PresetRow> r) { saves.push_back (std::move (r)); };
    pemo::test::ShownOnDesktop shown (rig.bar);
    pemo::test::PeerInput input (rig.bar);

    EXPECT_EQ (rig.bar.nameArea(), juce::Rectangle<int> (30, 0, 310, 26));
    input.click (rig.bar, { 200.0f, 13.0f });
    input.click (rig.bar.getPreviousButton(), { 5.0f, 5.0f }); // a button's press is not the name's
    EXPECT_EQ (nameClicks, 1);

    input.click (rig.bar.getSaveButton());
    rig.bar.setCurrentPreset (row ("/somewhere/Gone.pmskivpreset", "Gone"));
    input.click (rig.bar.getSaveButton());
    pemo::test::runPendingMessages();
    ASSERT_EQ (saves.size(), 2u);
    EXPECT_FALSE (saves[0].has_value());
    ASSERT_TRUE (saves[1].has_value());
    EXPECT_EQ (saves[1]->name, "Gone") << "a row the library does not know is shown all the same";
}
