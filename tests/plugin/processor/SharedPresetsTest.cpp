// The process-wide preset objects and the preset host, in-process.
#include "PemoSkivProcessor.h"
#include "SharedPresets.h"
#include "SkivSettings.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace
{
// Linux lists one entry per thread of the process in this folder, so the count covers threads
// started by JUCE and the test runner as well. It is only useful when compared with an earlier
// count.
int threadCount()
{
    return (int) std::distance (fs::directory_iterator ("/proc/self/task"), fs::directory_iterator());
}

// Asked afresh on each call, so the path follows the config home that is in force at that moment.
std::string dataFolder()
{
    return SkivSettings::dataFolder().getFullPathName().toStdString();
}
} // namespace

TEST (SharedPresets, AreBuiltForThisPlugIn)
{
    // Has to exist before anything asks for a path, so that the folders below are looked up under
    // home.path().
    pemo::test::ScopedConfigHome home;
    const auto config = skiv::SharedPresets::makeConfig();
    EXPECT_EQ (config.product, "pemo-skiv");
    EXPECT_EQ (config.pluginVersion, "2026.10.120");
    // In the platform's own spelling ("\\" between folders on Windows).
    const auto below = [&] (const char* relative) {
        return juce::File (juce::String::fromUTF8 (home.path().c_str())).getChildFile (relative).getFullPathName().toStdString();
    };
    EXPECT_EQ (config.dbPath, below ("Pemo Synthesizer/pemo-skiv/pemo.db"));
    EXPECT_EQ (config.userFolder, below ("Pemo Synthesizer/pemo-skiv/presets"));
    EXPECT_EQ (config.factoryFolder, below ("Pemo Synthesizer/pemo-skiv/presets/Factory"));
    EXPECT_TRUE (config.extraRoots.empty());
    EXPECT_EQ (config.extensions, std::vector<std::string> { ".pmskivpreset" });
}

TEST (SharedPresets, OneForAllInstancesWhileAnyLives)
{
    pemo::test::ScopedConfigHome home;
    // Watches without owning; a shared_ptr here would itself keep the object alive and the last
    // check could not pass.
    std::weak_ptr<skiv::SharedPresets> watched;
    {
        // The first processor starts JUCE's timer thread; count from the second one on.
        auto warmUp = std::make_unique<PemoSkivProcessor>();
        const int threads = threadCount();

        auto first = std::make_unique<PemoSkivProcessor>();
        auto second = std::make_unique<PemoSkivProcessor>();
        ASSERT_NE (first->getSharedPresets(), nullptr);
        EXPECT_EQ (first->getSharedPresets(), second->getSharedPresets());
        EXPECT_EQ (first->getSharedPresets(), warmUp->getSharedPresets());
        EXPECT_EQ (threadCount(), threads);            // no worker yet
        EXPECT_FALSE (fs::exists (dataFolder()));       // no database, no folders
        EXPECT_FALSE (first->getSharedPresets()->openAttempted);

        // The shared_ptr returned here is a temporary that is gone at the end of the statement, so
        // only the processors are left as owners.
        watched = skiv::getSharedPresets();
        warmUp.reset();
        first.reset();
        // The second processor is still alive and holds the object on its own.
        EXPECT_FALSE (watched.expired());
    }
    // The second processor went with the block, and the shared object with it.
    EXPECT_TRUE (watched.expired());

    PemoSkivProcessor third;
    // With the old object gone, a new processor gets one again, and creating it does not open the
    // index.
    ASSERT_NE (third.getSharedPresets(), nullptr);
    EXPECT_FALSE (third.getSharedPresets()->openAttempted);
}

TEST (SharedPresets, TheFirstUseOpensTheIndexAndATriedOpenIsTriedAgain)
{
    pemo::test::ScopedConfigHome home;
    PemoSkivProcessor processor;
    auto* presets = processor.getSharedPresets();
    ASSERT_NE (presets, nullptr);

    // Something in the way of the database file: the open fails, and is tried again.
    fs::create_directories (dataFolder() + "/pemo.db/blocker");
    // The name "pemo.db" belongs to a folder with something in it at this point, so it cannot be
    // opened as a file.
    EXPECT_FALSE (presets->openIfNeeded());
    EXPECT_TRUE (presets->openAttempted);
    EXPECT_TRUE (presets->openFailed);

    // Removes the folder with its content; a plain remove would refuse because it is not empty.
    fs::remove_all (dataFolder() + "/pemo.db");
    fs::create_directories (dataFolder() + "/presets/Factory");
    std::ofstream (dataFolder() + "/presets/Factory/Init.pmskivpreset")
        << "{\"format\": \"pemo-preset\", \"formatVersion\": 1, \"name\": \"Init\", \"data\": \"\"}";

    // The failed attempt must not be final: although openAttempted is already true, this call
    // tries again and clears openFailed.
    EXPECT_TRUE (presets->openIfNeeded());
    EXPECT_FALSE (presets->openFailed);
    EXPECT_TRUE (fs::exists (dataFolder() + "/pemo.db"));

    // The preset may appear in the library only after openIfNeeded has returned, so the count is
    // polled every 5 ms. After 10 seconds the loop gives up and the size check below reports the
    // failure.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (presets->library.count() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    const auto rows = presets->library.search ({});
    // Has to be an ASSERT, since rows[0] is read next and must exist.
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0].name, "Init");
    // The JSON text carries no factory mark; what sets this preset apart is the Factory folder it
    // lies in.
    EXPECT_TRUE (rows[0].is_factory);
    // A further call on an index that is already open succeeds as well.
    EXPECT_TRUE (presets->openIfNeeded());
}

TEST (SkivPresetHost, ForwardsToTheProcessorAndTheSettings)
{
    pemo::test::ScopedConfigHome home;
    PemoSkivProcessor processor;
    auto& host = processor.getPresetHost();
    EXPECT_EQ (host.productSlug(), "pemo-skiv");
    EXPECT_EQ (host.pluginVersion(), "2026.10.120");
    EXPECT_EQ (host.defaultAuthor(), "");

    // The host interface passes UTF-8 bytes and the settings hold a juce::String. The non-ASCII
    // letters would come out changed if either direction converted them wrongly.
    host.setDefaultAuthor ("Ana \xc3\x85str\xc3\xb6m");
    EXPECT_EQ (SkivSettings::getPresetAuthor(), juce::String::fromUTF8 ("Ana \xc3\x85str\xc3\xb6m"));
    EXPECT_EQ (host.defaultAuthor(), "Ana \xc3\x85str\xc3\xb6m");

    auto* parameter = processor.getParameterTree().getParameter ("band_low_active");
    ASSERT_NE (parameter, nullptr);
    parameter->setValueNotifyingHost (1.0f);
    // Captured while the parameter is 1. It is then set to 0, so reading 1 after applyState can
    // only come from the captured state.
    const auto state = host.captureState();
    EXPECT_FALSE (state.empty());
    parameter->setValueNotifyingHost (0.0f);
    host.applyState (state.data(), state.size());
    EXPECT_EQ (processor.getParameterTree().getRawParameterValue ("band_low_active")->load(), 1.0f);

    host.applyState ("junk", 4);   // refused by the state loader, nothing changes
    EXPECT_EQ (processor.getParameterTree().getRawParameterValue ("band_low_active")->load(), 1.0f);

    // Only a name is passed, so the name is stored and the path stays empty.
    host.presetLoaded ("Deep Bass");
    EXPECT_EQ (host.currentName, "Deep Bass");
    EXPECT_EQ (host.currentPath, "");
}
