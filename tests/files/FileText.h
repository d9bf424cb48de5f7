#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Files written and read back by plain streams, outside the code under test.
namespace pemo::test
{
inline void writeText (const std::string& path, const std::string& text)
{
    std::ofstream (path, std::ios::binary) << text;
}

inline std::string readText (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// Everything in the folder, hidden names and temporaries too.
inline int entriesIn (const std::string& folder)
{
    namespace fs = std::filesystem;
    return static_cast<int> (std::distance (fs::directory_iterator (folder), fs::directory_iterator()));
}
} // namespace pemo::test
