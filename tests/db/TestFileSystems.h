#pragma once

#include "JuceFileSystem.h"
#include "PresetCodec.h"
#include "TextFolding.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>

namespace pemo::db::test
{
// The real file system with faults to switch on: failing writes, removals, stats and reads,
// reads that block until released, listings that throw.
class FaultyFileSystem : public pemo::ui::presets::JuceFileSystem
{
public:
    std::atomic<bool> failWrite { false };
    std::atomic<bool> failRemove { false };
    std::atomic<bool> failStat { false };
    std::atomic<bool> failRead { false };
    std::atomic<bool> throwOnList { false };
    std::atomic<int> reads { 0 };
    std::atomic<int> lists { 0 };

    // "R" for every read and "S" for every stat, in order.
    std::string operations()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return log;
    }

    void clearOperations()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        log.clear();
    }

    // The next read of a path that contains this text waits in readFile until release();
    // reads by others pass meanwhile.
    void blockReadsOf (std::string part)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        blockedPart = std::move (part);
        released = false;
        blockedReaders = 0;
    }

    void waitUntilBlocked()
    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait (lock, [this] { return blockedReaders > 0; });
    }

    void release()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        released = true;
        blockedPart.clear();
        changed.notify_all();
    }

    std::vector<Entry> list (const std::string& dir) override
    {
        ++lists;
        if (throwOnList)
            throw std::runtime_error ("listing exploded");
        return JuceFileSystem::list (dir);
    }

    std::optional<std::vector<std::uint8_t>> readFile (const std::string& path) override
    {
        ++reads;
        {
            std::unique_lock<std::mutex> lock (mutex);
            log += 'R';
            if (! blockedPart.empty() && path.find (blockedPart) != std::string::npos)
            {
                blockedPart.clear();
                ++blockedReaders;
                changed.notify_all();
                changed.wait (lock, [this] { return released; });
            }
        }
        if (failRead)
            return std::nullopt;
        return JuceFileSystem::readFile (path);
    }

    bool writeFile (const std::string& path, const void* data, std::size_t size) override
    {
        return ! failWrite && JuceFileSystem::writeFile (path, data, size);
    }

    NewFile writeNewFile (const std::string& path, const void* data, std::size_t size) override
    {
        return failWrite ? NewFile::failed : JuceFileSystem::writeNewFile (path, data, size);
    }

    bool remove (const std::string& path) override
    {
        return ! failRemove && JuceFileSystem::remove (path);
    }

    std::optional<FileInfo> stat (const std::string& path) override
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            log += 'S';
        }
        if (failStat)
            return std::nullopt;
        return JuceFileSystem::stat (path);
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::string blockedPart;
    std::string log;
    bool released = true;
    int blockedReaders = 0;
};

// A file system that ignores letter case, as the ones on other desktop systems do: every path
// finds the existing entry whose name differs only in case, and the stored name keeps the case
// it was created with.
class CaseFoldingFileSystem : public pemo::ui::presets::JuceFileSystem
{
public:
    std::optional<std::vector<std::uint8_t>> readFile (const std::string& path) override { return JuceFileSystem::readFile (resolve (path)); }
    bool writeFile (const std::string& path, const void* data, std::size_t size) override { return JuceFileSystem::writeFile (resolve (path), data, size); }
    NewFile writeNewFile (const std::string& path, const void* data, std::size_t size) override { return JuceFileSystem::writeNewFile (resolve (path), data, size); }
    bool remove (const std::string& path) override { return JuceFileSystem::remove (resolve (path)); }
    bool exists (const std::string& path) override { return JuceFileSystem::exists (resolve (path)); }
    std::optional<FileInfo> stat (const std::string& path) override { return JuceFileSystem::stat (resolve (path)); }

private:
    std::string resolve (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        if (slash == std::string::npos)
            return path;
        const auto name = lowerAscii (path.substr (slash + 1));
        for (const auto& entry : JuceFileSystem::list (path.substr (0, slash)))
            if (lowerAscii (entry.name) == name)
                return entry.path;
        return path;
    }
};

inline std::string presetText (const std::string& name, const std::vector<std::string>& tags = {}, const std::string& product = "pemo-skiv")
{
    PresetFile preset;
    preset.product = product;
    preset.pluginVersion = "2026.10.120";
    preset.name = name;
    preset.author = "Tester";
    preset.tags = tags;
    preset.data = { 1, 2, 3 };
    return PmPresetCodec::encode (preset);
}

inline void writeText (const std::string& path, const std::string& text)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string readText (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

inline bool fileExists (const std::string& path)
{
    return ::access (path.c_str(), F_OK) == 0;
}

// Moves a file's modification time, keeping its contents.
inline void touch (const std::string& path, long secondsAhead)
{
    struct ::stat info {};
    ::stat (path.c_str(), &info);
    const timeval times[2] = { { info.st_atim.tv_sec, 0 }, { info.st_mtim.tv_sec + secondsAhead, 123000 } };
    ::utimes (path.c_str(), times);
}
} // namespace pemo::db::test
