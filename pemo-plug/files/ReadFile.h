#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pemo::files
{
enum class FileKind
{
    missing,                               // nothing there, or a link that leads nowhere
    regular,
    folder,
    other,                                 // a named pipe, a device, a socket
};

// What a path names, links followed.
struct FileStatus
{
    FileKind kind = FileKind::missing;
    std::int64_t size = 0;                 // bytes, for a regular file
    std::int64_t mtimeMs = 0;              // milliseconds since 1970
    // The file's identity, so that a walk meets each folder once; 0 and 0 when unknown. On
    // Windows the volume serial number and the file index (the C runtime's stat gives every
    // folder the same pair there).
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// Never blocks, and reads nothing of the contents.
FileStatus statusOf (const std::string& path);

enum class ReadOutcome
{
    read,
    missing,
    notRegular,                            // a folder, a named pipe, a device, a socket
    tooLarge,                              // more than the bytes asked for at most
    failed,                                // no permission, an input error
};

struct ReadResult
{
    ReadOutcome outcome = ReadOutcome::failed;
    std::string bytes;                     // the whole file when read; empty otherwise

    bool wasRead() const noexcept { return outcome == ReadOutcome::read; }
};

// The whole content of a regular file (links followed) of at most maxBytes bytes. Anything
// else is never opened in a way that could block: a pipe does not wait for a writer, and a
// device that reports no size is not read at all. The bytes are counted as they are read,
// never taken from the size the file reports, so a file that grows meanwhile still reads
// at most maxBytes + 1 bytes before it is refused.
ReadResult readRegularFile (const std::string& path, std::size_t maxBytes);
} // namespace pemo::files
