#include "TcpConnect.h"
#include "TestSockets.h"
#include "TlsTestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace pemo::net
{
namespace
{
using namespace std::chrono_literals;

ResolvedAddress loopbackAddress (int port)
{
    const auto loopback = test::sockets::loopbackAddress (port);
    ResolvedAddress address;
    address.family = loopback.family;
    address.socketType = loopback.socketType;
    address.protocol = loopback.protocol;
    // Only the bytes in use are copied; the length stored below tells how much of the buffer
    // counts.
    std::memcpy (address.address.data(), loopback.bytes, loopback.length);
    address.length = loopback.length;
    return address;
}

// Holds its own copy of the list, so the resolver outlives the argument. It ignores host, port,
// deadline and cancel callback, which lets a test ask for a made-up name and port "1" and still
// reach the ports stored in the addresses.
Resolver resolvingTo (std::vector<ResolvedAddress> addresses)
{
    return [addresses] (const std::string&, const std::string&, Clock::time_point, const std::function<bool()>&)
    {
        return Resolution { Resolution::resolved, addresses };
    };
}

// A loopback listener; connects to it complete without an accept.
struct Listener
{
    int fd = -1;
    int port = 0;

    Listener() { fd = test::sockets::listenOnLoopback (16, port); }
    ~Listener() { test::sockets::close (fd); }
};

// The port number is copied into the return value before the Listener's destructor closes the
// socket, so the caller gets a port that was bound a moment ago and now refuses.
int unusedPort()
{
    Listener listener;
    return listener.port; // closed again: nothing listens there now
}

// mbedtls_net_init sets fd to -1, the value the tests compare with to see that no socket was
// handed over. mbedtls_net_free closes the socket if there is one, also when an ASSERT leaves the
// test early.
struct Connection
{
    mbedtls_net_context context;
    Connection() { mbedtls_net_init (&context); }
    ~Connection() { mbedtls_net_free (&context); }
};

TEST (ConnectTcp, ConnectsToTheFirstAddressThatAccepts)
{
    Listener listener;
    Connection connection;
    // The listener already holds its port, so unusedPort cannot come up with the same one. The
    // first address refuses and the second accepts: a single refusal must not end the attempt.
    const auto resolver = resolvingTo ({ loopbackAddress (unusedPort()), loopbackAddress (listener.port) });

    EXPECT_EQ (connectTcp (connection.context, "example.test", "1", 2000, {}, resolver), connected);
    // Fatal, because the socket checks below need a real descriptor.
    ASSERT_GE (connection.context.fd, 0);

    // The socket stays non-blocking: the TLS layer waits on it itself. No process the host
    // starts inherits it.
    EXPECT_TRUE (test::sockets::isNonBlocking (connection.context.fd));
    EXPECT_FALSE (test::sockets::isInherited (connection.context.fd));

    // Small writes go out at once instead of waiting for the peer's delayed acknowledgement.
    EXPECT_TRUE (test::sockets::hasNoDelay (connection.context.fd));
}

TEST (ConnectTcp, NumericLoopbackThroughTheSystemResolver)
{
    Listener listener;
    Connection connection;
    EXPECT_EQ (connectTcp (connection.context, "127.0.0.1", std::to_string (listener.port), 2000, {}), connected);
}

TEST (ConnectTcp, RefusedEverywhere)
{
    Connection connection;
    const auto port = unusedPort();
    const auto resolver = resolvingTo ({ loopbackAddress (port), loopbackAddress (port) });

    // Refused at once, not after the deadline (half of it leaves a busy machine room).
    const auto start = Clock::now();
    EXPECT_EQ (connectTcp (connection.context, "example.test", "1", 5000, {}, resolver), connectRefused);
    EXPECT_LT (Clock::now() - start, 2500ms);
    EXPECT_EQ (connection.context.fd, -1); // untouched
}

TEST (ConnectTcp, FullBacklogTimesOutWithinTheDeadline)
{
    pemo::test::UnansweredListener listener;
    Connection connection;

    const auto start = Clock::now();
    EXPECT_EQ (connectTcp (connection.context, "127.0.0.1", std::to_string (listener.port()), 700, {}), connectTimedOut);
    // Not before the deadline; after it only as late as a busy machine wakes the thread (the
    // kernel's own connect timeout would be minutes).
    const auto elapsed = Clock::now() - start;
    EXPECT_GE (elapsed, 700ms);
    EXPECT_LT (elapsed, 2000ms);
}

TEST (ConnectTcp, OneDeadlineForAllAddresses)
{
    pemo::test::UnansweredListener hanging;
    Connection connection;
    const auto address = loopbackAddress (hanging.port());
    const auto resolver = resolvingTo ({ address, address, address, address });

    // Four addresses share the 500 ms: a deadline each would take 2 s.
    const auto start = Clock::now();
    EXPECT_EQ (connectTcp (connection.context, "example.test", "1", 500, {}, resolver), connectTimedOut);
    EXPECT_LT (Clock::now() - start, 1500ms);
}

TEST (ConnectTcp, ZeroAndNegativeTimeOutsGiveUpAtOnce)
{
    pemo::test::UnansweredListener listener;

    // A negative timeout must act like zero. Passed on unchanged to a call such as poll, -5 would
    // mean waiting without limit.
    for (const int timeout : { 0, -5 })
    {
        Connection connection;
        // At once: nothing is waited for (a busy machine's wake-ups are far inside a second).
        const auto start = Clock::now();
        EXPECT_EQ (connectTcp (connection.context, "127.0.0.1", std::to_string (listener.port()), timeout, {}), connectTimedOut);
        EXPECT_LT (Clock::now() - start, 1s);
    }
}

TEST (ConnectTcp, CancellationFromAnotherThread)
{
    pemo::test::UnansweredListener listener;
    Connection connection;

    // time_point::max() stands for "not cancelled": the callback's comparison stays false until
    // the canceller stores its time. Atomic, since one thread writes it while the connecting
    // thread reads it.
    std::atomic<Clock::time_point> cancelledAt { Clock::time_point::max() };
    std::thread canceller ([&] { std::this_thread::sleep_for (300ms); cancelledAt = Clock::now(); });

    const int result = connectTcp (connection.context, "127.0.0.1", std::to_string (listener.port()), 10000,
                                   [&] { return Clock::now() >= cancelledAt.load(); });
    // Taken before the join, so the wait for the other thread is not counted. The join comes
    // before the checks because destroying a thread that is still joinable ends the process.
    const auto end = Clock::now();
    canceller.join();

    // Given up soon after the cancel, not at the 10 s deadline.
    EXPECT_EQ (result, connectAborted);
    EXPECT_LT (end - cancelledAt.load(), 2s);
}

TEST (ConnectTcp, AlreadyCancelledResolvesAndConnectsNothing)
{
    Listener listener;
    Connection connection;
    bool resolverCalled = false;
    const Resolver resolver = [&] (const std::string&, const std::string&, Clock::time_point, const std::function<bool()>& isCancelled)
    {
        resolverCalled = true;
        // The cancel reaches the resolver only through this callback. If connectTcp did not pass
        // it on, the resolver would hand out a live listener's address instead of reporting the
        // cancel.
        return isCancelled() ? Resolution { Resolution::cancelled, {} } : Resolution { Resolution::resolved, { loopbackAddress (listener.port) } };
    };

    EXPECT_EQ (connectTcp (connection.context, "example.test", "1", 1000, [] { return true; }, resolver), connectAborted);
    EXPECT_TRUE (resolverCalled);
    EXPECT_EQ (connection.context.fd, -1);
}

TEST (ConnectTcp, ResolverOutcomes)
{
    struct Case
    {
        Resolution::Status status;
        int expected;
    };
    const Case cases[] = {
        { Resolution::failed, resolveFailed },
        { Resolution::resolved, resolveFailed }, // an answer with no address
        { Resolution::timedOut, connectTimedOut },
        { Resolution::cancelled, connectAborted },
    };

    for (const auto& c : cases)
    {
        Connection connection;
        std::string askedHost, askedPort;
        const Resolver resolver = [&] (const std::string& host, const std::string& port, Clock::time_point, const std::function<bool()>&)
        {
            askedHost = host;
            askedPort = port;
            // The address list is empty in each case, so the status alone decides the result.
            return Resolution { c.status, {} };
        };

        EXPECT_EQ (connectTcp (connection.context, "no-such-host.test", "443", 1000, {}, resolver), c.expected);
        EXPECT_EQ (askedHost, "no-such-host.test");
        EXPECT_EQ (askedPort, "443");
    }
}

TEST (ConnectTcp, NamesUnderInvalidAreNeverLookedUp)
{
    Listener listener;
    struct Case
    {
        const char* host;
        bool reserved;
    };
    // The last label decides, in any letter case and with or without a closing dot: "x.Invalid."
    // ends in the label "Invalid" and is refused, while "x.invalidx" ends in "invalidx" and
    // "x-invalid" is one single label, so both are looked up.
    const Case cases[] = {
        { "updates.pemo-synthesizer.invalid", true },
        { "invalid", true },
        { "x.INVALID", true },
        { "x.Invalid.", true },
        { "invalid.example.test", false },
        { "x.invalidx", false },
        { "x-invalid", false },
        { "notinvalid", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.host);
        Connection connection;
        bool asked = false;
        const Resolver resolver = [&] (const std::string&, const std::string&, Clock::time_point, const std::function<bool()>&)
        {
            asked = true;
            // The address is a live one, so a reserved name that was looked up after all would
            // connect and not pass for a failed lookup.
            return Resolution { Resolution::resolved, { loopbackAddress (listener.port) } };
        };

        const auto start = Clock::now();
        EXPECT_EQ (connectTcp (connection.context, c.host, "443", 5000, {}, resolver), c.reserved ? resolveFailed : connected);
        EXPECT_EQ (asked, ! c.reserved);
        EXPECT_LT (Clock::now() - start, 2500ms) << "well inside the deadline";
    }
}

TEST (ConnectTcp, ResolverSeesTheDeadline)
{
    Connection connection;
    Clock::time_point seen;
    const Resolver resolver = [&] (const std::string&, const std::string&, Clock::time_point deadline, const std::function<bool()>&)
    {
        seen = deadline;
        return Resolution {};
    };

    const auto before = Clock::now();
    connectTcp (connection.context, "example.test", "1", 1500, {}, resolver);
    // The deadline is counted from some moment inside the call, so it can only be bracketed: 1500
    // ms after the time before the call at the earliest, 1500 ms after the time following it at
    // the latest.
    EXPECT_GE (seen, before + 1500ms);
    EXPECT_LE (seen, Clock::now() + 1500ms);
}
} // namespace
} // namespace pemo::net
