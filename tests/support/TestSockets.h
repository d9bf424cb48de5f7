#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The socket calls of the test servers, over POSIX sockets or Winsock (one implementation file
// each). Sockets are ints, as in mbedTLS's network context.
namespace pemo::test::sockets
{
// A listener on 127.0.0.1 with the given backlog; its port goes into port. Throws when none
// could be made.
int listenOnLoopback (int backlog, int& port);

// The next connection within milliseconds, or -1.
int acceptWithin (int listener, int milliseconds);

void close (int socket);

// Small records go out at once.
void setNoDelay (int socket);

// A close that sends a reset instead of an orderly end.
void setAbortiveClose (int socket);

// A non-blocking connect to 127.0.0.1:port; true when it completed within milliseconds. The
// socket goes into socket either way.
bool connectToLoopback (int port, int milliseconds, int& socket);

// Non-blocking or not, a send that never raises a signal: bytes sent or -1; wouldBlock tells
// whether it failed only for want of room.
long send (int socket, const void* data, std::size_t length, bool& wouldBlock);

enum class Received { bytes, timedOut, interrupted, reset, failed };
// Waits up to milliseconds for bytes; count holds what came (0 at the end of the stream).
Received receiveWithin (int socket, void* data, std::size_t length, int milliseconds, long& count);

// What a resolver answers for 127.0.0.1:port: family, type, protocol and the sockaddr bytes.
struct LoopbackAddress
{
    int family = 0, socketType = 0, protocol = 0;
    unsigned char bytes[128] {};
    std::uint32_t length = 0;
};
LoopbackAddress loopbackAddress (int port);

// SIGPIPE at its default while it lives (POSIX; Winsock raises no signal).
class ScopedDefaultBrokenPipe
{
public:
    ScopedDefaultBrokenPipe();
    ~ScopedDefaultBrokenPipe();
    ScopedDefaultBrokenPipe (const ScopedDefaultBrokenPipe&) = delete;
    ScopedDefaultBrokenPipe& operator= (const ScopedDefaultBrokenPipe&) = delete;

private:
    void (*previous) (int) = nullptr;
};

// Takes every descriptor number below the given one while it lives, so that the next socket
// gets a higher number (POSIX select() cannot wait for descriptors from 1024 on). Winsock has no
// descriptor numbers: there it takes nothing and says why.
class ScopedLowDescriptorsTaken
{
public:
    explicit ScopedLowDescriptorsTaken (int below);
    ~ScopedLowDescriptorsTaken();
    ScopedLowDescriptorsTaken (const ScopedLowDescriptorsTaken&) = delete;
    ScopedLowDescriptorsTaken& operator= (const ScopedLowDescriptorsTaken&) = delete;

    bool ok() const { return reason.empty(); }
    const std::string& why() const { return reason; }

private:
    std::vector<int> taken;
    std::string reason;
    long previousLimit = -1;
};

// For checks of the client's sockets.
bool isNonBlocking (int socket);
bool isInherited (int socket);  // whether a child process would get it
bool hasNoDelay (int socket);
} // namespace pemo::test::sockets
