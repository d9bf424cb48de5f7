/*
 * Sets up the preset library on paths in the data folder and shares one between the processors.
 * Getting the shared object only constructs it; the database opens and the folder scan starts in a
 * later call to openIfNeeded.
 */
#include "SharedPresets.h"

#include "PluginInfo.h"
#include "SharedInstance.h"
#include "SkivSettings.h"

#include <juce_core/juce_core.h>

namespace skiv
{
pemo::db::LibraryConfig SharedPresets::makeConfig()
{
    const auto dataFolder = SkivSettings::dataFolder();
    pemo::db::LibraryConfig config;
    config.product = info::productSlug;
    config.pluginVersion = info::version;
    config.dbPath = dataFolder.getChildFile ("pemo.db").getFullPathName().toStdString();
    config.userFolder = dataFolder.getChildFile ("presets").getFullPathName().toStdString();
    // The factory folder lies inside the user folder, so a walk through all of "presets" meets
    // both kinds.
    config.factoryFolder = dataFolder.getChildFile ("presets").getChildFile ("Factory").getFullPathName().toStdString();
    config.extensions = { ".pmskivpreset" };
    return config;
}

SharedPresets::SharedPresets()
    : library (makeConfig(), fileSystem, nullptr)
{
}

// Once the library is open, further calls return at once and start no second scan. An exception
// counts as a failed open, and openAttempted stays set.
bool SharedPresets::openIfNeeded() noexcept
{
    try
    {
        if (library.isOpen())
            return true;

        openAttempted = true;
        openFailed = ! library.open();
        if (! openFailed)
            library.startRescan();
        return ! openFailed;
    }
    catch (...)
    {
        openFailed = true;
        return false;
    }
}

std::shared_ptr<SharedPresets> getSharedPresets() noexcept
{
    // Processors are created on the host's threads; nothing thrown here may reach the host.
    try
    {
        return sharedInstance<SharedPresets> ([] { return new SharedPresets(); });
    }
    catch (...)
    {
        return {};
    }
}
} // namespace skiv
