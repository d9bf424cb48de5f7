#pragma once

#include <cstdint>
#include <string>

// How the writers name their temporaries; shared by every platform's implementation.
namespace pemo::files::detail
{
// "/" everywhere, and "\" as well on Windows: each platform's implementation file says.
bool isPathSeparator (char c) noexcept;

struct PathParts
{
    std::string folder;                    // with its closing separator; empty for a bare name
    std::string name;
};

PathParts splitPath (const std::string& path);

// ".<name>.tmp-" and six letters or digits taken from the random bits, beside the file.
std::string temporaryPathFor (const std::string& path, std::uint64_t randomBits);

// The wildcard pattern of every temporary temporaryPathFor can make for path.
std::string temporaryPatternFor (const std::string& path);
} // namespace pemo::files::detail
