/*
 * Gives the processors of one process a common preset library: getSharedPresets hands out the live
 * object or makes one, and openIfNeeded opens its database as a separate step that reports failure
 * instead of throwing.
 */
#include "SharedPresets.h"

#include "PluginInfo.h"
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
    config.factoryFolder = dataFolder.getChildFile ("presets").getChildFile ("Factory").getFullPathName().toStdString();
    config.extensions = { ".pmskivpreset" };
    return config;
}

SharedPresets::SharedPresets()
    : library (makeConfig(), fileSystem, nullptr)
{
}

bool SharedPresets::openIfNeeded() noexcept
{
    try
    {
        // Only an open library ends the call early, so a failed open is tried again next time.
        if (library.isOpen())
            return true;

        // Set before open, so an attempt that throws still counts.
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

std::shared_ptr<SharedPresets> getSharedPresets()
{
    struct Holder
    {
        juce::SpinLock lock;
        std::weak_ptr<SharedPresets> current;
    };
    static Holder holder;

    const juce::SpinLock::ScopedLockType lock (holder.lock);
    if (auto live = holder.current.lock())
        return live;

    // Made inside the lock, so that two processors created at once on two threads share one.
    std::shared_ptr<SharedPresets> made (new SharedPresets());
    // Held weakly: the last owner to let go destroys the presets, and the next call makes new
    // ones.
    holder.current = made;
    return made;
}
} // namespace skiv
