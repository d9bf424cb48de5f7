// The folder sync's index writes: short steps under the library mutex, each one immediate
// transaction, so that a search or a save never waits for more than one of them. A row of many
// tags spans several steps, and a stop takes effect between any two.
#include "PresetSync.h"

#include "Database.h"
#include "FileSystem.h"

#include <algorithm>

namespace pemo::db
{
namespace
{
void spend (std::uint64_t& budget, std::uint64_t work)
{
    budget -= std::min (budget, work);
}
} // namespace

bool PresetSync::writeInOneTransaction (const std::function<bool()>& writes, std::string& failure)
{
    bool committed = false;
    {
        const std::lock_guard lock (libraryMutex);
        {
            Transaction transaction (index.connection());
            committed = transaction.begun() && writes() && transaction.commit();
            // Read before the mutex goes: another thread's next step would replace it.
            if (! committed)
                failure = index.lastError();
        }
        if (! committed)
            replaceIfDamaged();
    }
    // The next step would take the mutex again before a waiting search wakes up.
    libraryMutex.letWaitersIn();
    return committed;
}

bool PresetSync::batchIsFull (const std::vector<Pending>& pending) const
{
    std::uint64_t work = 0;
    for (const auto& next : pending)
        work += next.work();
    return pending.size() >= tuning.batchSize || work >= tuning.tagsPerStep;
}

bool PresetSync::stillAsRead (const Pending& pending)
{
    const auto now = fileSystem.stat (pending.row.path);
    return now && now->mtime == pending.stamp.mtime && now->size == pending.stamp.sizeBytes;
}

void PresetSync::flushPending (std::vector<Pending>& pending)
{
    size_t next = 0;
    while (next < pending.size())
    {
        std::int64_t written = 0;
        std::string failure;
        const bool committed = writeInOneTransaction ([&]
        {
            auto budget = tuning.tagsPerStep;
            for (std::uint64_t rows = 0; next < pending.size() && budget > 0 && rows < tuning.batchSize; ++rows)
            {
                auto& row = pending[next];
                // The user may have deleted, renamed or rewritten the file since it was read; the
                // user's own index step then holds, and a row from the old read must not return.
                // Checked under the library mutex, which the user's index step also takes, before
                // every step of a row: a row left half written stays marked unfinished.
                if (! stillAsRead (row))
                {
                    ++next;
                    continue;
                }
                if (! writeSome (row, budget))
                    return false;
                if (! row.finished())
                    break;
                ++next;
                ++written;
            }
            return true;
        }, failure);

        if (! committed)
        {
            // The rest of the batch is not written again in this pass; the next pass finds
            // those files new or changed again.
            recordError ("database write failed: " + failure);
            break;
        }
        if (written > 0)
        {
            updateStatus ([written] (ScanStatus& s) { s.rowsWritten += written; });
            ++changeCounter;
        }
        if (runMustEnd())
            break;
    }
    pending.clear();
}

bool PresetSync::writeSome (Pending& next, std::uint64_t& budget)
{
    if (next.id == 0)
    {
        next.markedUnfinished = next.work() > budget;
        next.id = index.writeColumns (next.row, next.tags.searchText,
                                      next.markedUnfinished ? PresetIndex::unfinishedSize : next.row.size_bytes);
        if (next.id == 0)
            return false;
        spend (budget, next.columnsWork());
    }

    // The tags of the file's earlier version go first.
    if (! next.oldTagsRemoved && budget > 0)
    {
        const auto limit = static_cast<std::int64_t> (budget);
        const auto removed = index.removeTags (next.id, limit);
        if (removed < 0)
            return false;
        spend (budget, static_cast<std::uint64_t> (removed));
        next.oldTagsRemoved = removed < limit;
    }

    if (next.oldTagsRemoved && budget > 0)
    {
        const auto count = std::min<std::uint64_t> (budget, next.tags.tags.size() - next.tagsAdded);
        if (! index.addTags (next.id, next.tags.tags, next.tagsAdded, next.tagsAdded + count))
            return false;
        next.tagsAdded += count;
        spend (budget, count);
    }

    if (next.finished())
        return ! next.markedUnfinished || index.setSize (next.id, next.row.size_bytes);
    if (next.markedUnfinished)
        return true;
    next.markedUnfinished = true;
    return index.setSize (next.id, PresetIndex::unfinishedSize);
}

bool PresetSync::cameBack (const Vanished& vanished)
{
    const auto now = fileSystem.stat (vanished.path);
    if (! now)
        return false;
    const auto& was = vanished.refusedAs;
    return ! was || now->mtime != was->mtime || now->size != was->sizeBytes;
}

void PresetSync::deleteVanished (std::vector<Vanished>& vanished)
{
    size_t next = 0;
    while (next < vanished.size())
    {
        std::int64_t removed = 0;
        std::string failure;
        const bool committed = writeInOneTransaction ([&]
        {
            auto budget = tuning.tagsPerStep;
            while (next < vanished.size() && budget > 0)
            {
                auto& gone = vanished[next];
                // A preset saved since the walk passed its folder has a new row: it stays.
                // Checked under the library mutex, which the save's index step also takes.
                if (cameBack (gone))
                {
                    ++next;
                    continue;
                }
                const auto deletion = deleteSome (gone, budget);
                if (deletion == Deletion::failed)
                    return false;
                if (deletion == Deletion::tagsRemain)
                    break;
                ++next;
                removed += deletion == Deletion::deleted ? 1 : 0;
            }
            return true;
        }, failure);

        if (! committed)
        {
            recordError ("database delete failed: " + failure);
            return;
        }
        if (removed > 0)
        {
            updateStatus ([removed] (ScanStatus& s) { s.rowsRemoved += removed; });
            ++changeCounter;
        }
        if (runMustEnd())
            return;
    }
}

PresetSync::Deletion PresetSync::deleteSome (Vanished& gone, std::uint64_t& budget)
{
    const auto id = index.idOf (gone.path);
    if (id <= 0)
        return id < 0 ? Deletion::failed : Deletion::absent;

    const auto limit = static_cast<std::int64_t> (budget);
    const auto removed = index.removeTags (id, limit);
    if (removed < 0)
        return Deletion::failed;
    spend (budget, static_cast<std::uint64_t> (removed) + rowWork);

    if (removed == limit)
    {
        // More tags to go in the next step; should the pass stop first, the row must not look
        // like the file it no longer describes.
        if (! gone.markedUnfinished && ! index.setSize (id, PresetIndex::unfinishedSize))
            return Deletion::failed;
        gone.markedUnfinished = true;
        return Deletion::tagsRemain;
    }
    return index.deleteByPath (gone.path) ? Deletion::deleted : Deletion::failed;
}
} // namespace pemo::db
