/*
 * Checks how the plugin asks for updates: the client that processors share, the fetcher it sends
 * requests through, and the settings-backed store of the dismissed version. A request goes from
 * the client to whatever fetcher the current factory makes, so the tests steer it from outside, by
 * an environment variable or by replacing the factory. A loopback listener shows whether a
 * connection was really tried. Environment, factory and shared client are process-wide state, so a
 * test that changes one has to put it back before the next test runs.
 */
#include "PemoSkivProcessor.h"
#include "SettingsIgnoredVersionStore.h"
#include "SharedUpdateClient.h"
#include "SkivSettings.h"
#include "TemporaryHome.h"
#include "TestSockets.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using pemo::ui::update::UpdateStatus;

TEST (SharedUpdateClient, OneClientWhileAnyoneHoldsIt)
{
    auto first = skiv::getSharedUpdateClient();
    auto second = skiv::getSharedUpdateClient();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);
    EXPECT_EQ (first->client->currentVersion(), "2026.10.120");
    EXPECT_EQ (first->client->getStatus().state, UpdateStatus::notChecked);

    // Both owners have to let go before the next call. With one of them left, that call would hand
    // out the same client again and the use count below would be 2, not 1.
    first.reset();
    second.reset();

    // The holder never keeps the client alive: a new one starts unchecked.
    auto fresh = skiv::getSharedUpdateClient();
    ASSERT_NE (fresh, nullptr);
    EXPECT_EQ (fresh.use_count(), 1);
    EXPECT_EQ (fresh->client->getStatus().state, UpdateStatus::notChecked);
}

TEST (SharedUpdateClient, ProcessorsShareItAndStartNoCheck)
{
    PemoSkivProcessor a;
    PemoSkivProcessor b;
    ASSERT_NE (a.getUpdateClient(), nullptr);
    EXPECT_EQ (a.getUpdateClient(), b.getUpdateClient());
    EXPECT_EQ (a.getUpdateClient()->getStatus().state, UpdateStatus::notChecked);
    EXPECT_EQ (a.getUpdateClient()->currentVersion(), "2026.10.120");
}

// A TCP listener on a loopback port of its own, to see whether anything tried to connect.
class LoopbackListener
{
public:
    // Fills in the port that url() puts into the address, so the listener is already accepting by
    // the time a test can ask for its URL.
    LoopbackListener() { socket = pemo::test::sockets::listenOnLoopback (4, port); }
    ~LoopbackListener() { pemo::test::sockets::close (socket); }

    // Accepts and drops one connection when one arrives within the time.
    bool connectionWithin (int milliseconds)
    {
        // Only the accepted connection is closed here; the listening socket stays open until the
        // destructor, so the method can be called again.
        const int connection = pemo::test::sockets::acceptWithin (socket, milliseconds);
        if (connection >= 0)
            pemo::test::sockets::close (connection);
        return connection >= 0;
    }

    std::string url() const { return "https://localhost:" + std::to_string (port) + "/api/versions/pemo-skiv/2026.10.120"; }

private:
    int socket = -1;
    int port = 0;
};

TEST (UpdateFetcher, SwitchedOffItNeverConnects)
{
    // The test programs run with the switch off (see TemporaryHome).
    ASSERT_STREQ (std::getenv ("PEMO_SKIV_UPDATE_CHECK"), "off");
    LoopbackListener listener;
    const auto result = skiv::makeUpdateFetcher() (listener.url(), [] { return false; });
    EXPECT_FALSE (result.succeeded);
    EXPECT_FALSE (listener.connectionWithin (200));
}

TEST (UpdateFetcher, WithoutTheSwitchItIsTheNetworkFetcher)
{
    const pemo::test::ScopedEnvironmentVariable on ("PEMO_SKIV_UPDATE_CHECK", nullptr);
    LoopbackListener listener;
    auto fetch = skiv::makeUpdateFetcher();
    // Starts out as a success, so the failure expected below can only come from what the fetch
    // itself returned.
    pemo::ui::update::FetchResult result { true, 200, "unset" };
    // The fetch blocks until its connection ends, so it runs on a thread of its own while this one
    // accepts and drops that connection.
    std::thread asking ([&] { result = fetch (listener.url(), [] { return false; }); });
    // The connection is dropped before any handshake: the fetch fails.
    EXPECT_TRUE (listener.connectionWithin (5000));
    // Join before reading result, which the thread writes through a reference. The check above is
    // an EXPECT because an ASSERT would return early and destroy a joinable thread, which ends the
    // program.
    asking.join();
    EXPECT_FALSE (result.succeeded);
}

TEST (UpdateFetcher, AReplacedFactoryWinsUntilItIsPutBack)
{
    std::vector<std::string> asked;
    // The call returns the factory it replaces, which is kept to be put back at the end. The
    // fetcher records each URL in asked by reference and answers 304 without using the network.
    auto previous = skiv::setUpdateFetcherFactory ([&asked] {
        return [&asked] (const std::string& url, const std::function<bool()>&) {
            asked.push_back (url);
            return pemo::ui::update::FetchResult { true, 304, {} };
        };
    });
    EXPECT_EQ (skiv::makeUpdateFetcher() ("https://a.test/", [] { return false; }).status, 304);
    EXPECT_EQ (asked, std::vector<std::string> { "https://a.test/" });

    // The shared client asks through it, for the product's own address.
    {
        auto shared = skiv::getSharedUpdateClient();
        ASSERT_NE (shared, nullptr);
        shared->client->checkOnce();
        // The check may finish after checkOnce() returns, so its state is polled: at most 500
        // waits of 2 ms, about a second. The fetcher's 304 is what should lead to upToDate.
        for (int i = 0; i < 500 && shared->client->getStatus().state != UpdateStatus::upToDate; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        EXPECT_EQ (shared->client->getStatus().state, UpdateStatus::upToDate);
    }
    // One entry from the direct call above and one from the shared client's single check.
    ASSERT_EQ (asked.size(), 2u);
    EXPECT_TRUE (juce::String (asked[1]).endsWith ("/api/versions/pemo-skiv/2026.10.120")) << asked[1];

    skiv::setUpdateFetcherFactory (std::move (previous));
    LoopbackListener listener;
    // With the earlier factory back, the switched-off fetcher fails again, and asked staying at
    // two entries shows that the replacement was not called.
    EXPECT_FALSE (skiv::makeUpdateFetcher() (listener.url(), [] { return false; }).succeeded);
    EXPECT_EQ (asked.size(), 2u);
}

TEST (SettingsIgnoredVersionStore, ReadsAndWritesTheDismissedVersion)
{
    const pemo::test::ScopedEnvironmentVariable config ("XDG_CONFIG_HOME", pemo::test::makeTemporaryFolder ("config").c_str());
    skiv::SettingsIgnoredVersionStore store;

    EXPECT_EQ (store.getIgnoredVersion(), "");
    EXPECT_FALSE (SkivSettings::settingsFile().exists()); // reading creates nothing

    store.setIgnoredVersion ("2026.11.1");
    EXPECT_EQ (store.getIgnoredVersion(), "2026.11.1");
    EXPECT_EQ (SkivSettings::getDismissedVersion(), "2026.11.1");

    // The last two bytes are one character in UTF-8. The version has to come back byte for byte,
    // so both conversions between std::string and the stored text must treat it as UTF-8.
    const std::string nonAscii = "2026.11.1-\xc3\xa4";
    store.setIgnoredVersion (nonAscii);
    EXPECT_EQ (store.getIgnoredVersion(), nonAscii);
}
} // namespace
