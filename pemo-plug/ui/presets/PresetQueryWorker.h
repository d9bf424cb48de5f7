#pragma once

#include "PresetLibrary.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pemo::ui::presets
{
// Runs the preset browser's queries on a thread of its own, so that the message thread never
// waits for the index: over 100,000 presets a query takes tens of milliseconds, and one may
// wait behind a step of the folder sync. One request at a time. A newer request replaces one
// that waits; when it asks for something else than the one running (other text or filters),
// the running one gives up at once, while a request for the same query over a newer index
// lets it finish first, so that a sync's stream of changes cannot starve the list.
class PresetQueryWorker
{
public:
    struct Request
    {
        pemo::db::PresetQuery query;
        std::int64_t generation = 0;       // the library's change counter when asked
        bool withAllTags = false;          // also the tags of every preset (the save card's vocabulary)
    };

    struct Result
    {
        std::uint64_t ticket = 0;          // what submit returned for the request
        Request request;
        std::vector<pemo::db::PresetRow> rows;
        std::vector<pemo::db::TagCount> tagCounts;
        std::int64_t total = 0;            // presets of the product
        std::optional<std::vector<pemo::db::TagCount>> allTags;
    };

    // resultReady is called on the worker's thread each time a result waits to be taken.
    PresetQueryWorker (const pemo::db::PresetLibrary& library, std::function<void()> resultReady);
    // A running query gives up; the thread is joined.
    ~PresetQueryWorker();

    PresetQueryWorker (const PresetQueryWorker&) = delete;
    PresetQueryWorker& operator= (const PresetQueryWorker&) = delete;

    // Returns the ticket that the request's result will carry.
    std::uint64_t submit (Request request);
    // The newest result not taken yet; older ones are dropped.
    std::optional<Result> takeResult();
    // A request waits or runs.
    bool isBusy() const;

    // While one lives, no query runs: the running one gives up at once and runs again
    // afterwards (unless a newer request came meanwhile). The message thread holds one around
    // its own calls into the library, so that a save or a delete never waits for a query.
    class Pause
    {
    public:
        explicit Pause (PresetQueryWorker& worker);
        ~Pause();
        Pause (const Pause&) = delete;
        Pause& operator= (const Pause&) = delete;

    private:
        PresetQueryWorker& worker;
    };

private:
    struct Job
    {
        std::uint64_t ticket = 0;
        Request request;
    };

    void threadLoop();
    Result run (const Job& job, const pemo::db::PresetLibrary::CancelTest& cancelled) const;

    const pemo::db::PresetLibrary& library;
    const std::function<void()> resultReady;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::optional<Job> waiting;
    std::optional<Job> running;
    std::optional<Result> finished;
    std::uint64_t nextTicket = 1;
    int pauses = 0;
    bool runAgain = false;                 // the running job was stopped by a pause
    bool stopping = false;
    std::atomic<bool> giveUp { false };    // the running job's cancellation
    std::thread thread;
};
} // namespace pemo::ui::presets
