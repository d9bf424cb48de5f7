#include "FileSystem.h"

namespace pemo::db
{
namespace
{
bool isSeparator (char c)
{
    return c == '/' || c == '\\';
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
    if (base.empty() || path.compare (0, base.size(), base) != 0)
        return false;

    size_t start = base.size();
    if (! isSeparator (base.back()))
    {
        if (start >= path.size() || ! isSeparator (path[start]))
            return false;
        ++start;
    }
    if (start >= path.size())
        return false;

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
