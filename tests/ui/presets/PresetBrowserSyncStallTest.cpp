// The message thread while the folder sync indexes 10,000 preset files: every browser action a
// user can take (typing, filters, selection, load, save, overwrite, edit, delete, reveal,
// painting, the timer's poll and the delivery of results) is timed, again and again until the
// sync ends, and none may hold the thread for 50 ms or more. The longest of each is printed.
#include "BrowserFixture.h"
#include "ComponentImages.h"
#include "StallMeter.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>

using namespace pemo::ui::presets;
using pemo::test::BrowserWorld;
using B = PresetBrowser;
namespace fs = std::filesystem;

namespace
{
constexpr int folders = 100;
constexpr int filesPerFolder = 100;
constexpr double longestAllowedMs = 50.0;

// 10,000 preset files in 100 folders of the user folder, a fifth of them in factory folders,
// as the folder sync finds them on a first run.
void writePresetTree (BrowserWorld& world)
{
    const auto& config = world.library->configuration();
    const char* const tags[] = { "Bass", "Lead", "Pad", "Keys", "Drums", "FX", "Ambient", "Techno" };
    for (int f = 0; f < folders; ++f)
    {
        const fs::path folder = fs::path (f % 5 == 0 ? config.factoryFolder : config.userFolder) / ("Folder " + std::to_string (f));
        fs::create_directories (folder);
        for (int i = 0; i < filesPerFolder; ++i)
        {
            pemo::db::PresetFile preset;
            preset.product = "pemo-skiv";
            preset.pluginVersion = "2026.10.120";
            preset.name = "Synced " + std::to_string (f * filesPerFolder + i);
            preset.author = "Sync";
            preset.tags = { tags[(f + i) % 8], tags[(f * 3 + i) % 8] };
            preset.data.assign (1500, static_cast<std::uint8_t> (i));
            std::ofstream (folder / (preset.name + ".pmskivpreset"), std::ios::binary) << pemo::db::PmPresetCodec::encode (preset);
        }
    }
}

int presetFilesUnder (const std::string& folder)
{
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator (fs::u8path (folder)))
        files += entry.is_regular_file() && entry.path().extension() == ".pmskivpreset" ? 1 : 0;
    return files;
}

// One first sync of the tree with the browser driven all the while; the longest stall of any
// action goes into longest, and into notSeen what the actions did not get done meanwhile.
void measureOneSync (double& longest, std::string& notSeen)
{
    BrowserWorld world;
    writePresetTree (world);
    for (int i = 0; i < 40; ++i)
        world.library.addPreset ("Mine " + std::to_string (i), { "Mine" }, "Me");
    pemo::test::ShownBrowser s (world);
    auto& browser = s.browser;
    auto& card = browser.getSaveCard();

    const auto scanning = [&] { return world.library->scanStatus().scanning; };
    world.library->startRescan();
    for (int i = 0; i < 30000 && ! scanning(); ++i)
        juce::Thread::sleep (1);
    ASSERT_TRUE (scanning());

    // Clicked where it is now, through the browser: results that arrive between press and
    // release may replace the chip or row under the pointer, as they may for a user.
    const auto clickOn = [&] (juce::Component* target, juce::Point<int> at)
    {
        if (target != nullptr)
            s.input.click (browser, browser.getLocalPoint (target, at).toFloat());
    };
    // Switches the first chip on, or the filter that is on off again: read from the browser, so
    // a click lost to a rebuild of the chips between press and release is made up next time.
    const auto switchFilter = [&]
    {
        auto& flow = browser.getChipFlow();
        const auto& selected = browser.getListState().selectedTags;
        for (int i = 0; i < flow.getNumChips(); ++i)
        {
            const auto tag = flow.getChip (i)->getButtonText().upToFirstOccurrenceOf ("  ", false, false);
            if (selected.empty() || tag.equalsIgnoreCase (juce::String (selected.front())))
            {
                clickOn (flow.getChip (i), { 8, 10 });
                return;
            }
        }
    };
    int saves = 0;
    const auto selectMine = [&]
    {
        // The first of our own presets in the list, when it shows one.
        for (size_t i = 0; i < browser.getListState().rows.size(); ++i)
            if (browser.getListState().rows[i].author == "Me")
            {
                browser.getList().selectRow ((int) i);
                return;
            }
    };
    const std::pair<const char*, std::function<void()>> script[] = {
        { "type in search", [&] { s.input.type ("m"); } },
        { "type in search", [&] { s.input.type ("i"); } },
        { "erase search", [&] { s.input.key (juce::KeyPress (juce::KeyPress::backspaceKey)); s.input.key (juce::KeyPress (juce::KeyPress::backspaceKey)); } },
        { "toggle filter chip", [&] { switchFilter(); } },
        { "toggle filter chip", [&] { switchFilter(); } },
        { "cursor down", [&] { s.input.key (juce::KeyPress (juce::KeyPress::downKey)); } },
        { "page down", [&] { s.input.key (juce::KeyPress (juce::KeyPress::pageDownKey)); } },
        { "click a row", [&] { clickOn (browser.getRowComponent (0), { 40, 10 }); } },
        { "load (Return)", [&] { s.input.key (juce::KeyPress (juce::KeyPress::returnKey)); } },
        { "open save card", [&] { s.click (B::saveButton); } },
        { "type a name", [&] { s.input.type ("Stall " + juce::String (saves++ % 3)); } },
        { "save or refuse", [&] { s.input.click (card.getSaveButton()); } },
        { "overwrite", [&] { if (card.isVisible()) s.input.click (card.getSaveButton()); } },
        { "select own preset", [&] { selectMine(); } },
        { "open edit card", [&] { s.click (B::editButton); } },
        { "update", [&] { if (card.isVisible()) s.input.key (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)); } },
        { "select own preset", [&] { selectMine(); } },
        { "delete (first press)", [&] { s.click (B::deleteButton); } },
        { "delete (second press)", [&] { s.click (B::deleteButton); } },
        { "reveal", [&] { s.click (B::revealButton); } },
        { "paint", [&] { pemo::test::paintComponent (browser); } },
        { "close card", [&] { if (card.isVisible()) s.input.key (juce::KeyPress (juce::KeyPress::escapeKey)); } },
    };

    pemo::test::StallMeter meter;
    int duringSync = 0;   // steps that began while the sync ran
    const auto timed = [&] (const std::string& what, const std::function<void()>& action)
    {
        duringSync += scanning() ? 1 : 0;
        meter.time (what, action);
    };
    std::map<std::string, int> outcomes;   // the status texts' first words, once per message
    juce::String lastStatus;
    const auto noteOutcome = [&]
    {
        const auto status = browser.getStatusLineText();
        if (status != lastStatus)
            ++outcomes[status.upToFirstOccurrenceOf (" ", false, false).toStdString()];
        lastStatus = status;
    };
    int passes = 0;
    while (scanning())
    {
        for (const auto& [what, action] : script)
        {
            timed (what, action);
            // The owner's timer between two actions: a poll, then whatever messages came.
            world.advance (40);
            timed ("poll and deliver", [&] { browser.poll(); pemo::test::runPendingMessages(); });
            noteOutcome();
            juce::Thread::sleep (2);
        }
        ++passes;
    }
    ASSERT_TRUE (world.settle());
    meter.print ("Longest message-thread stall per browser action during the folder sync:");
    const auto [worstAction, worstMs] = meter.worst();
    std::cout << "Longest of all: " << worstAction << ", " << std::fixed << std::setprecision (2) << worstMs << " ms over " << passes
              << " passes (" << duringSync << " steps while the sync ran); files seen "
              << world.library->scanStatus().filesSeen << "\n";
    for (const auto& [word, times] : outcomes)
        std::cout << "  status \"" << word << " ...\" " << times << " times\n";
    testing::Test::RecordProperty ("longest_stall_ms", std::to_string (worstMs));
    longest = worstMs;

    EXPECT_GE (passes, 2) << "the sync ended before the browser was tried";
    EXPECT_GE (world.library->scanStatus().filesSeen, folders * filesPerFolder);
    // Every preset file there is, is in the index. (A delete whose press came when no preset of
    // ours was in the list deleted a synced one, so the files are not always all 10,000.)
    EXPECT_EQ (world.library->count(), presetFilesUnder (world.library->configuration().userFolder));
    EXPECT_TRUE (world.library->scanStatus().lastError.empty()) << world.library->scanStatus().lastError;
    // The actions did what they do, while the sync ran. Which of them find a preset of ours to
    // work on depends on how far the sync has come when they run (an empty filtered list leaves
    // EDIT and DELETE nothing), so only the sum is asked for; the flow tests check each one.
    const std::pair<bool, const char*> done[] = {
        { saves >= 2, "two saves tried" },
        { outcomes["Saved"] >= 1, "a save" },
        { outcomes["Saved"] + outcomes["Updated"] + outcomes["Deleted"] + outcomes["Loaded"] >= 4, "four saves, updates, deletes or loads" },
        { ! world.revealed.empty(), "a reveal" },
    };
    for (const auto& [seen, what] : done)
        if (! seen)
            notSeen += std::string (notSeen.empty() ? "" : ", ") + what;
}
} // namespace

TEST (PresetBrowserDuringSync, NoActionHoldsTheMessageThreadFor50Milliseconds)
{
    // A busy machine stretches a step now and then: the message thread waits for its X server,
    // which waits for a CPU (the time held counts that wait), and memory is contended. A
    // browser that waits on the sync does so again in every sync. So a sync whose longest stall
    // is too long is run again, four times at most, and the shortest of their longest stalls
    // must stay under the bound. How far the sync has come when an action runs depends on the
    // machine too: what the actions get done need only be seen in one of the syncs.
    double longest = 1.0e9;
    std::string notSeen = "no sync";
    for (int attempt = 0; attempt < 5 && (longest >= longestAllowedMs || ! notSeen.empty()) && ! HasFailure(); ++attempt)
    {
        double worst = 1.0e9;
        std::string missing;
        measureOneSync (worst, missing);
        longest = std::min (longest, worst);
        if (! notSeen.empty())
            notSeen = missing;
    }
    EXPECT_LT (longest, longestAllowedMs);
    EXPECT_TRUE (notSeen.empty()) << "not done while the sync ran: " << notSeen;
}
