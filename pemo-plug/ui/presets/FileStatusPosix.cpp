/*
 * Answers statusOf with a single stat call, which follows links, so a link that leads nowhere
 * gives nullopt.
 */
#include "FileStatus.h"

#include <sys/stat.h>

namespace pemo::ui::presets
{
std::optional<FileStatus> statusOf (const std::string& path)
{
    struct ::stat info {};
    if (::stat (path.c_str(), &info) != 0)
        return std::nullopt;

    FileStatus status;
    status.isDirectory = S_ISDIR (info.st_mode);
    status.isRegular = S_ISREG (info.st_mode);
    // 12 s and 345678901 ns give 12000 + 345 = 12345; the rest is cut off.
    status.modifiedMilliseconds = static_cast<std::int64_t> (info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    status.size = static_cast<std::int64_t> (info.st_size);
    status.device = static_cast<std::uint64_t> (info.st_dev);
    status.inode = static_cast<std::uint64_t> (info.st_ino);
    return status;
}
} // namespace pemo::ui::presets
