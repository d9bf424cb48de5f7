/*
 * Implements the socket calls with non-blocking POSIX sockets, and turns return values and errno
 * into the Wait, Connect and Transfer results that callers switch on. Both waits go through
 * waitFor, and both transfers through movedOrError, which must run straight after the system call,
 * while errno still belongs to it.
 */
#include "SocketSystem.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace pemo::net::sockets
{
namespace
{
Wait waitFor (int socket, short events, int milliseconds)
{
    pollfd waiting { socket, events, 0 };
    const int ready = ::poll (&waiting, 1, milliseconds);
    // An error or hang-up also makes poll return above 0, so ready does not promise that the next
    // call succeeds.
    if (ready > 0)
        return Wait::ready;
    // errno means something only when poll returned a negative value; 0 is a plain time-out.
    return ready < 0 && errno != EINTR ? Wait::failed : Wait::timedOut;
}

Moved movedOrError (ssize_t moved)
{
    if (moved >= 0)
        return { Transfer::moved, static_cast<std::size_t> (moved) };
    if (errno == EINTR)
        return { Transfer::interrupted };
    if (errno == EPIPE || errno == ECONNRESET)
        return { Transfer::reset };
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return { Transfer::wouldBlock };
    return { Transfer::failed };
}
} // namespace

int openStream (const ResolvedAddress& address)
{
    const int socket = ::socket (address.family, address.socketType | SOCK_NONBLOCK | SOCK_CLOEXEC, address.protocol);
    if (socket < 0)
        return invalidSocket;

    const int noDelay = 1;
    ::setsockopt (socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof (noDelay));
    return socket;
}

void close (int socket)
{
    ::close (socket);
}

Connect startConnect (int socket, const ResolvedAddress& address)
{
    if (::connect (socket, reinterpret_cast<const sockaddr*> (address.address.data()), address.length) == 0)
        return Connect::connected;
    // An interrupted connect carries on in the background, so it is waited for like one in
    // progress.
    return errno == EINPROGRESS || errno == EINTR ? Connect::pending : Connect::failed;
}

int pendingError (int socket)
{
    int error = 0;
    socklen_t length = sizeof (error);
    // Reading SO_ERROR also clears it, so a second call would report 0.
    if (::getsockopt (socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return -1;
    return error;
}

Wait waitWritable (int socket, int milliseconds)
{
    return waitFor (socket, POLLOUT, milliseconds);
}

Wait waitReadable (int socket, int milliseconds)
{
    return waitFor (socket, POLLIN, milliseconds);
}

Moved send (int socket, const unsigned char* data, std::size_t length)
{
    // With MSG_NOSIGNAL a closed connection gives EPIPE, reported as reset, instead of raising
    // SIGPIPE.
    return movedOrError (::send (socket, data, length, MSG_NOSIGNAL | MSG_DONTWAIT));
}

Moved receive (int socket, unsigned char* data, std::size_t length)
{
    return movedOrError (::recv (socket, data, length, MSG_DONTWAIT));
}
} // namespace pemo::net::sockets
