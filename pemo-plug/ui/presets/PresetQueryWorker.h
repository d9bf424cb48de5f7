#pragma once

#include "PresetLibrary.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pemo::ui::presets
{
// Runs the preset browser's calls into the library on a thread of its own, so that the message
// thread never waits for the index: over 100,000 presets a query takes tens of milliseconds,
// and any call may wait behind a step of the folder sync (one that ends in a checkpoint of the
// database takes some 20 ms).
//
// Queries: one at a time. A newer request replaces one that waits; when it asks for something
// else than the one running (other text or filters), the running one gives up at once, while a
// request for the same query over a newer index lets it finish first, so that a sync's stream
// of changes cannot starve the list.
//
// Changes (a save, an update, a delete): run in the order submitted and before any query; a
// running query gives up for them and runs again afterwards. None is ever dropped: those still
// waiting when the worker is destroyed run before its thread ends.
class PresetQueryWorker
{
public:
    struct Request
    {
        pemo::db::PresetQuery query;
        std::int64_t generation = 0;       // the library's change counter when asked
        int tagLimit = 0;                  // tags counted over the query's presets: this many of the most used
        // When not 0: also this many of the tags of every preset, the most used (the save
        // card's vocabulary).
        int vocabularyLimit = 0;
    };

    struct Result
    {
        std::uint64_t ticket = 0;          // what submit returned for the request
        Request request;
        std::vector<pemo::db::PresetRow> rows;
        std::vector<pemo::db::TagCount> tagCounts; // in tag order
        std::int64_t total = 0;            // presets of the product
        std::optional<std::vector<std::string>> vocabulary;
    };

    // A change: runs on the worker and returns what is to follow on the message thread.
    using Change = std::function<std::function<void()>()>;

    // resultReady is called on the worker's thread each time a result or a finished change
    // waits to be taken.
    PresetQueryWorker (pemo::db::PresetLibrary& library, std::function<void()> resultReady);
    // A running query gives up, the changes still waiting run; the thread is joined.
    ~PresetQueryWorker();

    PresetQueryWorker (const PresetQueryWorker&) = delete;
    PresetQueryWorker& operator= (const PresetQueryWorker&) = delete;

    // Returns the ticket that the request's result will carry.
    std::uint64_t submit (Request request);
    // The newest result not taken yet; older ones are dropped.
    std::optional<Result> takeResult();
    // A request or a change waits or runs, or what it gave has not been taken yet.
    bool isBusy() const;

    void submitChange (Change change);
    // What the changes that have run left for the message thread, in their order.
    std::vector<std::function<void()>> takeFinishedChanges();

private:
    struct Job
    {
        std::uint64_t ticket = 0;
        Request request;
    };

    void threadLoop();
    Result run (const Job& job, const pemo::db::PresetLibrary::CancelTest& cancelled) const;
    // With the lock held: the running query, if any, gives up and is asked again afterwards.
    void interruptQuery();

    pemo::db::PresetLibrary& library;
    const std::function<void()> resultReady;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::optional<Job> waiting;
    std::optional<Job> running;
    std::optional<Result> finished;
    std::deque<Change> changes;            // waiting, in order
    bool changeRunning = false;
    std::vector<std::function<void()>> finishedChanges;
    std::uint64_t nextTicket = 1;
    bool runAgain = false;                 // the running query was stopped for a change
    bool stopping = false;
    std::atomic<bool> giveUp { false };    // the running job's cancellation
    std::thread thread;
};
} // namespace pemo::ui::presets
