#pragma once

#include "FileText.h"
#include "ReadFile.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

// What the tests of bounded reads share on every platform: a folder holding a short file and
// an empty one, and tables of paths with what reading them, or asking their status, answers.
namespace pemo::test
{
// Outcomes as words, so that a failed check says which one it got.
inline const char* nameOf (pemo::files::ReadOutcome outcome)
{
    using pemo::files::ReadOutcome;
    switch (outcome)
    {
        case ReadOutcome::read: return "read";
        case ReadOutcome::missing: return "missing";
        case ReadOutcome::notRegular: return "not regular";
        case ReadOutcome::tooLarge: return "too large";
        case ReadOutcome::failed: return "failed";
    }
    return "?";
}

struct ReadCase
{
    std::string path;
    std::size_t maxBytes;
    pemo::files::ReadOutcome outcome;
    const char* bytes;
};

inline void expectReads (std::initializer_list<ReadCase> cases)
{
    for (const auto& c : cases)
    {
        const auto result = pemo::files::readRegularFile (c.path, c.maxBytes);
        EXPECT_STREQ (nameOf (result.outcome), nameOf (c.outcome)) << c.path << " at most " << c.maxBytes;
        EXPECT_EQ (result.bytes, c.bytes) << c.path;
        EXPECT_EQ (result.wasRead(), c.outcome == pemo::files::ReadOutcome::read) << c.path;
    }
}

struct StatusCase
{
    std::string path;
    pemo::files::FileKind kind;
    std::int64_t size;
};

inline void expectStatuses (std::initializer_list<StatusCase> cases)
{
    for (const auto& c : cases)
    {
        const auto status = pemo::files::statusOf (c.path);
        EXPECT_EQ (static_cast<int> (status.kind), static_cast<int> (c.kind)) << c.path;
        EXPECT_EQ (status.size, c.size) << c.path;
        EXPECT_EQ (status.inode != 0, c.kind != pemo::files::FileKind::missing) << c.path;
    }
}

// The files every table starts from; each platform's fixture adds its own kinds beside them.
struct ReadFileFixture : ::testing::Test
{
    std::string folder = makeTemporaryFolder ("read");

    void SetUp() override
    {
        writeText (folder + "/abc", "abc");
        writeText (folder + "/empty", "");
    }
};
} // namespace pemo::test
