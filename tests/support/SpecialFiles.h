#pragma once

#include <string>

#if ! defined(_WIN32)
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace pemo::test
{
// A named pipe and a symbolic link, for the tests that reading never waits on a pipe or reads a
// device for ever. Windows has neither in a form a test can make (no FIFOs; links need a
// privilege): there both give false and the checks that need them are left out.
inline bool makePipe (const std::string& path)
{
#if defined(_WIN32)
    (void) path;
    return false;
#else
    return ::mkfifo (path.c_str(), 0600) == 0;
#endif
}

inline bool makeLink (const std::string& target, const std::string& link)
{
#if defined(_WIN32)
    (void) target;
    (void) link;
    return false;
#else
    return ::symlink (target.c_str(), link.c_str()) == 0;
#endif
}
} // namespace pemo::test
