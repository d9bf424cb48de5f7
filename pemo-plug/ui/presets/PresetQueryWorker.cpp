#include "PresetQueryWorker.h"

namespace pemo::ui::presets
{
namespace
{
bool sameQuery (const pemo::db::PresetQuery& a, const pemo::db::PresetQuery& b)
{
    return a.text == b.text && a.tags == b.tags && a.factoryFilter == b.factoryFilter && a.limit == b.limit
        && a.offset == b.offset;
}
} // namespace

PresetQueryWorker::PresetQueryWorker (pemo::db::PresetLibrary& libraryToAsk, std::function<void()> onResult)
    : library (libraryToAsk),
      resultReady (std::move (onResult)),
      thread ([this] { threadLoop(); })
{
}

PresetQueryWorker::~PresetQueryWorker()
{
    {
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
        giveUp = false;
        runAgain = false;
        lock.unlock();

        auto result = run (*running, cancelled);

        lock.lock();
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
    Result result;
    result.ticket = job.ticket;
    result.request = job.request;
    result.rows = library.search (job.request.query, cancelled);
    if (cancelled())
        return result;
    result.tagCounts = library.tagCounts (job.request.query, cancelled);
    if (cancelled())
        return result;
    if (job.request.withAllTags)
        result.allTags = library.tagCounts ({}, cancelled);
    if (cancelled())
        return result;
    result.total = library.count();
    return result;
}
} // namespace pemo::ui::presets
