#pragma once

#include <condition_variable>
#include <mutex>

namespace pemo::test
{
// Where a number of threads wait for each other before each round of a race, so that their
// steps start together. Made of a mutex and a condition variable rather than std::barrier: with
// MinGW (GCC 12) a std::barrier waits on atomics through libstdc++'s fallback for platforms
// without futexes, and under Wine a round of a race once waited there for ever.
class StartLine
{
public:
    explicit StartLine (int threads) noexcept : count (threads) {}

    // Waits until every thread has arrived for this round.
    void arriveAndWait()
    {
        std::unique_lock lock (mutex);
        const auto round = rounds;
        if (++arrived == count)
        {
            arrived = 0;
            ++rounds;
            lock.unlock();
            everyoneArrived.notify_all();
            return;
        }
        everyoneArrived.wait (lock, [&] { return rounds != round; });
    }

private:
    std::mutex mutex;
    std::condition_variable everyoneArrived;
    const int count;
    int arrived = 0;
    long rounds = 0;
};
} // namespace pemo::test
