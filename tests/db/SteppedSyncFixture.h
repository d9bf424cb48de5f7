#pragma once

// A folder sync of its own over one folder, for the tests of its steps.
#include "IndexFixture.h"
#include "JuceFileSystem.h"
#include "PresetSync.h"
#include "TemporaryHome.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pemo::db::test
{
// "t" and four base-36 digits: distinct tags of five characters.
inline std::vector<std::string> distinctTags (int count)
{
    std::vector<std::string> tags;
    tags.reserve (size_t (count));
    for (int i = 0; i < count; ++i)
    {
        std::string tag = "t0000";
        for (int n = i, at = 4; n > 0 && at > 0; n /= 36, --at)
            tag[size_t (at)] = "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
        tags.push_back (std::move (tag));
    }
    return tags;
}

// The real file system, with a look at the index whenever the sync checks a file again under
// the library mutex: that is between two of its steps.
class WatchedFileSystem : public pemo::ui::presets::JuceFileSystem
{
public:
    std::function<void (const std::string&)> onStat;

    std::optional<FileInfo> stat (const std::string& path) override
    {
        if (onStat)
            onStat (path);
        return JuceFileSystem::stat (path);
    }
};

// A folder sync of its own over one folder, writing at most four tags per step.
struct SteppedSyncTest : IndexTest
{
    void SetUp() override
    {
        IndexTest::SetUp();
        folder = pemo::test::makeTemporaryFolder ("steps");
    }

    std::unique_ptr<PresetSync> makeSync()
    {
        return std::make_unique<PresetSync> (index, mutex, files, codec, PresetSync::Roots { folder, {}, {} }, counter,
                                             PresetSync::Tuning { 48, 0, 4 });
    }

    static void runOnce (PresetSync& sync)
    {
        const auto runs = sync.status().runsFinished;
        sync.start();
        while (sync.status().runsFinished == runs || sync.status().scanning)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // The row of a file and its tags as another connection sees them: what is committed.
    std::string committed (const std::string& name)
    {
        Database other;
        if (! other.open (path, OpenOptions {}))
            return "<no database>";
        const auto size = queryText (other, "SELECT size_bytes FROM presets WHERE name = '" + name + "'");
        const auto tags = queryText (other, "SELECT COUNT(*) FROM preset_tags WHERE preset_id = (SELECT id FROM presets WHERE name = '" + name + "')");
        return size + "/" + tags;
    }

    std::string file (const std::string& name) const { return pemo::ui::presets::JuceFileSystem().join (folder, name + ".pmskivpreset"); }

    std::string folder;
    LibraryMutex mutex;
    WatchedFileSystem files;
    PmPresetCodec codec { { ".pmskivpreset" } };
    std::atomic<std::int64_t> counter { 0 };
};
} // namespace pemo::db::test
