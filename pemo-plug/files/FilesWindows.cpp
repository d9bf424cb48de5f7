// Every system call of the file layer on Windows. Paths arrive as UTF-8 and go to the wide
// calls; "/" and "\" both separate.
#include "ReadFile.h"
#include "ReplaceFile.h"
#include "TemporaryNames.h"
#include "WidePath.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace pemo::files
{
namespace detail
{
bool isPathSeparator (char c) noexcept
{
    return c == '/' || c == '\\';
}
} // namespace detail

namespace
{
struct Handle
{
    HANDLE value = INVALID_HANDLE_VALUE;

    Handle() = default;
    explicit Handle (HANDLE h) : value (h) {}
    Handle (const Handle&) = delete;
    Handle& operator= (const Handle&) = delete;
    ~Handle() { close(); }

    bool valid() const { return value != INVALID_HANDLE_VALUE; }

    bool close()
    {
        if (! valid())
            return true;
        const bool closed = CloseHandle (value) != 0;
        value = INVALID_HANDLE_VALUE;
        return closed;
    }
};

bool writeAll (HANDLE file, const char* data, std::size_t size) noexcept
{
    while (size > 0)
    {
        const auto chunk = static_cast<DWORD> (std::min<std::size_t> (size, 1u << 30));
        DWORD written = 0;
        if (! WriteFile (file, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// CREATE_NEW makes a clash of names harmless, so the letters need only differ between tries.
std::uint64_t nameBits() noexcept
{
    static std::atomic<std::uint64_t> counter { 0 };
    const auto clock = static_cast<std::uint64_t> (std::chrono::steady_clock::now().time_since_epoch().count());
    return (clock * 0x9E3779B97F4A7C15ull) ^ (static_cast<std::uint64_t> (GetCurrentProcessId()) << 40)
         ^ (counter.fetch_add (1) * 0xBF58476D1CE4E5B9ull);
}

// Creates the temporary beside the file for writing; no other handle may open it until it is
// closed. The name goes into temporary.
Handle createTemporaryFor (const std::string& path, std::wstring& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        temporary = widen (detail::temporaryPathFor (path, nameBits()));
        if (temporary.empty())
            return {};
        Handle file { CreateFileW (temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr) };
        if (file.valid() || GetLastError() != ERROR_FILE_EXISTS)
            return Handle { std::exchange (file.value, INVALID_HANDLE_VALUE) };
    }
    return {};
}

// The temporary for path with the data in it and on the disk, closed; empty when that failed
// (and nothing is left).
std::wstring writeTemporary (const std::string& path, const void* data, std::size_t size)
{
    std::wstring temporary;
    auto file = createTemporaryFor (path, temporary);
    if (! file.valid())
        return {};
    bool ok = writeAll (file.value, static_cast<const char*> (data), size) && FlushFileBuffers (file.value) != 0;
    ok = file.close() && ok;
    if (ok)
        return temporary;
    DeleteFileW (temporary.c_str());
    return {};
}

bool isBusy (DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION
        || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

bool isTaken (DWORD error)
{
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

// Puts temporary in the place of path. ReplaceFileW keeps the replaced file's attributes and
// security and works while readers that share deletion hold it open; a file that is not there
// yet is moved into place, the move written through to the disk. Another process holding the
// file open without sharing deletion makes both fail for a moment, so they are tried again
// briefly.
bool moveIntoPlace (const std::wstring& temporary, const std::wstring& path)
{
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds (500);
    while (true)
    {
        if (GetFileAttributesW (path.c_str()) != INVALID_FILE_ATTRIBUTES)
        {
            if (ReplaceFileW (path.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
                return true;
        }
        else if (MoveFileExW (temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH))
        {
            return true;
        }

        const auto error = GetLastError();
        if (! isBusy (error) && error != ERROR_FILE_NOT_FOUND && ! isTaken (error))
            return false;
        if (std::chrono::steady_clock::now() >= giveUpAt)
            return false;
        Sleep (2);
    }
}

bool namesAFile (const std::string& path)
{
    return ! path.empty() && ! detail::isPathSeparator (path.back());
}

std::uint64_t joined (DWORD high, DWORD low)
{
    return (static_cast<std::uint64_t> (high) << 32) | low;
}

// FILETIME counts 100 ns steps since 1601.
std::int64_t millisecondsSince1970 (const FILETIME& time)
{
    constexpr std::int64_t stepsFrom1601To1970 = 116444736000000000;
    return (static_cast<std::int64_t> (joined (time.dwHighDateTime, time.dwLowDateTime)) - stepsFrom1601To1970) / 10000;
}

std::int64_t nowMs()
{
    FILETIME now {};
    GetSystemTimeAsFileTime (&now);
    return millisecondsSince1970 (now);
}

bool isAbsence (DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

// What the open handle is. Folders, pipes and devices (CON, NUL, COM1) are not regular.
FileStatus statusOfHandle (HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info {};
    if (GetFileInformationByHandle (file, &info) == 0)
    {
        FileStatus status;
        status.kind = FileKind::other;
        return status;
    }
    FileStatus status;
    const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.kind = folder ? FileKind::folder : GetFileType (file) == FILE_TYPE_DISK ? FileKind::regular : FileKind::other;
    status.size = status.kind == FileKind::regular ? static_cast<std::int64_t> (joined (info.nFileSizeHigh, info.nFileSizeLow)) : 0;
    status.mtimeMs = millisecondsSince1970 (info.ftLastWriteTime);
    status.device = info.dwVolumeSerialNumber;
    status.inode = joined (info.nFileIndexHigh, info.nFileIndexLow);
    return status;
}
} // namespace

bool replaceFileAtomically (const std::string& path, const void* data, std::size_t size)
{
    if (! namesAFile (path))
        return false;

    const auto widePath = widen (path);
    if (widePath.empty())
        return false;

    const auto attributes = GetFileAttributesW (widePath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;

    const auto temporary = writeTemporary (path, data, size);
    if (temporary.empty())
        return false;
    if (moveIntoPlace (temporary, widePath))
        return true;
    DeleteFileW (temporary.c_str());
    return false;
}

Creation createFileExclusively (const std::string& path, const void* data, std::size_t size)
{
    const auto widePath = namesAFile (path) ? widen (path) : std::wstring();
    if (widePath.empty())
        return Creation::failed;

    const auto temporary = writeTemporary (path, data, size);
    if (temporary.empty())
        return Creation::failed;

    // Without MOVEFILE_REPLACE_EXISTING the move never replaces anything, a folder included:
    // the file system looks and moves in one step.
    if (MoveFileExW (temporary.c_str(), widePath.c_str(), MOVEFILE_WRITE_THROUGH))
        return Creation::created;
    const auto error = GetLastError();
    DeleteFileW (temporary.c_str());
    return isTaken (error) ? Creation::alreadyExists : Creation::failed;
}

int removeLeftTemporaries (const std::string& path, std::int64_t olderThanMs)
{
    const auto parts = detail::splitPath (path);
    if (parts.name.empty())
        return 0;
    const auto pattern = widen (parts.folder + "." + parts.name + ".tmp-*");
    if (pattern.empty())
        return 0;

    WIN32_FIND_DATAW found {};
    const HANDLE search = FindFirstFileExW (pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return 0;

    const auto now = nowMs();
    int removed = 0;
    do
    {
        // A temporary is a plain file the writer made itself: never a folder or a link.
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
            continue;
        const auto name = narrow (found.cFileName);
        if (targetOfTemporary (name) != parts.name || now - millisecondsSince1970 (found.ftLastWriteTime) < olderThanMs)
            continue;
        if (DeleteFileW (widen (parts.folder + name).c_str()))
            ++removed;
    } while (FindNextFileW (search, &found));
    FindClose (search);
    return removed;
}

FileStatus statusOf (const std::string& path)
{
    const auto wide = path.empty() ? std::wstring() : widen (path);
    if (wide.empty())
        return {};

    // Attributes only, sharing everything, so that a writer or a replace elsewhere is never in
    // the way; FILE_FLAG_BACKUP_SEMANTICS opens folders too, and links are followed.
    Handle file { CreateFileW (wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr) };
    if (file.valid())
        return statusOfHandle (file.value);

    // Something that cannot be opened is not therefore absent: a named pipe whose instances are
    // all taken (opening one to look at it takes it, until its server lets it go) is there and
    // no file, and a file that refuses even this open still has attributes to read.
    const auto error = GetLastError();
    if (isAbsence (error))
        return {};
    FileStatus status;
    status.kind = FileKind::other;
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (error == ERROR_PIPE_BUSY || GetFileAttributesExW (wide.c_str(), GetFileExInfoStandard, &data) == 0)
        return status;
    const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.kind = folder ? FileKind::folder : FileKind::regular;
    status.size = folder ? 0 : static_cast<std::int64_t> (joined (data.nFileSizeHigh, data.nFileSizeLow));
    status.mtimeMs = millisecondsSince1970 (data.ftLastWriteTime);
    return status;
}

namespace
{
ReadResult readOnce (const std::string& path, std::size_t maxBytes);

// Whether the file's folder is there: only then can the file be in the middle of a replacement.
bool folderExists (const std::string& path)
{
    const auto parts = detail::splitPath (path);
    const auto folder = widen (parts.folder.empty() ? std::string (".") : parts.folder);
    const auto attributes = folder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW (folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether a writer's temporary for path is there: the one it is about to move into place.
bool replacementUnderWay (const std::string& path)
{
    const auto pattern = widen (detail::temporaryPatternFor (path));
    if (pattern.empty())
        return false;
    WIN32_FIND_DATAW found {};
    const auto search = FindFirstFileW (pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose (search);
    return true;
}
} // namespace

// ReplaceFileW moves the old file aside before it moves the new one in, and a reader that opens
// the name in between finds nothing there for a moment (under Wine thousands of times in a few
// hundred replacements). Its readers (settings, presets, curve files) would take the file for
// absent, and the next save would write defaults over what it held; so a file that is missing
// from a folder that exists is looked for again for a few milliseconds before it counts as
// missing, and for up to half a second while a writer's temporary for it lies beside it: on a
// busy machine the writer can lose its CPU for longer than a few milliseconds in the middle of a
// replacement.
//
// A look that finds no temporary comes after the look that found the name missing, and the
// replacement may have finished in between: the name counts as missing only when it is missing
// again after that, and still no temporary lies beside it.
ReadResult readRegularFile (const std::string& path, std::size_t maxBytes)
{
    const auto start = std::chrono::steady_clock::now();
    const auto giveUpAt = start + std::chrono::milliseconds (20);
    const auto giveUpDuringReplacementAt = start + std::chrono::milliseconds (500);
    for (;;)
    {
        auto result = readOnce (path, maxBytes);
        if (result.outcome != ReadOutcome::missing || ! folderExists (path))
            return result;
        const auto now = std::chrono::steady_clock::now();
        if (now >= giveUpDuringReplacementAt)
            return readOnce (path, maxBytes);
        if (now >= giveUpAt && ! replacementUnderWay (path))
        {
            result = readOnce (path, maxBytes);
            if (result.outcome != ReadOutcome::missing || ! replacementUnderWay (path))
                return result;
        }
        Sleep (1);
    }
}

namespace
{
ReadResult readOnce (const std::string& path, std::size_t maxBytes)
{
    ReadResult result;
    const auto wide = path.empty() ? std::wstring() : widen (path);
    if (wide.empty())
    {
        result.outcome = ReadOutcome::missing;
        return result;
    }

    // A device or a pipe is turned away before it is opened for reading.
    const auto status = statusOf (path);
    if (status.kind == FileKind::folder || status.kind == FileKind::other)
    {
        result.outcome = ReadOutcome::notRegular;
        return result;
    }

    Handle file { CreateFileW (wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr) };
    if (! file.valid())
    {
        result.outcome = isAbsence (GetLastError()) ? ReadOutcome::missing : ReadOutcome::failed;
        return result;
    }
    if (statusOfHandle (file.value).kind != FileKind::regular)
    {
        result.outcome = ReadOutcome::notRegular;
        return result;
    }

    // One byte past the limit tells a file that is too large from one that fits exactly.
    const auto limit = maxBytes < std::numeric_limits<std::size_t>::max() ? maxBytes + 1 : maxBytes;
    std::string bytes;
    bytes.resize (std::min (limit, std::max<std::size_t> (static_cast<std::size_t> (status.size) + 1, 4096)));
    std::size_t total = 0;
    for (;;)
    {
        if (total == bytes.size())
        {
            if (total >= limit)
                break;
            bytes.resize (std::min (limit, bytes.size() * 2));
        }
        DWORD got = 0;
        const auto wanted = static_cast<DWORD> (std::min<std::size_t> (bytes.size() - total, 1u << 30));
        if (! ReadFile (file.value, bytes.data() + total, wanted, &got, nullptr))
            return result;
        if (got == 0)
            break;
        total += got;
    }

    if (total > maxBytes)
    {
        result.outcome = ReadOutcome::tooLarge;
        return result;
    }
    bytes.resize (total);
    result.bytes = std::move (bytes);
    result.outcome = ReadOutcome::read;
    return result;
}
} // namespace
} // namespace pemo::files
