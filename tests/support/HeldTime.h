#pragma once

#include <chrono>
#include <fstream>
#include <functional>

namespace pemo::test
{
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

// How long the work held the calling thread: the wall time it took, less the time the thread
// stood ready but waited for a CPU. Time blocked on a lock, a file or a sleep counts; a busy
// machine's share of the CPUs does not, so a bound on it holds however loaded the machine is
// and still catches work that blocks or grows.
inline double millisecondsHeld (const std::function<void()>& work)
{
    const auto waitingBefore = nanosecondsWaitingForACpu();
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto wall = std::chrono::steady_clock::now() - start;
    const auto waited = std::chrono::nanoseconds (nanosecondsWaitingForACpu() - waitingBefore);
    return std::chrono::duration<double, std::milli> (std::max (wall - waited, std::chrono::steady_clock::duration::zero())).count();
}
} // namespace pemo::test
