/*
 * Reaches the environment through the C runtime's wide calls, converting names and values between
 * UTF-8 and UTF-16 on the way.
 */
#include "TestEnvironment.h"

#include <windows.h>

#include <cstdlib>

namespace pemo::test
{
namespace
{
std::wstring widen (const std::string& utf8)
{
    // The first call only measures. The length is given explicitly, so no terminator is counted,
    // and empty text stays empty.
    const int length = MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), nullptr, 0);
    std::wstring wide ((size_t) length, L'\0');
    MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), wide.data(), length);
    return wide;
}

std::string narrow (const wchar_t* wide)
{
    const int length = WideCharToMultiByte (CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    // With -1 as input length the count includes the terminator: "abc" measures 4 and the string
    // gets 3. A failed measurement gives 0, which max turns into an empty string.
    std::string text ((size_t) std::max (length - 1, 0), '\0');
    WideCharToMultiByte (CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    return text;
}
} // namespace

// The C runtime's wide environment, which it keeps in step with the process's own (what
// GetEnvironmentVariableW reads) and with its narrow copy; values are UTF-8 here.
std::optional<std::string> environmentVariable (const std::string& name)
{
    if (const wchar_t* value = _wgetenv (widen (name).c_str()))
        return narrow (value);
    return std::nullopt;
}

void setEnvironmentVariable (const std::string& name, const std::string& value)
{
    _wputenv_s (widen (name).c_str(), widen (value).c_str());
}

void unsetEnvironmentVariable (const std::string& name)
{
    // The C runtime removes a variable when it is given an empty value.
    _wputenv_s (widen (name).c_str(), L"");
}

double timeAllowance()
{
    const auto ntdll = GetModuleHandleW (L"ntdll.dll");
    // Wine's ntdll exports this function and the one in Windows does not.
    const bool underWine = ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
    return underWine ? 2.0 : 1.0;
}

const char* configHomeVariable()
{
    return "APPDATA";
}
} // namespace pemo::test
