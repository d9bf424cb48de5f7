#include "ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pemo::files
{
namespace
{
bool writeAll (int fd, const char* data, std::size_t size) noexcept
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t> (written);
    }
    return true;
}

std::string temporaryPatternFor (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    const auto folder = slash == std::string::npos ? std::string() : path.substr (0, slash + 1);
    const auto name = slash == std::string::npos ? path : path.substr (slash + 1);
    return folder + "." + name + ".tmp-XXXXXX";
}
} // namespace

bool replaceFileAtomically (const std::string& path, const void* data, std::size_t size)
{
    struct ::stat info {};
    if (path.empty() || path.back() == '/' || (::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode)))
        return false;

    auto temporary = temporaryPatternFor (path);
    const int fd = ::mkostemp (temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;

    bool ok = ::fchmod (fd, 0644) == 0
           && writeAll (fd, static_cast<const char*> (data), size)
           && ::fsync (fd) == 0;
    ok = ::close (fd) == 0 && ok;
    ok = ok && ::rename (temporary.c_str(), path.c_str()) == 0;

    if (! ok)
        ::unlink (temporary.c_str());
    return ok;
}
} // namespace pemo::files
