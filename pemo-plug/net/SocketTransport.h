#pragma once

#include "Waiting.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace pemo::net
{
// The TLS layer's view of the connected non-blocking socket. mbedTLS's own callbacks use
// select(), which fails for descriptors >= 1024, and write(), which raises SIGPIPE in the host
// when the peer resets; these wait through SocketSystem.h (poll() on POSIX; select() on Winsock,
// whose sets hold handles, not descriptor numbers) and send without raising signals.
//
// Both callbacks give up early, as a time-out, once the deadline has passed or the request is
// cancelled, so that a server that trickles bytes cannot hold a TLS call past the deadline.
struct SocketTransport
{
    int fd = -1;
    Clock::time_point deadline = Clock::time_point::max();
    const std::function<bool()>* isCancelled = nullptr;

    bool expired() const;

    // mbedtls_ssl_send_t: bytes sent, MBEDTLS_ERR_SSL_WANT_WRITE after about 250 ms without
    // progress, or MBEDTLS_ERR_NET_CONN_RESET / MBEDTLS_ERR_NET_SEND_FAILED.
    static int send (void* transport, const unsigned char* data, std::size_t length);

    // mbedtls_ssl_recv_timeout_t: bytes read, 0 at the end of the stream,
    // MBEDTLS_ERR_SSL_TIMEOUT when nothing came within timeoutMs, or
    // MBEDTLS_ERR_NET_CONN_RESET / MBEDTLS_ERR_NET_RECV_FAILED.
    static int receive (void* transport, unsigned char* data, std::size_t length, std::uint32_t timeoutMs);
};
} // namespace pemo::net
