#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pemo::test
{
// A certificate and its private key, both PEM.
struct TestIdentity
{
    std::string certificatePem;
    std::string keyPem;
};

// Made once per test process with mbedTLS; nothing is checked in. Every server certificate is
// for "localhost" unless its name says otherwise.
struct TestCertificates
{
    TestIdentity authority;     // the test CA
    std::string caBundlePath;   // a file holding the test CA alone
    TestIdentity localhost;     // signed by the test CA
    TestIdentity wrongHost;     // signed by the test CA, for "wrong-host.invalid"
    TestIdentity expired;       // signed by the test CA, expired in 2021
    TestIdentity selfSigned;    // not signed by the test CA
};

const TestCertificates& testCertificates();

// A TCP listener on 127.0.0.1 with one thread that accepts connections one after another and
// hands each to the handler. The destructor raises `stopping` and joins the thread.
class LoopbackServer
{
public:
    using Handler = std::function<void (int fd, const std::atomic<bool>& stopping)>;

    explicit LoopbackServer (Handler handler);
    ~LoopbackServer();

    int port() const { return listeningPort; }
    std::string url (std::string_view path = "/") const;

private:
    void run();

    Handler handler;
    int listener = -1;
    int listeningPort = 0;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

// A loopback listener that never accepts and whose accept queue is full, so that a connect to
// it neither completes nor fails: the kernel drops the SYNs.
class UnansweredListener
{
public:
    UnansweredListener();
    ~UnansweredListener();

    int port() const { return listeningPort; }

    UnansweredListener (const UnansweredListener&) = delete;
    UnansweredListener& operator= (const UnansweredListener&) = delete;

private:
    int listener = -1;
    int listeningPort = 0;
    std::vector<int> queued;
};

// One accepted TLS connection, after its handshake.
class TlsConnection
{
public:
    virtual ~TlsConnection() = default;

    // The request as sent: the header block and, when it names a Content-Length, the body.
    virtual std::string readRequest() = 0;
    virtual bool write (std::string_view bytes) = 0;
    // The connection ends with a close-notify alert unless the handler chose one of these.
    virtual void closeWithoutNotify() = 0;
    virtual void reset() = 0;
    virtual bool stopping() const = 0;
};

struct TlsServerOptions
{
    bool tls10Only = false;
};

using TlsHandler = std::function<void (TlsConnection&)>;

std::unique_ptr<LoopbackServer> startTlsServer (const TestIdentity& identity, TlsHandler handler, TlsServerOptions options = {});

// A handler that reads the request and answers with response, then closes.
TlsHandler respondWith (std::string response);

// Sleeps in short steps; false once the server is stopping.
bool sleepUnlessStopping (const std::atomic<bool>& stopping, int milliseconds);
} // namespace pemo::test
