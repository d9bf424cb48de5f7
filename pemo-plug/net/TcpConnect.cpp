/*
 * Resolves a host and tries its addresses in order until one connects, with a single deadline
 * covering the lookup and every attempt. Each address gets a fresh socket, which connectAddress
 * starts connecting and finishConnect waits on in short slices, so that cancellation is noticed.
 * The connected socket ends up in the mbedTLS context; the others are closed here.
 */
#include "TcpConnect.h"

#include "HttpResponse.h"
#include "SocketSystem.h"

#include <algorithm>

namespace pemo::net
{
namespace
{
// Waits for a non-blocking connect on socket. False gives up this address.
bool finishConnect (int socket, Clock::time_point deadline, const std::function<bool()>& isCancelled, bool& timedOut)
{
    while (true)
    {
        if (pollCancelled (isCancelled))
            return false;

        if (Clock::now() >= deadline)
        {
            // Tells connectTcp that the deadline, not the peer, ended this attempt.
            timedOut = true;
            return false;
        }

        switch (sockets::waitWritable (socket, sliceUntil (deadline)))
        {
            case sockets::Wait::failed:   return false;
            case sockets::Wait::timedOut: continue;
            // Ready only means that the connect has ended; the pending error says whether it
            // succeeded.
            case sockets::Wait::ready:    return sockets::pendingError (socket) == 0;
        }
    }
}

// Names under the reserved ".invalid" domain exist nowhere: looking one up would only tell
// a name server what the plug-in is trying to reach. The name may end with the root's dot.
bool isUnderInvalid (std::string_view host)
{
    if (! host.empty() && host.back() == '.')
        host.remove_suffix (1);

    constexpr std::string_view reserved = "invalid";
    if (host.size() < reserved.size() || ! equalsIgnoreCase (host.substr (host.size() - reserved.size()), reserved))
        return false;
    // The size test comes first, so the index cannot wrap below zero. For "foo.invalid" it is 11 -
    // 7 - 1 = 3, the dot, which matches; for "notinvalid" it is 2, a letter, so that name is
    // looked up normally.
    return host.size() == reserved.size() || host[host.size() - reserved.size() - 1] == '.';
}

bool connectAddress (int socket, const ResolvedAddress& address, Clock::time_point deadline,
                     const std::function<bool()>& isCancelled, bool& timedOut)
{
    switch (sockets::startConnect (socket, address))
    {
        case sockets::Connect::connected: return true;
        case sockets::Connect::failed:    return false;
        case sockets::Connect::pending:   break;
    }
    return finishConnect (socket, deadline, isCancelled, timedOut);
}
} // namespace

int connectTcp (mbedtls_net_context& context,
                const std::string& host,
                const std::string& port,
                int timeoutMilliseconds,
                const std::function<bool()>& isCancelled,
                const Resolver& resolver)
{
    // A negative time-out counts as 0, which makes a pending connect give up at its first check.
    const auto deadline = Clock::now() + std::chrono::milliseconds (std::max (timeoutMilliseconds, 0));

    if (isUnderInvalid (host))
        return resolveFailed;

    const auto resolution = resolver (host, port, deadline, isCancelled);
    switch (resolution.status)
    {
        case Resolution::resolved:  break;
        case Resolution::failed:    return resolveFailed;
        case Resolution::timedOut:  return connectTimedOut;
        case Resolution::cancelled: return connectAborted;
    }
    // The resolver is supplied by the caller, so a resolved status with no addresses is treated as
    // a failed lookup.
    if (resolution.addresses.empty())
        return resolveFailed;

    bool timedOut = false;
    for (const auto& address : resolution.addresses)
    {
        const int socket = sockets::openStream (address);
        if (socket == sockets::invalidSocket)
            continue;

        if (connectAddress (socket, address, deadline, isCancelled, timedOut))
        {
            // From here the context holds the descriptor, and closing it is no longer this
            // function's job.
            context.fd = socket;
            return connected;
        }

        sockets::close (socket);
    }

    // finishConnect returns the same false for cancellation as for a refusal, so cancellation is
    // polled again before choosing the result.
    if (pollCancelled (isCancelled))
        return connectAborted;
    // One attempt that hit the deadline outweighs earlier refusals. connectRefused also covers the
    // case where no socket could be opened.
    return timedOut ? connectTimedOut : connectRefused;
}
} // namespace pemo::net
