/*
 * Implements the socket calls over Winsock, and also defines startWinsock, which the Windows
 * resolver shares. openStream starts Winsock and lets out only handles that fit an int; the other
 * functions turn that int back into a SOCKET with handleOf. Results and WSAGetLastError codes are
 * mapped to the same enums as on POSIX, so callers need no platform cases.
 */
#include "SocketSystem.h"

#include "WinsockStart.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>

namespace pemo::net::sockets
{
namespace
{
SOCKET handleOf (int socket)
{
    // Going through unsigned int keeps a 64-bit SOCKET from being filled by sign extension.
    return static_cast<SOCKET> (static_cast<unsigned int> (socket));
}

timeval timeOf (int milliseconds)
{
    // The second field is in microseconds: 1250 ms becomes 1 s and 250000 µs.
    return { milliseconds / 1000, (milliseconds % 1000) * 1000 };
}

Moved movedOrError (int moved)
{
    if (moved != SOCKET_ERROR)
        return { Transfer::moved, static_cast<std::size_t> (moved) };
    switch (WSAGetLastError())
    {
        case WSAEINTR:       return { Transfer::interrupted };
        case WSAEWOULDBLOCK: return { Transfer::wouldBlock };
        case WSAECONNRESET:
        case WSAECONNABORTED:
        case WSAESHUTDOWN:   return { Transfer::reset };
        default:             return { Transfer::failed };
    }
}

Wait waitResult (int ready)
{
    if (ready > 0)
        return Wait::ready;
    // The error code is read only after SOCKET_ERROR; a result of 0 is a time-out.
    return ready == SOCKET_ERROR && WSAGetLastError() != WSAEINTR ? Wait::failed : Wait::timedOut;
}
} // namespace

} // namespace pemo::net::sockets

namespace pemo::net
{
void startWinsock()
{
    // The static's initialiser runs once per process image, even when threads race here. A failed
    // start is not retried; socket creation then fails and openStream returns invalidSocket.
    static const bool started = []
    {
        WSADATA data {};
        return WSAStartup (MAKEWORD (2, 2), &data) == 0;
    }();
    (void) started;
}
} // namespace pemo::net

namespace pemo::net::sockets
{
int openStream (const ResolvedAddress& address)
{
    startWinsock();

    // WSA_FLAG_NO_HANDLE_INHERIT: no process the host starts inherits the connection.
    const SOCKET handle = WSASocketW (address.family, address.socketType, address.protocol, nullptr, 0,
                                      WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    // INVALID_SOCKET is itself above INT_MAX, hence the inner test, which closes only a real
    // handle that is too large for an int.
    if (handle == INVALID_SOCKET || handle > static_cast<SOCKET> (INT_MAX))
    {
        if (handle != INVALID_SOCKET)
            closesocket (handle);
        return invalidSocket;
    }

    u_long nonBlocking = 1;
    // A socket left blocking would let connect, send or receive outlast the caller's deadline, so
    // failure here gives up the socket.
    if (ioctlsocket (handle, FIONBIO, &nonBlocking) != 0)
    {
        closesocket (handle);
        return invalidSocket;
    }

    const BOOL noDelay = TRUE;
    setsockopt (handle, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*> (&noDelay), sizeof (noDelay));
    return static_cast<int> (handle);
}

void close (int socket)
{
    closesocket (handleOf (socket));
}

Connect startConnect (int socket, const ResolvedAddress& address)
{
    if (::connect (handleOf (socket), reinterpret_cast<const sockaddr*> (address.address.data()),
                   static_cast<int> (address.length)) == 0)
        return Connect::connected;
    // Winsock reports a non-blocking connect in progress as WSAEWOULDBLOCK, where POSIX uses
    // EINPROGRESS.
    return WSAGetLastError() == WSAEWOULDBLOCK ? Connect::pending : Connect::failed;
}

int pendingError (int socket)
{
    int error = 0;
    int length = sizeof (error);
    if (getsockopt (handleOf (socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*> (&error), &length) != 0)
        return -1;
    return error;
}

// Winsock reports a connect that failed in the exception set, not as writable.
Wait waitWritable (int socket, int milliseconds)
{
    fd_set writable, failed;
    FD_ZERO (&writable);
    FD_ZERO (&failed);
    FD_SET (handleOf (socket), &writable);
    FD_SET (handleOf (socket), &failed);
    auto time = timeOf (milliseconds);
    // Winsock ignores the first argument. A socket in either set makes the count positive, so a
    // failed connect also comes back as ready, and pendingError then tells the two apart.
    return waitResult (select (0, nullptr, &writable, &failed, &time));
}

Wait waitReadable (int socket, int milliseconds)
{
    fd_set readable;
    FD_ZERO (&readable);
    FD_SET (handleOf (socket), &readable);
    auto time = timeOf (milliseconds);
    return waitResult (select (0, &readable, nullptr, nullptr, &time));
}

// Winsock raises no signal on a reset connection; the socket is non-blocking already.
Moved send (int socket, const unsigned char* data, std::size_t length)
{
    // The cast holds for lengths up to INT_MAX; SocketTransport caps its chunks there.
    return movedOrError (::send (handleOf (socket), reinterpret_cast<const char*> (data), static_cast<int> (length), 0));
}

Moved receive (int socket, unsigned char* data, std::size_t length)
{
    return movedOrError (::recv (handleOf (socket), reinterpret_cast<char*> (data), static_cast<int> (length), 0));
}
} // namespace pemo::net::sockets
