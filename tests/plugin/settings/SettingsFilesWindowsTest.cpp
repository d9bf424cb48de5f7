// The Windows side of the settings files: the roaming application-data folder, replacement while
// other handles hold the file open, and names beyond the host's code page.
#include "ApplicationDataFolder.h"
#include "AtomicFile.h"
#include "SettingsTestSupport.h"

#include <windows.h>

using pemo::test::ScopedEnvironmentVariable;

namespace
{
juce::File roamingFolderOfTheShell()
{
    const ScopedEnvironmentVariable appData ("APPDATA", nullptr);
    return skiv::userApplicationDataFolder();
}

// A handle as another program's reader would hold it: sharing reading, writing and deletion.
struct OpenReader
{
    explicit OpenReader (const juce::File& file)
        : handle (CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }
    ~OpenReader() { if (handle != INVALID_HANDLE_VALUE) CloseHandle (handle); }

    std::string readAll() const
    {
        std::string text (256, '\0');
        DWORD read = 0;
        SetFilePointer (handle, 0, nullptr, FILE_BEGIN);
        ReadFile (handle, text.data(), (DWORD) text.size(), &read, nullptr);
        text.resize (read);
        return text;
    }

    HANDLE handle;
};
} // namespace

TEST (ApplicationDataFolder, AppDataWhenAbsoluteElseTheShellsRoamingFolder)
{
    const auto roaming = roamingFolderOfTheShell();
    EXPECT_TRUE (roaming.isDirectory()) << roaming.getFullPathName();
    EXPECT_TRUE (roaming.getFullPathName().endsWithIgnoreCase ("AppData\\Roaming")) << roaming.getFullPathName();

    struct Row { const char* appData; juce::String expected; };
    const Row rows[] = {
        { "D:\\Profiles\\someone\\Roaming", "D:\\Profiles\\someone\\Roaming" },
        { "D:/Profiles/someone/Roaming", "D:\\Profiles\\someone\\Roaming" },
        { "\\\\server\\share\\someone", "\\\\server\\share\\someone" },
        { "relative\\folder", roaming.getFullPathName() },
        { "\\no-drive", roaming.getFullPathName() },
        { "", roaming.getFullPathName() },
    };
    for (const auto& row : rows)
    {
        const ScopedEnvironmentVariable appData ("APPDATA", row.appData);
        EXPECT_EQ (skiv::userApplicationDataFolder().getFullPathName(), row.expected) << row.appData;
    }
}

using AtomicReplacement = FreshConfigHome;

TEST_F (AtomicReplacement, ReplacesAFileThatAReaderHoldsOpen)
{
    const auto file = folder.getChildFile ("settings.json");
    ASSERT_TRUE (file.replaceWithText ("old contents"));

    {
        const OpenReader reader (file);
        ASSERT_NE (reader.handle, INVALID_HANDLE_VALUE);
        for (int round = 0; round < 20; ++round)
        {
            const auto text = "new contents " + juce::String (round);
            ASSERT_TRUE (skiv::replaceFileAtomically (file, text)) << "round " << round;
            EXPECT_EQ (file.loadFileAsString(), text);
        }
        // The reader still sees the file it opened, whole.
        EXPECT_EQ (reader.readAll(), "old contents");
    }
    // The replaced file goes once its last reader lets go (Wine keeps it under a name of its
    // own until then); none of the temporaries stays.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "a temporary was left behind";
}

TEST_F (AtomicReplacement, NamesOutsideTheCodePage)
{
    // The host's ANSI code page (1252 under Wine) has none of these: only wide calls reach them.
    const auto inner = folder.getChildFile (juce::String::fromUTF8 ("Pr\xc3\xa9set \xe2\x9c\x93 \xe6\xbc\xa2\xe5\xad\x97"));
    ASSERT_TRUE (inner.createDirectory().wasOk());
    const auto file = inner.getChildFile (juce::String::fromUTF8 ("\xe6\xbc\xa2\xe5\xad\x97.json"));

    EXPECT_TRUE (skiv::replaceFileAtomically (file, juce::String ("first")));
    EXPECT_TRUE (skiv::replaceFileAtomically (file, juce::String ("second")));
    EXPECT_EQ (file.loadFileAsString(), "second");
    EXPECT_EQ (inner.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (SettingsFolder, LivesInTheRoamingFolderOfTheMakerAndProduct)
{
    const ScopedEnvironmentVariable appData ("APPDATA", nullptr);
    const auto expected = roamingFolderOfTheShell().getChildFile ("Pemo Synthesizer").getChildFile ("pemo-skiv");
    EXPECT_EQ (SkivSettings::settingsFolder(), expected);
    EXPECT_EQ (SkivSettings::settingsFile(), expected.getChildFile ("settings.json"));
}
