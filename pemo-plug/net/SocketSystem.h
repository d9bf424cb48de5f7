#pragma once

#include "TcpConnect.h"

#include <cstddef>

// The few socket calls the HTTPS client makes, over POSIX sockets or over Winsock 2.2: one
// implementation file for each, chosen by the build. Sockets are ints, as in mbedTLS's network
// context (Winsock's handles fit, as mbedTLS itself relies on).
namespace pemo::net::sockets
{
inline constexpr int invalidSocket = -1;

// A non-blocking stream socket for the address's family, type and protocol that no child
// process inherits, with Nagle's algorithm off: TLS sends its handshake messages as separate
// small writes, and with Nagle each one after the first would wait for the peer's delayed
// acknowledgement, some 40 ms a time. invalidSocket when none could be made. On Windows the
// first call starts Winsock 2.2 for the process.
int openStream (const ResolvedAddress& address);
void close (int socket);

enum class Connect { connected, pending, failed };
Connect startConnect (int socket, const ResolvedAddress& address);

// The pending error of a connect the socket has signalled: 0 when it connected, -1 when it
// cannot be read.
int pendingError (int socket);

enum class Wait { ready, timedOut, failed };
// Writable or in error (a connect that ended either way), or readable, within milliseconds.
// An interrupted wait counts as timed out.
Wait waitWritable (int socket, int milliseconds);
Wait waitReadable (int socket, int milliseconds);

enum class Transfer { moved, wouldBlock, interrupted, reset, failed };
struct Moved
{
    Transfer result = Transfer::failed;
    std::size_t count = 0; // bytes moved; 0 with moved is the end of the stream
};
// Non-blocking; a reset peer never raises a signal.
Moved send (int socket, const unsigned char* data, std::size_t length);
Moved receive (int socket, unsigned char* data, std::size_t length);
} // namespace pemo::net::sockets
