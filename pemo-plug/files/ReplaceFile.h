#pragma once

#include <cstddef>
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
} // namespace pemo::files
