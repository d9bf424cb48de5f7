/*
 * Builds a Fetcher that holds its own copy of the certificate path, so it can be called repeatedly
 * and outlive the caller's string, each call making one GET with a fresh TLS configuration.
 */
#include "Fetcher.h"

#include "Https.h"

namespace pemo::ui::update
{
Fetcher makeNetFetcher (std::string caBundlePath)
{
    return [caBundlePath = std::move (caBundlePath)] (const std::string& url, const std::function<bool()>& isCancelled)
    {
        net::TlsConfig config;
        config.caBundlePath = caBundlePath;
        config.verifyPeer = true;
        config.connectTimeoutSeconds = 10;
        config.timeoutSeconds = 15;
        config.isCancelled = isCancelled;

        auto response = net::request ({ "GET", url, {}, {} }, config);
        return FetchResult { response.succeeded, response.status, std::move (response.body) };
    };
}
} // namespace pemo::ui::update
