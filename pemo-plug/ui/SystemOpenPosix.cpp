#include "SystemOpen.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <mutex>
#include <string_view>
#include <vector>

extern char** environ;

namespace pemo::ui
{
namespace
{
// The actions for the child: nothing to read on its standard input, no descriptor of the host
// beyond the standard three.
struct ChildFiles
{
    ChildFiles()
    {
        initialised = posix_spawn_file_actions_init (&actions) == 0;
        ready = initialised && posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0) == 0
             && posix_spawn_file_actions_addclosefrom_np (&actions, 3) == 0;
    }

    ~ChildFiles()
    {
        if (initialised)
            posix_spawn_file_actions_destroy (&actions);
    }

    ChildFiles (const ChildFiles&) = delete;
    ChildFiles& operator= (const ChildFiles&) = delete;

    posix_spawn_file_actions_t actions {};
    bool initialised = false;
    bool ready = false;
};

// The xdg-open processes started and not reaped yet. xdg-open hands the text to the desktop and
// usually ends at once, but on some desktops it stays for as long as the program it started. So
// nobody waits for one: each launch reaps those that have ended, without blocking, and so does
// the module when it is unloaded. No thread of ours is left running code of an unloaded module.
class Children
{
public:
    ~Children() { reapEnded(); }

    void add (pid_t child)
    {
        const std::lock_guard lock (mutex);
        started.push_back (child);
    }

    void reapEnded()
    {
        const std::lock_guard lock (mutex);
        std::erase_if (started, [] (pid_t child) { return waitpid (child, nullptr, WNOHANG) != 0; });
    }

private:
    std::mutex mutex;
    std::vector<pid_t> started;
};

Children& children()
{
    static Children instance;
    return instance;
}

// Starts "xdg-open <argument>" from PATH. The one place that starts a program for the kit.
bool startXdgOpen (const std::string& text)
{
    if (text.find ('\0') != std::string::npos)
        return false;

    ChildFiles files;
    if (! files.ready)
        return false;

    std::string program = "xdg-open";
    std::string argument = text;
    char* const arguments[] = { program.data(), argument.data(), nullptr };

    children().reapEnded();

    pid_t child = 0;
    if (posix_spawnp (&child, program.c_str(), &files.actions, nullptr, arguments, environ) != 0)
        return false;

    children().add (child);
    return true;
}

bool startsWithIgnoringCase (const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size()
        && std::equal (prefix.begin(), prefix.end(), text.begin(),
                       [] (char lower, char c) { return (c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c) == lower; });
}

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

// ASCII only, whatever the locale.
bool isLetterOrDigit (char c)
{
    return isDigit (c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isHexDigit (char c)
{
    return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isPort (std::string_view text)
{
    return ! text.empty() && text.size() <= 5 && std::all_of (text.begin(), text.end(), isDigit);
}

// "host" or "host:port" of a web address: a name (letters, digits, "-", ".", "_", or UTF-8 of
// an international name) or a bracketed IPv6 literal, and a decimal port. User information
// ("name@") is refused: in a link it only serves to make one host look like another.
bool isHostAndPort (std::string_view authority)
{
    if (! authority.empty() && authority.front() == '[')
    {
        const auto close = authority.find (']');
        if (close == std::string_view::npos || close == 1)
            return false;
        const auto literal = authority.substr (1, close - 1);
        const auto after = authority.substr (close + 1);
        return std::all_of (literal.begin(), literal.end(),
                            [] (char c) { return isHexDigit (c) || c == ':' || c == '.'; })
            && (after.empty() || (after.front() == ':' && isPort (after.substr (1))));
    }

    auto host = authority;
    if (const auto colon = authority.find (':'); colon != std::string_view::npos)
    {
        host = authority.substr (0, colon);
        if (! isPort (authority.substr (colon + 1)))
            return false;
    }

    const auto isNameLetter = [] (char c) { return isLetterOrDigit (c) || (unsigned char) c >= 0x80; };
    const auto isNameCharacter = [&] (char c) { return isNameLetter (c) || c == '-' || c == '.' || c == '_'; };
    return std::all_of (host.begin(), host.end(), isNameCharacter) && std::any_of (host.begin(), host.end(), isNameLetter);
}
} // namespace

bool openWithSystem (const std::string& absolutePath)
{
    // A relative path would depend on the host's working folder, and one that begins with a
    // dash would read as an option; a NUL would cut it short.
    if (absolutePath.empty() || absolutePath.front() != '/')
        return false;
    return startXdgOpen (absolutePath);
}

bool isWebAddress (const std::string& address)
{
    static const std::string scheme = "https://";
    if (! startsWithIgnoringCase (address, scheme))
        return false;
    // A space or a control character is no part of an address; xdg-open would take the text as
    // it is, and a browser might read it otherwise.
    if (! std::none_of (address.begin(), address.end(),
                        [] (char c) { return (unsigned char) c <= 0x20 || (unsigned char) c == 0x7f; }))
        return false;

    // Browsers end the authority at a backslash too.
    const auto rest = std::string_view (address).substr (scheme.size());
    return isHostAndPort (rest.substr (0, rest.find_first_of ("/?#\\")));
}

bool openLink (const std::string& address)
{
    return isWebAddress (address) && startXdgOpen (address);
}
} // namespace pemo::ui
