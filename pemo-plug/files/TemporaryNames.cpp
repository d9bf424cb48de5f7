/*
 * Builds and recognises the names of the temporaries that stand beside a file while it is written.
 * One direction splits a path at its last separator and wraps the name; targetOfTemporary undoes
 * the wrapping on a bare file name. Both rely on the same marker, suffix length and character set,
 * so these must change together.
 */
#include "TemporaryNames.h"

#include "ReplaceFile.h"

#include <string_view>

namespace pemo::files
{
namespace
{
constexpr std::string_view marker = ".tmp-";
constexpr std::size_t uniqueLength = 6;
constexpr char uniqueCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isUniqueCharacter (char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
} // namespace

namespace detail
{
PathParts splitPath (const std::string& path)
{
    auto nameStart = path.size();
    while (nameStart > 0 && ! isPathSeparator (path[nameStart - 1]))
        --nameStart;
    return { path.substr (0, nameStart), path.substr (nameStart) };
}

std::string temporaryPathFor (const std::string& path, std::uint64_t randomBits)
{
    const auto parts = splitPath (path);
    auto temporary = parts.folder + "." + parts.name + std::string (marker);
    constexpr std::uint64_t count = sizeof (uniqueCharacters) - 1;
    // Each step takes one base-62 digit, lowest first: bits of 63 give "B" (63 % 62 = 1), then "B"
    // again (63 / 62 = 1), then "AAAA".
    for (std::size_t i = 0; i < uniqueLength; ++i, randomBits /= count)
        temporary += uniqueCharacters[randomBits % count];
    return temporary;
}

std::string temporaryPatternFor (const std::string& path)
{
    const auto parts = splitPath (path);
    return parts.folder + "." + parts.name + std::string (marker) + "*";
}
} // namespace detail

std::string targetOfTemporary (const std::string& fileName)
{
    if (fileName.size() < 2 + marker.size() + uniqueLength || fileName.front() != '.')
        return {};
    // Counted from the end, so a name that itself holds ".tmp-" still comes back whole. For
    // ".a.tmp-Ab12Z9", 13 characters and the shortest accepted, this is 2, and the result is "a".
    const auto markerAt = fileName.size() - uniqueLength - marker.size();
    if (fileName.compare (markerAt, marker.size(), marker) != 0)
        return {};
    for (auto i = markerAt + marker.size(); i < fileName.size(); ++i)
        if (! isUniqueCharacter (fileName[i]))
            return {};
    return fileName.substr (1, markerAt - 1);
}
} // namespace pemo::files
