// The shared preset library as a host sees it: one per process, opened by the first editor.
#include "HostedPlugin.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// How many descriptors this process holds open on the file: one per SQLite connection.
int openDescriptorsOn (const std::string& file)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator ("/proc/self/fd"))
    {
        std::error_code error;
        if (fs::read_symlink (entry.path(), error) == file)
            ++count;
    }
    return count;
}

struct HostedInstance
{
    std::unique_ptr<juce::AudioPluginInstance> plugin = pemo::test::createPemoSkiv();
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    void openEditor()
    {
        ASSERT_NE (plugin, nullptr);
        editor.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
    }

    ~HostedInstance()
    {
        editor.reset();
        plugin.reset();
    }
};
} // namespace

TEST (HostedPresets, OneLibraryPerProcessMadeOnFirstUse)
{
    pemo::test::ScopedConfigHome home;
    const auto data = home.path() + "/Pemo Synthesizer/pemo-skiv";
    const auto database = data + "/pemo.db";

    auto first = std::make_unique<HostedInstance>();
    ASSERT_NE (first->plugin, nullptr);
    EXPECT_FALSE (fs::exists (database));   // an instance alone opens nothing

    first->openEditor();
    EXPECT_TRUE (fs::is_regular_file (database));
    EXPECT_TRUE (fs::is_directory (data + "/presets"));
    EXPECT_EQ (openDescriptorsOn (database), 1);

    auto second = std::make_unique<HostedInstance>();
    second->openEditor();
    EXPECT_EQ (openDescriptorsOn (database), 1);   // the same library, the same connection

    first.reset();
    EXPECT_EQ (openDescriptorsOn (database), 1);
    second.reset();
    EXPECT_EQ (openDescriptorsOn (database), 0);   // gone with the last instance

    HostedInstance third;
    EXPECT_EQ (openDescriptorsOn (database), 0);
    third.openEditor();
    EXPECT_EQ (openDescriptorsOn (database), 1);   // a new one
}
