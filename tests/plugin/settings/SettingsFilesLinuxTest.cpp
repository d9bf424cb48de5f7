// Linux's side of the settings files: the XDG folders, POSIX permission bits, a full disk shown
// by a limit on the size of files, named pipes and links to devices, and saves that die half way
// (killed by that limit's signal).
#include "ApplicationDataFolder.h"
#include "AtomicFile.h"
#include "FileMode.h"
#include "SettingsTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

using pemo::test::permissionsOf;
using pemo::test::ScopedEnvironmentVariable;
using pemo::test::ScopedUmask;

// The XDG folder counts only as an absolute path; a relative, empty or unset one falls back to
// .config under HOME. A tilde is not expanded, so "~/config" is relative too, and a trailing slash
// is dropped.
TEST (ApplicationDataFolder, XdgConfigHomeOnlyWhenAbsolute)
{
    const ScopedEnvironmentVariable home ("HOME", "/home/someone");
    struct Row { const char* xdg; const char* expected; };
    const Row rows[] = {
        { "/srv/config", "/srv/config" },
        { "/srv/config/", "/srv/config" },
        { "relative/config", "/home/someone/.config" },
        { "~/config", "/home/someone/.config" },
        { "", "/home/someone/.config" },
        { nullptr, "/home/someone/.config" },
    };
    for (const auto& row : rows)
    {
        const ScopedEnvironmentVariable xdg ("XDG_CONFIG_HOME", row.xdg);
        // A null pointer must not be streamed as text, so the unset row gets a label of its own.
        EXPECT_EQ (skiv::userApplicationDataFolder().getFullPathName(), row.expected)
            << (row.xdg != nullptr ? row.xdg : "(unset)");
    }
}

TEST (ApplicationDataFolder, WithoutAUsableHomeTheUsersEntryIsUsed)
{
    const ScopedEnvironmentVariable xdg ("XDG_CONFIG_HOME", nullptr);
    const ScopedEnvironmentVariable home ("HOME", "not/absolute");
    const auto folder = skiv::userApplicationDataFolder();
    // The real home differs from machine to machine, so only the shape of the path is checked:
    // absolute, ending in .config and not built from the unusable HOME.
    EXPECT_TRUE (folder.getFullPathName().startsWithChar ('/'));
    EXPECT_EQ (folder.getFileName(), ".config");
    EXPECT_FALSE (folder.getFullPathName().contains ("not/absolute"));
}

using AtomicReplacement = FreshConfigHome;

TEST_F (AtomicReplacement, AFailedWriteKeepsTheOldFile)
{
    const auto file = folder.getChildFile ("data.json");
    ASSERT_TRUE (file.replaceWithText ("old contents"));

    {
        // Eight bytes are far fewer than the 1000 to be written, so the write fails part way. The
        // limit is lifted at the end of the block, before the old contents are checked.
        const ScopedFileSizeLimit full (8);
        EXPECT_FALSE (skiv::replaceFileAtomically (file, juce::String::repeatedString ("x", 1000)));
    }
    EXPECT_EQ (file.loadFileAsString(), "old contents");
    // Hidden files are counted as well, so a leftover temporary would show up whatever its name.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (AtomicReplacement, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask)
{
    const auto file = folder.getChildFile ("data.json");
    const auto path = file.getFullPathName().toStdString();
    // An oldMode of -1 means that no file exists beforehand; the new one then gets 0666 without
    // the umask's bits, so 022 gives 0644 and 002 gives 0664. Otherwise the old mode wins whatever
    // the umask: 0640 stays 0640 under 077, and a read-only 0444 file is replaced and stays
    // read-only.
    struct Row { mode_t umask; int oldMode; int expected; };
    const Row rows[] = {
        { 022, -1, 0644 }, { 077, -1, 0600 }, { 002, -1, 0664 },   // a new file
        { 022, 0600, 0600 }, { 077, 0640, 0640 }, { 022, 0444, 0444 }, { 0, 0750, 0750 },
    };
    for (const auto& row : rows)
    {
        file.deleteFile();
        if (row.oldMode >= 0)
        {
            ASSERT_TRUE (file.replaceWithText ("old"));
            // chmod sets the exact bits, which creating the file could not do, as the umask takes
            // part there.
            ASSERT_EQ (::chmod (path.c_str(), (mode_t) row.oldMode), 0);
        }
        // Set only after the old file is ready, so that it affects nothing but the replacement;
        // the previous umask returns at the end of each row.
        const ScopedUmask mask (row.umask);
        EXPECT_TRUE (skiv::replaceFileAtomically (file, juce::String ("new")));
        EXPECT_EQ (permissionsOf (path), row.expected) << std::oct << row.umask << " " << row.oldMode;
        EXPECT_EQ (file.loadFileAsString(), "new");
    }
}

using SettingsWrites = FreshConfigHome;

TEST_F (SettingsWrites, TheSettingsFileKeepsTheModeTheUserGaveIt)
{
    const ScopedUmask mask (022);
    ASSERT_TRUE (SkivSettings::setWindowWidth (900));
    const auto path = SkivSettings::settingsFile().getFullPathName().toStdString();
    EXPECT_EQ (permissionsOf (path), 0644);

    // Narrower than the 0644 that a new file gets under this umask, so a save that forgot the old
    // mode would show.
    ASSERT_EQ (::chmod (path.c_str(), 0600), 0);
    ASSERT_TRUE (SkivSettings::setWindowWidth (1000));
    EXPECT_EQ (permissionsOf (path), 0600);
    EXPECT_EQ (SkivSettings::getWindowWidth(), 1000);
}

TEST_F (SettingsWrites, SettingsThatAreNoPlainFileReadAsDefaultsAtOnce)
{
    const auto path = SkivSettings::settingsFile().getFullPathName().toStdString();
    const auto pipe = folder.getChildFile ("pipe").getFullPathName().toStdString();
    // This pipe lies beside the settings file's path and serves only as the target of the link
    // below.
    ASSERT_EQ (::mkfifo (pipe.c_str(), 0600), 0);

    // Each entry names a case and puts something at the settings path that is no plain file. A
    // link has to be judged by what it leads to, and the size alone would not give /dev/zero away.
    expectDefaultsAtOnceUntilTheNextSave ({
        // No writer ever opens the pipe: a read that waited for one would hang the editor.
        { "a named pipe", [&] { ASSERT_EQ (::mkfifo (path.c_str(), 0600), 0); } },
        { "a link to a named pipe", [&] { ASSERT_EQ (::symlink (pipe.c_str(), path.c_str()), 0); } },
        // Endless, and reporting a size of 0.
        { "a link to /dev/zero", [&] { ASSERT_EQ (::symlink ("/dev/zero", path.c_str()), 0); } },
    });
}

TEST_F (SettingsWrites, WhatASaveThatDiedLeftIsRemovedByTheNextSave)
{
    // Gives the dying saves an existing file and a key to lose; the author must still be there
    // after all of them.
    ASSERT_TRUE (SkivSettings::setPresetAuthor ("someone"));

    // Each child dies half way through writing its temporary, which stays behind: the file
    // size limit ends it.
    constexpr int deaths = 10;
    // Each round is a save in a child process that must end by the signal; a save that merely
    // failed could have cleaned up after itself.
    for (int i = 0; i < deaths; ++i)
        ASSERT_TRUE (pemo::test::diesOfTheFileSizeLimit ([] { SkivSettings::setWindowWidth (1200); })) << i;
    const auto filesInFolder = [] { return SkivSettings::settingsFolder().getNumberOfChildFiles (juce::File::findFiles); };
    // Each save that began removed what the one before had left.
    ASSERT_EQ (filesInFolder(), 2) << "the settings file and the last dead save's temporary";
    EXPECT_EQ (SkivSettings::getPresetAuthor(), "someone");

    // A save that completes removes the last leftover too, taking the count from 2 to 1, and it
    // keeps the author while changing the width.
    EXPECT_TRUE (SkivSettings::setWindowWidth (1100));
    EXPECT_EQ (filesInFolder(), 1);
    EXPECT_EQ (SkivSettings::getWindowWidth(), 1100);
    EXPECT_EQ (SkivSettings::getPresetAuthor(), "someone");
}
