#pragma once

#include "Database.h"
#include "FileSystem.h"
#include "LibraryMutex.h"
#include "PresetCodec.h"
#include "PresetIndex.h"
#include "PresetRecords.h"
#include "PresetSync.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pemo::db
{
struct SaveResult
{
    bool succeeded = false;
    std::string path;                      // the file written, or the one in the way
    std::string error;
    bool alreadyExists = false;            // ask the user, then call again with overwrite allowed
};

// The one object through which the plug-in reaches its presets. Files are the truth, the index
// is a cache that the folder sync repairs. Every index step runs under the library's mutex;
// files are read and written outside it. Nothing here throws at its callers for a bad file,
// a full disk or a busy database: failures come back as values with a text for the user.
class PresetLibrary
{
public:
    using Config = LibraryConfig;

    // Touches no file; the index is opened by open(), the folders are read by startRescan().
    PresetLibrary (Config config, FileSystem& fileSystem, PresetCodec* codec = nullptr);
    ~PresetLibrary();

    PresetLibrary (const PresetLibrary&) = delete;
    PresetLibrary& operator= (const PresetLibrary&) = delete;

    // Creates the database's folder, opens it and makes the schema current. A failed open can
    // be tried again; once open, later calls return true at once.
    bool open();
    bool isOpen() const;

    void startRescan();
    ScanStatus scanStatus() const;
    // Notices commits by other connections (other instances, other processes), at most twice a
    // second. Meant for the message thread's timer, so it never waits for the mutex: while
    // another thread holds it, the look is put off to the next call.
    void pollChanges();

    // Rises after every committed change of the index.
    std::atomic<std::int64_t> changeCounter { 0 };
    void notifyChanged() noexcept { ++changeCounter; }

    std::string lastError() const;

    // Without its tags when asked: a preset may carry hundreds of thousands.
    std::optional<PresetRow> findByPath (const std::string& path, RowTags tags = RowTags::read) const;
    std::int64_t count() const;
    // A query run on another thread may be given up: once the test returns true (it is asked
    // while the query runs) the query stops within a fraction of a millisecond and returns
    // nothing, and the mutex is free again.
    using CancelTest = std::function<bool()>;
    std::vector<PresetRow> search (const PresetQuery& query, const CancelTest& cancelled = {}) const;
    // The same rows with every field but their tags, which a preset may carry by the hundred
    // thousand: for a list that shows names only. As cheap for such a preset as for any other.
    std::vector<PresetRow> searchWithoutTags (const PresetQuery& query, const CancelTest& cancelled = {}) const;
    std::vector<TagCount> tagCounts (const PresetQuery& query, const CancelTest& cancelled = {}) const;
    // At most limit tags, the most used first (PresetIndex::mostUsedTags).
    std::vector<TagCount> mostUsedTags (const PresetQuery& query, int limit, const CancelTest& cancelled = {}) const;

    LoadResult loadPreset (const std::string& path, FileTags tags = FileTags::read) const;
    SaveResult saveUserPreset (const PresetFile& preset, bool overwrite);
    SaveResult updatePreset (const std::string& path, const PresetInfo& info, bool overwrite);
    bool deletePreset (const std::string& path, std::string& error);

    const Config& configuration() const noexcept { return config; }
    const PresetCodec& codecInUse() const noexcept { return *codec; }

private:
    static constexpr std::int64_t pollIntervalNs = 500'000'000;

    // Opens the database at the configured path and makes its schema current.
    bool openIndex() const;
    // With the mutex held, once SQLite has found the index damaged: the damaged file is kept
    // beside under a name with the time, a fresh index takes its place and the next run of
    // the folder sync, which fills it, reports it. False when it could not be replaced.
    bool replaceDamagedIndex() const;

    // One index step under the mutex. Should SQLite find the index damaged on the way, the
    // step runs once more on the fresh index that replaces it, and the folder sync fills it.
    template <typename Step>
    auto indexStep (Step&& step) const
    {
        bool replaced = false;
        auto result = [&]
        {
            const std::lock_guard lock (mutex);
            auto first = step();
            if (! opened || ! database.foundDamage() || ! replaceDamagedIndex())
                return first;
            replaced = true;
            return step();
        }();
        if (replaced)
            worker->start();
        return result;
    }

    // A read under the mutex that the test may cut short; nothing when it did.
    template <typename Query>
    auto cancellableStep (const CancelTest& cancelled, Query&& query) const;

    // The indexed row of an editable user preset, or nothing with the reason in error.
    std::optional<PresetRow> userRowFor (const std::string& path, const char* factoryMessage, std::string& error) const;
    bool isConfiguredRoot (const std::string& root) const;
    bool isListedExactly (const std::string& path) const;

    Config config;
    FileSystem& fileSystem;
    std::unique_ptr<PresetCodec> ownedCodec;
    PresetCodec* codec = nullptr;
    mutable LibraryMutex mutex;
    mutable Database database;
    mutable PresetIndex index;
    std::unique_ptr<PresetSync> worker;
    std::int64_t lastPollNs = 0;
    std::int64_t lastDataVersion = -1;
    bool opened = false;
    std::string openFailure;               // why the last open failed, once its connection is closed
    mutable bool damageUnrepairable = false; // a damaged index that could not be set aside
};

// The file name (without extension) for a preset name: white space runs become one space,
// invisible characters and the nine characters file systems refuse are dropped, and leading
// dots and spaces and trailing dots and spaces go. May be empty.
std::string sanitisePresetName (const std::string& name);

// The file name (without extension) of a cleaned preset name: the name itself, or for a name
// longer than file systems take, a cut of it followed by a hash of the whole name, so that
// names that begin alike never share a file.
std::string presetFileStem (const std::string& cleanedName);
} // namespace pemo::db
