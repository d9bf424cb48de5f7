#include "SocketTransport.h"

#include "SocketSystem.h"

#include <mbedtls/net_sockets.h>
#include <mbedtls/ssl.h>

#include <algorithm>
#include <climits>

namespace pemo::net
{
namespace
{
constexpr std::uint32_t sendWaitMs = 250;

// What one direction of the transport makes of a failed call, and of giving up on the wait.
struct Direction
{
    sockets::Wait (*wait) (int socket, int milliseconds);
    int failed;
    int gaveUp;
};

const Direction sending { sockets::waitWritable, MBEDTLS_ERR_NET_SEND_FAILED, MBEDTLS_ERR_SSL_WANT_WRITE };
const Direction receiving { sockets::waitReadable, MBEDTLS_ERR_NET_RECV_FAILED, MBEDTLS_ERR_SSL_TIMEOUT };

// Waits for the socket for up to timeoutMs, in slices so that the deadline and cancellation are
// seen quickly. True when the socket is ready (or failed: the next call on it tells which).
bool waitFor (const SocketTransport& transport, const Direction& direction, std::uint32_t timeoutMs)
{
    const auto giveUpAt = std::min (Clock::now() + std::chrono::milliseconds (timeoutMs), transport.deadline);
    while (! transport.expired() && Clock::now() < giveUpAt)
        if (direction.wait (transport.fd, sliceUntil (giveUpAt)) != sockets::Wait::timedOut)
            return true;
    return false;
}

std::size_t chunkLength (std::size_t length)
{
    return std::min<std::size_t> (length, INT_MAX);
}

// Calls transfer (a non-blocking send or receive) until it moves bytes, the socket fails, or
// the socket stays unready for waitMs, the deadline passes or the request is cancelled.
template <typename Transfer>
int transferOrWait (const SocketTransport& transport, const Direction& direction, std::uint32_t waitMs, Transfer&& transfer)
{
    while (! transport.expired())
    {
        const auto moved = transfer();
        switch (moved.result)
        {
            case sockets::Transfer::moved:       return static_cast<int> (moved.count);
            case sockets::Transfer::interrupted: continue;
            case sockets::Transfer::reset:       return MBEDTLS_ERR_NET_CONN_RESET;
            case sockets::Transfer::failed:      return direction.failed;
            case sockets::Transfer::wouldBlock:  break;
        }

        if (! waitFor (transport, direction, waitMs))
            break;
    }
    return direction.gaveUp;
}
} // namespace

bool SocketTransport::expired() const
{
    return (isCancelled != nullptr && pollCancelled (*isCancelled)) || Clock::now() >= deadline;
}

int SocketTransport::send (void* context, const unsigned char* data, std::size_t length)
{
    auto& transport = *static_cast<SocketTransport*> (context);
    return transferOrWait (transport, sending, sendWaitMs, [&]
    {
        return sockets::send (transport.fd, data, chunkLength (length));
    });
}

int SocketTransport::receive (void* context, unsigned char* data, std::size_t length, std::uint32_t timeoutMs)
{
    auto& transport = *static_cast<SocketTransport*> (context);

    // mbedTLS reads a time-out of 0 as "wait as long as it takes": here, until the deadline.
    return transferOrWait (transport, receiving, timeoutMs == 0 ? UINT32_MAX : timeoutMs, [&]
    {
        return sockets::receive (transport.fd, data, chunkLength (length));
    });
}
} // namespace pemo::net
