// The preset bar on a real preset library: which neighbour the arrows pick, when the list is
// read again, what the arrows, the name and the save icon do, and how it looks.
#include "GuiHarness.h"
#include "PresetBar.h"
#include "RecordingPresetHost.h"
#include "TemporaryPresetLibrary.h"
#include "WorkTime.h"

#include "PresetCodec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <thread>

using pemo::ui::presets::PresetBar;

namespace
{
// Makes a row without a file. Without a name the path stands in for it, which is enough for the
// navigation tests, as they compare paths.
pemo::db::PresetRow row (const std::string& path, const std::string& name = {})
{
    pemo::db::PresetRow r;
    r.path = path;
    r.name = name.empty() ? path : name;
    return r;
}

// Writes the bytes over the file, and moves its time on, as an editor of the file would.
void overwrite (const std::string& path, const std::string& bytes)
{
    {
        // The inner block closes the stream before the time is changed. Were it still open, the
        // bytes could be written on closing, and that would set the file's time again.
        std::ofstream out (path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // The five seconds keep the new time different from the old one even if both writes fall
    // within one tick of the file system's clock.
    std::filesystem::last_write_time (path, std::filesystem::last_write_time (path) + std::chrono::seconds (5));
}

// Returns the bytes of a complete preset file. The product is a parameter because the library
// refuses to load a file of another product, which one of the cases below needs.
std::string encodedPreset (const std::string& product, const std::string& name, const std::string& author = {})
{
    pemo::db::PresetFile file;
    file.product = product;
    file.pluginVersion = "2026.10.120";
    file.name = name;
    file.author = author;
    file.data = { 9, 9 };
    return pemo::db::PmPresetCodec::encode (file);
}

// Runs the library's folder sync once and waits for it to finish.
void rescan (pemo::db::PresetLibrary& library)
{
    // Read before the sync is started. Taken afterwards, the count might already include a quick
    // run, and the loop would wait for a second one until the deadline.
    const auto before = library.scanStatus().runsFinished;
    library.startRescan();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (library.scanStatus().runsFinished == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    // A failed ASSERT leaves just this helper. The test that called it goes on, and its later
    // checks will fail as well.
    ASSERT_GT (library.scanStatus().runsFinished, before) << "the folder sync did not finish";
}

// Library and host come before the bar, which is built on them and must be destroyed first. The
// bar is not on the desktop yet; tests that click put it there.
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

// The bar over a library of the three presets A, B and C (in the library's order), each with
// state bytes of its own, on the desktop; what the bar loads is written down.
struct ThreePresetRig : BarRig
{
    // The members below are already constructed when this body runs, so the bar is on the desktop
    // before it has a preset. The refresh() at the end makes it read the three.
    ThreePresetRig()
    {
        // The states differ in both length and content, so the bytes passed to applyState tell
        // which file was read.
        paths["A"] = library.addPreset ("A", {}, "Ann", { 0xA1 });
        paths["B"] = library.addPreset ("B", {}, {}, { 0xB1, 0xB2 });
        paths["C"] = library.addPreset ("C", {}, "Cy", { 0xC1, 0xC2, 0xC3 });
        // Records what the bar loads by itself. makeCurrent() adds nothing here, because
        // setCurrentPreset() does not call onPresetChanged.
        bar.onPresetChanged = [this] (const pemo::db::PresetRow& r) { changed.push_back (r.name); };
        bar.refresh();
    }

    // "" clears the current preset; "X" is a preset the library does not have.
    void makeCurrent (const std::string& name)
    {
        // A name other than "" and "X" must be one whose path was stored in paths. The result of
        // findByPath() is used without a check, so the file has to be in the index still.
        if (name.empty())
            bar.clearCurrentPreset();
        else if (name == "X")
            bar.setCurrentPreset (row ("/elsewhere/X.pmskivpreset", "X"));
        else
            bar.setCurrentPreset (*library->findByPath (paths[name]));
    }

    // Returns "" when there is no current preset, the same notation that makeCurrent() and the
    // cases use.
    std::string currentName() const
    {
        return bar.getCurrentPreset().has_value() ? bar.getCurrentPreset()->name : std::string();
    }

    // A negative direction clicks previous, any other value next. The click is real input through
    // the window, so a disabled arrow ignores it as it would for a user.
    void click (int direction)
    {
        input.click (direction < 0 ? (juce::Component&) bar.getPreviousButton() : bar.getNextButton());
        // Handles what the click has queued, so the caller can look at the result at once.
        pemo::test::runPendingMessages();
    }

    std::map<std::string, std::string> paths;
    std::vector<std::string> changed;
    // Declared last, so the input helper and the window are gone before the base class destroys
    // the bar.
    pemo::test::ShownOnDesktop shown { bar };
    pemo::test::PeerInput input { bar };
};
} // namespace

TEST (PresetBar, EachCurrentPresetAndDirectionLoadsItsNeighbourAndEnablesTheArrowsThatHaveOne)
{
    ThreePresetRig rig;
    // Must agree with the states that the rig's constructor writes into the three files.
    const std::map<std::string, std::vector<std::uint8_t>> bytes {
        { "A", { 0xA1 } }, { "B", { 0xB1, 0xB2 } }, { "C", { 0xC1, 0xC2, 0xC3 } }
    };
    // Which arrows a current preset enables.
    const std::map<std::string, std::pair<bool, bool>> arrows {
        { "", { true, true } }, { "A", { false, true } }, { "B", { true, true } }, { "C", { true, false } }, { "X", { true, true } }
    };
    // A preset that is not in the list ("X") behaves like none at all: previous goes to the last
    // one and next to the first.
    struct Case
    {
        const char* current;   // "" none, "X" not in the list
        int direction;
        const char* loads;     // "" nothing
    };
    const Case cases[] = {
        { "", -1, "C" },  { "", +1, "A" },
        { "A", -1, "" },  { "A", +1, "B" },
        { "B", -1, "A" }, { "B", +1, "C" },
        { "C", -1, "B" }, { "C", +1, "" },
        { "X", -1, "C" }, { "X", +1, "A" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("current '") + c.current + "', direction " + std::to_string (c.direction));
        // The cases share one rig, and a click moves the current preset, so each case sets its own
        // starting point first.
        rig.makeCurrent (c.current);
        EXPECT_EQ (rig.bar.getPreviousButton().isEnabled(), arrows.at (c.current).first);
        EXPECT_EQ (rig.bar.getNextButton().isEnabled(), arrows.at (c.current).second);
        // Cleared just before the click, so what is recorded afterwards comes from the click.
        rig.host.clearCalls();
        rig.changed.clear();

        rig.click (c.direction);

        const std::string loads = c.loads;
        // At either end of the list the arrow is disabled, so the click must leave the host, the
        // callback and the current preset as they were.
        if (loads.empty())
        {
            EXPECT_EQ (rig.host.describeCalls(), "") << "a disabled arrow loads nothing";
            EXPECT_TRUE (rig.changed.empty());
            EXPECT_EQ (rig.currentName(), c.current);
            continue;
        }
        // An ASSERT, because the next lines index both calls and must not run with fewer.
        ASSERT_EQ (rig.host.calls.size(), 2u) << rig.host.describeCalls();
        EXPECT_EQ (rig.host.calls[0].operation, "applyState");
        EXPECT_EQ (rig.host.calls[0].bytes, bytes.at (loads)) << "the state stored in that preset's file";
        // presetLoaded comes second: the host is told of the preset after its state has been
        // applied.
        EXPECT_EQ (rig.host.calls[1].operation, "presetLoaded");
        EXPECT_EQ (rig.host.calls[1].text, loads);
        EXPECT_EQ (rig.changed, std::vector<std::string> { loads });
        EXPECT_EQ (rig.currentName(), loads);
        EXPECT_EQ (rig.bar.getCurrentPreset()->path, rig.paths[loads]);
        // The arrows now follow the preset just loaded.
        EXPECT_EQ (rig.bar.getPreviousButton().isEnabled(), arrows.at (loads).first);
        EXPECT_EQ (rig.bar.getNextButton().isEnabled(), arrows.at (loads).second);
    }
}

TEST (PresetBar, APresetThatNoLongerLoadsChangesNothingAndTellsNobody)
{
    struct Case
    {
        const char* what;
        std::function<void (const std::string& path)> spoil;
    };
    // Each entry damages the file in its own way: missing, no bytes, a valid beginning without its
    // end, bytes of another format, and a complete file whose product does not match.
    const Case cases[] = {
        { "removed", [] (const std::string& path) { std::filesystem::remove (path); } },
        { "emptied", [] (const std::string& path) { overwrite (path, ""); } },
        { "cut short", [] (const std::string& path) { overwrite (path, encodedPreset ("pemo-skiv", "C").substr (0, 40)); } },
        { "not a preset", [] (const std::string& path) { overwrite (path, "[1, 2, 3]"); } },
        { "another product's", [] (const std::string& path) { overwrite (path, encodedPreset ("pemo-other", "C")); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new rig for each case, because the file of C is ruined for good.
        ThreePresetRig rig;
        rig.makeCurrent ("B");
        // Done on disk without telling the library. C is still in the index and the next arrow
        // still enabled, so the failure comes up when the file is loaded.
        c.spoil (rig.paths["C"]);
        rig.host.clearCalls();

        rig.click (+1);

        EXPECT_EQ (rig.host.describeCalls(), "") << "neither applyState nor presetLoaded";
        EXPECT_TRUE (rig.changed.empty()) << "onPresetChanged is not called";
        // The current preset must move only after a load that worked. If it moved first, the bar
        // would name a preset whose state the host never received.
        EXPECT_EQ (rig.currentName(), "B");
        EXPECT_TRUE (rig.bar.getPreviousButton().isEnabled());
        EXPECT_TRUE (rig.bar.getNextButton().isEnabled());

        // The other way still works.
        rig.click (-1);
        EXPECT_EQ (rig.changed, std::vector<std::string> { "A" });
    }
}

TEST (PresetBar, ARescanThatRenamedTheCurrentPresetShowsItsNewName)
{
    ThreePresetRig rig;
    rig.makeCurrent ("B");
    ASSERT_EQ (rig.bar.currentTextLayout().nameShown, "B");
    EXPECT_FALSE (rig.bar.currentTextLayout().authorShown);

    // The new name and author are just in the file so far. refresh() compares the library's change
    // counter and does not look at files, so the bar goes on showing "B".
    overwrite (rig.paths["B"], encodedPreset ("pemo-skiv", "Bravo", "Bea"));
    rig.bar.refresh();
    EXPECT_EQ (rig.currentName(), "B") << "nothing changed in the index yet";

    // The sync reads the changed file into the index. After that refresh() fetches the list again
    // and replaces the current row with the one of the same path.
    rescan (*rig.library);
    rig.bar.refresh();
    ASSERT_TRUE (rig.bar.getCurrentPreset().has_value());
    // The path is what identifies the preset; name and author may change under it.
    EXPECT_EQ (rig.bar.getCurrentPreset()->path, rig.paths["B"]);
    EXPECT_EQ (rig.currentName(), "Bravo");
    const auto layout = rig.bar.currentTextLayout();
    EXPECT_EQ (layout.nameShown, "Bravo");
    EXPECT_EQ (layout.authorDrawn, "by Bea");

    // A current preset the list does not have is kept as it is.
    rig.makeCurrent ("X");
    // Adding a preset changes the library, so refresh() really reads a new list. Otherwise the
    // check on X would pass without anything having happened.
    rig.library.addPreset ("D");
    rig.bar.refresh();
    EXPECT_EQ (rig.currentName(), "X");
}

TEST (PresetBar, AnArrowLooksForAChangedLibraryBeforeItSteps)
{
    ThreePresetRig rig;
    rig.makeCurrent ("A");
    // "AB" sorts between A and B; the bar has not been refreshed since it was added.
    rig.paths["AB"] = rig.library.addPreset ("AB");
    // With its old list the bar would step from A to B. It loads "AB", so the click must have
    // noticed the change and read the list before picking.
    rig.click (+1);
    EXPECT_EQ (rig.changed, std::vector<std::string> { "AB" });
}

TEST (PresetBarNavigation, PicksTheNeighbourWithoutWrappingAround)
{
    // Tested on its own, without a window, library or host: it holds a list, the current row, and
    // the counter value that the list was read at.
    PresetBar::Navigation navigation;
    navigation.setList ({ row ("a"), row ("b"), row ("c") }, 1);
    struct Case
    {
        const char* current; // empty: none
        int direction;
        const char* expected; // empty: none
    };
    // "x" is not in the list and is treated like no current row. Direction 0 picks nothing, even
    // from the middle of the list.
    const Case cases[] = {
        { "", +1, "a" },  { "", -1, "c" },  { "a", +1, "b" }, { "a", -1, "" }, { "b", -1, "a" },
        { "c", +1, "" },  { "x", +1, "a" }, { "x", -1, "c" }, { "b", 0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.current) + " " + std::to_string (c.direction));
        // Picking does not move the current row, so it is set anew for each case.
        navigation.current.reset();
        if (*c.current != 0)
            navigation.current = row (c.current);
        const auto picked = navigation.pickNeighbour (c.direction);
        EXPECT_EQ (picked.has_value() ? picked->path : std::string(), c.expected);
    }

    PresetBar::Navigation empty;
    // A list that was never set needs loading even at counter 0; it must not be taken for one that
    // was read at 0.
    EXPECT_TRUE (empty.needsReload (0));
    EXPECT_FALSE (empty.pickNeighbour (+1).has_value());

    // A fresh list refreshes the current row found in it by path.
    navigation.current = row ("b", "old name");
    // The current row still has its old name, and the list has the same path under a new one.
    // setList() has to copy the new row over the current one.
    navigation.setList ({ row ("a"), row ("b", "new name") }, 2);
    EXPECT_EQ (navigation.current->name, "new name");
    EXPECT_FALSE (navigation.needsReload (2));
    // Reloading depends on the counter differing from the one given to setList(): 2 matches, 3
    // does not.
    EXPECT_TRUE (navigation.needsReload (3));
}

TEST (PresetBar, ArrowsStepThroughTheLibraryAndLoadThroughTheHost)
{
    BarRig rig;
    rig.library.addPreset ("Alpha");
    rig.library.addPreset ("Beta", {}, "Ann");
    std::vector<std::string> loaded;
    rig.bar.onPresetChanged = [&] (const pemo::db::PresetRow& r) { loaded.push_back (r.name); };

    // Reads the two presets. With no current preset, both arrows have somewhere to go.
    rig.bar.refresh();
    EXPECT_TRUE (rig.bar.getPreviousButton().isEnabled()) << "from no preset: the last";
    EXPECT_TRUE (rig.bar.getNextButton().isEnabled()) << "from no preset: the first";

    pemo::test::ShownOnDesktop shown (rig.bar);
    pemo::test::PeerInput input (rig.bar);
    input.click (rig.bar.getNextButton());
    pemo::test::runPendingMessages();
    ASSERT_EQ (loaded, std::vector<std::string> { "Alpha" });
    // The host first gets the three state bytes that addPreset() writes when none are given, then
    // the name.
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
    // The file goes but the index still lists Alpha, so the previous arrow remains enabled and the
    // click does reach the loading.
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
    // The sole preset of the library is current, so there is no neighbour on either side.
    rig.bar.setCurrentPreset (rig.library->search ({}).front());
    EXPECT_FALSE (rig.bar.getNextButton().isEnabled());

    // Written to the index without a change being counted: the bar does not look again.
    const auto counter = rig.library->changeCounter.load();
    rig.library.addPreset ("Beta");
    // Puts the counter back to its value from before Beta was added. The bar compares counters, so
    // it must see no change and keep a list in which Alpha has no successor.
    rig.library->changeCounter = counter;
    rig.bar.refresh();
    EXPECT_FALSE (rig.bar.getNextButton().isEnabled());

    // Counts a change without altering the index. The next refresh() reads the list and finds the
    // Beta that was there all along.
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
    // The bar passes the current row, or an empty optional if there is none; saving is left to the
    // callback's owner.
    rig.bar.onSave = [&] (std::optional<pemo::db::PresetRow> r) { saves.push_back (std::move (r)); };
    pemo::test::ShownOnDesktop shown (rig.bar);
    pemo::test::PeerInput input (rig.bar);

    EXPECT_EQ (rig.bar.nameArea(), juce::Rectangle<int> (30, 0, 310, 26));
    input.click (rig.bar, { 200.0f, 13.0f });
    // The button lies on the bar as well, so a bar that also heard its children's clicks would
    // count two.
    input.click (rig.bar.getPreviousButton(), { 5.0f, 5.0f }); // a button's press is not the name's
    EXPECT_EQ (nameClicks, 1);

    // The first click comes before any preset is set and the second after, so saves holds first an
    // empty entry and then the row.
    input.click (rig.bar.getSaveButton());
    rig.bar.setCurrentPreset (row ("/somewhere/Gone.pmskivpreset", "Gone"));
    input.click (rig.bar.getSaveButton());
    pemo::test::runPendingMessages();
    ASSERT_EQ (saves.size(), 2u);
    EXPECT_FALSE (saves[0].has_value());
    ASSERT_TRUE (saves[1].has_value());
    EXPECT_EQ (saves[1]->name, "Gone") << "a row the library does not know is shown all the same";
}

// The bar shows names and authors only, so its list is read without the presets' tags: a
// preset of 350,000 of them costs its reading of the list no more than a preset of none. The
// save icon still hands on the current preset's tags: those it was given, kept when the list is
// read again, and after an arrow those of the file it loaded.
TEST (PresetBar, ReadsItsListWithoutTagsAndHandsTheCurrentPresetsTagsToTheSaveIcon)
{
    constexpr double longestAllowedMs = 50.0;
    BarRig rig;
    std::vector<std::string> many;
    // The numbers run from 100000 to 449999, six digits each, so the tags are all different,
    // equally long and in the same order as text as they are as numbers. The last is "t449999".
    for (int i = 0; i < 350'000; ++i)
        many.push_back (std::string (1, 't').append (std::to_string (100'000 + i)));
    const auto bigPath = rig.library.addPreset ("Big", many);
    rig.library.addPreset ("Small", { "Warm", "Keys" });
    std::vector<std::optional<pemo::db::PresetRow>> saves;
    rig.bar.onSave = [&] (std::optional<pemo::db::PresetRow> r) { saves.push_back (std::move (r)); };

    // This lookup of a single preset does bring its tags, unlike the bar's reading of the list.
    // The check on the count makes sure the bar is given the complete row.
    const auto big = rig.library->findByPath (bigPath);
    ASSERT_TRUE (big.has_value());
    ASSERT_EQ (big->tags.size(), many.size());
    // Set before the list is read, so refresh() meets a current row with tags and a list row of
    // the same path without them, and must not lose the tags.
    rig.bar.setCurrentPreset (*big);
    // Times the first reading of the list. Had it fetched the tags, the 350,000 strings would be
    // part of this time.
    const double held = pemo::test::millisecondsHeld ([&] { rig.bar.refresh(); });
    std::cout << "The bar's reading of its list beside a preset of 350,000 tags: " << held << " ms\n";
    EXPECT_LT (held, longestAllowedMs);
    ASSERT_TRUE (rig.bar.getNextButton().isEnabled()) << "the list was read";
    EXPECT_EQ (rig.bar.getCurrentPreset()->tags.size(), many.size()) << "the current row keeps its tags";

    pemo::test::ShownOnDesktop shown (rig.bar);
    pemo::test::PeerInput input (rig.bar);
    input.click (rig.bar.getNextButton());
    pemo::test::runPendingMessages();
    ASSERT_EQ (rig.bar.getCurrentPreset()->name, "Small");
    // Small was loaded by the arrow and never given to the bar by the test, so its tags must come
    // from the file that was loaded.
    input.click (rig.bar.getSaveButton());
    // Big now comes back through its file. Its tags are therefore read again, and are not the ones
    // handed over at the start.
    input.click (rig.bar.getPreviousButton());
    pemo::test::runPendingMessages();
    ASSERT_EQ (rig.bar.getCurrentPreset()->name, "Big");
    input.click (rig.bar.getSaveButton());
    pemo::test::runPendingMessages();

    // An ASSERT, because the lines below index both entries and look inside them. They are in the
    // order of the clicks: Small, then Big.
    ASSERT_EQ (saves.size(), 2u);
    ASSERT_TRUE (saves[0].has_value() && saves[1].has_value());
    EXPECT_EQ (saves[0]->tags, (std::vector<std::string> { "Warm", "Keys" }));
    EXPECT_EQ (saves[1]->tags.size(), many.size());
    // The last tag is compared as well as the count, so a list of the right length with a wrong
    // end would fail.
    EXPECT_EQ (saves[1]->tags.back(), many.back());
}
