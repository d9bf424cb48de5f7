#pragma once

#include "PresetBrowserParts.h"

#include "JuceFileSystem.h"
#include "PeerInput.h"
#include "RecordingPresetHost.h"
#include "TemporaryPresetLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pemo::test
{
// The real file system, with the listing of a folder, the writing of a file or the removal of
// one whose path holds a text kept waiting until released: the folder sync stays in its run
// meanwhile, or a save in its write, or a delete in its removal.
class HeldFileSystem : public pemo::ui::presets::JuceFileSystem
{
public:
    void hold (std::string part)
    {
        const std::lock_guard lock (mutex);
        heldPart = std::move (part);
        released = false;
        waiting = false;
    }

    bool waitUntilHeld()
    {
        std::unique_lock lock (mutex);
        return changed.wait_for (lock, std::chrono::seconds (10), [this] { return waiting; });
    }

    void release()
    {
        const std::lock_guard lock (mutex);
        released = true;
        changed.notify_all();
    }

    std::vector<Entry> list (const std::string& folder) override
    {
        waitIfHeld (folder);
        return JuceFileSystem::list (folder);
    }

    bool writeFile (const std::string& path, const void* data, std::size_t size) override
    {
        waitIfHeld (path);
        return JuceFileSystem::writeFile (path, data, size);
    }

    NewFile writeNewFile (const std::string& path, const void* data, std::size_t size) override
    {
        waitIfHeld (path);
        return JuceFileSystem::writeNewFile (path, data, size);
    }

    bool remove (const std::string& path) override
    {
        waitIfHeld (path);
        return JuceFileSystem::remove (path);
    }

private:
    void waitIfHeld (const std::string& path)
    {
        std::unique_lock lock (mutex);
        if (heldPart.empty() || path.find (heldPart) == std::string::npos)
            return;
        heldPart.clear();
        waiting = true;
        changed.notify_all();
        changed.wait (lock, [this] { return released; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::string heldPart;
    bool released = true;
    bool waiting = false;
};

// A preset browser over a real library in a temporary folder and a recording host, with a
// clock the test moves and REVEAL, close and load requests written down.
struct BrowserWorld
{
    using Browser = pemo::ui::presets::PresetBrowser;

    explicit BrowserWorld (int browserWidth = 1000, int browserHeight = 700, pemo::db::FileSystem* fileSystem = nullptr)
        : library ("preset-library", fileSystem), width (browserWidth), height (browserHeight)
    {
    }

    TemporaryPresetLibrary library;
    RecordingPresetHost host;
    const int width, height;
    juce::int64 time = 1'000'000;
    std::unique_ptr<Browser> browser;
    std::vector<std::string> revealed;
    bool revealWorks = true;
    // False: REVEAL keeps the browser's own way of opening a folder (the desktop's xdg-open).
    bool standInReveal = true;
    int closeRequests = 0;
    std::vector<std::string> loadedPaths;

    Browser& makeBrowser()
    {
        browser = std::make_unique<Browser> (*library, host, "PRESETS", "Pemo Skiv");
        browser->clock = [this] { return time; };
        if (standInReveal)
            browser->openFolder = [this] (const std::string& folder)
            {
                revealed.push_back (folder);
                return revealWorks;
            };
        browser->onCloseRequested = [this] { ++closeRequests; };
        browser->onPresetLoaded = [this] (const pemo::db::PresetRow& row) { loadedPaths.push_back (row.path); };
        browser->setSize (width, height);
        browser->setVisible (true);
        return *browser;
    }

    // Polls as the owner's timer would and lets the messages run until the browser has the
    // results of what it asked (at most half a minute, for a busy machine).
    bool settle()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        do
        {
            browser->poll();
            runPendingMessages();
            if (! browser->isWaitingForResults())
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    void advance (int milliseconds) { time += milliseconds; }

    std::vector<std::string> listedNames() const
    {
        std::vector<std::string> names;
        for (const auto& row : browser->getListState().rows)
            names.push_back (row.name);
        return names;
    }

    std::string selectedName() const
    {
        const auto* row = browser->getListState().selectedRow();
        return row != nullptr ? row->name : "<none>";
    }

    // The row with this name, or -1.
    int rowNamed (const std::string& name) const
    {
        const auto& rows = browser->getListState().rows;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == name)
                return (int) i;
        return -1;
    }

    // "Bass 2, Pad 1" from the filter chips as shown.
    std::string chipTexts() const
    {
        std::string text;
        auto& flow = browser->getChipFlow();
        for (int i = 0; i < flow.getNumChips(); ++i)
            text += (text.empty() ? "" : ", ") + flow.getChip (i)->getButtonText().replace ("  ", " ").toStdString();
        return text;
    }
};

// Runs the folder sync once and waits for it to end (at most half a minute).
inline void syncFolders (BrowserWorld& world)
{
    const auto runs = world.library->scanStatus().runsFinished;
    world.library->startRescan();
    for (int i = 0; i < 6000 && (world.library->scanStatus().runsFinished == runs || world.library->scanStatus().scanning); ++i)
        juce::Thread::sleep (5);
    ASSERT_FALSE (world.library->scanStatus().scanning);
}

// The world's browser as a window on the desktop, with input through its peer, its search box
// focused and its first results in.
struct ShownBrowser
{
    explicit ShownBrowser (BrowserWorld& w) : world (w), browser (w.makeBrowser()), shown (browser), input (browser)
    {
        browser.focusSearch();
        EXPECT_TRUE (world.settle());
    }

    juce::TextButton& filterChip (const std::string& tag)
    {
        auto& flow = browser.getChipFlow();
        for (int i = 0; i < flow.getNumChips(); ++i)
            if (flow.getChip (i)->getButtonText().upToFirstOccurrenceOf ("  ", false, false).equalsIgnoreCase (juce::String (tag)))
                return *flow.getChip (i);
        ADD_FAILURE() << "no chip " << tag;
        static juce::TextButton none;
        return none;
    }

    void click (BrowserWorld::Browser::ButtonIndex button) { input.click (browser.getButton (button)); }

    // A click on the row with this name (scrolled into view first).
    void clickRow (const std::string& name)
    {
        const int index = world.rowNamed (name);
        ASSERT_GE (index, 0) << name << " is not listed";
        browser.getList().scrollToEnsureRowIsOnscreen (index);
        auto* row = browser.getRowComponent (index);
        ASSERT_NE (row, nullptr);
        input.click (*row, { 40.0f, 10.0f });
    }

    BrowserWorld& world;
    BrowserWorld::Browser& browser;
    ShownOnDesktop shown;
    PeerInput input;
};
} // namespace pemo::test
