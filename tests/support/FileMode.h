#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#if defined(_WIN32)
 #include <io.h>
#endif

namespace pemo::test
{
// Whether files carry POSIX permission bits that a replacement must keep. On Windows a file has
// an access control list instead, which ReplaceFileW keeps; the mode tests are Linux ones.
#if defined(_WIN32)
inline constexpr bool filesHavePosixModes = false;
#else
inline constexpr bool filesHavePosixModes = true;
#endif

// The process's umask while it lives; new files get 0666 less it.
class ScopedUmask
{
public:
    explicit ScopedUmask (mode_t mask) : previous (static_cast<mode_t> (::umask (mask))) {}
    ~ScopedUmask() { ::umask (previous); }

    ScopedUmask (const ScopedUmask&) = delete;
    ScopedUmask& operator= (const ScopedUmask&) = delete;

private:
    mode_t previous;
};

// The file's permission bits, or -1 when there is no such file.
inline int permissionsOf (const std::string& path)
{
    struct ::stat info {};
    return ::stat (path.c_str(), &info) == 0 ? static_cast<int> (info.st_mode & 07777) : -1;
}
} // namespace pemo::test
