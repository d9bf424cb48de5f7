#include "ReplaceFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>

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

// O_EXCL makes a clash of names harmless, so the clock stands in when the kernel has no
// random bytes to give.
std::uint64_t randomBits() noexcept
{
    std::uint64_t bits = 0;
    if (::getrandom (&bits, sizeof (bits), GRND_NONBLOCK) != static_cast<ssize_t> (sizeof (bits)))
        bits = static_cast<std::uint64_t> (std::chrono::steady_clock::now().time_since_epoch().count())
             ^ (static_cast<std::uint64_t> (::getpid()) << 40);
    return bits;
}

// Creates ".<name>.tmp-XXXXXX" beside the file, the X replaced by random letters and digits,
// with the mode of any new file: 0666 less the umask (mkostemp would give 0600). The name goes
// into temporary; -1 when no such file could be made.
int createTemporaryFor (const std::string& path, std::string& temporary)
{
    const auto slash = path.find_last_of ('/');
    const auto folder = slash == std::string::npos ? std::string() : path.substr (0, slash + 1);
    const auto name = slash == std::string::npos ? path : path.substr (slash + 1);

    static constexpr char characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::uint64_t count = sizeof (characters) - 1;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        temporary = folder + "." + name + ".tmp-";
        auto bits = randomBits();
        for (int i = 0; i < 6; ++i, bits /= count)
            temporary += characters[bits % count];

        const int fd = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}
} // namespace

bool replaceFileAtomically (const std::string& path, const void* data, std::size_t size)
{
    struct ::stat old {};
    const bool replacing = ! path.empty() && ::stat (path.c_str(), &old) == 0;
    if (path.empty() || path.back() == '/' || (replacing && S_ISDIR (old.st_mode)))
        return false;

    std::string temporary;
    const int fd = createTemporaryFor (path, temporary);
    if (fd < 0)
        return false;

    // A replaced file keeps the mode its owner gave it, set before a byte of the new contents
    // is written; a new one keeps what the umask left.
    bool ok = (! replacing || ::fchmod (fd, old.st_mode & 07777) == 0)
           && writeAll (fd, static_cast<const char*> (data), size)
           && ::fsync (fd) == 0;
    ok = ::close (fd) == 0 && ok;
    ok = ok && ::rename (temporary.c_str(), path.c_str()) == 0;

    if (! ok)
        ::unlink (temporary.c_str());
    return ok;
}
} // namespace pemo::files
