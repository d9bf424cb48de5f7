#pragma once

#include "FileText.h"
#include "ReplaceFile.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <string>

// What the tests of the writers share on every platform: a folder of their own, and creation
// of a file from a string.
namespace pemo::test
{
inline pemo::files::Creation create (const std::string& path, const std::string& text)
{
    return pemo::files::createFileExclusively (path, text.data(), text.size());
}

struct WriteFileFixture : ::testing::Test
{
    std::string folder = makeTemporaryFolder ("write");
};
} // namespace pemo::test
