#pragma once

#include "TolvanUpdateClient.h"

#include <functional>
#include <memory>

namespace skiv
{
// The process-wide update client: every plug-in instance in a host shares one, and the last
// instance to go destroys it (which cancels and joins a running check).
struct SharedUpdateClient
{
    std::unique_ptr<pemo::ui::update::TolvanUpdateClient> client;
};

// The live shared client, or a new one. Null when it could not be created: the plug-in then
// works without update checks. Never throws and starts no thread.
std::shared_ptr<SharedUpdateClient> getSharedUpdateClient() noexcept;

// What a new shared client fetches with. By default the verified HTTPS fetcher; when the
// environment variable PEMO_SKIV_UPDATE_CHECK is "off" (hosts in tests and validators that
// load the built module), one that fails every check at once without touching the network.
using UpdateFetcherFactory = std::function<pemo::ui::update::Fetcher()>;
pemo::ui::update::Fetcher makeUpdateFetcher();

// Replaces the factory for clients made from now on (an empty one restores the default) and
// returns the one it replaced. For programs that run the plug-in in-process, such as tests.
UpdateFetcherFactory setUpdateFetcherFactory (UpdateFetcherFactory factory);
} // namespace skiv
