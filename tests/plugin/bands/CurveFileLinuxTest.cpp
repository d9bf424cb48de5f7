// Linux's side of the curve files: a device and named pipes, a full disk shown by a limit on the
// size of files, and saves that die half way (killed by that limit's signal).
#include "CurveFilesFixture.h"
#include "FileSizeLimit.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>


TEST_F (CurveFiles, PipesAndDevicesAreUnreadableAtOnce)
{
    // A device reports a size of 0 and never ends.
    expectFailure (CurveFile::load (juce::File ("/dev/zero")), unreadable, "/dev/zero");

    // No writer ever opens the pipe: a load that waited for one would block the message thread.
    const auto pipe = folder.getChildFile ("pipe.pmskiv").getFullPathName().toStdString();
    ASSERT_EQ (::mkfifo (pipe.c_str(), 0600), 0);
    const auto toPipe = folder.getChildFile ("to-pipe.pmskiv");
    const auto toZero = folder.getChildFile ("zero.pmskiv");
    ASSERT_TRUE (juce::File (pipe).createSymbolicLink (toPipe, false));
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (toZero, false));

    for (const auto& file : { juce::File (pipe), toPipe, toZero })
        expectFailure (CurveFile::load (file), unreadable, file.getFileName().toStdString());
}

TEST_F (CurveFiles, AFailedWriteKeepsTheOldFile)
{
    const auto file = folder.getChildFile ("keep.pmskiv");
    juce::String error;
    ASSERT_TRUE (CurveFile::save ({ { 0, 1, 0 }, { 1, 0, 0 } }, "Old", file, error));
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    std::vector<CurvePoint> longer;
    for (int i = 0; i < 32; ++i)
        longer.push_back ({ (float) i / 32.0f, 0.5f, 0.25f });

    // A child process writes under a file-size limit, as on a full disk, and reports back.
    int pipeEnds[2];
    ASSERT_EQ (pipe (pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        close (pipeEnds[0]);
        bool saved = false;
        juce::String message;
        {
            const pemo::test::ScopedFileSizeLimit full (256);
            saved = CurveFile::save (longer, "New", file, message);
        }
        const auto utf8 = message.toStdString();
        [[maybe_unused]] const auto written = ::write (pipeEnds[1], utf8.data(), utf8.size());
        _exit (saved ? 0 : 1);
    }
    close (pipeEnds[1]);
    std::string reported;
    char buffer[512];
    for (ssize_t n; (n = read (pipeEnds[0], buffer, sizeof (buffer))) > 0;)
        reported.append (buffer, (size_t) n);
    close (pipeEnds[0]);
    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);

    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 1) << "the save reported success";
    EXPECT_EQ (juce::String (reported), "Could not write " + file.getFullPathName());
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_EQ (after, before);
    EXPECT_EQ (CurveFile::load (file).name, "Old");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "a temporary was left behind";

    // Without the limit the same save replaces it.
    EXPECT_TRUE (CurveFile::save (longer, "New", file, error)) << error;
    EXPECT_EQ (CurveFile::load (file).points.size(), 32u);
}

TEST_F (CurveFiles, ASaveRemovesWhatSavesThatDiedLongAgoLeft)
{
    const auto file = folder.getChildFile ("mine.pmskiv");
    const std::vector<CurvePoint> points { { 0, 1, 0 }, { 0.5f, 0, 0 } };

    // Each child dies half way through writing its temporary: the file size limit ends it.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (pemo::test::diesOfTheFileSizeLimit ([&]
        {
            juce::String error;
            CurveFile::save (points, "mine", file, error);
        })) << i;
    const auto left = folder.findChildFiles (juce::File::findFiles, false, ".mine.pmskiv.tmp-*");
    ASSERT_EQ (left.size(), 3);

    // One of them is an hour old: no save takes that long. The others may be saves of another
    // instance going on now.
    ASSERT_TRUE (left[0].setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2)));
    juce::String error;
    ASSERT_TRUE (CurveFile::save (points, "mine", file, error)) << error;
    EXPECT_FALSE (left[0].exists());
    EXPECT_TRUE (left[1].exists() && left[2].exists());
    EXPECT_TRUE (CurveFile::load (file).loaded);
}
