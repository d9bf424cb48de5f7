#include "TestSockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace pemo::test::sockets
{
namespace
{
sockaddr_in loopback (int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Address and port are stored in network byte order. Port 0 asks the kernel to choose a free
    // one when the socket is bound.
    address.sin_port = htons (static_cast<uint16_t> (port));
    return address;
}

bool waitFor (int socket, short events, int milliseconds)
{
    pollfd waiting { socket, events, 0 };
    // A timeout (0) and a failed poll (-1) both give false. Errors and hang-ups are reported
    // unasked, so they give true as well.
    return ::poll (&waiting, 1, milliseconds) > 0;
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

int listenOnLoopback (int backlog, int& port)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto address = loopback (0);
    socklen_t length = sizeof (address);
    // The order matters: getsockname overwrites address with the port that bind was given by the
    // kernel, which is read below.
    if (fd < 0
        || ::bind (fd, reinterpret_cast<sockaddr*> (&address), length) != 0
        || ::listen (fd, backlog) != 0
        || ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        ::close (fd);
        throw std::runtime_error ("test server: cannot listen on loopback");
    }
    port = ntohs (address.sin_port);
    return fd;
}

int acceptWithin (int listener, int milliseconds)
{
    if (! waitFor (listener, POLLIN, milliseconds))
        return -1;
    // The close-on-exec flag is not taken over from the listener, so it is asked for again here.
    return ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
}

// The leading :: in the body picks the system call; without it the function would call itself.
void close (int socket)
{
    ::close (socket);
}

void setNoDelay (int socket)
{
    const int noDelay = 1;
    ::setsockopt (socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof (noDelay));
}

void setAbortiveClose (int socket)
{
    // A zero linger time makes close() send a reset instead of an orderly end.
    const linger abort { 1, 0 };
    ::setsockopt (socket, SOL_SOCKET, SO_LINGER, &abort, sizeof (abort));
}

bool connectToLoopback (int port, int milliseconds, int& socket)
{
    socket = ::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const auto address = loopback (port);
    // A non-blocking connect usually returns at once while still in progress; the socket turns
    // writable when the attempt is over.
    if (::connect (socket, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0)
        return true;
    return waitFor (socket, POLLOUT, milliseconds);
}

long send (int socket, const void* data, std::size_t length, bool& wouldBlock)
{
    const auto sent = ::send (socket, data, length, MSG_NOSIGNAL);
    // An interrupted call counts as wouldBlock too, since nothing was sent and the same bytes can
    // be tried again.
    wouldBlock = sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    return static_cast<long> (sent);
}

Received receiveWithin (int socket, void* data, std::size_t length, int milliseconds, long& count)
{
    // Cleared first, so every result other than bytes leaves a count of 0.
    count = 0;
    pollfd waiting { socket, POLLIN, 0 };
    const int ready = ::poll (&waiting, 1, milliseconds);
    if (ready == 0)
        return Received::timedOut;
    if (ready < 0)
        return errno == EINTR ? Received::interrupted : Received::failed;

    const auto received = ::recv (socket, data, length, 0);
    // Zero is the orderly end of the stream and is reported as bytes with a count of 0, apart from
    // a reset.
    if (received >= 0)
    {
        count = static_cast<long> (received);
        return Received::bytes;
    }
    return errno == ECONNRESET ? Received::reset : Received::failed;
}

bool isNonBlocking (int socket)
{
    // Non-blocking is a status flag read with F_GETFL; close-on-exec, tested below, is a
    // descriptor flag read with F_GETFD.
    return (::fcntl (socket, F_GETFL) & O_NONBLOCK) != 0;
}

bool isInherited (int socket)
{
    return (::fcntl (socket, F_GETFD) & FD_CLOEXEC) == 0;
}

bool hasNoDelay (int socket)
{
    int noDelay = 0;
    socklen_t length = sizeof (noDelay);
    return ::getsockopt (socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length) == 0 && noDelay != 0;
}
// The call returns the handler it replaces, which the destructor installs again.
ScopedDefaultBrokenPipe::ScopedDefaultBrokenPipe() : previous (std::signal (SIGPIPE, SIG_DFL)) {}

ScopedDefaultBrokenPipe::~ScopedDefaultBrokenPipe()
{
    std::signal (SIGPIPE, previous);
}

ScopedLowDescriptorsTaken::ScopedLowDescriptorsTaken (int below)
{
    rlimit limit {};
    ::getrlimit (RLIMIT_NOFILE, &limit);
    // The 100 spare descriptors leave room for the test's own sockets: for 1024 the hard limit
    // must be at least 1124.
    if (limit.rlim_max < (rlim_t) below + 100)
    {
        reason = "the descriptor limit is too low";
        return;
    }
    // Stays -1 when the constructor gave up earlier, which tells the destructor to leave the limit
    // alone.
    previousLimit = (long) limit.rlim_cur;
    limit.rlim_cur = std::max<rlim_t> (limit.rlim_cur, (rlim_t) below + 100);
    if (::setrlimit (RLIMIT_NOFILE, &limit) != 0)
    {
        reason = "the descriptor limit cannot be raised";
        return;
    }

    // Each open gets the lowest free number, so gaps are filled too. With 0 to 2 in use and below
    // at 1024, it takes 3 to 1023 and stops after getting 1024. A failed open gives -1, which also
    // ends the loop and is reported below.
    while (taken.empty() || (taken.back() >= 0 && taken.back() < below))
        taken.push_back (::open ("/dev/null", O_RDONLY | O_CLOEXEC));
    if (taken.back() < below)
        reason = "no descriptor above " + std::to_string (below) + " could be taken";
}

ScopedLowDescriptorsTaken::~ScopedLowDescriptorsTaken()
{
    for (int fd : taken)
        if (fd >= 0)
            ::close (fd);
    if (previousLimit >= 0)
    {
        rlimit limit {};
        ::getrlimit (RLIMIT_NOFILE, &limit);
        // The limits are read again so that only the soft one changes back.
        limit.rlim_cur = (rlim_t) previousLimit;
        ::setrlimit (RLIMIT_NOFILE, &limit);
    }
}
} // namespace pemo::test::sockets
