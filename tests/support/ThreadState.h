#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace pemo::test
{
// Whether a thread of this process is asleep in the kernel: waiting on a lock, a join or a
// condition. For a test that must know another thread has got as far as a blocking call (a
// close that has asked a worker to stop and now waits for it), where a sleep of a few
// milliseconds would only guess.
inline bool isAsleep (pid_t thread)
{
    std::ifstream file ("/proc/self/task/" + std::to_string (thread) + "/stat");
    const std::string stat ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    // "tid (name) S ...": the name may hold anything, the state follows its last parenthesis.
    const auto end = stat.rfind (')');
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S';
}

// Waits until the thread is asleep; false when it is not within the time.
inline bool waitUntilAsleep (pid_t thread, std::chrono::milliseconds timeout = std::chrono::seconds (30))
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
