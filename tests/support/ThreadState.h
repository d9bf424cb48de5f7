#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

namespace pemo::test
{
// The system's number of a thread of this process (gettid on Linux, GetCurrentThreadId on
// Windows).
using ThreadId = std::uint64_t;
ThreadId currentThreadId();

// Whether a thread of this process is asleep in the kernel: waiting on a lock, a join, a
// condition or a sleep. For a test that must know another thread has got as far as a blocking
// call (a close that has asked a worker to stop and now waits for it), where a sleep of a few
// milliseconds would only guess. One implementation file per platform: Linux reads the
// scheduler's state from /proc; Windows stops the thread for a moment and looks whether it
// stands in one of ntdll's wait calls (Wine reports no thread states of its own).
bool isAsleep (ThreadId thread);

// Waits until the thread is asleep; false when it is not within the time.
inline bool waitUntilAsleep (ThreadId thread, std::chrono::milliseconds timeout = std::chrono::seconds (30))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (! isAsleep (thread))
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    return true;
}
} // namespace pemo::test
