/*
 * Starts the helper with posix_spawn, talks to it through two pipes and collects its exit code
 * with waitpid. Platform holds the process id and this process's pipe ends, with -1 for what is
 * absent. Both wait and the destructor close the input before they reap, because a helper that
 * reads to the end of its input would otherwise never exit.
 */
#include "TestProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace pemo::test
{
struct TestProcess::Platform
{
    pid_t pid = -1;
    int input = -1;                        // its standard input
    int output = -1;                       // its standard output
    int exitCode = -1;
    bool reaped = false;

    void closeInput()
    {
        if (input >= 0)
            ::close (input);
        // Marks it closed, so the destructor after an explicit wait does not close a number that
        // may by then belong to another file.
        input = -1;
    }

    int reap()
    {
        // A process can be waited for once, and its id may be reused afterwards; reaped guards
        // both this call and the signal in kill.
        if (pid > 0 && ! reaped)
        {
            int status = 0;
            while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
            // A helper ended by a signal has no exit code and counts as -1.
            exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            reaped = true;
        }
        return exitCode;
    }
};

TestProcess::TestProcess (const std::string& program, const std::vector<std::string>& arguments)
    : platform (std::make_unique<Platform>())
{
    // Closed on exec: a helper started later must not hold another one's input open.
    int toChild[2], fromChild[2];
    if (::pipe2 (toChild, O_CLOEXEC) != 0)
        return;
    if (::pipe2 (fromChild, O_CLOEXEC) != 0)
    {
        ::close (toChild[0]);
        ::close (toChild[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // The copies made by dup2 lack the close-on-exec flag, so the helper keeps 0 and 1 while the
    // original pipe ends close.
    posix_spawn_file_actions_adddup2 (&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2 (&actions, fromChild[1], 1);

    std::vector<char*> argv { const_cast<char*> (program.c_str()) };
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);
    if (posix_spawn (&platform->pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        platform->pid = -1;
    // The helper's ends are closed next: a write end of its output still open here would keep
    // readMore from ever seeing the end.
    posix_spawn_file_actions_destroy (&actions);
    ::close (toChild[0]);
    ::close (fromChild[1]);
    platform->input = toChild[1];
    platform->output = fromChild[0];
}

TestProcess::~TestProcess()
{
    wait();
    if (platform->output >= 0)
        ::close (platform->output);
}

bool TestProcess::started() const
{
    return platform->pid > 0;
}

void TestProcess::send (const std::string& line)
{
    const auto text = line + "\n";
    for (std::size_t done = 0; platform->input >= 0 && done < text.size();)
    {
        const auto n = ::write (platform->input, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        // A pipe may take only part of the text, so the next round continues after the bytes
        // already written.
        done += static_cast<std::size_t> (n);
    }
}

bool TestProcess::readMore()
{
    if (platform->output < 0)
        return false;
    char buffer[512];
    for (;;)
    {
        // Blocks until some bytes are there, and gives 0 once the output's last writer has closed
        // it.
        const auto n = ::read (platform->output, buffer, sizeof (buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        pending.append (buffer, static_cast<std::size_t> (n));
        return true;
    }
}

void TestProcess::kill()
{
    if (platform->pid > 0 && ! platform->reaped)
        ::kill (platform->pid, SIGKILL);
    platform->reap();
}

int TestProcess::wait()
{
    platform->closeInput();
    return platform->reap();
}
} // namespace pemo::test
