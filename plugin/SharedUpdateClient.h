#pragma once

#include "TolvanUpdateClient.h"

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
} // namespace skiv
