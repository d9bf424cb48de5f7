#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace pemo::db
{
// The preset library's mutex: a std::mutex that knows whether anyone waits for it. A thread
// that unlocks a std::mutex usually takes it again before a waiting thread wakes up, so a
// writer that works in many short steps (the folder sync) would keep a search out for all of
// them; this one lets the writer hand the lock over between its steps.
class LibraryMutex
{
public:
    void lock()
    {
        ++waiting;
        mutex.lock();
        --waiting;
    }

    // For a caller that must not wait (the message thread's change poll): it tries again later.
    bool try_lock() { return mutex.try_lock(); }

    void unlock() { mutex.unlock(); }

    // Called without the lock: returns once the threads that were waiting have taken it in
    // turn, or after a short while should one of them be slow to wake.
    void letWaitersIn() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (10);
        while (waiting.load() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }

private:
    std::mutex mutex;
    std::atomic<int> waiting { 0 };
};
} // namespace pemo::db
