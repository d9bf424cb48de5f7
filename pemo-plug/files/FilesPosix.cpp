// Every system call of the file layer on POSIX systems.
#include "ReadFile.h"
#include "ReplaceFile.h"
#include "TemporaryNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>

namespace pemo::files
{
namespace detail
{
bool isPathSeparator (char c) noexcept
{
    return c == '/';
}
} // namespace detail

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

// Every byte written and on the disk, and the descriptor closed, whatever failed first.
bool writeAndClose (int fd, const void* data, std::size_t size) noexcept
{
    const bool written = writeAll (fd, static_cast<const char*> (data), size) && ::fsync (fd) == 0;
    return ::close (fd) == 0 && written;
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

// Creates the temporary beside the file with the mode of any new file: 0666 less the umask
// (mkostemp would give 0600). The name goes into temporary; -1 when no such file could be made.
int createTemporaryFor (const std::string& path, std::string& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        temporary = detail::temporaryPathFor (path, randomBits());
        const int fd = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool namesAFile (const std::string& path)
{
    return ! path.empty() && ! detail::isPathSeparator (path.back());
}

// The written temporary moved to a name that must stay free: errno is EEXIST when it was not.
// File systems without the no-replace rename (NFS, some FUSE ones) still make hard links,
// which never replace either.
bool moveIntoFreeName (const std::string& temporary, const std::string& path)
{
    if (::renameat2 (AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        return false;
    if (::link (temporary.c_str(), path.c_str()) != 0)
        return false;
    ::unlink (temporary.c_str());
    return true;
}

// For a file system with neither: the file made in place with O_EXCL. A reader may meet it
// half written, as it may any file written that way; a failed write takes it away again.
Creation createInPlace (const std::string& path, const void* data, std::size_t size)
{
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? Creation::alreadyExists : Creation::failed;
    if (writeAndClose (fd, data, size))
        return Creation::created;
    ::unlink (path.c_str());
    return Creation::failed;
}

std::int64_t millisecondsOf (const struct ::stat& info) noexcept
{
    return static_cast<std::int64_t> (info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::system_clock::now().time_since_epoch()).count();
}

FileStatus statusFrom (const struct ::stat& info) noexcept
{
    FileStatus status;
    status.kind = S_ISREG (info.st_mode) ? FileKind::regular : S_ISDIR (info.st_mode) ? FileKind::folder : FileKind::other;
    status.size = status.kind == FileKind::regular ? static_cast<std::int64_t> (info.st_size) : 0;
    status.mtimeMs = millisecondsOf (info);
    status.device = static_cast<std::uint64_t> (info.st_dev);
    status.inode = static_cast<std::uint64_t> (info.st_ino);
    return status;
}

bool isAbsence (int error) noexcept
{
    return error == ENOENT || error == ENOTDIR;
}

struct FolderCloser
{
    void operator() (DIR* folder) const noexcept { ::closedir (folder); }
};
} // namespace

bool replaceFileAtomically (const std::string& path, const void* data, std::size_t size)
{
    struct ::stat old {};
    const bool replacing = namesAFile (path) && ::stat (path.c_str(), &old) == 0;
    if (! namesAFile (path) || (replacing && S_ISDIR (old.st_mode)))
        return false;

    std::string temporary;
    const int fd = createTemporaryFor (path, temporary);
    if (fd < 0)
        return false;

    // A replaced file keeps the mode its owner gave it, set before a byte of the new contents
    // is written; a new one keeps what the umask left.
    if (replacing && ::fchmod (fd, old.st_mode & 07777) != 0)
    {
        ::close (fd);
        ::unlink (temporary.c_str());
        return false;
    }
    const bool ok = writeAndClose (fd, data, size) && ::rename (temporary.c_str(), path.c_str()) == 0;
    if (! ok)
        ::unlink (temporary.c_str());
    return ok;
}

Creation createFileExclusively (const std::string& path, const void* data, std::size_t size)
{
    if (! namesAFile (path))
        return Creation::failed;

    std::string temporary;
    const int fd = createTemporaryFor (path, temporary);
    if (fd < 0)
        return Creation::failed;
    if (! writeAndClose (fd, data, size))
    {
        ::unlink (temporary.c_str());
        return Creation::failed;
    }

    if (moveIntoFreeName (temporary, path))
        return Creation::created;

    const int error = errno;
    ::unlink (temporary.c_str());
    if (error == EEXIST)
        return Creation::alreadyExists;
    if (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP)
        return createInPlace (path, data, size);
    return Creation::failed;
}

int removeLeftTemporaries (const std::string& path, std::int64_t olderThanMs)
{
    const auto parts = detail::splitPath (path);
    if (parts.name.empty())
        return 0;
    const std::unique_ptr<DIR, FolderCloser> folder (::opendir (parts.folder.empty() ? "." : parts.folder.c_str()));
    if (folder == nullptr)
        return 0;

    const auto now = nowMs();
    int removed = 0;
    while (const auto* entry = ::readdir (folder.get()))
    {
        if (targetOfTemporary (entry->d_name) != parts.name)
            continue;
        // Not followed: a temporary is a plain file the writer made itself.
        const auto temporary = parts.folder + entry->d_name;
        struct ::stat info {};
        if (::lstat (temporary.c_str(), &info) == 0 && S_ISREG (info.st_mode)
            && now - millisecondsOf (info) >= olderThanMs && ::unlink (temporary.c_str()) == 0)
            ++removed;
    }
    return removed;
}

FileStatus statusOf (const std::string& path)
{
    struct ::stat info {};
    if (path.empty() || ::stat (path.c_str(), &info) != 0)
        return {};
    return statusFrom (info);
}

ReadResult readRegularFile (const std::string& path, std::size_t maxBytes)
{
    ReadResult result;

    // A pipe, a device or a folder is turned away before it is opened: opening some devices
    // does things, and a pipe without O_NONBLOCK waits for a writer.
    struct ::stat info {};
    if (path.empty() || ::stat (path.c_str(), &info) != 0)
    {
        result.outcome = path.empty() || isAbsence (errno) ? ReadOutcome::missing : ReadOutcome::failed;
        return result;
    }
    if (! S_ISREG (info.st_mode))
    {
        result.outcome = ReadOutcome::notRegular;
        return result;
    }

    // Swapped for a pipe since: O_NONBLOCK keeps the open from waiting, and fstat sees it.
    const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        result.outcome = isAbsence (errno) ? ReadOutcome::missing : ReadOutcome::failed;
        return result;
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close (fd); }
    } closer { fd };
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        result.outcome = ReadOutcome::notRegular;
        return result;
    }

    // One byte past the limit tells a file that is too large from one that fits exactly.
    const auto limit = maxBytes < std::numeric_limits<std::size_t>::max() ? maxBytes + 1 : maxBytes;
    const auto reported = info.st_size > 0 ? static_cast<std::size_t> (info.st_size) : std::size_t (0);
    std::string bytes;
    bytes.resize (std::min (limit, std::max<std::size_t> (reported + 1, 4096)));
    std::size_t total = 0;
    for (;;)
    {
        if (total == bytes.size())
        {
            if (total >= limit)
                break;
            bytes.resize (std::min (limit, bytes.size() * 2));
        }
        const auto got = ::read (fd, bytes.data() + total, bytes.size() - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return result;
        if (got == 0)
            break;
        total += static_cast<std::size_t> (got);
    }

    if (total > maxBytes)
    {
        result.outcome = ReadOutcome::tooLarge;
        return result;
    }
    bytes.resize (total);
    result.bytes = std::move (bytes);
    result.outcome = ReadOutcome::read;
    return result;
}
} // namespace pemo::files
