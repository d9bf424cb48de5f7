// The browser over a library whose tags are counted in hundreds of thousands (one preset file of
// 350,000 distinct tags, as a broken generator or a hostile download makes): opening it, every
// action on it and closing it each hold the message thread for less than 50 ms, and the tag
// filter shows the most used tags that fit, whatever the number of tags.
#include "BrowserFixture.h"
#include "ComponentImages.h"
#include "StallMeter.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <tuple>

using namespace pemo::ui::presets;
using pemo::test::BrowserWorld;
using B = PresetBrowser;
namespace fs = std::filesystem;

namespace
{
constexpr int manyTags = 350'000;
constexpr double longestAllowedMs = 50.0;

// "t" and five base-36 digits: distinct tags of six characters, in sorted order.
std::vector<std::string> distinctTags (int count)
{
    std::vector<std::string> tags;
    tags.reserve (size_t (count));
    for (int i = 0; i < count; ++i)
    {
        std::string tag = "t00000";
        for (int n = i, at = 5; n > 0 && at > 0; n /= 36, --at)
            tag[size_t (at)] = "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
        tags.push_back (std::move (tag));
    }
    return tags;
}

void writePresetFile (const BrowserWorld& world, const std::string& name, std::vector<std::string> tags)
{
    pemo::db::PresetFile preset;
    preset.product = "pemo-skiv";
    preset.pluginVersion = "2026.10.120";
    preset.name = name;
    preset.author = "Someone";
    preset.tags = std::move (tags);
    preset.data = { 1, 2, 3 };
    const fs::path folder = world.library->configuration().userFolder;
    fs::create_directories (folder);
    std::ofstream (folder / (name + ".pmskivpreset"), std::ios::binary) << pemo::db::PmPresetCodec::encode (preset);
}

bool syncOnce (pemo::db::PresetLibrary& library)
{
    const auto runs = library.scanStatus().runsFinished;
    library.startRescan();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (std::chrono::steady_clock::now() < deadline)
    {
        const auto status = library.scanStatus();
        if (status.runsFinished > runs && ! status.scanning)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return false;
}

// The filter chips' tags, in the order shown.
std::vector<std::string> chipTags (B& browser)
{
    std::vector<std::string> tags;
    auto& flow = browser.getChipFlow();
    for (int i = 0; i < flow.getNumChips(); ++i)
        tags.push_back (flow.getChip (i)->getButtonText().upToFirstOccurrenceOf ("  ", false, false).toStdString());
    return tags;
}

juce::Component& filterChip (B& browser, const std::string& tag)
{
    auto& flow = browser.getChipFlow();
    for (int i = 0; i < flow.getNumChips(); ++i)
        if (flow.getChip (i)->getButtonText().upToFirstOccurrenceOf ("  ", false, false) == juce::String (tag))
            return *flow.getChip (i);
    ADD_FAILURE() << "no chip " << tag;
    return flow;
}

// The browser opened over the library, every action a user takes on the big preset timed by
// the meter, and the browser closed.
void browseTheBigPreset (BrowserWorld& world, pemo::test::StallMeter& meter)
{
    std::unique_ptr<pemo::test::ShownOnDesktop> shown;
    std::unique_ptr<pemo::test::PeerInput> input;
    // The owner's timer, then the messages that came, until the browser has what it asked.
    const auto settle = [&]
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        do
        {
            meter.time ("poll and deliver", [&] { world.browser->poll(); pemo::test::runPendingMessages(); });
            if (! world.browser->isWaitingForResults())
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    };

    // Fonts and looks load once per process, before any editor opens a browser.
    world.makeBrowser();
    world.browser.reset();

    // Made as the editor makes it; the window it then goes into is the test's own.
    meter.time ("open", [&] { world.makeBrowser(); });
    shown = std::make_unique<pemo::test::ShownOnDesktop> (*world.browser);
    meter.time ("focus search", [&] { world.browser->focusSearch(); });
    input = std::make_unique<pemo::test::PeerInput> (*world.browser);
    ASSERT_TRUE (settle());
    auto& browser = *world.browser;
    ASSERT_EQ (browser.getListState().rows.size(), 3u);

    // The most used tags, and as many of the rest as the flow holds; chips only for those in
    // the band's view, not 350,000.
    const auto& counts = browser.getListState().tagCounts;
    EXPECT_EQ (counts.size(), size_t (browser.getListState().tagLimit));
    const auto counted = [&counts] (const std::string& tag)
    {
        for (const auto& count : counts)
            if (count.tag == tag)
                return count.count;
        return std::int64_t (0);
    };
    EXPECT_EQ (counted ("t00007"), 3);
    EXPECT_EQ (counted ("Warm"), 2);
    EXPECT_EQ (counted ("Keys"), 1);
    auto& flow = browser.getChipFlow();
    EXPECT_EQ (flow.getNumTags(), (int) counts.size());
    EXPECT_GE (flow.getNumChips(), 3);
    EXPECT_LT (flow.getNumChips(), 60);
    const auto shownTags = chipTags (browser);
    EXPECT_EQ (shownTags.front(), "Keys") << "in tag order";
    EXPECT_NE (std::find (shownTags.begin(), shownTags.end(), "t00007"), shownTags.end());

    // The big preset's row shows only the chips that fit in half of it.
    const int manyRow = world.rowNamed ("Many Tags");
    ASSERT_GE (manyRow, 0);
    auto* row = browser.getRowComponent (manyRow);
    ASSERT_NE (row, nullptr);
    EXPECT_GE (row->getNumChips(), 1);
    EXPECT_LT (row->getNumChips(), 100);
    EXPECT_EQ (browser.getListState().rows[size_t (manyRow)].tags.size(), size_t (manyTags)) << "the listed row keeps every tag";

    juce::Image painted;
    meter.time ("paint", [&] { painted = pemo::test::paintComponent (browser); });
    pemo::test::saveScreenshot (painted, "preset-browser-many-tags");
    meter.time ("click a row", [&] { input->click (*row, { 40.0f, 10.0f }); });
    EXPECT_EQ (world.selectedName(), "Many Tags");
    meter.time ("cursor down", [&] { browser.getSearchBox().keyPressed (juce::KeyPress (juce::KeyPress::downKey)); });

    // A filter on a tag of the big preset and a small one, and off again.
    meter.time ("toggle filter chip", [&] { input->click (filterChip (browser, "t00007")); });
    ASSERT_TRUE (settle());
    EXPECT_EQ (browser.getListState().rows.size(), 3u);
    EXPECT_EQ (browser.getListState().selectedTags, std::vector<std::string> { "t00007" });
    meter.time ("paint", [&] { pemo::test::paintComponent (browser); });
    meter.time ("toggle filter chip", [&] { input->click (filterChip (browser, "t00007")); });
    ASSERT_TRUE (settle());
    EXPECT_TRUE (browser.getListState().selectedTags.empty());

    // A search the big preset's tags match.
    meter.time ("type in search", [&] { browser.setSearchText ("t0001"); });
    world.advance (200);
    ASSERT_TRUE (settle());
    EXPECT_EQ (world.listedNames(), std::vector<std::string> { "Many Tags" });
    meter.time ("paint", [&] { pemo::test::paintComponent (browser); });
    meter.time ("erase search", [&] { browser.setSearchText (""); });
    world.advance (200);
    ASSERT_TRUE (settle());
    EXPECT_EQ (browser.getListState().rows.size(), 3u);

    // The save card, whose tag field offers the library's tags while typing.
    meter.time ("open save card", [&] { input->click (browser.getButton (B::saveButton)); });
    ASSERT_TRUE (settle());
    auto& card = browser.getSaveCard();
    ASSERT_TRUE (card.isVisible());
    meter.time ("type a tag", [&]
    {
        card.getTagEditor().getInput().setText ("t0", true);
        pemo::test::runPendingMessages();
    });
    EXPECT_FALSE (card.getTagEditor().getShownSuggestions().empty());
    meter.time ("paint", [&] { pemo::test::paintComponent (browser); });
    meter.time ("close card", [&] { input->click (card.getCancelButton()); });
    EXPECT_FALSE (card.isVisible());

    // The big preset loaded, then the save card over it and its EDIT card: every tag in the
    // tag editor, chips only for those in its view, a tag typed and added, the card cancelled.
    meter.time ("click a row", [&] { input->click (*browser.getRowComponent (world.rowNamed ("Many Tags")), { 40.0f, 10.0f }); });
    ASSERT_EQ (world.selectedName(), "Many Tags");
    meter.time ("load (Return)", [&] { input->key (juce::KeyPress (juce::KeyPress::returnKey)); });
    ASSERT_TRUE (browser.getCurrentPreset().has_value());
    ASSERT_EQ (browser.getCurrentPreset()->name, "Many Tags");
    auto& tagEditor = card.getTagEditor();
    for (const auto button : { B::saveButton, B::editButton })
    {
        const std::string which = button == B::saveButton ? "save card" : "edit card";
        meter.time ("open " + which, [&] { input->click (browser.getButton (button)); });
        ASSERT_TRUE (settle());
        ASSERT_TRUE (card.isVisible()) << which;
        EXPECT_EQ (card.getMode(), button == B::saveButton ? B::SaveCard::saveMode : B::SaveCard::editMode);
        EXPECT_GE (tagEditor.getNumChips(), 10) << which;
        EXPECT_LT (tagEditor.getNumChips(), 200) << which;
        meter.time ("paint", [&] { painted = pemo::test::paintComponent (browser); });
        pemo::test::saveScreenshot (painted, "preset-browser-many-tags-" + juce::String (which).replace (" ", "-"));

        // The field lies below the chips, out of view: the keys go to it as Tab would send them.
        meter.time ("focus the tag field", [&] { tagEditor.focusInput(); });
        meter.time ("type a tag", [&] { input->type ("War"); });
        EXPECT_EQ (tagEditor.getShownSuggestions(), std::vector<std::string> { "Warm" }) << which;
        meter.time ("take a suggestion", [&] { input->key (juce::KeyPress (juce::KeyPress::tabKey)); });
        const auto edited = tagEditor.getTags();
        EXPECT_EQ (edited.size(), size_t (manyTags) + 1) << which;
        EXPECT_EQ (edited.back(), "Warm") << which;
        meter.time ("cancel card", [&] { input->click (card.getCancelButton()); });
        EXPECT_FALSE (card.isVisible()) << which;
    }

    meter.time ("close", [&]
    {
        input.reset();
        shown.reset();
        world.browser.reset();
    });
}
} // namespace

TEST (PresetBrowserManyTags, NoStepOverOnePresetOf350000TagsHoldsTheMessageThreadFor50Milliseconds)
{
    BrowserWorld world (1000, 700);
    auto tags = distinctTags (manyTags);
    // Two small presets share a tag the big one has too, and one tag of their own: the most
    // used tags of the library.
    writePresetFile (world, "Small One", { "Warm", tags[7] });
    writePresetFile (world, "Small Two", { "Warm", tags[7], "Keys" });
    writePresetFile (world, "Many Tags", std::move (tags));
    ASSERT_TRUE (syncOnce (*world.library));
    ASSERT_EQ (world.library->count(), 3);
    ASSERT_TRUE (world.library->scanStatus().lastError.empty()) << world.library->scanStatus().lastError;

    // A busy machine stretches a step now and then (memory is contended, and a step's work over
    // 350,000 tags is mostly memory), while a browser that works too long over them does so
    // every time: a browse whose longest step is too long is tried again, twice at most, and the
    // shortest of their longest steps must stay under the bound.
    double shortest = 1.0e9;
    std::string action;
    for (int attempt = 0; attempt < 3 && shortest >= longestAllowedMs && ! HasFailure(); ++attempt)
    {
        pemo::test::StallMeter meter;
        browseTheBigPreset (world, meter);
        meter.print ("Longest message-thread step over one preset of 350,000 tags:");
        const auto [worstAction, worstMs] = meter.worst();
        if (worstMs < shortest)
            std::tie (action, shortest) = std::tie (worstAction, worstMs);
    }
    RecordProperty ("longest_step_ms", std::to_string (shortest));
    EXPECT_LT (shortest, longestAllowedMs) << action;
}

// Every tag of the flow has its place, but only those in the band's view have a chip, and
// scrolling makes and drops chips as tags come into view and leave it.
TEST (PresetBrowserManyTags, FilterChipsAreMadeForTheTagsInViewOnly)
{
    BrowserWorld world (1000, 700);
    world.library.addPreset ("Tagged", distinctTags (120));
    pemo::test::ShownBrowser s (world);
    auto& flow = s.browser.getChipFlow();
    auto& viewport = s.browser.getChipViewport();
    ASSERT_EQ (flow.getNumTags(), 120);
    ASSERT_GT (flow.getHeight(), 5 * viewport.getHeight()) << "the flow scrolls";

    const auto expectChipsForTheView = [&] (const char* where)
    {
        const auto view = viewport.getViewArea();
        std::vector<std::string> inView, made;
        for (int i = 0; i < flow.getNumTags(); ++i)
            if (flow.getTagBounds (i).intersects (view))
                inView.push_back (distinctTags (120)[(size_t) i]);
        for (int i = 0; i < flow.getNumChips(); ++i)
        {
            made.push_back (flow.getChip (i)->getButtonText().upToFirstOccurrenceOf ("  ", false, false).toStdString());
            EXPECT_EQ (flow.getChip (i)->getBounds(), flow.getTagBounds (std::stoi (made.back().substr (1), nullptr, 36))) << where;
        }
        EXPECT_FALSE (inView.empty()) << where;
        EXPECT_EQ (made, inView) << where;
    };
    expectChipsForTheView ("at the top");
    EXPECT_EQ (chipTags (s.browser).front(), "t00000");

    viewport.setViewPosition (0, 5 * 26);
    expectChipsForTheView ("scrolled down five lines");
    pemo::test::saveScreenshot (pemo::test::paintComponent (s.browser), "preset-browser-chips-scrolled");
    EXPECT_EQ (flow.getTagBounds (0).getY(), 0);
    const auto scrolled = chipTags (s.browser);
    EXPECT_EQ (std::find (scrolled.begin(), scrolled.end(), "t00000"), scrolled.end());

    // A chip scrolled into view switches its filter like any other.
    const auto tag = scrolled.back();
    s.input.click (filterChip (s.browser, tag), { 8.0f, 10.0f });
    ASSERT_TRUE (world.settle());
    EXPECT_EQ (s.browser.getListState().selectedTags, std::vector<std::string> { tag });

    viewport.setViewPosition (0, 0);
    expectChipsForTheView ("back at the top");
}

// A row's chips, right-aligned from its last tag, take at most half of the row: the tags that
// fit get a chip and no others, however many the preset carries, and a short tag left of one
// too long still fits.
TEST (PresetBrowserManyTags, ARowMakesChipsForTheTagsThatFitOnly)
{
    BrowserWorld world (1000, 700);
    auto tags = distinctTags (10'000);
    const std::string tooLong = "zz" + std::string (200, 'w');
    tags.push_back (tooLong);
    world.library.addPreset ("Ten Thousand", tags);
    world.library.addPreset ("Short Before Long", { "a", tooLong });
    pemo::test::ShownBrowser s (world);

    const auto chipsOf = [&] (const std::string& name)
    {
        auto* row = s.browser.getRowComponent (world.rowNamed (name));
        std::vector<std::string> texts;
        if (row == nullptr)
        {
            ADD_FAILURE() << name << " has no row";
            return std::make_pair (texts, (pemo::ui::presets::PresetBrowser::RowComponent*) nullptr);
        }
        for (int i = 0; i < row->getNumChips(); ++i)
            texts.push_back (row->getChip (i)->getButtonText().toStdString());
        return std::make_pair (texts, row);
    };

    const auto [shortFirst, shortRow] = chipsOf ("Short Before Long");
    EXPECT_EQ (shortFirst, std::vector<std::string> { "a" });

    const auto [texts, row] = chipsOf ("Ten Thousand");
    ASSERT_NE (row, nullptr);
    ASSERT_FALSE (texts.empty());
    EXPECT_LT (texts.size(), pemo::ui::presets::PresetBrowser::RowComponent::maxChipTags);
    // The last of the short tags, in order, right-aligned at 12 px from the edge with 6 px
    // between them, within half the row; the next one to the left would not have fitted.
    const std::vector<std::string> last (tags.end() - 1 - (std::ptrdiff_t) texts.size(), tags.end() - 1);
    EXPECT_EQ (texts, last);
    const int limit = (row->getWidth() - 24) / 2;
    int right = row->getWidth() - 12;
    for (int i = row->getNumChips(); --i >= 0;)
    {
        EXPECT_EQ (row->getChip (i)->getRight(), right) << texts[(size_t) i];
        right = row->getChip (i)->getX() - 6;
    }
    const int used = row->getWidth() - 12 - right;
    EXPECT_LE (used - 6, limit);
    pemo::ui::presets::ChipLookAndFeel look;
    look.fontCallback = [] (float height, bool bold) { return pemo::ui::presets::fontFor (height, bold); };
    const auto nextLeft = juce::String (tags[tags.size() - 2 - texts.size()]);
    EXPECT_GT (used + look.chipWidth (nextLeft), limit) << nextLeft;
}
