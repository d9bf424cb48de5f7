#include "SocketTransport.h"

#include <mbedtls/net_sockets.h>
#include <mbedtls/ssl.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace pemo::net
{
namespace
{
constexpr std::uint32_t sendWaitMs = 250;

// Waits for events on the socket for up to timeoutMs, in slices so that the deadline and
// cancellation are seen quickly. True when the socket is ready (or failed: the next call on it
// tells which).
bool waitFor (const SocketTransport& transport, short events, std::uint32_t timeoutMs)
{
    const auto giveUpAt = std::min (Clock::now() + std::chrono::milliseconds (timeoutMs), transport.deadline);
    while (! transport.expired() && Clock::now() < giveUpAt)
    {
        pollfd waiting { transport.fd, events, 0 };
        const int ready = ::poll (&waiting, 1, sliceUntil (giveUpAt));
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return true;
    }
    return false;
}

int chunkLength (std::size_t length)
{
    return static_cast<int> (std::min<std::size_t> (length, INT_MAX));
}

// What one direction of the transport makes of a failed call, and of giving up on the wait.
struct Direction
{
    short events;
    int failed;
    int gaveUp;
};

constexpr Direction sending { POLLOUT, MBEDTLS_ERR_NET_SEND_FAILED, MBEDTLS_ERR_SSL_WANT_WRITE };
constexpr Direction receiving { POLLIN, MBEDTLS_ERR_NET_RECV_FAILED, MBEDTLS_ERR_SSL_TIMEOUT };

// Calls transfer (a non-blocking send or recv) until it moves bytes, the socket fails, or the
// socket stays unready for waitMs, the deadline passes or the request is cancelled.
template <typename Transfer>
int transferOrWait (const SocketTransport& transport, const Direction& direction, std::uint32_t waitMs, Transfer&& transfer)
{
    while (! transport.expired())
    {
        const auto moved = transfer();
        if (moved >= 0)
            return static_cast<int> (moved);

        if (errno == EINTR)
            continue;
        if (errno == EPIPE || errno == ECONNRESET)
            return MBEDTLS_ERR_NET_CONN_RESET;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return direction.failed;

        if (! waitFor (transport, direction.events, waitMs))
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
        return ::send (transport.fd, data, static_cast<std::size_t> (chunkLength (length)), MSG_NOSIGNAL | MSG_DONTWAIT);
    });
}

int SocketTransport::receive (void* context, unsigned char* data, std::size_t length, std::uint32_t timeoutMs)
{
    auto& transport = *static_cast<SocketTransport*> (context);

    // mbedTLS reads a time-out of 0 as "wait as long as it takes": here, until the deadline.
    return transferOrWait (transport, receiving, timeoutMs == 0 ? UINT32_MAX : timeoutMs, [&]
    {
        return ::recv (transport.fd, data, static_cast<std::size_t> (chunkLength (length)), MSG_DONTWAIT);
    });
}
} // namespace pemo::net
