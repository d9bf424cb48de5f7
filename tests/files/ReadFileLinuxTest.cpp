// Linux's side of the bounded reads: named pipes, devices and links are answered at once, never
// opened in a way that waits, and a file is read by what it holds, never by the size it reports
// (the kernel's files in /proc).
#include "ReadFileFixture.h"

#include <sys/stat.h>
#include <unistd.h>

using pemo::files::FileKind;
using pemo::files::readRegularFile;
using pemo::files::ReadOutcome;

namespace
{
struct ReadSpecialFile : pemo::test::ReadFileFixture
{
    void SetUp() override
    {
        ReadFileFixture::SetUp();
        ASSERT_EQ (::mkfifo ((folder + "/pipe").c_str(), 0600), 0);
        ASSERT_EQ (::symlink ("/dev/zero", (folder + "/zero").c_str()), 0);
        ASSERT_EQ (::symlink ((folder + "/pipe").c_str(), (folder + "/to-pipe").c_str()), 0);
        ASSERT_EQ (::symlink ((folder + "/abc").c_str(), (folder + "/to-abc").c_str()), 0);
        ASSERT_EQ (::symlink ((folder + "/nowhere").c_str(), (folder + "/dangling").c_str()), 0);
        ASSERT_EQ (::mkdir ((folder + "/sub").c_str(), 0700), 0);
    }
};
} // namespace

TEST_F (ReadSpecialFile, AnswersPipesDevicesAndLinksWithoutWaiting)
{
    pemo::test::expectReads ({
        { folder + "/to-abc", 3, ReadOutcome::read, "abc" },
        { folder + "/dangling", 10, ReadOutcome::missing, "" },
        // No writer ever opens the pipe: a read that opened it blocking would never return.
        { folder + "/pipe", 10, ReadOutcome::notRegular, "" },
        { folder + "/to-pipe", 10, ReadOutcome::notRegular, "" },
        // A device that never ends, and reports a size of 0.
        { folder + "/zero", 1 << 20, ReadOutcome::notRegular, "" },
        { "/dev/null", 10, ReadOutcome::notRegular, "" },
    });
}

TEST_F (ReadSpecialFile, CountsWhatItReadsNotWhatTheFileReports)
{
    // The kernel's files report a size of 0 and hold more.
    const auto status = pemo::files::statusOf ("/proc/self/status");
    ASSERT_EQ (status.kind, FileKind::regular);
    ASSERT_EQ (status.size, 0);

    const auto whole = readRegularFile ("/proc/self/status", 1 << 20);
    ASSERT_TRUE (whole.wasRead());
    EXPECT_NE (whole.bytes.find ("Pid:"), std::string::npos);
    EXPECT_EQ (readRegularFile ("/proc/self/status", 16).outcome, ReadOutcome::tooLarge);

}

TEST_F (ReadSpecialFile, AnInputErrorFails)
{
    // A regular file whose first read fails (address 0 of the process is never mapped).
    ASSERT_EQ (pemo::files::statusOf ("/proc/self/mem").kind, FileKind::regular);
    const auto result = readRegularFile ("/proc/self/mem", 100);
    EXPECT_EQ (result.outcome, ReadOutcome::failed);
    EXPECT_TRUE (result.bytes.empty());
}

TEST_F (ReadSpecialFile, StatusTellsKindsSizesAndIdentitiesThroughLinks)
{
    pemo::test::expectStatuses ({
        { folder + "/to-abc", FileKind::regular, 3 },
        { folder + "/pipe", FileKind::other, 0 },
        { folder + "/zero", FileKind::other, 0 },
        { folder + "/dangling", FileKind::missing, 0 },
    });
    EXPECT_EQ (pemo::files::statusOf (folder + "/to-abc").inode, pemo::files::statusOf (folder + "/abc").inode);
}
