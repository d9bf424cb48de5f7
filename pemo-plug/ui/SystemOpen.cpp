#include "SystemOpen.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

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
} // namespace

bool openWithSystem (const std::string& absolutePath)
{
    // A relative path would depend on the host's working folder, and one that begins with a
    // dash would read as an option; a NUL would cut it short.
    if (absolutePath.empty() || absolutePath.front() != '/' || absolutePath.find ('\0') != std::string::npos)
        return false;

    ChildFiles files;
    if (! files.ready)
        return false;

    std::string program = "xdg-open";
    std::string argument = absolutePath;
    char* const arguments[] = { program.data(), argument.data(), nullptr };

    pid_t child = 0;
    if (posix_spawnp (&child, program.c_str(), &files.actions, nullptr, arguments, environ) != 0)
        return false;

    // xdg-open hands the path to the desktop and ends; nobody waits for it but this thread.
    std::thread ([child]
    {
        int status = 0;
        while (waitpid (child, &status, 0) == -1 && errno == EINTR)
        {
        }
    }).detach();
    return true;
}
} // namespace pemo::ui
