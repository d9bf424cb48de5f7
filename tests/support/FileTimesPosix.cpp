/*
 * One utimensat call writes the modification time, with UTIME_OMIT holding the access time.
 */
#include "FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace pemo::test
{
bool setModificationTime (const std::string& utf8Path, std::int64_t milliseconds)
{
    // 1500 ms becomes 1 s and 500000000 ns.
    const timespec times[2] = { { 0, UTIME_OMIT }, { static_cast<time_t> (milliseconds / 1000), static_cast<long> (milliseconds % 1000) * 1000000 } };
    return ::utimensat (AT_FDCWD, utf8Path.c_str(), times, 0) == 0;
}
} // namespace pemo::test
