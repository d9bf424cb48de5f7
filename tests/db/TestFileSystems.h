#pragma once

#include "FileTimes.h"
#include "JuceFileSystem.h"
#include "PresetCodec.h"
#include "TextFolding.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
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
        const auto slash = path.find_last_of ("/\\");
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

// Paths are UTF-8; a narrow path would be read in the code page on Windows.
inline std::filesystem::path pathOf (const std::string& utf8)
{
    return std::filesystem::path (std::u8string (utf8.begin(), utf8.end()));
}

inline void writeText (const std::string& path, const std::string& text)
{
    std::ofstream out (pathOf (path), std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string readText (const std::string& path)
{
    std::ifstream in (pathOf (path), std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

inline bool fileExists (const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists (pathOf (path), error);
}

// The names in a folder, as it lists them.
inline std::vector<std::string> namesIn (const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator (pathOf (folder), error))
    {
        const auto name = entry.path().filename().u8string();
        names.emplace_back (name.begin(), name.end());
    }
    return names;
}

// A symbolic link to a folder; false where links cannot be made (Wine's, for one).
inline bool makeFolderLink (const std::string& target, const std::string& link)
{
    std::error_code error;
    std::filesystem::create_directory_symlink (pathOf (target), pathOf (link), error);
    return ! error;
}

// Moves a file's modification time, keeping its contents: to the whole second secondsAhead of
// the one it has, and 123 ms.
inline void touch (const std::string& path, long secondsAhead)
{
    const auto status = pemo::ui::presets::JuceFileSystem().stat (path);
    const auto seconds = (status ? status->mtime : 0) / 1000 + secondsAhead;
    pemo::test::setModificationTime (path, seconds * 1000 + 123);
}
} // namespace pemo::db::test
