#pragma once

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <system_error>

// Measures of work that hold on a busy machine, for tests that bound how long something takes.
// Wall time grows with every other program that wants a CPU; these leave that share out, so a
// bound on them catches a slow road (a quadratic pass, a step that blocks) without failing
// because the machine is busy. Tight figures belong in the benchmarks (bench/).
namespace pemo::test
{
// The wall time since the start, for bounds on how long a caller waited.
inline double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

// How long this thread has stood ready to run while it waited for a CPU, in nanoseconds
// (the kernel's scheduler statistics), or 0 where the kernel keeps none.
inline long long nanosecondsWaitingForACpu()
{
    std::ifstream stats ("/proc/thread-self/schedstat");
    long long onCpu = 0, waiting = 0;
    if (! (stats >> onCpu >> waiting))
        return 0;
    return waiting;
}

// How long each other thread of this process has stood ready to run while it waited for a
// CPU, in nanoseconds, by thread id (empty where the kernel keeps no such statistics).
inline std::map<std::string, long long> nanosecondsOtherThreadsWaitedForACpu()
{
    std::map<std::string, long long> waits;
    std::error_code error;
    const auto self = std::filesystem::read_symlink ("/proc/thread-self", error).filename();
    if (error)
        return waits;
    for (std::filesystem::directory_iterator task ("/proc/self/task", error), end; ! error && task != end; task.increment (error))
    {
        if (task->path().filename() == self)
            continue;
        std::ifstream stats (task->path() / "schedstat");
        long long onCpu = 0, waiting = 0;
        if (stats >> onCpu >> waiting)
            waits[task->path().filename().string()] = waiting;
    }
    return waits;
}

// The CPU time the calling thread spends in the function, in milliseconds: for work done on
// this thread alone.
template <typename Function>
double threadMilliseconds (Function&& function)
{
    timespec start {}, end {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &start);
    function();
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &end);
    return static_cast<double> (end.tv_sec - start.tv_sec) * 1000.0 + static_cast<double> (end.tv_nsec - start.tv_nsec) / 1.0e6;
}

// How long the work held the calling thread: the wall time it took, less the time the thread
// stood ready but waited for a CPU, and less the longest such wait of any other thread of the
// process meanwhile (the thread may have been blocked on a lock whose holder waited for a CPU),
// but never less than the CPU time the thread spent. Time blocked on a lock whose holder works,
// on a file or in a sleep counts; the process's share of a busy machine does not.
inline double millisecondsHeld (const std::function<void()>& work)
{
    const auto before = nanosecondsOtherThreadsWaitedForACpu();
    const auto ownBefore = nanosecondsWaitingForACpu();
    std::chrono::steady_clock::duration wall {};
    const double cpuMs = threadMilliseconds ([&]
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        wall = std::chrono::steady_clock::now() - start;
    });
    const long long ownWait = nanosecondsWaitingForACpu() - ownBefore;
    long long othersWait = 0;
    for (const auto& [thread, waiting] : nanosecondsOtherThreadsWaitedForACpu())
    {
        const auto was = before.find (thread);
        othersWait = std::max (othersWait, waiting - (was != before.end() ? was->second : 0));
    }
    const double heldMs = std::chrono::duration<double, std::milli> (wall).count() - (double) (ownWait + othersWait) / 1.0e6;
    return std::max (heldMs, cpuMs);
}

// The CPU time every thread of this process spent while the work ran, for work done on other
// threads (a worker's pass, the rest of a step a close waits for). A busy machine hardly
// changes it; work that sleeps or waits is not in it, so pair it with a generous wall bound.
inline double processCpuMilliseconds (const std::function<void()>& work)
{
    const auto now = []
    {
        timespec t {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    };
    const auto before = now();
    work();
    return now() - before;
}

} // namespace pemo::test
