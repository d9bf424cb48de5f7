#include "TestSockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstring>
#include <stdexcept>

namespace pemo::test::sockets
{
namespace
{
// Widening through unsigned int keeps the upper half zero: 0x80000004 becomes 0x0000000080000004
// in a 64-bit SOCKET, where a direct cast of the negative int would fill it with ones.
SOCKET handleOf (int socket)
{
    return static_cast<SOCKET> (static_cast<unsigned int> (socket));
}

// The static initialiser runs WSAStartup once per process, even when several threads arrive
// together. Its result is dropped: after a failed start the socket calls themselves fail.
void startWinsock()
{
    static const bool started = []
    {
        WSADATA data {};
        return WSAStartup (MAKEWORD (2, 2), &data) == 0;
    }();
    (void) started;
}

sockaddr_in loopback (int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = htons (static_cast<u_short> (port));
    return address;
}

// Returns above zero when the socket is ready, zero on time-out and below zero on error. The
// failed set matters for connects: Winsock reports a refused one there and not in the write set,
// so without it such a wait would last its full time.
int selectOn (int socket, bool write, int milliseconds)
{
    fd_set set, failed;
    FD_ZERO (&set);
    FD_ZERO (&failed);
    FD_SET (handleOf (socket), &set);
    FD_SET (handleOf (socket), &failed);
    // 1500 ms splits into 1 s and 500 * 1000 = 500000 microseconds.
    timeval time { milliseconds / 1000, (milliseconds % 1000) * 1000 };
    return write ? select (0, nullptr, &set, &failed, &time) : select (0, &set, nullptr, &failed, &time);
}

int newSocket()
{
    startWinsock();
    return static_cast<int> (WSASocketW (AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
}
} // namespace

LoopbackAddress loopbackAddress (int port)
{
    LoopbackAddress result;
    result.family = AF_INET;
    result.socketType = SOCK_STREAM;
    result.protocol = IPPROTO_TCP;
    const auto address = loopback (port);
    std::memcpy (result.bytes, &address, sizeof (address));
    result.length = sizeof (address);
    return result;
}

// Port 0 lets the system pick a free port, and getsockname reads the choice back into address. The
// calls depend on this order; the first failure skips the rest, closes the socket and throws with
// port untouched.
int listenOnLoopback (int backlog, int& port)
{
    const int socket = newSocket();
    auto address = loopback (0);
    int length = sizeof (address);
    if (handleOf (socket) == INVALID_SOCKET
        || bind (handleOf (socket), reinterpret_cast<sockaddr*> (&address), length) != 0
        || listen (handleOf (socket), backlog) != 0
        || getsockname (handleOf (socket), reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        closesocket (handleOf (socket));
        throw std::runtime_error ("test server: cannot listen on loopback");
    }
    port = ntohs (address.sin_port);
    return socket;
}

int acceptWithin (int listener, int milliseconds)
{
    if (selectOn (listener, false, milliseconds) <= 0)
        return -1;
    const SOCKET accepted = accept (handleOf (listener), nullptr, nullptr);
    if (accepted == INVALID_SOCKET)
        return -1;
    // An accepted socket takes the listener's blocking mode; the servers want it blocking.
    u_long blocking = 0;
    ioctlsocket (accepted, FIONBIO, &blocking);
    return static_cast<int> (accepted);
}

void close (int socket)
{
    closesocket (handleOf (socket));
}

void setNoDelay (int socket)
{
    const BOOL noDelay = TRUE;
    setsockopt (handleOf (socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*> (&noDelay), sizeof (noDelay));
}

void setAbortiveClose (int socket)
{
    // Linger on with zero seconds makes the later closesocket drop unsent data and send a reset
    // instead of an orderly end.
    const linger abort { 1, 0 };
    setsockopt (handleOf (socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*> (&abort), sizeof (abort));
}

// The socket is handed out whatever the result, non-blocking and perhaps still connecting, so the
// caller has to close it on false as well.
bool connectToLoopback (int port, int milliseconds, int& socket)
{
    socket = newSocket();
    u_long nonBlocking = 1;
    ioctlsocket (handleOf (socket), FIONBIO, &nonBlocking);
    const auto address = loopback (port);
    if (connect (handleOf (socket), reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0)
        return true;
    return selectOn (socket, true, milliseconds) > 0;
}

long send (int socket, const void* data, std::size_t length, bool& wouldBlock)
{
    const int sent = ::send (handleOf (socket), static_cast<const char*> (data), static_cast<int> (length), 0);
    wouldBlock = sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK;
    return sent == SOCKET_ERROR ? -1 : sent;
}

// A peer's orderly close arrives as Received::bytes with count 0, since recv then returns 0;
// callers must look at count as well as the result.
Received receiveWithin (int socket, void* data, std::size_t length, int milliseconds, long& count)
{
    count = 0;
    const int ready = selectOn (socket, false, milliseconds);
    if (ready == 0)
        return Received::timedOut;
    if (ready < 0)
        return WSAGetLastError() == WSAEINTR ? Received::interrupted : Received::failed;

    const int received = recv (handleOf (socket), static_cast<char*> (data), static_cast<int> (length), 0);
    if (received != SOCKET_ERROR)
    {
        count = received;
        return Received::bytes;
    }
    const int error = WSAGetLastError();
    return error == WSAECONNRESET || error == WSAECONNABORTED ? Received::reset : Received::failed;
}

// Winsock cannot be asked for the mode; a receive on a connection with nothing to read tells:
// a non-blocking socket says it would block, a blocking one times out after the millisecond of
// receive time-out set for the question (which a non-blocking socket ignores).
bool isNonBlocking (int socket)
{
    DWORD timeout = 1;
    setsockopt (handleOf (socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*> (&timeout), sizeof (timeout));
    char byte = 0;
    // Peeking leaves a byte that did arrive in the queue for the next real receive.
    const bool wouldBlock = recv (handleOf (socket), &byte, 1, MSG_PEEK) == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK;
    timeout = 0;
    setsockopt (handleOf (socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*> (&timeout), sizeof (timeout));
    return wouldBlock;
}

bool isInherited (int socket)
{
    DWORD flags = 0;
    return GetHandleInformation (reinterpret_cast<HANDLE> (handleOf (socket)), &flags) != 0 && (flags & HANDLE_FLAG_INHERIT) != 0;
}

bool hasNoDelay (int socket)
{
    BOOL noDelay = FALSE;
    int length = sizeof (noDelay);
    return getsockopt (handleOf (socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*> (&noDelay), &length) == 0 && noDelay;
}
ScopedDefaultBrokenPipe::ScopedDefaultBrokenPipe() = default;
ScopedDefaultBrokenPipe::~ScopedDefaultBrokenPipe() = default;

ScopedLowDescriptorsTaken::ScopedLowDescriptorsTaken (int)
    : reason ("Winsock's select() takes socket handles, not descriptor numbers: it has no such limit")
{
}

ScopedLowDescriptorsTaken::~ScopedLowDescriptorsTaken() = default;
} // namespace pemo::test::sockets
