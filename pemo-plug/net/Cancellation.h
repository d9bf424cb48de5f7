#pragma once

#include <functional>

namespace pemo::net
{
// Every cancellation test of the HTTPS client goes through here: an empty test never cancels.
inline bool pollCancelled (const std::function<bool()>& isCancelled)
{
    return isCancelled ? isCancelled() : false;
}
} // namespace pemo::net
