/*
 * Drives the HTTPS client through request() against servers on the loopback interface and checks
 * the bytes sent, the response returned and the exact error texts. A typical test starts a server
 * with a handler, sends one request with a TlsConfig that trusts the test CA, and looks at the
 * Response. Plain TCP servers stand in where the handshake must stall or where no connection may
 * arrive at all. The timing tests measure with a steady clock and leave slack for busy machines.
 * Handlers run beside the test's own thread, so whatever both touch is locked or atomic.
 */
#include "Https.h"
#include "TestEnvironment.h"
#include "TestSockets.h"
#include "TlsTestServer.h"
#include "WorkTime.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace pemo::net
{
namespace
{
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using pemo::test::LoopbackServer;
using pemo::test::TlsConnection;
using pemo::test::respondWith;
using pemo::test::sleepUnlessStopping;
using pemo::test::startTlsServer;
using pemo::test::testCertificates;

// All three kinds of bad certificate below must give this same text. The host in it is the one
// from the URL, not a name from the certificate.
const std::string verificationFailure =
    "TLS certificate verification failed for localhost (a proxy or security product may be intercepting HTTPS)";

// The base configuration for most tests: peer verification stays as TlsConfig sets it, and the
// test CA bundle is what lets the localhost certificate pass. The timeouts are short so that a
// hanging exchange fails within seconds; tests about time set their own.
TlsConfig trustingTestCa()
{
    TlsConfig config;
    config.caBundlePath = testCertificates().caBundlePath;
    config.connectTimeoutSeconds = 2;
    config.timeoutSeconds = 5;
    return config;
}

// Headers and body stay empty.
Request get (std::string url)
{
    return { "GET", std::move (url), {}, {} };
}

// Remembers every request the server saw.
struct RequestLog
{
    // Guards requests, which the server's handler fills while the test may be reading.
    std::mutex mutex;
    std::vector<std::string> requests;

    // The handler keeps a pointer to this log, so the log must outlive the server. The tests
    // declare it before the server, which is then destroyed first. The response is captured by
    // value and needs no such care.
    pemo::test::TlsHandler answering (std::string response)
    {
        return [this, response] (TlsConnection& connection)
        {
            auto request = connection.readRequest();
            {
                // The request is stored before the answer goes out, so it is already in the log
                // when request() returns successfully. The inner block releases the lock before
                // the write, which may take a while.
                const std::scoped_lock lock (mutex);
                requests.push_back (std::move (request));
            }
            connection.write (response);
        };
    }

    // Returns a copy made under the lock, so the caller can look through it while the handler goes
    // on adding.
    std::vector<std::string> seen()
    {
        const std::scoped_lock lock (mutex);
        return requests;
    }
};

// No Content-Length is sent; the body ends where the connection does.
std::string okResponse (std::string body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
}

TEST (HttpsRequest, VerifiedGetSendsExactlyTheRequestLineHostAndClose)
{
    RequestLog log;
    auto server = startTlsServer (testCertificates().localhost, log.answering (okResponse ("hello")));

    const auto response = request (get (server->url ("/api/versions/pemo-skiv/2026.10.120?x=1")), trustingTestCa());

    EXPECT_TRUE (response.succeeded) << response.error;
    EXPECT_EQ (response.status, 200);
    EXPECT_EQ (response.body, "hello");
    EXPECT_EQ (response.error, "");
    ASSERT_EQ (log.seen().size(), 1u);
    // The whole text is compared, so any header the client adds on its own would fail here.
    EXPECT_EQ (log.seen()[0], "GET /api/versions/pemo-skiv/2026.10.120?x=1 HTTP/1.1\r\n"
                              "Host: localhost\r\n"
                              "Connection: close\r\n\r\n");
}

TEST (HttpsRequest, SmallWritesAreNotHeldBackForAnAcknowledgement)
{
    // The client sends its last handshake records and the request as separate small writes.
    // With Nagle's algorithm on, each waits for the server's delayed acknowledgement: 40 ms or
    // more on Linux, in every exchange, however fast the machine. Without it an exchange over
    // loopback takes about 10 ms. So one exchange under 30 ms shows that nothing is held back;
    // on a busy machine it may take a few tries, which Nagle could never pass. The time is
    // counted without this thread's own wait for a CPU.
    auto server = startTlsServer (testCertificates().localhost, respondWith (okResponse ("quick")));

    // Starts far above any limit, so the loop runs at least once.
    double fastest = 1.0e9;
    // Under Wine an exchange costs a few milliseconds more, yet still less than one delay.
    const double limit = std::min (30.0 * pemo::test::timeAllowance(), 39.0);
    // Stops at the first exchange under the limit and gives up after 50. An allowance of 1 gives a
    // limit of 30 ms; an allowance of 1.5 would give 45 ms and is cut to 39, still under the 40 ms
    // delay the test has to detect.
    for (int i = 0; i < 50 && fastest >= limit; ++i)
    {
        Response response;
        // The response is declared outside the timed lambda, so its success can be checked without
        // adding to the time.
        fastest = std::min (fastest, pemo::test::millisecondsHeld ([&] { response = request (get (server->url()), trustingTestCa()); }));
        ASSERT_TRUE (response.succeeded) << response.error;
    }

    EXPECT_LT (fastest, limit);
}

// Only the exact method "POST" sends the body and gets a Content-Length. One supplied by the
// caller is recognised in any case and not added twice.
TEST (HttpsRequest, RequestTextsOnTheWire)
{
    struct Case
    {
        const char* name;
        Request request;
        std::string expected;
    };
    // The URLs are empty because each server's port is known only once it runs; the loop fills
    // them in.
    const Case cases[] = {
        { "POST gets its body and a Content-Length",
          { "POST", "", { { "X-One", "1" }, { "X-Two", "two words" } }, "body" },
          "POST /submit HTTP/1.1\r\nHost: localhost\r\nX-One: 1\r\nX-Two: two words\r\nContent-Length: 4\r\nConnection: close\r\n\r\nbody" },
        { "POST with its own Content-Length in any case",
          { "POST", "", { { "content-LENGTH", "4" } }, "body" },
          "POST /submit HTTP/1.1\r\nHost: localhost\r\ncontent-LENGTH: 4\r\nConnection: close\r\n\r\nbody" },
        { "PUT sends neither body nor Content-Length",
          { "PUT", "", {}, "body" },
          "PUT /submit HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n" },
        { "post in lower case is not POST",
          { "post", "", {}, "body" },
          "post /submit HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new log and server for each row keep the count of requests at one.
        RequestLog log;
        auto server = startTlsServer (testCertificates().localhost, log.answering (okResponse ("")));
        auto r = c.request;
        r.url = server->url ("/submit");

        EXPECT_TRUE (request (r, trustingTestCa()).succeeded);
        ASSERT_EQ (log.seen().size(), 1u);
        EXPECT_EQ (log.seen()[0], c.expected);
    }
}

TEST (HttpsRequest, AnyUrlRunsOverTls)
{
    auto server = startTlsServer (testCertificates().localhost, respondWith (okResponse ("tls")));
    const auto port = std::to_string (server->port());

    for (const auto& url : { "http://localhost:" + port, "localhost:" + port + "/x" })
    {
        SCOPED_TRACE (url);
        const auto response = request (get (url), trustingTestCa());
        EXPECT_TRUE (response.succeeded) << response.error;
        EXPECT_EQ (response.body, "tls");
    }
}

TEST (HttpsRequest, CertificatesThatDoNotVerify)
{
    const auto& certificates = testCertificates();
    // Each identity has a different flaw: the wrong host name, an expired date, or no signature
    // from the trusted CA.
    for (const auto* identity : { &certificates.wrongHost, &certificates.expired, &certificates.selfSigned })
    {
        auto server = startTlsServer (*identity, respondWith (okResponse ("secret")));
        const auto response = request (get (server->url()), trustingTestCa());
        EXPECT_FALSE (response.succeeded);
        // Status 0 and an empty body show that the server's answer never reached the caller.
        EXPECT_EQ (response.status, 0);
        EXPECT_EQ (response.body, "");
        EXPECT_EQ (response.error, verificationFailure);
    }
}

// The CA path names a file that does not exist. With verification on, the same path gives an
// error, as AlreadyCancelledConnectsNowhere shows; here it must not even be opened.
TEST (HttpsRequest, WithoutVerificationNothingIsLoadedOrChecked)
{
    auto server = startTlsServer (testCertificates().selfSigned, respondWith (okResponse ("unchecked")));
    TlsConfig config;
    config.verifyPeer = false;
    config.caBundlePath = "/nonexistent/ca.pem";

    const auto response = request (get (server->url()), config);
    EXPECT_TRUE (response.succeeded) << response.error;
    EXPECT_EQ (response.body, "unchecked");
}

TEST (HttpsRequest, RefusesTls10)
{
    pemo::test::TlsServerOptions options;
    options.tls10Only = true;
    auto server = startTlsServer (testCertificates().localhost, respondWith (okResponse ("old")), options);

    const auto response = request (get (server->url()), trustingTestCa());
    EXPECT_FALSE (response.succeeded);
    // rfind with position 0 tests for a prefix. The error number after it is left open, as it
    // comes from the TLS library.
    EXPECT_EQ (response.error.rfind ("TLS handshake failed (-0x", 0), 0u) << response.error;
}

// succeeded means that a complete HTTP response arrived, not that its status was good: a 500
// succeeds too, and callers must look at status themselves.
TEST (HttpsRequest, ResponsesThatAreNotFailures)
{
    struct Case
    {
        const char* name;
        std::string reply;
        int status;
        std::string body;
    };
    // In the chunked row, 5 bytes "hello" and 6 bytes " world" join to "hello world", although the
    // connection ends without a chunk of size 0.
    const Case cases[] = {
        { "chunked with an extension, without the last chunk",
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n6\r\n world\r\n", 200, "hello world" },
        { "a redirect is not followed", "HTTP/1.1 301 Moved\r\nLocation: https://elsewhere.invalid/\r\n\r\n", 301, "" },
        { "server error", "HTTP/1.1 500 Oops\r\n\r\nfail", 500, "fail" },
        { "interim responses before the final one",
          "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\nHTTP/1.1 200 OK\r\n\r\nfinal",
          200, "final" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto server = startTlsServer (testCertificates().localhost, respondWith (c.reply));
        const auto response = request (get (server->url()), trustingTestCa());
        EXPECT_TRUE (response.succeeded) << response.error;
        EXPECT_EQ (response.status, c.status);
        EXPECT_EQ (response.body, c.body);
    }
}

TEST (HttpsRequest, MalformedResponse)
{
    // The connection closes before the blank line that ends the headers, so there is no point at
    // which a body could start.
    auto server = startTlsServer (testCertificates().localhost, respondWith ("HTTP/1.1 200 OK\r\nno end of headers"));
    EXPECT_EQ (request (get (server->url()), trustingTestCa()).error, "malformed HTTP response");
}

TEST (HttpsRequest, SizeLimitIsEightMebibytes)
{
    const std::string head = "HTTP/1.1 200 OK\r\n\r\n";
    // The limit counts the headers as well. The head is 19 bytes, so the body gets 8388608 - 19 =
    // 8388589 bytes, and the whole response is exactly at the limit.
    const auto exactly = head + std::string (8 * 1024 * 1024 - head.size(), 'x');

    {
        auto server = startTlsServer (testCertificates().localhost, respondWith (exactly));
        const auto response = request (get (server->url()), trustingTestCa());
        EXPECT_TRUE (response.succeeded) << response.error;
        EXPECT_EQ (response.body.size(), exactly.size() - head.size());
    }
    {
        auto server = startTlsServer (testCertificates().localhost, respondWith (exactly + "x"));
        const auto response = request (get (server->url()), trustingTestCa());
        EXPECT_EQ (response.error, "response exceeded size limit");
        // Over the limit nothing is returned, not even the part that had already arrived.
        EXPECT_EQ (response.body, "");
    }
}

TEST (HttpsRequest, SilentServerTimesOutTheHandshake)
{
    // Accepts the connection but never sends a byte, so connecting succeeds and the handshake
    // waits. The sleep ends early when the server is stopped, so the test need not sit out the 10
    // s.
    LoopbackServer server ([] (int, const std::atomic<bool>& stopping) { sleepUnlessStopping (stopping, 10000); });

    // A timeout of 0 must expire at once; it does not mean waiting without a limit.
    for (const int seconds : { 0, 1 })
    {
        auto config = trustingTestCa();
        config.timeoutSeconds = seconds;
        const auto start = Clock::now();
        EXPECT_EQ (request (get (server.url()), config).error, "TLS handshake timed out");
        // The timeout, not the server's 10 s of silence (a busy machine may wake the thread late).
        const auto elapsed = Clock::now() - start;
        // The lower bound shows that the client really waited for its timeout and did not fail
        // early for some other reason.
        EXPECT_GE (elapsed, std::chrono::seconds (seconds));
        EXPECT_LT (elapsed, std::chrono::seconds (seconds) + 2s);
    }
}

TEST (HttpsRequest, TricklingHandshakeStillEndsOnTime)
{
    // A record header announcing 16 KiB, then one byte every 100 ms: every receive gets data.
    LoopbackServer server ([] (int fd, const std::atomic<bool>& stopping)
    {
        // The last two bytes are the length, 0x4000 = 16384. At ten bytes a second that record
        // would take about 27 minutes to fill.
        const unsigned char header[] = { 0x16, 0x03, 0x03, 0x40, 0x00 };
        bool wouldBlock = false;
        test::sockets::send (fd, header, sizeof (header), wouldBlock);
        // Ends when the server is stopped, or when a send fails because the client has gone.
        while (sleepUnlessStopping (stopping, 100))
            if (test::sockets::send (fd, "x", 1, wouldBlock) != 1)
                return;
    });

    // A timer that every byte restarted would wait for all 16 KiB, for half an hour.
    auto config = trustingTestCa();
    config.timeoutSeconds = 1;
    const auto start = Clock::now();
    EXPECT_EQ (request (get (server.url()), config).error, "TLS handshake timed out");
    EXPECT_LT (Clock::now() - start, 4s);
}

// The same trickle after a good handshake. The body never ends, so only a limit on the whole
// response, not on each read, can finish the request.
TEST (HttpsRequest, TricklingResponseTimesOut)
{
    auto server = startTlsServer (testCertificates().localhost, [] (TlsConnection& connection)
    {
        connection.readRequest();
        connection.write ("HTTP/1.1 200 OK\r\n\r\n");
        // Stops when the client has closed the connection and the write fails, or when the server
        // is being stopped.
        while (connection.write ("x") && ! connection.stopping())
            std::this_thread::sleep_for (100ms);
    });

    auto config = trustingTestCa();
    config.timeoutSeconds = 1;
    const auto start = Clock::now();
    EXPECT_EQ (request (get (server->url()), config).error, "response timed out");
    EXPECT_LT (Clock::now() - start, 4s);
}

TEST (HttpsRequest, CancellationMidRead)
{
    auto server = startTlsServer (testCertificates().localhost, [] (TlsConnection& connection)
    {
        connection.readRequest();
        connection.write ("HTTP/1.1 200 OK\r\n\r\npartial");
        while (! connection.stopping())
            std::this_thread::sleep_for (10ms);
    });

    // The latest possible time means "not cancelled yet". It is atomic because the canceller
    // thread writes it while isCancelled reads it from within request().
    std::atomic<Clock::time_point> cancelledAt { Clock::time_point::max() };
    auto config = trustingTestCa();
    // Far longer than the 3 s allowed below, so an end by timeout cannot be mistaken for a
    // cancellation.
    config.timeoutSeconds = 20;
    config.isCancelled = [&] { return Clock::now() >= cancelledAt.load(); };

    // Half a second leaves time for the handshake and the partial body, so that the cancel arrives
    // while the client is reading.
    std::thread canceller ([&] { std::this_thread::sleep_for (500ms); cancelledAt = Clock::now(); });
    const auto response = request (get (server->url()), config);
    // Taken before the join, so the time spent waiting for the other thread is not counted.
    const auto end = Clock::now();
    // Also needed when request() returns too early: only after the join is cancelledAt sure to
    // hold a real time.
    canceller.join();

    // Soon after the cancel, not at the 20 s timeout.
    EXPECT_EQ (response.error, "aborted");
    EXPECT_LT (end - cancelledAt.load(), 3s);
}

TEST (HttpsRequest, AlreadyCancelledConnectsNowhere)
{
    std::atomic<int> accepted { 0 };
    // Counts connections, so even one that is opened and closed without any data would be noticed.
    LoopbackServer server ([&] (int, const std::atomic<bool>&) { ++accepted; });

    auto config = trustingTestCa();
    config.isCancelled = [] { return true; };
    EXPECT_EQ (request (get (server.url()), config).error, "aborted");

    // Trust anchors are loaded before the cancellation test.
    config.caBundlePath = "/nonexistent/ca.pem";
    EXPECT_EQ (request (get (server.url()), config).error, "cannot open CA bundle: /nonexistent/ca.pem");

    // Gives the server time to accept and count a connection made by mistake before the count is
    // read.
    std::this_thread::sleep_for (50ms);
    EXPECT_EQ (accepted.load(), 0);
}

TEST (HttpsRequest, PeerThatEndsWithoutCloseNotifyOrWithAReset)
{
    // With SIGPIPE at its default a write to the reset socket would end the test program.
    const test::sockets::ScopedDefaultBrokenPipe brokenPipeEndsTheProgram;

    // With no length in the response, the end of the connection ends the body. Both rough endings
    // must still count as success, and a reset must not discard data that was received.
    for (const bool reset : { false, true })
    {
        SCOPED_TRACE (reset ? "reset" : "no close-notify");
        auto server = startTlsServer (testCertificates().localhost, [reset] (TlsConnection& connection)
        {
            connection.readRequest();
            connection.write (okResponse ("done"));
            if (reset)
                connection.reset();
            else
                connection.closeWithoutNotify();
        });

        const auto response = request (get (server->url()), trustingTestCa());
        EXPECT_TRUE (response.succeeded) << response.error;
        EXPECT_EQ (response.body, "done");
    }
}

TEST (HttpsRequest, ConnectFailures)
{
    int port;
    {
        LoopbackServer closed ([] (int, const std::atomic<bool>&) {});
        // The server goes away at the end of this block, which leaves a port number with nobody
        // listening on it.
        port = closed.port();
    }
    const auto portText = std::to_string (port);
    EXPECT_EQ (request (get ("https://localhost:" + portText + "/"), trustingTestCa()).error,
               "connection refused: localhost:" + portText);

    pemo::test::UnansweredListener full;
    const auto fullPort = std::to_string (full.port());
    auto config = trustingTestCa();
    // This value also appears in the expected error text, so the two have to change together.
    config.connectTimeoutSeconds = 1;
    EXPECT_EQ (request (get ("https://localhost:" + fullPort + "/"), config).error,
               "connect timed out after 1s: localhost:" + fullPort
                   + " (no route, or a firewall/proxy is dropping the connection)");
}

// A CR or LF in any of these texts would let a caller's string add lines to the request, and a NUL
// could cut it short.
TEST (HttpsRequest, UnsafeRequestsAreRefusedBeforeConnecting)
{
    std::atomic<int> accepted { 0 };
    LoopbackServer server ([&] (int, const std::atomic<bool>&) { ++accepted; });
    const auto url = server.url ("/x");

    // Each row spoils one place: URL, method, header name or header value. The strings with a NUL
    // are built with an explicit length, because a plain literal would end at it.
    const Request unsafe[] = {
        { "GET", url + "\r\nX-Injected: 1", {}, {} },
        { "GET", url + std::string ("\0", 1) + "tail", {}, {} },
        { "GET /other HTTP/1.1\r\n\r\nGET", url, {}, {} },
        { "GET", url, { { "X-Name\r\nX-Injected", "1" } }, {} },
        { "GET", url, { { "X-Name", "1\nX-Injected: 1" } }, {} },
        { "GET", url, { { "X-Name", std::string ("a\0b", 3) } }, {} },
    };
    for (const auto& r : unsafe)
        EXPECT_EQ (request (r, trustingTestCa()).error, "invalid request: CR, LF or NUL in the method, URL or a header");

    // parseUrl accepts these two URLs with an empty host, so request() has to refuse them itself.
    EXPECT_EQ (request (get ("https:///path"), trustingTestCa()).error, "invalid URL: no host");
    EXPECT_EQ (request (get ("https://:443/path"), trustingTestCa()).error, "invalid URL: no host");

    // The resolver would take this port modulo 65536, which is the server's own.
    const auto wrapped = "https://localhost:" + std::to_string (server.port() + 65536) + "/x";
    EXPECT_EQ (request (get (wrapped), trustingTestCa()).error, "invalid URL: port must be 1 to 65535");

    std::this_thread::sleep_for (50ms);
    EXPECT_EQ (accepted.load(), 0);
}
TEST (HttpsRequest, WorksWithDescriptorsAbove1024)
{
    // Every descriptor below 1100 taken, so the request's socket lands above select()'s range.
    const test::sockets::ScopedLowDescriptorsTaken taken (1100);
    if (! taken.ok())
        GTEST_SKIP() << taken.why();

    // The server runs in this process, so its sockets land in the high range too.
    auto server = startTlsServer (testCertificates().localhost, respondWith (okResponse ("high")));
    const auto response = request (get (server->url()), trustingTestCa());

    EXPECT_TRUE (response.succeeded) << response.error;
    EXPECT_EQ (response.body, "high");
}
} // namespace
} // namespace pemo::net
