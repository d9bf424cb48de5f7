#include "ApplicationDataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace skiv
{
namespace
{
bool isAbsolute (const char* path) noexcept
{
    return path != nullptr && path[0] == '/';
}

juce::File fromUtf8 (const char* path)
{
    return juce::File (juce::String::fromUTF8 (path));
}

// HOME when it is usable, else the home folder the password database gives the user.
juce::File userHomeFolder()
{
    if (const char* home = std::getenv ("HOME"); isAbsolute (home))
        return fromUtf8 (home);

    std::vector<char> buffer (16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r (getuid(), &entry, buffer.data(), buffer.size(), &found) == 0
        && found != nullptr && isAbsolute (found->pw_dir))
        return fromUtf8 (found->pw_dir);

    // No home at all: paths below end up at the file system root, where writes fail.
    return {};
}
} // namespace

juce::File userApplicationDataFolder()
{
    if (const char* config = std::getenv ("XDG_CONFIG_HOME"); isAbsolute (config))
        return fromUtf8 (config);

    return userHomeFolder().getChildFile (".config");
}
} // namespace skiv
