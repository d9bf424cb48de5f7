#include "ReplaceFile.h"

#include "WidePath.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

namespace pemo::files
{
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

// Creates ".<name>.tmp-XXXXXX" beside the file for writing; no other handle may open it until
// it is closed. The name goes into temporary.
Handle createTemporaryFor (const std::wstring& path, std::wstring& temporary)
{
    const auto slash = path.find_last_of (L"\\/");
    const auto folder = slash == std::wstring::npos ? std::wstring() : path.substr (0, slash + 1);
    const auto name = slash == std::wstring::npos ? path : path.substr (slash + 1);

    static constexpr wchar_t characters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::uint64_t count = sizeof (characters) / sizeof (characters[0]) - 1;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        temporary = folder + L"." + name + L".tmp-";
        auto bits = nameBits();
        for (int i = 0; i < 6; ++i, bits /= count)
            temporary += characters[bits % count];

        Handle file { CreateFileW (temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr) };
        if (file.valid() || GetLastError() != ERROR_FILE_EXISTS)
            return Handle { std::exchange (file.value, INVALID_HANDLE_VALUE) };
    }
    return {};
}

bool isBusy (DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION
        || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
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
        if (! isBusy (error) && error != ERROR_FILE_NOT_FOUND && error != ERROR_ALREADY_EXISTS)
            return false;
        if (std::chrono::steady_clock::now() >= giveUpAt)
            return false;
        Sleep (2);
    }
}
} // namespace

bool replaceFileAtomically (const std::string& path, const void* data, std::size_t size)
{
    if (path.empty() || path.back() == '/' || path.back() == '\\')
        return false;

    const auto widePath = widen (path);
    if (widePath.empty())
        return false;

    const auto attributes = GetFileAttributesW (widePath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;

    std::wstring temporary;
    auto file = createTemporaryFor (widePath, temporary);
    if (! file.valid())
        return false;

    bool ok = writeAll (file.value, static_cast<const char*> (data), size) && FlushFileBuffers (file.value) != 0;
    ok = file.close() && ok;
    ok = ok && moveIntoPlace (temporary, widePath);

    if (! ok)
        DeleteFileW (temporary.c_str());
    return ok;
}
} // namespace pemo::files
