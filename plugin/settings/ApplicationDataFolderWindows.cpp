#include "ApplicationDataFolder.h"

#include <windows.h>
#include <shlobj.h>

namespace skiv
{
namespace
{
bool isAbsolute (const juce::String& path)
{
    return (path.length() >= 3 && juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':'
            && (path[2] == '\\' || path[2] == '/'))
        || path.startsWith ("\\\\");
}

// The folder the shell names for roaming application data, in UTF-16 throughout.
juce::File knownRoamingFolder()
{
    PWSTR path = nullptr;
    juce::File folder;
    if (SUCCEEDED (SHGetKnownFolderPath (FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path != nullptr)
        folder = juce::File (juce::String (path));
    CoTaskMemFree (path);
    return folder;
}
} // namespace

// %APPDATA% names the roaming folder in every process the user starts; it comes first so that a
// process given another one (a test, a portable set-up) keeps to it.
juce::File userApplicationDataFolder()
{
    if (const auto* appData = _wgetenv (L"APPDATA"); appData != nullptr)
        if (const juce::String path (appData); isAbsolute (path))
            return juce::File (path);

    return knownRoamingFolder();
}
} // namespace skiv
