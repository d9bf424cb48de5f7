#pragma once

#include <sys/stat.h>

#include <string>

namespace pemo::test
{
// The process's umask while it lives; new files get 0666 less it.
class ScopedUmask
{
public:
    explicit ScopedUmask (mode_t mask) : previous (::umask (mask)) {}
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
