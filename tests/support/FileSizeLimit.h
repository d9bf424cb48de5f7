#pragma once

#if defined(_WIN32)

namespace pemo::test
{
// Windows has no per-process limit on the size of files, so a full disk cannot be shown this
// way there: the limit is never active, and the checks that need one are left out.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (long long) {}
    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

    static constexpr bool active() { return false; }
};
} // namespace pemo::test

#else

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace pemo::test
{
// Files may grow to at most this many bytes while it lives: writes beyond fail with EFBIG
// (even for root), which is how a full disk looks to a writer.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

    static constexpr bool active() { return true; }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

// Runs the write in a child process whose files may grow to at most this many bytes, with the
// limit's signal left to end it: the way a writer dies half way through, leaving its temporary.
// True when that signal ended the child.
inline bool diesOfTheFileSizeLimit (const std::function<void()>& write, rlim_t bytes = 16)
{
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0)
    {
        std::signal (SIGXFSZ, SIG_DFL);
        const rlimit limit { bytes, bytes };
        setrlimit (RLIMIT_FSIZE, &limit);
        write();
        _exit (0);
    }
    int status = 0;
    if (waitpid (pid, &status, 0) != pid)
        return false;
    return WIFSIGNALED (status) && WTERMSIG (status) == SIGXFSZ;
}
} // namespace pemo::test

#endif
