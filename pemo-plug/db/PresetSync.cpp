/*
 * Runs folder syncs on one worker thread that exists only while there is work. A request sets a
 * pending flag under controlMutex; the worker's loop clears the flag, does a run and looks again,
 * and ends once nothing is pending or a stop is asked for. Progress and errors sit behind
 * statusMutex, so other threads can read them during a run. Where both mutexes are held,
 * controlMutex is taken first. The file name tests here decide what counts as a preset or as its
 * leftover temporary.
 */
#include "PresetSync.h"

#include "Database.h"
#include "PresetCodec.h"
#include "TextFolding.h"

#include <chrono>
#include <exception>
#include <string_view>

namespace pemo::db
{
PresetSync::PresetSync (PresetIndex& indexToUse, LibraryMutex& mutex, FileSystem& files, const PresetCodec& codecToUse,
                        Roots rootsToWalk, std::atomic<std::int64_t>& counter, Tuning tuningToUse)
    : index (indexToUse),
      libraryMutex (mutex),
      fileSystem (files),
      codec (codecToUse),
      roots (std::move (rootsToWalk)),
      changeCounter (counter),
      tuning (tuningToUse)
{
    // ASCII letters only: a host's locale must not change which files are presets.
    for (const auto& extension : codec.extensions())
        extensions.push_back (lowerAscii (extension));
}

PresetSync::~PresetSync()
{
    stopRequested = true;
    {
        const std::lock_guard<std::mutex> lock (controlMutex);
        rerunPending = false;
    }
    // The worker uses this object's members, so it must have ended before they are destroyed.
    if (worker.joinable())
        worker.join();
}

void PresetSync::start()
{
    const std::lock_guard<std::mutex> lock (controlMutex);
    if (stopRequested)
        return;

    rerunPending = true;
    if (threadActive)
        return;

    // A worker that ended by itself is still joinable, and assigning over it would terminate the
    // process. The wait is short: clearing threadActive was its last step under controlMutex, so
    // it cannot need the lock held here.
    if (worker.joinable())
        worker.join();

    try
    {
        threadActive = true;
        worker = std::thread ([this] { threadLoop(); });
    }
    catch (const std::exception& e)
    {
        // Stay idle, so that a later request can try again.
        threadActive = false;
        rerunPending = false;
        recordError (std::string ("could not start the folder sync: ") + e.what());
    }
}

ScanStatus PresetSync::status() const
{
    const std::lock_guard<std::mutex> lock (statusMutex);
    return progress;
}

void PresetSync::reportAfterNextRun (std::string notice)
{
    const std::lock_guard<std::mutex> lock (statusMutex);
    noticeForNextRun = std::move (notice);
}

void PresetSync::finishRun()
{
    updateStatus ([this] (ScanStatus& s)
    {
        if (! noticeOfThisRun.empty())
        {
            ++s.errors;
            ++s.lastRunErrors;
            // Set last, so the notice replaces any error text the run itself recorded.
            s.lastError = std::move (noticeOfThisRun);
        }
        s.scanning = false;
        ++s.runsFinished;
    });
    noticeOfThisRun.clear();

    if (indexReplaced)
    {
        // What this run knew of the index is gone with it: the next run starts afresh.
        const std::lock_guard<std::mutex> lock (controlMutex);
        rerunPending = ! stopRequested;
    }
}

void PresetSync::replaceIfDamaged()
{
    // An empty callback is tested first because calling it would throw. Setting indexReplaced
    // makes runMustEnd() true.
    if (index.connection().foundDamage() && replaceDamagedIndex && replaceDamagedIndex())
        indexReplaced = true;
}

void PresetSync::threadLoop()
{
    for (;;)
    {
        {
            // The check and the clearing of threadActive share one lock: a concurrent start()
            // either has its request seen here or finds no active worker and makes a new one.
            const std::lock_guard<std::mutex> lock (controlMutex);
            if (! rerunPending || stopRequested)
            {
                threadActive = false;
                return;
            }
            // Cleared before the run, not after, so that a request arriving during it survives and
            // causes another.
            rerunPending = false;
        }
        runGuarded();
    }
}

void PresetSync::runGuarded()
{
    // The worker runs inside a host: nothing may escape its thread.
    try
    {
        run();
        return;
    }
    catch (const std::exception& e)
    {
        recordError (std::string ("folder sync failed: ") + e.what());
    }
    catch (...)
    {
        recordError ("folder sync failed");
    }

    try
    {
        finishRun();
    }
    catch (...)
    {
    }
}

bool PresetSync::matchesExtension (const std::string& fileName) const
{
    const auto name = lowerAscii (fileName);
    // The strict comparison refuses a name that is nothing but the extension: one of 5 characters
    // needs a name of at least 6.
    for (const auto& extension : extensions)
        if (extension.size() < name.size() && name.compare (name.size() - extension.size(), extension.size(), extension) == 0)
            return true;
    return false;
}

bool PresetSync::isTemporaryOfAPreset (const std::string& fileName) const
{
    // The atomic file writer's name for the temporary of "<name>": ".<name>.tmp-" and six
    // letters or digits.
    static constexpr std::string_view marker = ".tmp-";
    static constexpr size_t uniqueLength = 6;
    if (fileName.size() < 1 + marker.size() + uniqueLength || fileName.front() != '.')
        return false;
    // Measured from the end, so the preset's own name may contain the marker. For
    // ".a.xyz.tmp-Ab12Cd", 17 characters, this gives 17 - 6 - 5 = 6, and the name tested below is
    // "a.xyz".
    const auto markerAt = fileName.size() - uniqueLength - marker.size();
    if (fileName.compare (markerAt, marker.size(), marker) != 0)
        return false;
    for (size_t i = markerAt + marker.size(); i < fileName.size(); ++i)
    {
        const char c = fileName[i];
        if (! ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return matchesExtension (fileName.substr (1, markerAt - 1));
}

bool PresetSync::sleepUnlessStopped (int milliseconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    while (! stopRequested)
    {
        const auto remaining = deadline - std::chrono::steady_clock::now();
        if (remaining <= std::chrono::steady_clock::duration::zero())
            break;
        // Sleeps in slices of at most 5 ms so that a stop is noticed soon, even in a long pause.
        std::this_thread::sleep_for (std::min<std::chrono::steady_clock::duration> (remaining, std::chrono::milliseconds (5)));
    }
    return ! stopRequested;
}

void PresetSync::recordError (const std::string& text)
{
    // Takes statusMutex, which is not recursive: never call this from inside an updateStatus
    // change.
    updateStatus ([&text] (ScanStatus& s)
    {
        ++s.errors;
        ++s.lastRunErrors;
        s.lastError = text;
    });
}
} // namespace pemo::db
