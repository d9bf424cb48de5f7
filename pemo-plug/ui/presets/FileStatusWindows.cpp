/*
 * Answers statusOf by opening a handle to the path, querying it and closing it again before any
 * result is built. Sizes, file indexes and times arrive as two 32-bit halves, which joined puts
 * together.
 */
#include "FileStatus.h"

#include "WidePath.h"

#include <windows.h>

namespace pemo::ui::presets
{
namespace
{
// Widened before the shift, since shifting a 32-bit value by 32 is undefined: high 1 and low 5
// give 4294967301.
std::uint64_t joined (DWORD high, DWORD low)
{
    return (static_cast<std::uint64_t> (high) << 32) | low;
}

// FILETIME counts 100 ns steps since 1601.
std::int64_t millisecondsSince1970 (const FILETIME& time)
{
    constexpr std::int64_t stepsFrom1601To1970 = 116444736000000000;
    // 10000 steps make a millisecond, so a time 10000000 steps past the start of 1970 gives 1000.
    // Earlier times come out negative, hence the signed type.
    return (static_cast<std::int64_t> (joined (time.dwHighDateTime, time.dwLowDateTime)) - stepsFrom1601To1970) / 10000;
}
} // namespace

std::optional<FileStatus> statusOf (const std::string& path)
{
    const auto wide = pemo::files::widen (path);
    if (wide.empty())
        return std::nullopt;

    // Attributes only, sharing everything, so that a writer or a replace elsewhere is never in the
    // way; FILE_FLAG_BACKUP_SEMANTICS opens folders too, and links are followed.
    const HANDLE file = CreateFileW (wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;

    BY_HANDLE_FILE_INFORMATION info {};
    const bool known = GetFileInformationByHandle (file, &info) != 0;
    // Asked while the handle is still open; closing comes before the check below so that a failed
    // query leaks nothing.
    const DWORD type = GetFileType (file);
    CloseHandle (file);
    if (! known)
        return std::nullopt;

    FileStatus status;
    status.isDirectory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A pipe or a character device is neither folder nor regular file.
    status.isRegular = ! status.isDirectory && type == FILE_TYPE_DISK;
    status.modifiedMilliseconds = millisecondsSince1970 (info.ftLastWriteTime);
    status.size = static_cast<std::int64_t> (joined (info.nFileSizeHigh, info.nFileSizeLow));
    status.device = info.dwVolumeSerialNumber;
    status.inode = joined (info.nFileIndexHigh, info.nFileIndexLow);
    return status;
}
} // namespace pemo::ui::presets
