/*
 * Serves at most one waiting query and a queue of changes from a single worker thread, which
 * sleeps until there is something to do. Callers fill waiting or changes under the mutex and wake
 * the thread; it takes the work out, releases the mutex while the library is busy, and stores the
 * outcome for takeResult or takeFinishedChanges. The atomic giveUp reaches a running search
 * without the lock, and runAgain decides whether the stopped request comes back.
 */
#include "PresetQueryWorker.h"

#include "TagText.h"

#include <algorithm>

namespace pemo::ui::presets
{
namespace
{
// The limit and offset are left out on purpose: a page of rows is still drawn from every preset.
bool isEveryPreset (const pemo::db::PresetQuery& query)
{
    return trimSpace (query.text).empty() && query.tags.empty() && query.factoryFilter == 0;
}

std::vector<std::string> namesOf (const std::vector<pemo::db::TagCount>& counts)
{
    std::vector<std::string> names;
    names.reserve (counts.size());
    for (const auto& count : counts)
        names.push_back (count.tag);
    return names;
}

// Generation, tagLimit and vocabularyLimit are not compared, so a request that differs only in
// these lets the running query finish.
bool sameQuery (const pemo::db::PresetQuery& a, const pemo::db::PresetQuery& b)
{
    return a.text == b.text && a.tags == b.tags && a.factoryFilter == b.factoryFilter && a.limit == b.limit
        && a.offset == b.offset;
}
} // namespace

// The thread starts within the initializer list, so it must stay the last member declared:
// threadLoop uses the mutex, the queues and the flags at once.
PresetQueryWorker::PresetQueryWorker (pemo::db::PresetLibrary& libraryToAsk, std::function<void()> onResult)
    : library (libraryToAsk),
      resultReady (std::move (onResult)),
      thread ([this] { threadLoop(); })
{
}

PresetQueryWorker::~PresetQueryWorker()
{
    {
        // Without the lock, the worker could test stopping, find it false and fall asleep just
        // after the notification had passed.
        const std::lock_guard lock (mutex);
        stopping = true;
        giveUp = true;
    }
    wake.notify_all();
    thread.join();
}

std::uint64_t PresetQueryWorker::submit (Request request)
{
    std::uint64_t ticket = 0;
    {
        const std::lock_guard lock (mutex);
        ticket = nextTicket++;
        if (running && ! sameQuery (running->request.query, request.query))
        {
            giveUp = true;
            runAgain = false;
        }
        // Overwrites a request that still waits, whose ticket then gets no result: if 4 and 5
        // arrive during a slow query, only 5 runs.
        waiting = Job { ticket, std::move (request) };
    }
    wake.notify_all();
    return ticket;
}

std::optional<PresetQueryWorker::Result> PresetQueryWorker::takeResult()
{
    const std::lock_guard lock (mutex);
    return std::exchange (finished, std::nullopt);
}

bool PresetQueryWorker::isBusy() const
{
    const std::lock_guard lock (mutex);
    return waiting.has_value() || running.has_value() || ! changes.empty() || changeRunning || finished.has_value()
        || ! finishedChanges.empty();
}

void PresetQueryWorker::submitChange (Change change)
{
    {
        const std::lock_guard lock (mutex);
        changes.push_back (std::move (change));
        interruptQuery();
    }
    wake.notify_all();
}

std::vector<std::function<void()>> PresetQueryWorker::takeFinishedChanges()
{
    const std::lock_guard lock (mutex);
    return std::exchange (finishedChanges, {});
}

void PresetQueryWorker::interruptQuery()
{
    if (running)
    {
        giveUp = true;
        runAgain = true;
    }
}

void PresetQueryWorker::threadLoop()
{
    const pemo::db::PresetLibrary::CancelTest cancelled = [this] { return giveUp.load(); };
    std::unique_lock lock (mutex);
    for (;;)
    {
        wake.wait (lock, [this] { return stopping || waiting || ! changes.empty(); });

        if (! changes.empty())
        {
            // A save asked for just before the browser closed still happens.
            auto change = std::move (changes.front());
            changes.pop_front();
            changeRunning = true;
            lock.unlock();
            auto followUp = change();
            lock.lock();
            changeRunning = false;
            if (stopping)
                continue;
            if (followUp)
                finishedChanges.push_back (std::move (followUp));
            // Unlocked for the callback, which could otherwise deadlock by calling isBusy or
            // takeFinishedChanges.
            lock.unlock();
            if (resultReady)
                resultReady();
            lock.lock();
            continue;
        }
        if (stopping)
            return;

        running = std::move (waiting);
        waiting.reset();
        // Cleared under the lock that also sets running, so a stop meant for an earlier job cannot
        // hit this one.
        giveUp = false;
        runAgain = false;
        lock.unlock();

        auto result = run (*running, cancelled);

        lock.lock();
        // Read with the lock held again: a stop raised after the search ended but before this
        // point still discards the result.
        const bool gaveUp = giveUp.load();
        auto job = std::move (running);
        running.reset();
        if (gaveUp)
        {
            // Stopped for a change: the same request again afterwards, unless a newer one waits.
            if (runAgain && ! waiting)
                waiting = std::move (job);
            continue;
        }
        finished = std::move (result);
        lock.unlock();
        if (resultReady)
            resultReady();
        lock.lock();
    }
}

PresetQueryWorker::Result PresetQueryWorker::run (const Job& job, const pemo::db::PresetLibrary::CancelTest& cancelled) const
{
    const auto& request = job.request;
    Result result;
    result.ticket = job.ticket;
    result.request = request;
    result.rows = library.search (request.query, cancelled);
    if (cancelled())
        return result;

    // Over every preset, the query's own tags are the start of the vocabulary: one count
    // serves both.
    const bool shared = request.vocabularyLimit > 0 && request.vocabularyLimit >= request.tagLimit && isEveryPreset (request.query);
    // With no filter, tagLimit 20 and vocabularyLimit 500, one count of up to 500 tags fills the
    // vocabulary and its first 20 become tagCounts.
    auto counts = library.mostUsedTags (request.query, shared ? request.vocabularyLimit : request.tagLimit, cancelled);
    if (cancelled())
        return result;
    if (shared)
        result.vocabulary = namesOf (counts);
    else if (request.vocabularyLimit > 0)
    {
        result.vocabulary = namesOf (library.mostUsedTags ({}, request.vocabularyLimit, cancelled));
        if (cancelled())
            return result;
    }
    // Cut before sorting, while the most used come first; the other way round would keep the
    // alphabetically first. A negative limit becomes 0, not a huge size_t.
    counts.resize (std::min (counts.size(), size_t (std::max (request.tagLimit, 0))));
    pemo::db::sortByTag (counts);
    result.tagCounts = std::move (counts);

    result.total = library.count();
    return result;
}
} // namespace pemo::ui::presets
