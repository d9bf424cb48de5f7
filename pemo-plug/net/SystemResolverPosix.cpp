// The system resolver on Linux: glibc's asynchronous getaddrinfo_a, so that a lookup can be
// given up at the deadline or on cancellation.
#include "AddressList.h"
#include "TcpConnect.h"

#include <netdb.h>
#include <netinet/in.h>

#include <memory>
#include <mutex>

namespace pemo::net
{
namespace
{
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

Resolution resolutionOf (const addrinfo* list)
{
    Resolution resolution { Resolution::resolved, copyAddresses (list) };
    if (resolution.addresses.empty())
        resolution.status = Resolution::failed;
    return resolution;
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
            auto resolution = resolutionOf (list);
            freeaddrinfo (list);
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

    return resolutionOf (lookup->request.ar_result);
}
} // namespace pemo::net
