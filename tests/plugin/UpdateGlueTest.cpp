/*
 * Checks how the plugin is wired to the update client: one client is shared by its holders,
 * creating processors starts no check, and the dismissed version is kept in the plugin's settings.
 */
#include "PemoSkivProcessor.h"
#include "SettingsIgnoredVersionStore.h"
#include "SharedUpdateClient.h"
#include "SkivSettings.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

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

    first.reset();
    second.reset();

    // The holder never keeps the client alive: a new one starts unchecked.
    auto fresh = skiv::getSharedUpdateClient();
    ASSERT_NE (fresh, nullptr);
    // A count of 1 shows that this pointer is the sole owner; a holder with a shared_ptr of its
    // own would make it 2.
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

TEST (SettingsIgnoredVersionStore, ReadsAndWritesTheDismissedVersion)
{
    // Set before the store is used and kept for the whole test, so settings are read and written
    // in a temporary folder and not in the user's own.
    const pemo::test::ScopedEnvironmentVariable config ("XDG_CONFIG_HOME", pemo::test::makeTemporaryFolder ("config").c_str());
    skiv::SettingsIgnoredVersionStore store;

    EXPECT_EQ (store.getIgnoredVersion(), "");
    EXPECT_FALSE (SkivSettings::settingsFile().exists()); // reading creates nothing

    store.setIgnoredVersion ("2026.11.1");
    EXPECT_EQ (store.getIgnoredVersion(), "2026.11.1");
    // Read past the store, to show that it writes the same setting SkivSettings reads.
    EXPECT_EQ (SkivSettings::getDismissedVersion(), "2026.11.1");

    // The two escaped bytes are one UTF-8 character, which must come back unchanged.
    const std::string nonAscii = "2026.11.1-\xc3\xa4";
    store.setIgnoredVersion (nonAscii);
    EXPECT_EQ (store.getIgnoredVersion(), nonAscii);
}
} // namespace
