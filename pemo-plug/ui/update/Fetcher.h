#pragma once

#include <functional>
#include <string>

namespace pemo::ui::update
{
struct FetchResult
{
    bool succeeded = false; // an HTTP response was received and parsed
    int status = 0;
    std::string body;
};

// One GET of url; isCancelled turns true when the caller no longer wants the answer.
using Fetcher = std::function<FetchResult (const std::string& url, const std::function<bool()>& isCancelled)>;

// A verified HTTPS GET (10 s to connect, 15 s for the rest). The system's root certificates
// are trusted unless caBundlePath names the only certificates to trust; the peer is always
// verified.
Fetcher makeNetFetcher (std::string caBundlePath = {});
} // namespace pemo::ui::update
