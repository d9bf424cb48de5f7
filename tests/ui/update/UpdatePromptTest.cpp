// When the update prompt shows its notice, and what its buttons and keys do: a fake client
// whose status the test sets, and a store that remembers the skipped version.
#include "GuiHarness.h"
#include "UpdatePrompt.h"

#include <gtest/gtest.h>

using pemo::ui::update::Release;
using pemo::ui::update::UpdateOverlay;
using pemo::ui::update::UpdatePrompt;
using pemo::ui::update::UpdateStatus;

namespace
{
class FakeClient final : public pemo::ui::update::UpdateClient
{
public:
    void checkOnce() override { ++checks; }
    void checkNow() override {}
    UpdateStatus getStatus() const override { return status; }
    std::string currentVersion() const override { return "2026.10.120"; }

    UpdateStatus status;
    int checks = 0;
};

class MemoryStore final : public pemo::ui::update::IgnoredVersionStore
{
public:
    std::string getIgnoredVersion() const override { return ignored; }
    void setIgnoredVersion (const std::string& version) override { ignored = version; }

    std::string ignored;
};

Release release (const std::string& version)
{
    Release r;
    r.version = version;
    r.descriptionTitle = "Faster detectors";
    r.descriptionBody = "Transient detection settles sooner.\nNew factory shapes.";
    r.linuxTarballDownloadUrl = "https://example.test/pemo-skiv-" + version + ".tar.gz";
    return r;
}

// The prompt over an editor-sized window, as the editor holds it.
struct PromptRig
{
    PromptRig()
    {
        window.setSize (1020, 662);
        window.addChildComponent (prompt);
        prompt.setBounds (window.getLocalBounds());
    }

    FakeClient client;
    MemoryStore store;
    juce::Component window;
    UpdatePrompt prompt { client, store };
};
} // namespace

TEST (UpdatePrompt, ShowsANewReleaseOnceWhenNothingBlocksIt)
{
    struct Case
    {
        const char* what;
        UpdateStatus status;
        const char* ignored;
        bool blocked;
        bool visible, decided;
    };
    const Case cases[] = {
        { "not checked", { UpdateStatus::notChecked, {} }, "", false, false, false },
        { "checking", { UpdateStatus::checking, {} }, "", false, false, false },
        { "up to date", { UpdateStatus::upToDate, {} }, "", false, false, false },
        { "failed", { UpdateStatus::failed, {} }, "", false, false, false },
        { "available, empty list", { UpdateStatus::available, {} }, "", false, false, false },
        { "available", { UpdateStatus::available, { release ("2027.01.2"), release ("2026.12.1") } }, "", false, true, true },
        { "available, blocked", { UpdateStatus::available, { release ("2027.01.2") } }, "", true, false, false },
        { "available, skipped", { UpdateStatus::available, { release ("2027.01.2") } }, "2027.01.2", false, false, true },
        { "an older one skipped", { UpdateStatus::available, { release ("2027.01.2") } }, "2026.12.1", false, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PromptRig rig;
        rig.client.status = c.status;
        rig.store.ignored = c.ignored;
        rig.prompt.isBlocked = [&] { return c.blocked; };
        EXPECT_FALSE (rig.prompt.isVisible());
        rig.prompt.tick();
        EXPECT_EQ (rig.prompt.isVisible(), c.visible);
        EXPECT_EQ (rig.prompt.hasShown(), c.decided);
        if (c.visible)
        {
            EXPECT_EQ (rig.prompt.getShownVersion(), "2027.01.2") << "the newest";
            EXPECT_EQ (rig.prompt.getOverlay().getRelease().version, "2027.01.2");
        }
    }
}

TEST (UpdatePrompt, WaitsWhileBlockedAndAsksAgainAfterAReset)
{
    PromptRig rig;
    bool blocked = true;
    rig.prompt.isBlocked = [&] { return blocked; };
    rig.client.status = { UpdateStatus::available, { release ("2027.01.2") } };

    rig.prompt.checkOnce();
    EXPECT_EQ (rig.client.checks, 1);
    rig.prompt.tick();
    EXPECT_FALSE (rig.prompt.isVisible());
    blocked = false;
    rig.prompt.tick();
    EXPECT_TRUE (rig.prompt.isVisible()) << "at the first tick after the block ends";

    // LATER hides it, and it stays quiet until the owner resets it.
    rig.prompt.getOverlay().getLaterButton().triggerClick();
    pemo::test::runPendingMessages();
    EXPECT_FALSE (rig.prompt.isVisible());
    rig.prompt.tick();
    EXPECT_FALSE (rig.prompt.isVisible());
    rig.prompt.resetShown();
    rig.prompt.tick();
    EXPECT_TRUE (rig.prompt.isVisible());
    EXPECT_EQ (rig.store.ignored, "") << "LATER skips nothing";
}

TEST (UpdatePrompt, SkipRemembersTheVersionAndEscapeOrABesideClickHide)
{
    PromptRig rig;
    rig.client.status = { UpdateStatus::available, { release ("2027.01.2") } };
    pemo::test::ShownOnDesktop shown (rig.window);
    pemo::test::PeerInput input (rig.window);

    rig.prompt.tick();
    ASSERT_TRUE (rig.prompt.isVisible());
    EXPECT_TRUE (rig.prompt.getOverlay().hasKeyboardFocus (true));
    pemo::test::saveScreenshot (pemo::test::paintComponent (rig.window, juce::Colour (0xFF141414u)), "update-overlay");

    EXPECT_TRUE (input.key (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (rig.prompt.isVisible());

    rig.prompt.resetShown();
    rig.prompt.tick();
    ASSERT_TRUE (rig.prompt.isVisible());
    input.click (rig.prompt.getOverlay(), { 5.0f, 5.0f });
    EXPECT_FALSE (rig.prompt.isVisible()) << "a press beside the card";

    rig.prompt.resetShown();
    rig.prompt.tick();
    ASSERT_TRUE (rig.prompt.isVisible());
    input.click (rig.prompt.getOverlay().getSkipButton());
    pemo::test::runPendingMessages();
    EXPECT_FALSE (rig.prompt.isVisible());
    EXPECT_EQ (rig.store.ignored, "2027.01.2");

    // The skipped release is not offered again.
    rig.prompt.resetShown();
    rig.prompt.tick();
    EXPECT_FALSE (rig.prompt.isVisible());
}
