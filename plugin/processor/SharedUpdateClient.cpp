/*
 * Builds the one update client of the process and chooses what it fetches with. A replaced factory
 * comes first, then the environment switch, then the network fetcher. The choice is made when the
 * client is created, so a later change does not reach a live one.
 */
#include "SharedUpdateClient.h"

#include "PluginInfo.h"
#include "SharedInstance.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace skiv
{
namespace
{
std::mutex factoryMutex;
UpdateFetcherFactory replacedFactory;

bool checksSwitchedOff()
{
    // Only the exact text "off" counts: "OFF" or an empty value leaves the checks on.
    const char* value = std::getenv ("PEMO_SKIV_UPDATE_CHECK");
    return value != nullptr && std::strcmp (value, "off") == 0;
}

SharedUpdateClient* makeSharedUpdateClient()
{
    pemo::ui::update::TolvanUpdateClient::Config config { info::updateServiceUrl, info::productSlug, info::version };
    auto shared = std::make_unique<SharedUpdateClient>();
    shared->client = std::make_unique<pemo::ui::update::TolvanUpdateClient> (std::move (config), makeUpdateFetcher());
    return shared.release();
}
} // namespace

pemo::ui::update::Fetcher makeUpdateFetcher()
{
    {
        const std::lock_guard lock (factoryMutex);
        // The factory runs with the lock held, so it must not call this function or
        // setUpdateFetcherFactory itself.
        if (replacedFactory)
            return replacedFactory();
    }
    if (checksSwitchedOff())
        return [] (const std::string&, const std::function<bool()>&) { return pemo::ui::update::FetchResult {}; };
    return pemo::ui::update::makeNetFetcher();
}

UpdateFetcherFactory setUpdateFetcherFactory (UpdateFetcherFactory factory)
{
    const std::lock_guard lock (factoryMutex);
    // After the swap the parameter holds the former factory, which a caller can pass back later to
    // restore it.
    std::swap (replacedFactory, factory);
    return factory;
}

std::shared_ptr<SharedUpdateClient> getSharedUpdateClient() noexcept
{
    // Processors are created on the host's threads; nothing thrown here may reach the host.
    try
    {
        return sharedInstance<SharedUpdateClient> (makeSharedUpdateClient);
    }
    catch (...)
    {
        return {};
    }
}
} // namespace skiv
