#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pemo::files
{
// Replaces the file's contents so that a reader sees either the old file or the whole new
// one: the bytes go to a hidden temporary beside it (".<name>.tmp-XXXXXX", ending in no
// extension that a folder watcher looks for), every write, the flush and the close are
// checked, and only then is it renamed over the file. On failure the temporary is removed,
// the old file is left alone and false comes back. Zero bytes write an empty file. A replaced
// file keeps its permission bits; a new one gets 0666 less the umask. The parent folder must
// exist.
bool replaceFileAtomically (const std::string& path, const void* data, std::size_t size);

enum class Creation
{
    created,
    alreadyExists,                         // something was there: it is left as it was
    failed,
};

// Writes a file that must not exist yet, as replaceFileAtomically writes (a temporary, checked
// writes, a new file's permissions), but moved into place only when nothing is there: of any
// number of writers of one new name, in this process or others, exactly one creates it and
// the others get alreadyExists. Whatever stands at the path, a file, a folder or a link, is
// never replaced. The parent folder must exist.
Creation createFileExclusively (const std::string& path, const void* data, std::size_t size);

// Removes the temporaries that the two writers above left beside the file when the process
// died half way, those last changed at least olderThanMs milliseconds ago (0 removes them
// all: only for a caller that holds a lock no other writer of the file does without). Returns
// how many went.
int removeLeftTemporaries (const std::string& path, std::int64_t olderThanMs);

// No save takes this long: a temporary last changed longer ago was left by a save that died.
inline constexpr std::int64_t deadSaveAgeMs = 60 * 60 * 1000;

// The name of the file a temporary of the writers above stands in for, or empty when the
// name is not one of their temporaries.
std::string targetOfTemporary (const std::string& fileName);
} // namespace pemo::files
