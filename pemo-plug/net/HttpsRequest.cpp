/*
 * Carries out one HTTPS exchange from start to finish on the calling thread. The request is
 * checked and its URL parsed, trust anchors are loaded, a TCP connection is made, and mbedTLS then
 * runs the handshake, the write and the read through a SocketTransport. These three loops share
 * one deadline and one cancellation test, both kept in the transport and consulted by stopReason.
 * The bytes gathered until the stream ends go to parseHttpResponse, and each failure on the way
 * returns early with a text, leaving the cleanup to TlsSession's destructor.
 */
#include "Https.h"

#include "HttpResponse.h"
#include "MbedTlsThreading.h"
#include "SocketTransport.h"
#include "TcpConnect.h"
#include "TrustAnchors.h"
#include "Url.h"
#include "Waiting.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509.h>
#include <psa/crypto.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <mutex>

namespace pemo::net
{
namespace
{
// The longest single wait for incoming bytes. When it runs out mbedTLS returns a timeout code,
// which gives the loops below a chance to test for cancellation and the deadline before they try
// again.
constexpr std::uint32_t receiveTimeoutMs = 250;

// mbedTLS gets the platform's locks when the module loads, before any request can run.
[[maybe_unused]] const bool threadingInstalled = (installMbedTlsThreading(), true);

bool initialisePsaCrypto()
{
    // psa_crypto_init is not safe to race in this mbedTLS release.
    static std::once_flag once;
    // The outcome is kept for the life of the process, so after a failed first try every later
    // request fails too. Threads that arrive during the first call wait in call_once and then read
    // the finished status.
    static psa_status_t status = PSA_ERROR_BAD_STATE;
    std::call_once (once, [] { status = psa_crypto_init(); });
    return status == PSA_SUCCESS;
}

// CR, LF or NUL would let a caller's text end a line early and smuggle in headers or a
// second request.
bool isLineSafe (const std::string& text)
{
    // The length of 3 is needed: without it the view would stop at the NUL and leave that
    // character out of the search.
    return text.find_first_of (std::string_view ("\r\n\0", 3)) == std::string::npos;
}

// The body is not tested, because it follows the blank line that ends the headers, where these
// bytes are ordinary data.
bool isRequestSafe (const Request& request)
{
    if (! isLineSafe (request.method) || ! isLineSafe (request.url))
        return false;

    return std::all_of (request.headers.begin(), request.headers.end(), [] (const auto& header)
    {
        return isLineSafe (header.first) && isLineSafe (header.second);
    });
}

// Pastes the caller's texts in unescaped, so it may run only after isRequestSafe has accepted the
// request.
std::string buildRequestText (const Request& request, const ParsedUrl& url)
{
    const bool isPost = request.method == "POST";

    std::string text = request.method + " " + url.path + " HTTP/1.1\r\n";
    text += "Host: " + url.host + "\r\n";

    bool hasContentLength = false;
    for (const auto& [name, value] : request.headers)
    {
        text += name + ": " + value + "\r\n";
        hasContentLength = hasContentLength || equalsIgnoreCase (name, "Content-Length");
    }

    // A caller's own Content-Length, in any letter case, is sent as given and not doubled.
    // Otherwise a POST with the body "a=1" gets 3, and an empty one gets 0.
    if (isPost && ! hasContentLength)
        text += "Content-Length: " + std::to_string (request.body.size()) + "\r\n";

    // The read loop finds the end of the response by the stream closing, so a server that kept the
    // connection open would hold it until the deadline.
    text += "Connection: close\r\n\r\n";

    if (isPost)
        text += request.body;

    return text;
}

// mbedTLS error codes are negative, so the code is negated before it is printed in hex: -30592
// becomes "-0x7780".
std::string handshakeFailure (int code)
{
    char hex[16];
    std::snprintf (hex, sizeof (hex), "-0x%04x", static_cast<unsigned> (-code));
    return "TLS handshake failed (" + std::string (hex) + ")";
}

std::chrono::milliseconds secondsToMilliseconds (int seconds)
{
    // Widened before the multiplication, which could overflow an int; a negative setting counts as
    // 0.
    return std::chrono::milliseconds (static_cast<long long> (std::max (seconds, 0)) * 1000);
}

// The mbedTLS objects of one exchange; the transport they refer to must outlive them.
struct TlsSession
{
    mbedtls_net_context net;
    mbedtls_ssl_context ssl;
    mbedtls_ssl_config config;
    mbedtls_x509_crt chain;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context random;

    // Every object is initialised before any step that can fail, so the destructor may free them
    // all however far the exchange got.
    TlsSession()
    {
        mbedtls_net_init (&net);
        mbedtls_ssl_init (&ssl);
        mbedtls_ssl_config_init (&config);
        mbedtls_x509_crt_init (&chain);
        mbedtls_entropy_init (&entropy);
        mbedtls_ctr_drbg_init (&random);
    }

    ~TlsSession()
    {
        // Sends the close-notify alert only after a completed handshake; never waits past the
        // exchange's deadline.
        mbedtls_ssl_close_notify (&ssl);
        // Closes the socket, so it must come after the close-notify, which is still sent over it.
        mbedtls_net_free (&net);
        mbedtls_ssl_free (&ssl);
        mbedtls_ssl_config_free (&config);
        mbedtls_x509_crt_free (&chain);
        // The generator refers to the entropy source it was seeded from, so it goes first.
        mbedtls_ctr_drbg_free (&random);
        mbedtls_entropy_free (&entropy);
    }

    // A copy would free the same mbedTLS memory and close the same socket a second time.
    TlsSession (const TlsSession&) = delete;
    TlsSession& operator= (const TlsSession&) = delete;
};

std::string connectFailure (int result, const ParsedUrl& url, int connectTimeoutSeconds)
{
    switch (result)
    {
        case resolveFailed:
            return "could not resolve host: " + url.host + " (DNS failure or no network)";
        case connectRefused:
            return "connection refused: " + url.host + ":" + url.port;
        case connectTimedOut:
            return "connect timed out after " + std::to_string (connectTimeoutSeconds) + "s: " + url.host + ":" + url.port
                 + " (no route, or a firewall/proxy is dropping the connection)";
        default:
            return "aborted";
    }
}

// These codes mean that the call has not finished yet, not that it failed; the same call is to be
// repeated.
bool isRetry (int code)
{
    return code == MBEDTLS_ERR_SSL_WANT_READ || code == MBEDTLS_ERR_SSL_WANT_WRITE || code == MBEDTLS_ERR_SSL_TIMEOUT;
}

// The reason to stop waiting, or an empty text to go on.
std::string stopReason (const SocketTransport& transport, const char* timedOutText)
{
    // Tested before the clock, so an exchange that is both cancelled and late reports "aborted".
    if (pollCancelled (*transport.isCancelled))
        return "aborted";
    if (Clock::now() >= transport.deadline)
        return timedOutText;
    return {};
}
} // namespace

Response makeErrorResponse (std::string error)
{
    Response response;
    response.error = std::move (error);
    return response;
}

Response request (const Request& request, const TlsConfig& config)
{
    if (! initialisePsaCrypto())
        return makeErrorResponse ("psa_crypto_init failed");

    if (! isRequestSafe (request))
        return makeErrorResponse ("invalid request: CR, LF or NUL in the method, URL or a header");

    const auto parsedUrl = parseUrl (request.url);
    if (! parsedUrl)
        return makeErrorResponse ("invalid URL: port must be 1 to 65535");
    const auto& url = *parsedUrl;
    if (url.host.empty())
        return makeErrorResponse ("invalid URL: no host");

    // Declared before the session and therefore destroyed after it: the session's destructor still
    // sends its close-notify through this transport.
    SocketTransport transport;
    transport.isCancelled = &config.isCancelled;
    TlsSession session;

    // Done before connecting, so a problem with the certificates is reported without any
    // connection being made. Without verification the chain stays empty.
    if (config.verifyPeer)
        if (auto error = loadTrustAnchors (session.chain, config); ! error.empty())
            return makeErrorResponse (std::move (error));

    if (pollCancelled (config.isCancelled))
        return makeErrorResponse ("aborted");

    // Held to the int that connectTcp takes: 3,000,000 seconds would be 3,000,000,000 ms and is
    // cut to INT_MAX, 2,147,483,647.
    const int connectMs = static_cast<int> (std::min<long long> (secondsToMilliseconds (config.connectTimeoutSeconds).count(), INT_MAX));
    if (const int result = connectTcp (session.net, url.host, url.port, connectMs, config.isCancelled); result != connected)
        return makeErrorResponse (connectFailure (result, url, config.connectTimeoutSeconds));
    // Only a copy of the descriptor; session.net still owns the socket and closes it.
    transport.fd = session.net.fd;

    if (mbedtls_ssl_config_defaults (&session.config, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM,
                                     MBEDTLS_SSL_PRESET_DEFAULT) != 0)
        return makeErrorResponse ("ssl_config_defaults failed");

    // No protocol below TLS 1.2, and the peer's certificate and name are checked unless a test
    // turned verification off.
    mbedtls_ssl_conf_min_version (&session.config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
    mbedtls_ssl_conf_authmode (&session.config, config.verifyPeer ? MBEDTLS_SSL_VERIFY_REQUIRED : MBEDTLS_SSL_VERIFY_NONE);
    mbedtls_ssl_conf_ca_chain (&session.config, &session.chain, nullptr);
    mbedtls_ssl_conf_read_timeout (&session.config, receiveTimeoutMs);

    // This mbedTLS release takes the handshake's randomness from a generator of its own.
    if (mbedtls_ctr_drbg_seed (&session.random, mbedtls_entropy_func, &session.entropy, nullptr, 0) != 0)
        return makeErrorResponse ("random generator seeding failed");
    mbedtls_ssl_conf_rng (&session.config, mbedtls_ctr_drbg_random, &session.random);

    if (mbedtls_ssl_setup (&session.ssl, &session.config) != 0)
        return makeErrorResponse ("ssl_setup failed");
    // The name is sent to the server in the handshake and is also the one its certificate is
    // checked against.
    if (mbedtls_ssl_set_hostname (&session.ssl, url.host.c_str()) != 0)
        return makeErrorResponse ("set_hostname failed");

    // The plain receive callback is null because the last one, which takes a timeout, is used in
    // its place; the read timeout set above applies only to that kind.
    mbedtls_ssl_set_bio (&session.ssl, &transport, SocketTransport::send, nullptr, SocketTransport::receive);

    // Set once, after connecting, and never extended, so a slow handshake leaves less time for the
    // response. With 0 or fewer seconds the first stopReason test already ends the exchange.
    transport.deadline = Clock::now() + std::chrono::seconds (std::max (config.timeoutSeconds, 0));

    while (true)
    {
        const int result = mbedtls_ssl_handshake (&session.ssl);
        if (result == 0)
            break;

        if (isRetry (result))
        {
            if (auto reason = stopReason (transport, "TLS handshake timed out"); ! reason.empty())
                return makeErrorResponse (std::move (reason));
            continue;
        }

        if (result == MBEDTLS_ERR_X509_CERT_VERIFY_FAILED)
            return makeErrorResponse ("TLS certificate verification failed for " + url.host
                                      + " (a proxy or security product may be intercepting HTTPS)");

        return makeErrorResponse (handshakeFailure (result));
    }

    const auto text = buildRequestText (request, url);
    // One call may take only part of the text: if 16384 of 20000 bytes go out first, the next call
    // offers the remaining 3616. On a retry the offset stays put, since mbedTLS expects the same
    // arguments again.
    for (std::size_t offset = 0; offset < text.size();)
    {
        const auto* data = reinterpret_cast<const unsigned char*> (text.data()) + offset;
        const int result = mbedtls_ssl_write (&session.ssl, data, text.size() - offset);

        if (isRetry (result))
        {
            if (auto reason = stopReason (transport, "response timed out"); ! reason.empty())
                return makeErrorResponse (std::move (reason));
            continue;
        }

        // Zero counts as a failure too, as the offset would never advance.
        if (result < 1)
            return makeErrorResponse ("TLS write failed");

        offset += static_cast<std::size_t> (result);
    }

    std::string raw;
    std::array<unsigned char, 4096> scratch;
    while (true)
    {
        const int result = mbedtls_ssl_read (&session.ssl, scratch.data(), scratch.size());

        if (result == 0 || result == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY || result == MBEDTLS_ERR_NET_CONN_RESET)
            break;

        if (result > 0)
        {
            raw.append (reinterpret_cast<const char*> (scratch.data()), static_cast<std::size_t> (result));
            // Tested after each append, so raw outgrows the limit by at most one scratch buffer,
            // 4096 bytes, before it is refused; exactly 8 MiB is still accepted.
            if (raw.size() > maxResponseBytes)
                return makeErrorResponse ("response exceeded size limit");
        }
        else if (! isRetry (result))
        {
            return makeErrorResponse ("TLS read failed");
        }

        // Also after data: a server that trickles bytes must not outlast the deadline.
        if (auto reason = stopReason (transport, "response timed out"); ! reason.empty())
            return makeErrorResponse (std::move (reason));
    }

    // Filled in place by the parser. If parsing fails, whatever status or body it had stored is
    // dropped, because the error response is built afresh.
    Response response;
    if (! parseHttpResponse (raw, response.status, response.body))
        return makeErrorResponse ("malformed HTTP response");

    response.succeeded = true;
    return response;
}
} // namespace pemo::net
