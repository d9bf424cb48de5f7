// The system resolver on Windows. getaddrinfo blocks and cannot be stopped, so it runs on a
// thread of its own that the caller can abandon at the deadline or on cancellation. The thread
// holds a reference to the module while it runs and drops it as it ends
// (FreeLibraryAndExitThread), so a host that unloads the plug-in meanwhile never has a thread
// return into unloaded code.
#include "AddressList.h"
#include "TcpConnect.h"
#include "WinsockStart.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <condition_variable>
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

Resolution resolutionOf (const addrinfo* list)
{
    Resolution resolution { Resolution::resolved, copyAddresses (list) };
    if (resolution.addresses.empty())
        resolution.status = Resolution::failed;
    return resolution;
}

// Shared by the caller and the lookup thread; whichever lets go last frees it.
struct Lookup
{
    std::string host, port;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    Resolution resolution;
};

DWORD WINAPI runLookup (void* parameter)
{
    HMODULE module = nullptr;
    GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR> (&runLookup), &module);
    {
        std::shared_ptr<Lookup> lookup { std::move (*static_cast<std::shared_ptr<Lookup>*> (parameter)) };
        delete static_cast<std::shared_ptr<Lookup>*> (parameter);

        const auto hints = streamHints (0);
        addrinfo* list = nullptr;
        Resolution resolution;
        if (getaddrinfo (lookup->host.c_str(), lookup->port.c_str(), &hints, &list) == 0)
        {
            resolution = resolutionOf (list);
            freeaddrinfo (list);
        }

        const std::scoped_lock lock (lookup->mutex);
        lookup->resolution = std::move (resolution);
        lookup->done = true;
        lookup->finished.notify_all();
    }
    if (module != nullptr)
        FreeLibraryAndExitThread (module, 0);
    return 0;
}
} // namespace

Resolution resolveWithSystem (const std::string& host,
                              const std::string& port,
                              Clock::time_point deadline,
                              const std::function<bool()>& isCancelled)
{
    startWinsock();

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

    auto lookup = std::make_shared<Lookup>();
    lookup->host = host;
    lookup->port = port;

    auto* handedOver = new std::shared_ptr<Lookup> (lookup);
    const HANDLE thread = CreateThread (nullptr, 0, runLookup, handedOver, 0, nullptr);
    if (thread == nullptr)
    {
        delete handedOver;
        return {};
    }
    CloseHandle (thread);

    std::unique_lock lock (lookup->mutex);
    while (! lookup->done)
    {
        if (pollCancelled (isCancelled))
            return { Resolution::cancelled, {} };
        if (Clock::now() >= deadline)
            return { Resolution::timedOut, {} };
        lookup->finished.wait_for (lock, std::chrono::milliseconds (sliceUntil (deadline)));
    }
    return std::move (lookup->resolution);
}
} // namespace pemo::net
