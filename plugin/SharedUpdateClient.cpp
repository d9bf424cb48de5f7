#include "SharedUpdateClient.h"

#include "PluginInfo.h"
#include "SharedInstance.h"

namespace skiv
{
namespace
{
SharedUpdateClient* makeSharedUpdateClient()
{
    pemo::ui::update::TolvanUpdateClient::Config config { info::updateServiceUrl, info::productSlug, info::version };
    auto shared = std::make_unique<SharedUpdateClient>();
    shared->client = std::make_unique<pemo::ui::update::TolvanUpdateClient> (std::move (config),
                                                                             pemo::ui::update::makeNetFetcher());
    return shared.release();
}
} // namespace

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
