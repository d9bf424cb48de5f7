// Bounded reads of regular files only: folders are answered at once, and a file is read whole
// up to its limit. (Pipes, devices and links: ReadFileLinuxTest.cpp and FilesWindowsTest.cpp.)
#include "ReadFileFixture.h"

#include <filesystem>

using pemo::files::FileKind;
using pemo::files::readRegularFile;
using pemo::files::ReadOutcome;

using pemo::test::writeText;

namespace
{
struct ReadRegularFile : pemo::test::ReadFileFixture
{
    void SetUp() override
    {
        ReadFileFixture::SetUp();
        ASSERT_TRUE (std::filesystem::create_directory (folder + "/sub"));
    }
};
} // namespace

TEST_F (ReadRegularFile, AnswersEveryKindOfPathWithoutWaiting)
{
    pemo::test::expectReads ({
        { folder + "/abc", 3, ReadOutcome::read, "abc" },
        { folder + "/abc", 1000, ReadOutcome::read, "abc" },
        { folder + "/abc", 2, ReadOutcome::tooLarge, "" },
        { folder + "/empty", 0, ReadOutcome::read, "" },
        { folder + "/missing", 10, ReadOutcome::missing, "" },
        { folder + "/abc/below-a-file", 10, ReadOutcome::missing, "" },
        { "", 10, ReadOutcome::missing, "" },
        { folder + "/sub", 10, ReadOutcome::notRegular, "" },
    });
}

TEST_F (ReadRegularFile, ReadsLargeFilesWholeUpToTheirExactLimit)
{
    // A file larger than the buffer it starts with.
    const std::string big (300000, 'x');
    writeText (folder + "/big", big);
    EXPECT_EQ (readRegularFile (folder + "/big", big.size()).bytes, big);
    EXPECT_EQ (readRegularFile (folder + "/big", big.size() - 1).outcome, ReadOutcome::tooLarge);
}

TEST_F (ReadRegularFile, StatusTellsKindsAndSizes)
{
    pemo::test::expectStatuses ({
        { folder + "/abc", FileKind::regular, 3 },
        { folder + "/sub", FileKind::folder, 0 },
        { folder + "/missing", FileKind::missing, 0 },
        { "", FileKind::missing, 0 },
    });
}
