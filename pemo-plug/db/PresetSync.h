#pragma once

#include "LibraryMutex.h"
#include "PresetIndex.h"
#include "PresetRecords.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pemo::db
{
class FileSystem;
class PresetCodec;

// The background worker that keeps the index in step with the preset folders. Runs never
// overlap; any number of start requests during a run give exactly one further run. Nothing
// thrown on the worker thread leaves it: it becomes the run's recorded error.
class PresetSync
{
public:
    struct Roots
    {
        std::string userFolder;
        std::string factoryFolder;
        std::vector<std::string> extraRoots;
    };

    struct Tuning
    {
        std::uint64_t batchSize = 48;      // rows per write transaction
        int folderPauseMs = 25;            // between two folders of a walk
        // Tags written or removed per transaction: what keeps one step under the library
        // mutex down to a few milliseconds, however many tags a file carries.
        std::uint64_t tagsPerStep = 4096;
    };

    // A file bigger than this is no preset; reading it would only cost memory.
    static constexpr std::int64_t maxFileSize = 4 * 1024 * 1024;
    // The work of a step is counted in tag rows written or removed; writing or deleting a
    // preset's own row, with its full-text entry, takes about as long as this many.
    static constexpr std::uint64_t rowWork = 32;
    // A file up to this size is decoded and its tags sorted out in a few milliseconds.
    static constexpr size_t quickFileBytes = 256 * 1024;
    // Deeper than any preset tree; ends a walk that a file system without folder ids loops in.
    static constexpr int maxDepth = 32;
    // Indexed rows of a root read in one step under the library mutex: a few milliseconds.
    static constexpr std::int64_t knownRowsPerStep = 1000;

    PresetSync (PresetIndex& index, LibraryMutex& libraryMutex, FileSystem& fileSystem, const PresetCodec& codec,
                Roots roots, std::atomic<std::int64_t>& changeCounter, Tuning tuning);
    ~PresetSync();

    PresetSync (const PresetSync&) = delete;
    PresetSync& operator= (const PresetSync&) = delete;

    // Requests a run. Never throws: a thread that cannot be made is recorded as an error.
    void start();
    ScanStatus status() const;
    // The next run to begin records this text as its error when it ends, where the status
    // line shows it until the run after.
    void reportAfterNextRun (std::string notice);

    // Called with the library mutex held when SQLite finds the index damaged during a step of
    // a run; true when a fresh index has taken its place. The run then ends, and another one
    // fills the fresh index.
    std::function<bool()> replaceDamagedIndex;

    bool matchesExtension (const std::string& fileName) const;
    // The hidden temporary that the atomic file writer puts beside a preset file it replaces.
    bool isTemporaryOfAPreset (const std::string& fileName) const;

    // A temporary of a save older than this was left by a save that died; the walk removes it.
    static constexpr std::int64_t staleTemporaryMs = 60 * 60 * 1000;

private:
    // A folder's device and inode; both 0 when the file system does not tell them.
    using FolderId = std::pair<std::uint64_t, std::uint64_t>;

    struct ScanRoot
    {
        std::string path;
        bool isFactory = false;
        FolderId folder;                   // to know the root again behind a link
    };

    struct Pending
    {
        PresetRow row;                     // its tags are in `tags`
        StoredTags tags;
        FileStamp stamp;                   // what the file looked like when it was read

        // How far its write has come: a row of many tags takes several steps.
        std::int64_t id = 0;
        bool oldTagsRemoved = false;
        size_t tagsAdded = 0;
        bool markedUnfinished = false;

        // The full-text index reads the row's folded texts.
        std::uint64_t columnsWork() const { return rowWork + (row.name.size() + row.author.size() + tags.searchText.size()) / 64; }
        std::uint64_t work() const { return columnsWork() + tags.tags.size(); }
        bool finished() const { return id != 0 && oldTagsRemoved && tagsAdded == tags.tags.size(); }
    };

    // A row whose file the walk did not find, or found to be no preset of ours.
    struct Vanished
    {
        std::string path;
        std::optional<FileStamp> refusedAs;    // the file that was refused, as it was then
        bool markedUnfinished = false;         // its tags take more than one step to delete
    };

    void threadLoop();
    void runGuarded();
    void run();
    void finishRun();
    // A stop was asked for, or the index was replaced under the run.
    bool runMustEnd() const noexcept { return stopRequested || indexReplaced; }
    // After a failed step, with the library mutex held.
    void replaceIfDamaged();
    FolderId identityOf (const std::string& folder);
    bool walkRoot (const ScanRoot& root, const std::vector<ScanRoot>& scanRoots, std::vector<Pending>& pending);
    // One immediate transaction under the library mutex: committed, or rolled back with the
    // reason in failure.
    bool writeInOneTransaction (const std::function<bool()>& writes, std::string& failure);
    bool batchIsFull (const std::vector<Pending>& pending) const;
    // Writes the pending rows in steps; a stop ends it after the step in progress.
    void flushPending (std::vector<Pending>& pending);
    bool stillAsRead (const Pending& pending);
    // As much of the row as the budget of one step allows, inside its transaction.
    bool writeSome (Pending& pending, std::uint64_t& budget);
    // The file is there again, or not the one that was refused: someone wrote it since.
    bool cameBack (const Vanished& vanished);
    void deleteVanished (std::vector<Vanished>& vanished);
    enum class Deletion
    {
        deleted,
        absent,                            // nothing to delete (any more)
        tagsRemain,                        // for the next step
        failed,
    };
    // As much of the row's deletion as the budget allows.
    Deletion deleteSome (Vanished& vanished, std::uint64_t& budget);
    bool sleepUnlessStopped (int milliseconds) const;
    void recordError (const std::string& text);

    template <typename Change>
    void updateStatus (Change&& change)
    {
        const std::lock_guard<std::mutex> lock (statusMutex);
        change (progress);
    }

    PresetIndex& index;
    LibraryMutex& libraryMutex;
    FileSystem& fileSystem;
    const PresetCodec& codec;
    const Roots roots;
    std::atomic<std::int64_t>& changeCounter;
    const Tuning tuning;
    std::vector<std::string> extensions;

    mutable std::mutex statusMutex;
    ScanStatus progress;
    std::string noticeForNextRun;          // guarded by statusMutex
    std::string noticeOfThisRun;           // the worker's own
    bool indexReplaced = false;            // the worker's own
    bool listingIndexEnsured = false;      // the worker's own

    std::mutex controlMutex;
    bool rerunPending = false;
    bool threadActive = false;
    std::atomic<bool> stopRequested { false };
    std::thread worker;
};
} // namespace pemo::db
