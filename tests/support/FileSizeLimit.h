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

#include <csignal>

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
} // namespace pemo::test

#endif
