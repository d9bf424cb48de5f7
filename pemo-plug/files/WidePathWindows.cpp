/*
 * Converts names between UTF-8 and UTF-16 with two calls each way, the first to measure and the
 * second to fill.
 */
#include "WidePath.h"

#include <windows.h>

namespace pemo::files
{
std::wstring widen (const std::string& utf8)
{
    // A NUL would end the name early in a call that takes a terminated string: "a\0b" would name
    // "a".
    if (utf8.empty() || utf8.find ('\0') != std::string::npos)
        return {};

    // With an explicit length the count includes no terminator, and the flag makes malformed text
    // fail instead of being replaced.
    const int length = MultiByteToWideChar (CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int> (utf8.size()), nullptr, 0);
    if (length <= 0)
        return {};

    std::wstring wide (static_cast<std::size_t> (length), L'\0');
    MultiByteToWideChar (CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int> (utf8.size()), wide.data(), length);
    return wide;
}

std::string narrow (const std::wstring& utf16)
{
    if (utf16.empty())
        return {};

    const int length = WideCharToMultiByte (CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), static_cast<int> (utf16.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};

    std::string text (static_cast<std::size_t> (length), '\0');
    WideCharToMultiByte (CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), static_cast<int> (utf16.size()), text.data(), length, nullptr, nullptr);
    return text;
}
} // namespace pemo::files
