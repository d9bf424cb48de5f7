// Atomic replacement, settings that cannot be read, and writers in several processes.
#include "ApplicationDataFolder.h"
#include "AtomicFile.h"
#include "ManyKeys.h"
#include "SettingsTestSupport.h"
#include "TestProcess.h"

#include <filesystem>
#include <fstream>
#include <memory>

using AtomicReplacement = FreshConfigHome;

TEST_F (AtomicReplacement, ReplacesWholeAndLeavesNoTemporary)
{
    const auto file = folder.getChildFile ("data.json");
    ASSERT_TRUE (file.replaceWithText ("old contents"));

    // The dash takes several bytes in UTF-8 and the line ends in \r\n; reading the file back as
    // raw bytes shows whether either was altered on the way.
    EXPECT_TRUE (skiv::replaceFileAtomically (file, juce::String::fromUTF8 ("new – contents\r\n")));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), juce::String::fromUTF8 ("new – contents\r\n"));
    // Counted without hidden files and then with them: the same 1 both times means that no hidden
    // temporary stayed behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (AtomicReplacement, AMissingFolderOrAFolderInThePlaceWritesNothing)
{
    // The missing parent folder is not created on the way, which is why the count below includes
    // directories and must be 0.
    EXPECT_FALSE (skiv::replaceFileAtomically (folder.getChildFile ("missing/data.json"), juce::String ("x")));
    EXPECT_FALSE (skiv::replaceFileAtomically (folder, juce::String ("x")));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
}

using SettingsWrites = FreshConfigHome;

TEST_F (SettingsWrites, FolderThatCannotBeMadeWritesNothing)
{
    // A plain file where the maker's folder belongs.
    ASSERT_TRUE (SkivSettings::settingsFolder().getParentDirectory().replaceWithText ("in the way"));
    EXPECT_FALSE (SkivSettings::setWindowWidth (1000));
    // Zero is what the getter gives when no width is stored, so the failed save left no value
    // behind in memory either.
    EXPECT_EQ (SkivSettings::getWindowWidth(), 0);
    EXPECT_EQ (SkivSettings::settingsFolder().getParentDirectory().loadFileAsString(), "in the way");
}

TEST_F (SettingsWrites, WritersInSeveralProcessesLoseNoKey)
{
    // Each process writes its own key over and over; without the lock around read, change
    // and write, one process's write would drop keys another had just written.
    constexpr int processes = 4;
    constexpr int rounds = 25;
    std::vector<std::unique_ptr<pemo::test::TestProcess>> writers;
    for (int p = 0; p < processes; ++p)
    {
        // Each writer is told its own key, writer0 to writer3, and how many times to save it.
        writers.push_back (std::make_unique<pemo::test::TestProcess> (SKIV_SETTINGS_WRITER,
                                                                      std::vector<std::string> { "writer" + std::to_string (p), std::to_string (rounds) }));
        ASSERT_TRUE (writers.back()->started());
    }
    // All of them are ready before any writes.
    for (auto& writer : writers)
        ASSERT_EQ (writer->answer(), "ready");
    // A loop of its own: waiting for one writer's answer before releasing the next would run them
    // one after another, and their saves would never overlap.
    for (auto& writer : writers)
        writer->send ("go");
    for (auto& writer : writers)
    {
        EXPECT_EQ (writer->answer(), "saved");
        EXPECT_EQ (writer->wait(), 0);
    }

    // Read only after all the writers have exited, so this is the final state of the file.
    const auto root = SkivSettings::load();
    // Rounds count from 0, so the last value of each key is 24. A missing key or a smaller number
    // would mean that another process had overwritten a save.
    for (int p = 0; p < processes; ++p)
        EXPECT_EQ (root->getProperty (juce::Identifier ("writer" + juce::String (p))), juce::var (rounds - 1)) << p;
}

TEST_F (SettingsWrites, SettingsTooLargeReadAsDefaultsAtOnce)
{
    const auto path = SkivSettings::settingsFile().getFullPathName().toStdString();

    // Two ways of being too large. The first file is created empty and then stretched to
    // 60,000,000 bytes without writing them. The second is about a megabyte but has far more than
    // the 4096 members accepted; its window width of 1200 would show in place of the default if
    // the text were parsed after all.
    expectDefaultsAtOnceUntilTheNextSave ({
        { "60 MB", [&] { std::ofstream (path, std::ios::binary); std::filesystem::resize_file (path, 60'000'000); } },
        { "one MiB of distinct names", [&] { writeSettingsText (pemo::test::manyKeysObject (131000, R"("window":{"width":1200})")); } },
    });
}
