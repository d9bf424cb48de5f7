#include "TcpConnect.h"

#include "HttpResponse.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace pemo::net
{
namespace
{
std::vector<ResolvedAddress> copyAddresses (const addrinfo* list)
{
    std::vector<ResolvedAddress> addresses;
    for (auto* entry = list; entry != nullptr; entry = entry->ai_next)
    {
        if (entry->ai_addr == nullptr || entry->ai_addrlen > sizeof (sockaddr_storage))
            continue;

        ResolvedAddress address;
        address.family = entry->ai_family;
        address.socketType = entry->ai_socktype;
        address.protocol = entry->ai_protocol;
        address.length = entry->ai_addrlen;
        std::memcpy (&address.address, entry->ai_addr, entry->ai_addrlen);
        addresses.push_back (address);
    }
    return addresses;
}

addrinfo streamHints (int flags)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = flags;
    return hints;
}

// One asynchronous lookup. glibc writes into it from its own thread until the lookup ends, so
// a lookup that is given up while glibc still runs it must stay alive until then.
struct Lookup
{
    std::string host, port;
    addrinfo hints = streamHints (0);
    gaicb request {};

    ~Lookup()
    {
        if (request.ar_result != nullptr)
            freeaddrinfo (request.ar_result);
    }
};

// Lookups given up while still running; freed by a later lookup once glibc is done with them.
// Never destroyed: glibc may still be writing into them when the process exits.
class AbandonedLookups
{
public:
    static AbandonedLookups& get()
    {
        static auto* lookups = new AbandonedLookups();
        return *lookups;
    }

    void keep (std::unique_ptr<Lookup> lookup)
    {
        const std::scoped_lock lock (mutex);
        lookups.push_back (std::move (lookup));
    }

    void freeFinished()
    {
        const std::scoped_lock lock (mutex);
        std::erase_if (lookups, [] (const auto& lookup) { return gai_error (&lookup->request) != EAI_INPROGRESS; });
    }

private:
    std::mutex mutex;
    std::vector<std::unique_ptr<Lookup>> lookups;
};

void giveUp (std::unique_ptr<Lookup> lookup)
{
    // A lookup glibc has not started is dropped from its queue; a running one cannot be stopped.
    if (gai_cancel (&lookup->request) == EAI_NOTCANCELED)
        AbandonedLookups::get().keep (std::move (lookup));
}

// Waits for a non-blocking connect on fd. False gives up this address.
bool finishConnect (int fd, Clock::time_point deadline, const std::function<bool()>& isCancelled, bool& timedOut)
{
    while (true)
    {
        if (pollCancelled (isCancelled))
            return false;

        if (Clock::now() >= deadline)
        {
            timedOut = true;
            return false;
        }

        pollfd waiting { fd, POLLOUT, 0 };
        const int ready = ::poll (&waiting, 1, sliceUntil (deadline));
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0)
            continue;

        int error = 0;
        socklen_t length = sizeof (error);
        if (::getsockopt (fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return false;
        return error == 0;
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
    return host.size() == reserved.size() || host[host.size() - reserved.size() - 1] == '.';
}

// A non-blocking socket for address. TLS sends its handshake messages as separate small writes:
// with Nagle's algorithm each one after the first would wait for the peer's delayed
// acknowledgement, some 40 ms a time.
int openSocket (const ResolvedAddress& address)
{
    const int fd = ::socket (address.family, address.socketType | SOCK_NONBLOCK | SOCK_CLOEXEC, address.protocol);
    if (fd >= 0)
    {
        const int noDelay = 1;
        ::setsockopt (fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof (noDelay));
    }
    return fd;
}

bool connectAddress (int fd, const ResolvedAddress& address, Clock::time_point deadline,
                     const std::function<bool()>& isCancelled, bool& timedOut)
{
    if (::connect (fd, reinterpret_cast<const sockaddr*> (&address.address), address.length) == 0)
        return true;

    if (errno != EINPROGRESS && errno != EINTR)
        return false;

    return finishConnect (fd, deadline, isCancelled, timedOut);
}
} // namespace

Resolution resolveWithSystem (const std::string& host,
                              const std::string& port,
                              Clock::time_point deadline,
                              const std::function<bool()>& isCancelled)
{
    AbandonedLookups::get().freeFinished();

    // A numeric address needs no lookup and resolves at once.
    {
        const auto hints = streamHints (AI_NUMERICHOST);
        addrinfo* list = nullptr;
        if (getaddrinfo (host.c_str(), port.c_str(), &hints, &list) == 0)
        {
            Resolution resolution { Resolution::resolved, copyAddresses (list) };
            freeaddrinfo (list);
            if (resolution.addresses.empty())
                resolution.status = Resolution::failed;
            return resolution;
        }
    }

    auto lookup = std::make_unique<Lookup>();
    lookup->host = host;
    lookup->port = port;
    lookup->request.ar_name = lookup->host.c_str();
    lookup->request.ar_service = lookup->port.c_str();
    lookup->request.ar_request = &lookup->hints;

    gaicb* requests[] = { &lookup->request };
    if (getaddrinfo_a (GAI_NOWAIT, requests, 1, nullptr) != 0)
        return {};

    while (gai_error (&lookup->request) == EAI_INPROGRESS)
    {
        if (pollCancelled (isCancelled))
        {
            giveUp (std::move (lookup));
            return { Resolution::cancelled, {} };
        }

        if (Clock::now() >= deadline)
        {
            giveUp (std::move (lookup));
            return { Resolution::timedOut, {} };
        }

        const auto slice = std::chrono::milliseconds (sliceUntil (deadline));
        const timespec wait { 0, static_cast<long> (std::chrono::nanoseconds (slice).count()) };
        gai_suspend (requests, 1, &wait);
    }

    if (gai_error (&lookup->request) != 0)
        return {};

    Resolution resolution { Resolution::resolved, copyAddresses (lookup->request.ar_result) };
    if (resolution.addresses.empty())
        resolution.status = Resolution::failed;
    return resolution;
}

int connectTcp (mbedtls_net_context& context,
                const std::string& host,
                const std::string& port,
                int timeoutMilliseconds,
                const std::function<bool()>& isCancelled,
                const Resolver& resolver)
{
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
    if (resolution.addresses.empty())
        return resolveFailed;

    bool timedOut = false;
    for (const auto& address : resolution.addresses)
    {
        const int fd = openSocket (address);
        if (fd < 0)
            continue;

        if (connectAddress (fd, address, deadline, isCancelled, timedOut))
        {
            context.fd = fd;
            return connected;
        }

        ::close (fd);
    }

    if (pollCancelled (isCancelled))
        return connectAborted;
    return timedOut ? connectTimedOut : connectRefused;
}
} // namespace pemo::net
