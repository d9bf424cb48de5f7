/*
 * Converts the UTF-8 path to UTF-16 and the Unix time to a FILETIME, then writes it through a
 * handle opened for attributes alone.
 */
#include "FileTimes.h"

#include <windows.h>

namespace pemo::test
{
bool setModificationTime (const std::string& utf8Path, std::int64_t milliseconds)
{
    // The first call only measures; with an explicit length no terminator is counted, and the
    // wstring supplies its own.
    const int length = MultiByteToWideChar (CP_UTF8, 0, utf8Path.data(), (int) utf8Path.size(), nullptr, 0);
    std::wstring path ((size_t) length, L'\0');
    MultiByteToWideChar (CP_UTF8, 0, utf8Path.data(), (int) utf8Path.size(), path.data(), length);

    // FILE_FLAG_BACKUP_SEMANTICS lets directories open too, and OPEN_EXISTING never creates a
    // missing file.
    const HANDLE file = CreateFileW (path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;

    // FILETIME counts 100 ns steps since 1601.
    const auto steps = static_cast<std::uint64_t> (milliseconds) * 10000 + 116444736000000000ull;
    const FILETIME written { static_cast<DWORD> (steps), static_cast<DWORD> (steps >> 32) };
    const bool set = SetFileTime (file, nullptr, nullptr, &written) != 0;
    CloseHandle (file);
    return set;
}
} // namespace pemo::test
