#pragma once

// The preset UI's real file system over a temporary folder of its own per test.
#include "JuceFileSystem.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using pemo::ui::presets::JuceFileSystem;

inline void writeText (const std::string& path, const std::string& text)
{
    std::ofstream (path, std::ios::binary) << text;
}

inline std::string readText (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

struct JuceFileSystemTest : ::testing::Test
{
    std::string folder = pemo::test::makeTemporaryFolder ("files");
    JuceFileSystem files;
};
