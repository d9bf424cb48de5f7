/*
 * Runs the library's lifecycle, its change polling and its read queries over one SQLite connection
 * guarded by one mutex. The constructor only wires the index, the codec and the sync worker
 * together; open() must succeed before a rescan starts or a query finds anything. Reads go through
 * indexStep, which takes the mutex and can retry on a replaced index, and those that take a cancel
 * test pass through cancellableStep first. Changes reach observers through changeCounter, raised
 * here when polling sees that another connection has committed.
 */
#include "PresetLibrary.h"

#include "FileSystem.h"
#include "TextFolding.h"

#include <chrono>

namespace pemo::db
{
namespace
{
std::int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

PresetLibrary::PresetLibrary (Config configuration, FileSystem& files, PresetCodec* codecToUse)
    : config (std::move (configuration)),
      fileSystem (files),
      index (database, config.product)
{
    // Saving calls front() on this list to name new files, so it must never stay empty.
    if (config.extensions.empty())
        config.extensions.push_back (".pmpreset");

    // A codec passed in is only borrowed and must outlive the library; otherwise the library owns
    // its own.
    if (codecToUse == nullptr)
    {
        ownedCodec = std::make_unique<PmPresetCodec> (config.extensions);
        codec = ownedCodec.get();
    }
    else
    {
        codec = codecToUse;
    }

    worker = std::make_unique<PresetSync> (index, mutex, fileSystem, *codec,
                                           PresetSync::Roots { config.userFolder, config.factoryFolder, config.extraRoots },
                                           changeCounter, PresetSync::Tuning { 48, 25 });
    // Called with the mutex already held, so the callback must not lock it again.
    worker->replaceDamagedIndex = [this] { return replaceDamagedIndex(); };
}

PresetLibrary::~PresetLibrary()
{
    // The worker uses the index and the connection: it stops before they go.
    worker.reset();
}

bool PresetLibrary::open()
{
    const std::lock_guard lock (mutex);
    if (opened)
        return true;

    // SQLite cannot create a file in a missing folder, and on a fresh install nothing exists.
    if (const auto folder = parentPath (config.dbPath); ! folder.empty())
        fileSystem.createDirectories (folder);

    // A replacement reopens the index itself, so its success counts as a successful open. A
    // failure without damage leaves the file where it is.
    if (! openIndex() && ! (database.foundDamage() && replaceDamagedIndex()))
    {
        // Closed again, so that the next attempt starts from nothing; the reason of this
        // attempt, not of an earlier one, outlives the connection.
        openFailure = database.lastError();
        database.close();
        return false;
    }

    if (! config.userFolder.empty())
        fileSystem.createDirectories (config.userFolder);

    // The starting point for pollChanges(): only commits after this moment count as news.
    lastDataVersion = database.dataVersion();
    lastPollNs = steadyNowNs();
    opened = true;
    openFailure.clear();
    return true;
}

bool PresetLibrary::isOpen() const
{
    const std::lock_guard lock (mutex);
    return opened;
}

void PresetLibrary::startRescan()
{
    {
        const std::lock_guard lock (mutex);
        if (! opened)
            return;
    }
    worker->start();
}

ScanStatus PresetLibrary::scanStatus() const
{
    return worker->status();
}

void PresetLibrary::pollChanges()
{
    const auto now = steadyNowNs();
    if (now - lastPollNs < pollIntervalNs)
        return;

    std::int64_t version = -1;
    {
        const std::unique_lock lock (mutex, std::try_to_lock);
        if (! lock.owns_lock())
            return;
        // Set only once the mutex is ours: a poll that found it busy is tried again at the next
        // call, not half a second later.
        lastPollNs = now;
        if (! opened)
            return;
        version = database.dataVersion();
    }
    if (version != lastDataVersion)
    {
        lastDataVersion = version;
        notifyChanged();
    }
}

std::string PresetLibrary::lastError() const
{
    const std::lock_guard lock (mutex);
    if (! opened && ! openFailure.empty())
        return openFailure;
    return database.lastError();
}

std::optional<PresetRow> PresetLibrary::findByPath (const std::string& path, RowTags tags) const
{
    // The opened flag is tested inside the step because the mutex guards it.
    return indexStep ([&] { return opened ? index.rowByPath (path, nullptr, tags) : std::nullopt; });
}

std::int64_t PresetLibrary::count() const
{
    return indexStep ([&] { return opened ? index.countForProduct() : 0; });
}

template <typename Query>
auto PresetLibrary::cancellableStep (const CancelTest& cancelled, Query&& query) const
{
    auto result = indexStep ([&]
    {
        decltype (query()) found {};
        if (! opened)
            return found;
        {
            // The inner block ends this scope before the rollback below, so the cancel test
            // governs the query alone.
            const InterruptScope interruptible (database, cancelled);
            found = query();
        }
        // Every step leaves the connection outside a transaction; should an interruption have
        // stopped the end of the query's read, it must not stay open for the next one.
        if (database.inTransaction())
            database.execKeepingFailure ("ROLLBACK");
        return found;
    });
    // An interrupted query may have returned part of its rows, so they are dropped. A cancel that
    // arrives just after the query finished also empties a complete result.
    if (cancelled && cancelled())
        result = {};
    return result;
}

std::vector<PresetRow> PresetLibrary::search (const PresetQuery& query, const CancelTest& cancelled) const
{
    return cancellableStep (cancelled, [&] { return index.list (query); });
}

std::vector<PresetRow> PresetLibrary::searchWithoutTags (const PresetQuery& query, const CancelTest& cancelled) const
{
    return cancellableStep (cancelled, [&] { return index.list (query, RowTags::leftOut); });
}

std::vector<TagCount> PresetLibrary::tagCounts (const PresetQuery& query, const CancelTest& cancelled) const
{
    return cancellableStep (cancelled, [&] { return index.tagCounts (query); });
}

std::vector<TagCount> PresetLibrary::mostUsedTags (const PresetQuery& query, int limit, const CancelTest& cancelled) const
{
    return cancellableStep (cancelled, [&] { return index.mostUsedTags (query, limit); });
}

bool PresetLibrary::isConfiguredRoot (const std::string& root) const
{
    // An unconfigured folder is an empty string too, so without this test a row with no root would
    // match it and pass as configured.
    if (root.empty())
        return false;
    if (root == config.userFolder || root == config.factoryFolder)
        return true;
    for (const auto& extra : config.extraRoots)
        if (root == extra)
            return true;
    return false;
}

// Compares names from the folder's listing, case included. Where case is ignored, an existence
// test for "lead.pmpreset" would also succeed for "Lead.pmpreset", and updatePreset() must tell
// the two apart.
bool PresetLibrary::isListedExactly (const std::string& path) const
{
    const auto folder = parentPath (path);
    // With the folder "/p", "/p/Lead.pmpreset" is cut at 2 + 1, past the separator, leaving
    // "Lead.pmpreset".
    const auto name = path.substr (folder.empty() ? 0 : folder.size() + 1);
    for (const auto& entry : fileSystem.list (folder))
        if (entry.name == name)
            return true;
    return false;
}
} // namespace pemo::db
