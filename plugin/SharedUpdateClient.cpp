#include "SharedUpdateClient.h"

#include "PluginInfo.h"

#include <juce_core/juce_core.h>

namespace skiv
{
namespace
{
struct SharedUpdateClientHolder
{
    juce::SpinLock lock;
    std::weak_ptr<SharedUpdateClient> client;
};

SharedUpdateClientHolder& holder()
{
    static SharedUpdateClientHolder instance;
    return instance;
}

std::shared_ptr<SharedUpdateClient> makeSharedUpdateClient()
{
    pemo::ui::update::TolvanUpdateClient::Config config { info::updateServiceUrl, info::productSlug, info::version };
    auto shared = std::make_shared<SharedUpdateClient>();
    shared->client = std::make_unique<pemo::ui::update::TolvanUpdateClient> (std::move (config),
                                                                             pemo::ui::update::makeNetFetcher());
    return shared;
}
} // namespace

std::shared_ptr<SharedUpdateClient> getSharedUpdateClient() noexcept
{
    // Processors are created on the host's threads; nothing thrown here may reach the host.
    try
    {
        auto& shared = holder();
        const juce::SpinLock::ScopedLockType lock (shared.lock);

        if (auto live = shared.client.lock())
            return live;

        auto created = makeSharedUpdateClient();
        shared.client = created;
        return created;
    }
    catch (...)
    {
        return {};
    }
}
} // namespace skiv
