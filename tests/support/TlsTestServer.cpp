/*
 * Runs TLS servers for tests on loopback, one thread each. startTlsServer puts a TLS layer around
 * LoopbackServer: the run loop accepts a socket, serve does the handshake on it and passes a
 * ServerConnection to the test's handler, and the loop closes the socket afterwards. mbedTLS
 * reaches the socket through two callbacks. One stopping flag runs through all of it, and waits
 * are short so that the destructor's join can return soon. UnansweredListener stands apart and
 * only fills an accept queue.
 */
#include "TlsTestServer.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include "TestSockets.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace pemo::test
{

//==============================================================================
LoopbackServer::LoopbackServer (Handler handlerToUse) : handler (std::move (handlerToUse))
{
    // The socket listens and the port is known before the thread starts, so a client may connect
    // as soon as the constructor returns.
    listener = sockets::listenOnLoopback (16, listeningPort);
    thread = std::thread ([this] { run(); });
}

// The thread uses the listener until it ends, so the close comes after the join. A handler that
// ignores stopping holds the destructor up until it returns.
LoopbackServer::~LoopbackServer()
{
    stopping = true;
    thread.join();
    sockets::close (listener);
}

std::string LoopbackServer::url (std::string_view path) const
{
    return "https://localhost:" + std::to_string (listeningPort) + std::string (path);
}

void LoopbackServer::run()
{
    while (! stopping)
    {
        // The 20 ms limit bounds how long an idle server takes to see stopping. Further clients
        // wait in the listen queue while a handler runs.
        const int fd = sockets::acceptWithin (listener, 20);
        if (fd < 0)
            continue;

        // The server never holds back its small handshake records, so the timing of an exchange
        // shows the client's own waits alone.
        sockets::setNoDelay (fd);

        handler (fd, stopping);
        sockets::close (fd);
    }
}

bool sleepUnlessStopping (const std::atomic<bool>& stopping, int milliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    while (std::chrono::steady_clock::now() < until)
    {
        if (stopping)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return ! stopping;
}

//==============================================================================
UnansweredListener::UnansweredListener()
{
    listener = sockets::listenOnLoopback (0, listeningPort);

    // Connect until one connect no longer completes: from then on the queue is full.
    for (int i = 0; i < 64; ++i)
    {
        int socket = -1;
        const bool completed = sockets::connectToLoopback (listeningPort, 200, socket);
        queued.push_back (socket);
        if (! completed)
            return;
    }

    // A constructor that throws gets no destructor call, so the sockets are closed here.
    for (int fd : queued)
        sockets::close (fd);
    sockets::close (listener);
    throw std::runtime_error ("test server: the accept queue never filled");
}

UnansweredListener::~UnansweredListener()
{
    for (int fd : queued)
        sockets::close (fd);
    sockets::close (listener);
}

//==============================================================================
namespace
{
struct ServerSocket
{
    int fd;
    const std::atomic<bool>& stopping;
};

// The server side sends without SIGPIPE and never waits long for a client that went away.
int serverSend (void* context, const unsigned char* data, std::size_t length)
{
    auto& socket = *static_cast<ServerSocket*> (context);
    bool wouldBlock = false;
    const auto sent = sockets::send (socket.fd, data, length, wouldBlock);
    if (sent >= 0)
        return static_cast<int> (sent);
    return wouldBlock ? MBEDTLS_ERR_SSL_WANT_WRITE : MBEDTLS_ERR_NET_SEND_FAILED;
}

// timeoutMs is the read time-out from the configuration. A count of 0 goes back as 0, which
// mbedTLS takes as the end of the connection.
int serverReceive (void* context, unsigned char* data, std::size_t length, std::uint32_t timeoutMs)
{
    auto& socket = *static_cast<ServerSocket*> (context);
    long count = 0;
    switch (sockets::receiveWithin (socket.fd, data, length, static_cast<int> (timeoutMs), count))
    {
        case sockets::Received::bytes:       return static_cast<int> (count);
        case sockets::Received::timedOut:    return MBEDTLS_ERR_SSL_TIMEOUT;
        case sockets::Received::interrupted: return MBEDTLS_ERR_SSL_WANT_READ;
        case sockets::Received::reset:       return MBEDTLS_ERR_NET_CONN_RESET;
        case sockets::Received::failed:      break;
    }
    return MBEDTLS_ERR_NET_RECV_FAILED;
}

// Time-outs count as retries, so a quiet client does not end a read; the loops wake up, look at
// stopping and try again.
bool isRetry (int code)
{
    return code == MBEDTLS_ERR_SSL_WANT_READ || code == MBEDTLS_ERR_SSL_WANT_WRITE || code == MBEDTLS_ERR_SSL_TIMEOUT;
}

class ServerConnection final : public TlsConnection
{
public:
    ServerConnection (mbedtls_ssl_context& sslToUse, ServerSocket& socketToUse) : ssl (sslToUse), socket (socketToUse) {}

    // Returns what has arrived when the client closes, a read fails or the server stops, so the
    // text may be cut short or empty.
    std::string readRequest() override
    {
        std::string request;
        std::size_t wanted = std::string::npos;
        unsigned char buffer[4096];

        while (! stopping() && request.size() < wanted)
        {
            const int result = mbedtls_ssl_read (&ssl, buffer, sizeof (buffer));
            if (isRetry (result))
                continue;
            if (result <= 0)
                break;

            request.append (reinterpret_cast<const char*> (buffer), static_cast<std::size_t> (result));
            // A header block ending at offset 40 with Content-Length 10 gives wanted = 40 + 4 + 10
            // = 54. Only the first blank line sets it; one inside the body changes nothing.
            if (const auto end = request.find ("\r\n\r\n"); end != std::string::npos && wanted == std::string::npos)
                wanted = end + 4 + contentLength (request.substr (0, end));
        }
        return request;
    }

    bool write (std::string_view bytes) override
    {
        while (! bytes.empty())
        {
            if (stopping())
                return false;

            const int result = mbedtls_ssl_write (&ssl, reinterpret_cast<const unsigned char*> (bytes.data()), bytes.size());
            // mbedTLS wants an interrupted write repeated with the same data, so bytes moves on
            // only after a positive result, which may cover just part of it.
            if (isRetry (result))
                continue;
            if (result <= 0)
                return false;
            bytes.remove_prefix (static_cast<std::size_t> (result));
        }
        return true;
    }

    void closeWithoutNotify() override { notify = false; }

    void reset() override
    {
        // This only arms the socket; the reset goes out when the server loop closes it after the
        // handler has returned.
        sockets::setAbortiveClose (socket.fd);
        notify = false;
    }

    bool stopping() const override { return socket.stopping; }

    bool shouldNotify() const { return notify; }

private:
    // The leading line break keeps the name from matching inside another header, such as
    // X-Content-Length. strtoul skips the space after the colon; without either spelling the body
    // counts as empty.
    static std::size_t contentLength (const std::string& headers)
    {
        for (const char* name : { "\r\nContent-Length:", "\r\ncontent-length:" })
            if (const auto at = headers.find (name); at != std::string::npos)
                return static_cast<std::size_t> (std::strtoul (headers.c_str() + at + std::char_traits<char>::length (name), nullptr, 10));
        return 0;
    }

    mbedtls_ssl_context& ssl;
    ServerSocket& socket;
    bool notify = true;
};

// What every connection of one server shares: configuration, certificate, key and randomness.
struct TlsServerSetup
{
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_x509_crt certificate;
    mbedtls_pk_context key;
    mbedtls_ssl_config config;

    TlsServerSetup (const TestIdentity& identity, TlsServerOptions options)
    {
        mbedtls_entropy_init (&entropy);
        mbedtls_ctr_drbg_init (&drbg);
        mbedtls_x509_crt_init (&certificate);
        mbedtls_pk_init (&key);
        mbedtls_ssl_config_init (&config);

        const auto& cert = identity.certificatePem;
        const auto& keyPem = identity.keyPem;
        // The PEM parsers need the terminating null counted in the length, hence size() + 1.
        if (mbedtls_ctr_drbg_seed (&drbg, mbedtls_entropy_func, &entropy, nullptr, 0) != 0
            || mbedtls_x509_crt_parse (&certificate, reinterpret_cast<const unsigned char*> (cert.c_str()), cert.size() + 1) != 0
            || mbedtls_pk_parse_key (&key, reinterpret_cast<const unsigned char*> (keyPem.c_str()), keyPem.size() + 1, nullptr, 0) != 0
            || mbedtls_ssl_config_defaults (&config, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT) != 0
            || mbedtls_ssl_conf_own_cert (&config, &certificate, &key) != 0)
            throw std::runtime_error ("test server: TLS set-up failed");

        mbedtls_ssl_conf_rng (&config, mbedtls_ctr_drbg_random, &drbg);
        mbedtls_ssl_conf_read_timeout (&config, 50);
        if (options.tls10Only)
        {
            // Version 3.1 on the wire is TLS 1.0; the same minimum and maximum leave no other
            // choice.
            mbedtls_ssl_conf_min_version (&config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_1);
            mbedtls_ssl_conf_max_version (&config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_1);
        }
    }

    // Frees users before what they use: config points to the key, certificate and drbg, and the
    // drbg to the entropy.
    ~TlsServerSetup()
    {
        mbedtls_ssl_config_free (&config);
        mbedtls_pk_free (&key);
        mbedtls_x509_crt_free (&certificate);
        mbedtls_ctr_drbg_free (&drbg);
        mbedtls_entropy_free (&entropy);
    }

    void serve (int fd, const std::atomic<bool>& stopping, const TlsHandler& handler)
    {
        ServerSocket socket { fd, stopping };
        mbedtls_ssl_context ssl;
        mbedtls_ssl_init (&ssl);

        if (mbedtls_ssl_setup (&ssl, &config) == 0)
        {
            mbedtls_ssl_set_bio (&ssl, &socket, serverSend, nullptr, serverReceive);

            int result;
            // A client that connects and stays silent would otherwise hold the server's only
            // thread; after 5 s the handshake is given up.
            const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds (5);
            while (isRetry (result = mbedtls_ssl_handshake (&ssl)) && ! stopping && std::chrono::steady_clock::now() < giveUpAt)
                continue;

            if (result == 0)
            {
                ServerConnection connection (ssl, socket);
                handler (connection);
                if (connection.shouldNotify())
                    mbedtls_ssl_close_notify (&ssl);
            }
        }

        mbedtls_ssl_free (&ssl);
    }
};
} // namespace

std::unique_ptr<LoopbackServer> startTlsServer (const TestIdentity& identity, TlsHandler handler, TlsServerOptions options)
{
    // The setup is shared because std::function needs a copyable target, while the mbedTLS
    // structures point at each other and must keep their addresses. A bad certificate throws here,
    // before a port is opened.
    auto setup = std::make_shared<TlsServerSetup> (identity, options);
    return std::make_unique<LoopbackServer> ([setup, handler = std::move (handler)] (int fd, const std::atomic<bool>& stopping)
    {
        setup->serve (fd, stopping, handler);
    });
}

TlsHandler respondWith (std::string response)
{
    return [response = std::move (response)] (TlsConnection& connection)
    {
        // Taking in the request first matters: closing a socket with unread bytes can reset the
        // connection and lose the answer.
        connection.readRequest();
        connection.write (response);
    };
}
} // namespace pemo::test
