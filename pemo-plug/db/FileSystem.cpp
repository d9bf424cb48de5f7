#include "FileSystem.h"

namespace pemo::db
{
std::string FileSystem::join (const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    if (dir.back() == '/' || dir.back() == '\\')
        return dir + name;
    return dir + "/" + name;
}
} // namespace pemo::db
