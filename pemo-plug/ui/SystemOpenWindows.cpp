#include "SystemLauncher.h"

#include <juce_core/juce_core.h>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

namespace pemo::ui::launcher
{
namespace
{
// The text in UTF-16, as the shell's calls take it.
std::wstring widen (const std::string& utf8)
{
    return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size())).toWideCharPointer();
}

bool isSeparator (char c)
{
    return c == '\\' || c == '/';
}

// ShellExecuteW hands the text to the shell's own handler as one item, never to a command
// interpreter; values above 32 mean it was started.
bool shellExecute (const wchar_t* verb, const std::wstring& item)
{
    const auto result = reinterpret_cast<INT_PTR> (ShellExecuteW (nullptr, verb, item.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}
} // namespace

bool isAbsoluteSystemPath (const std::string& path)
{
    const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))
                    && path[1] == ':' && isSeparator (path[2]);
    const bool share = path.size() >= 3 && isSeparator (path[0]) && isSeparator (path[1]) && ! isSeparator (path[2]);
    return drive || share;
}

// A folder opens in Explorer; a file is shown selected in its folder, so that the call never
// runs a program or opens a document it was not meant to.
bool openPathWithDesktop (const std::string& absolutePath)
{
    const auto path = widen (absolutePath);
    if (path.empty())
        return false;

    const auto attributes = GetFileAttributesW (path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return shellExecute (L"explore", path);

    PIDLIST_ABSOLUTE item = ILCreateFromPathW (path.c_str());
    if (item == nullptr)
        return false;
    const bool shown = SUCCEEDED (SHOpenFolderAndSelectItems (item, 0, nullptr, 0));
    ILFree (item);
    return shown;
}

bool openLinkWithDesktop (const std::string& address)
{
    const auto link = widen (address);
    return ! link.empty() && shellExecute (L"open", link);
}
} // namespace pemo::ui::launcher
