/*
 * Works on path text alone, without touching the disk, and takes either slash as a separator
 * throughout. The containment test builds on the two helpers for prefixes and trailing separators,
 * then looks at the remaining parts one by one. Nothing is resolved or normalised, so letter case
 * counts and links are not followed.
 */
#include "FileSystem.h"

namespace pemo::db
{
namespace
{
bool isSeparator (char c)
{
    return c == '/' || c == '\\';
}

// Whether path begins with prefix, either separator standing for the other: Windows paths
// reach here spelled with both.
bool startsWithPath (const std::string& path, const std::string& prefix)
{
    if (path.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (path[i] != prefix[i] && ! (isSeparator (path[i]) && isSeparator (prefix[i])))
            return false;
    return true;
}
} // namespace

std::string FileSystem::join (const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    if (isSeparator (dir.back()))
        return dir + name;
    return dir + "/" + name;
}

std::string parentPath (const std::string& path)
{
    const auto separator = path.find_last_of ("/\\");
    return separator == std::string::npos ? std::string() : path.substr (0, separator);
}

std::string withoutTrailingSeparator (std::string path)
{
    while (path.size() > 1 && isSeparator (path.back()))
        path.pop_back();
    return path;
}

bool isInsideFolder (const std::string& path, const std::string& folder)
{
    const auto base = withoutTrailingSeparator (folder);
    if (base.empty() || ! startsWithPath (path, base))
        return false;

    size_t start = base.size();
    // Only a base of one separator, such as "/", still ends in one here. For other bases the next
    // character must be a separator, or "/a/bc" would count as inside "/a/b".
    if (! isSeparator (base.back()))
    {
        if (start >= path.size() || ! isSeparator (path[start]))
            return false;
        ++start;
    }
    if (start >= path.size())
        return false;

    // With folder "/a" and path "/a/b/../c" the parts are "b" and then "..", which refuses the
    // path. A trailing separator yields one last empty part, which is accepted.
    while (start <= path.size())
    {
        auto end = start;
        while (end < path.size() && ! isSeparator (path[end]))
            ++end;
        const auto part = path.substr (start, end - start);
        if (part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace pemo::db
