#include "SystemLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <vector>

extern char** environ;

namespace pemo::ui::launcher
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
} // namespace

bool isAbsoluteSystemPath (const std::string& path)
{
    return ! path.empty() && path.front() == '/';
}

bool openPathWithDesktop (const std::string& absolutePath)
{
    return startXdgOpen (absolutePath);
}

bool openLinkWithDesktop (const std::string& address)
{
    return startXdgOpen (address);
}
} // namespace pemo::ui::launcher
