/*
 * Runs an update client's checks and compares the status it publishes with the reply its fetcher
 * gave. A test starts a check, something answers the fetch, and the test polls getStatus() until
 * the outcome appears. Some cases plug in BlockingFetcher, which holds the fetch until release()
 * or a cancellation, so the checking state can be read without racing the reply. Others use a
 * lambda with a fixed reply, or the real network fetcher against a loopback server. Whatever a
 * fetcher refers to has to outlive the client, so it is declared first.
 */
#include "TlsTestServer.h"
#include "TolvanUpdateClient.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace pemo::ui::update
{
namespace
{
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const TolvanUpdateClient::Config config { "https://updates.example.test", "pemo-skiv", "2026.10.120" };

const std::string newerReleases =
    R"({"success": true, "data": [{"version": "2026.11.1"}, {"version": "2027.01.3"}, {"version": "2026.10.120"}, {"version": "bad"}]})";

// A fetcher that blocks until the test releases it (or the client cancels), and counts calls.
class BlockingFetcher
{
public:
    // The returned function captures this, so the object must neither move nor go away while a
    // client may still call it.
    Fetcher fetcher()
    {
        return [this] (const std::string& url, const std::function<bool()>& isCancelled)
        {
            std::unique_lock lock (mutex);
            ++calls;
            urls.push_back (url);
            changed.notify_all();

            // Cancelling does not notify the condition variable, so the wait wakes every 5 ms to
            // ask isCancelled() again. An answer released before the call arrives is kept, and the
            // loop then does not wait at all.
            while (! answer && ! isCancelled())
                changed.wait_for (lock, 5ms);

            // Sticky, and asked again after the loop, so a cancellation that coincides with an
            // answer is recorded too.
            sawCancellation = sawCancellation || isCancelled();
            // A cancelled call without an answer returns a default FetchResult. Clearing the
            // answer makes each release() serve one call, so the next fetch blocks again.
            auto result = answer.value_or (FetchResult {});
            answer.reset();
            return result;
        };
    }

    void release (FetchResult result)
    {
        const std::scoped_lock lock (mutex);
        answer = std::move (result);
        changed.notify_all();
    }

    void waitForCalls (int count)
    {
        std::unique_lock lock (mutex);
        // ASSERT_TRUE leaves only this helper when the 5 s run out; the calling test goes on.
        // Calls already counted satisfy the condition at once.
        ASSERT_TRUE (changed.wait_for (lock, 5s, [&] { return calls >= count; }));
    }

    int callCount()
    {
        const std::scoped_lock lock (mutex);
        return calls;
    }

    std::vector<std::string> seenUrls()
    {
        const std::scoped_lock lock (mutex);
        return urls;
    }

    bool cancelled()
    {
        const std::scoped_lock lock (mutex);
        return sawCancellation;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<FetchResult> answer;
    std::vector<std::string> urls;
    int calls = 0;
    bool sawCancellation = false;
};

// Polls until the state appears or 30 s have passed, and returns the last status read in either
// case. A timeout is not reported here, so callers compare the returned state themselves.
UpdateStatus waitForState (const UpdateClient& client, int state)
{
    const auto giveUp = Clock::now() + 30s;
    auto status = client.getStatus();
    while (status.state != state && Clock::now() < giveUp)
    {
        std::this_thread::sleep_for (1ms);
        status = client.getStatus();
    }
    return status;
}

std::vector<std::string> versionsOf (const UpdateStatus& status)
{
    std::vector<std::string> versions;
    for (const auto& release : status.releases)
        versions.push_back (release.version);
    return versions;
}

TEST (TolvanUpdateClient, NotCheckedCheckingThenAvailable)
{
    BlockingFetcher fake;
    TolvanUpdateClient client (config, fake.fetcher());

    EXPECT_EQ (client.getStatus().state, UpdateStatus::notChecked);
    EXPECT_EQ (client.currentVersion(), "2026.10.120");
    EXPECT_EQ (fake.callCount(), 0); // nothing is fetched before a check is asked for

    client.checkOnce();
    // Once the call is counted the fetch is held inside the fake, so the checking state below
    // cannot change until release().
    fake.waitForCalls (1);
    EXPECT_EQ (client.getStatus().state, UpdateStatus::checking);
    EXPECT_TRUE (client.getStatus().releases.empty());

    fake.release ({ true, 200, newerReleases });
    const auto status = waitForState (client, UpdateStatus::available);
    EXPECT_EQ (status.state, UpdateStatus::available);
    // Of the four entries in newerReleases, the running version and the one that is no version are
    // dropped; the remaining two come newest first, not in the order of the reply.
    EXPECT_EQ (versionsOf (status), (std::vector<std::string> { "2027.01.3", "2026.11.1" }));
    EXPECT_EQ (fake.seenUrls(), (std::vector<std::string> { "https://updates.example.test/api/versions/pemo-skiv/2026.10.120" }));
}

TEST (TolvanUpdateClient, WhenChecksStart)
{
    BlockingFetcher fake;
    TolvanUpdateClient client (config, fake.fetcher());

    client.checkOnce();
    client.checkOnce();
    fake.waitForCalls (1);
    client.checkNow(); // ignored while the first check runs
    // Released only after checkNow(), which therefore surely meets a running check.
    fake.release ({ true, 304, {} });
    EXPECT_EQ (waitForState (client, UpdateStatus::upToDate).state, UpdateStatus::upToDate);
    EXPECT_EQ (fake.callCount(), 1);

    client.checkOnce(); // never again after a check started
    // Gives an unwanted fetch time to reach the fake; counting right away could miss it.
    std::this_thread::sleep_for (20ms);
    EXPECT_EQ (fake.callCount(), 1);
    EXPECT_EQ (client.getStatus().state, UpdateStatus::upToDate);

    client.checkNow(); // after a finished check: a new one, back to checking first
    // Read without waiting: the old upToDate must be gone by the time checkNow() returns.
    EXPECT_EQ (client.getStatus().state, UpdateStatus::checking);
    fake.waitForCalls (2);
    fake.release ({ true, 200, newerReleases });
    EXPECT_EQ (waitForState (client, UpdateStatus::available).releases.size(), 2u);
}

TEST (TolvanUpdateClient, CheckOnceAfterCheckNowDoesNothing)
{
    BlockingFetcher fake;
    TolvanUpdateClient client (config, fake.fetcher());

    client.checkNow();
    fake.waitForCalls (1);
    fake.release ({ false, 0, {} });
    // Waits for the first check to end, so that checkOnce() below is refused because a check has
    // been started before, not because one is still running. A failed check counts as well.
    waitForState (client, UpdateStatus::failed);

    client.checkOnce();
    std::this_thread::sleep_for (20ms);
    EXPECT_EQ (fake.callCount(), 1);
}

TEST (TolvanUpdateClient, Outcomes)
{
    struct Case
    {
        const char* name;
        FetchResult reply;
        int state;
        std::size_t releases;
    };
    // The HTTP status is judged before the body: the same newerReleases gives two releases with
    // 200, none with 304, and a failure with 404. With 200, success must be the JSON value true,
    // not the text "true", and data must be there, though it may be empty.
    const Case cases[] = {
        { "newer releases", { true, 200, newerReleases }, UpdateStatus::available, 2 },
        { "data as one object", { true, 200, R"({"success": true, "data": {"version": "2026.11.1"}})" }, UpdateStatus::available, 1 },
        { "nothing newer", { true, 200, R"({"success": true, "data": [{"version": "2026.10.120"}]})" }, UpdateStatus::upToDate, 0 },
        { "empty list", { true, 200, R"({"success": true, "data": []})" }, UpdateStatus::upToDate, 0 },
        { "not modified, whatever the body", { true, 304, newerReleases }, UpdateStatus::upToDate, 0 },
        { "success false", { true, 200, R"({"success": false, "data": []})" }, UpdateStatus::failed, 0 },
        { "success as text", { true, 200, R"({"success": "true", "data": []})" }, UpdateStatus::failed, 0 },
        { "not JSON", { true, 200, "<html></html>" }, UpdateStatus::failed, 0 },
        { "no data", { true, 200, R"({"success": true})" }, UpdateStatus::failed, 0 },
        { "not found", { true, 404, newerReleases }, UpdateStatus::failed, 0 },
        { "redirect", { true, 302, {} }, UpdateStatus::failed, 0 },
        { "server error", { true, 500, {} }, UpdateStatus::failed, 0 },
        { "no response", { false, 0, {} }, UpdateStatus::failed, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TolvanUpdateClient client (config, [&] (const std::string&, const std::function<bool()>&) { return c.reply; });
        client.checkOnce();
        const auto status = waitForState (client, c.state);
        EXPECT_EQ (status.state, c.state);
        EXPECT_EQ (status.releases.size(), c.releases);
    }
}

TEST (TolvanUpdateClient, CheckUrl)
{
    // Every trailing slash of the base address goes, so two slashes and none give the same URL.
    EXPECT_EQ (TolvanUpdateClient::makeCheckUrl ({ "https://u.example.test//", "pemo-skiv", "2026.10.120" }),
               "https://u.example.test/api/versions/pemo-skiv/2026.10.120");
    EXPECT_EQ (TolvanUpdateClient::makeCheckUrl ({ "https://u.example.test", "pemo-skiv", "2026.10.120" }),
               "https://u.example.test/api/versions/pemo-skiv/2026.10.120");
}

TEST (TolvanUpdateClient, EmptyConfigurationFailsWithoutFetching)
{
    for (const auto& incomplete : { TolvanUpdateClient::Config { "", "pemo-skiv", "2026.10.120" },
                                    TolvanUpdateClient::Config { "https://u.example.test", "", "2026.10.120" } })
    {
        int calls = 0;
        TolvanUpdateClient client (incomplete, [&] (const std::string&, const std::function<bool()>&) { ++calls; return FetchResult {}; });
        client.checkOnce();
        EXPECT_EQ (waitForState (client, UpdateStatus::failed).state, UpdateStatus::failed);
        EXPECT_EQ (calls, 0);
    }
}

TEST (TolvanUpdateClient, FetcherThatThrowsIsAFailedCheck)
{
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not convert to a function returning a FetchResult.
    TolvanUpdateClient client (config, [] (const std::string&, const std::function<bool()>&) -> FetchResult
    {
        throw std::runtime_error ("out of memory");
    });
    client.checkOnce();
    EXPECT_EQ (waitForState (client, UpdateStatus::failed).state, UpdateStatus::failed);
}

TEST (TolvanUpdateClient, DestroyingDuringAFetchCancelsItAndPublishesNothing)
{
    BlockingFetcher fake;
    auto client = std::make_unique<TolvanUpdateClient> (config, fake.fetcher());
    client->checkOnce();
    fake.waitForCalls (1);

    // At once, not when the fetch would have ended (a busy machine's wake-ups take far less).
    const auto start = Clock::now();
    // Nothing calls release(), so only a cancellation can end this fetch. As cancelled() is read
    // right after reset(), the destructor has to wait until the fetcher has noticed it.
    client.reset();
    EXPECT_LT (Clock::now() - start, 3s);
    EXPECT_TRUE (fake.cancelled());
}

//==============================================================================
// The real fetcher, verifying the loopback server's certificate against the test CA.
TEST (TolvanUpdateClient, EndToEndWithTheNetFetcher)
{
    // Declared before the server, whose handler writes to both by reference from its own thread.
    std::string seenRequest;
    std::mutex seenMutex;
    auto server = pemo::test::startTlsServer (pemo::test::testCertificates().localhost, [&] (pemo::test::TlsConnection& connection)
    {
        {
            const auto request = connection.readRequest();
            const std::scoped_lock lock (seenMutex);
            seenRequest = request;
        }
        // The whole body goes out as one chunk, its size in hexadecimal, followed by the closing
        // chunk of size 0. newerReleases has 127 bytes, so the size line reads 7f.
        connection.write ("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
                          + [] { std::ostringstream hex; hex << std::hex << newerReleases.size(); return hex.str(); }()
                          + "\r\n" + newerReleases + "\r\n0\r\n\r\n");
    });

    TolvanUpdateClient client ({ "https://localhost:" + std::to_string (server->port()) + "/", "pemo-skiv", "2026.10.120" },
                               makeNetFetcher (pemo::test::testCertificates().caBundlePath));
    client.checkOnce();

    const auto status = waitForState (client, UpdateStatus::available);
    EXPECT_EQ (status.state, UpdateStatus::available);
    EXPECT_EQ (versionsOf (status), (std::vector<std::string> { "2027.01.3", "2026.11.1" }));

    const std::scoped_lock lock (seenMutex);
    EXPECT_EQ (seenRequest, "GET /api/versions/pemo-skiv/2026.10.120 HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
}

TEST (TolvanUpdateClient, NetFetcherVerifiesThePeer)
{
    // Signed by the test CA but for another host: the fetch fails.
    auto server = pemo::test::startTlsServer (pemo::test::testCertificates().wrongHost, pemo::test::respondWith ("HTTP/1.1 304 Not Modified\r\n\r\n"));
    // The server would answer 304, which counts as up to date, so a failed state shows that the
    // reply was never accepted.
    TolvanUpdateClient client ({ server->url(), "pemo-skiv", "2026.10.120" }, makeNetFetcher (pemo::test::testCertificates().caBundlePath));
    client.checkOnce();
    EXPECT_EQ (waitForState (client, UpdateStatus::failed).state, UpdateStatus::failed);
}

TEST (TolvanUpdateClient, DestroyingWhileTheServerIsSilent)
{
    std::atomic<bool> accepted { false };
    pemo::test::LoopbackServer server ([&] (int, const std::atomic<bool>& stopping) {
        accepted = true;
        pemo::test::sleepUnlessStopping (stopping, 20000);
    });

    auto client = std::make_unique<TolvanUpdateClient> (TolvanUpdateClient::Config { server.url(), "pemo-skiv", "2026.10.120" },
                                                        makeNetFetcher (pemo::test::testCertificates().caBundlePath));
    client->checkOnce();
    // Connected: into the handshake, which the server never answers.
    for (int i = 0; i < 30000 && ! accepted; ++i)
        std::this_thread::sleep_for (1ms);
    // Without a connection the timing below would say nothing about a pending handshake, so the
    // test stops here.
    ASSERT_TRUE (accepted);

    // At once, not at the handshake's timeout.
    const auto start = Clock::now();
    client.reset();
    EXPECT_LT (Clock::now() - start, 3s);
}
} // namespace
} // namespace pemo::ui::update
