#pragma once

#include "Waiting.h"

#include <mbedtls/net_sockets.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pemo::net
{
enum ConnectResult : int
{
    connected = 0,
    resolveFailed = 1,  // the name did not resolve, or gave no address
    connectRefused = 2, // every address failed for another reason
    connectTimedOut = 3,
    connectAborted = 4
};

// One address as the resolver gave it. The address bytes are a sockaddr of the family (room for
// a sockaddr_storage, on POSIX and Winsock alike).
struct ResolvedAddress
{
    int family = 0;
    int socketType = 0;
    int protocol = 0;
    alignas (8) std::array<unsigned char, 128> address {};
    std::uint32_t length = 0;
};

struct Resolution
{
    enum Status { resolved, failed, timedOut, cancelled };

    Status status = failed;
    std::vector<ResolvedAddress> addresses;
};

// Name resolution behind a seam, so that tests never look up a real name. A resolver returns
// by the deadline or soon after cancellation, even when the system resolver hangs.
using Resolver = std::function<Resolution (const std::string& host,
                                           const std::string& port,
                                           Clock::time_point deadline,
                                           const std::function<bool()>& isCancelled)>;

// The system resolver, abandoned (not waited for) at the deadline or on cancellation.
Resolution resolveWithSystem (const std::string& host,
                              const std::string& port,
                              Clock::time_point deadline,
                              const std::function<bool()>& isCancelled);

// Resolves host and opens a TCP connection to the first address that accepts. A name under
// ".invalid" fails as unresolved at once, without asking the resolver. One deadline of
// timeoutMilliseconds covers resolution and every address; cancellation is noticed within one
// waitSlice. On success the non-blocking socket is stored in context; on failure context is
// left untouched.
int connectTcp (mbedtls_net_context& context,
                const std::string& host,
                const std::string& port,
                int timeoutMilliseconds,
                const std::function<bool()>& isCancelled,
                const Resolver& resolver = resolveWithSystem);
} // namespace pemo::net
