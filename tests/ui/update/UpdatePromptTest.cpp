// The update prompt over a recording update client and version store: when it shows the notice,
// what it asks of both on every tick, and what the notice's ways out leave behind
// (build/screenshots/update-overlay.png: the notice over an editor-sized window).
#include "UpdateTestReleases.h"
#include "UpdatePrompt.h"

#include "GuiHarness.h"
#include "NeoPalette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pemo::ui::update;
using pemo::test::release;

namespace
{
// Every call the prompt makes of its client, its store and its blocked callback, by name.
struct CallLog
{
    std::vector<std::string> calls;

    std::string take()
    {
        std::string text;
        for (const auto& call : calls)
            text += (text.empty() ? "" : " ") + call;
        calls.clear();
        return text;
    }
};

class RecordingClient final : public UpdateClient
{
public:
    explicit RecordingClient (CallLog& l) : log (l) {}

    void checkOnce() override { log.calls.push_back ("checkOnce"); }
    void checkNow() override { log.calls.push_back ("checkNow"); }
    UpdateStatus getStatus() const override
    {
        log.calls.push_back ("getStatus");
        return status;
    }
    std::string currentVersion() const override
    {
        log.calls.push_back ("currentVersion");
        return "2026.10.120";
    }

    UpdateStatus status;

private:
    CallLog& log;
};

class RecordingStore final : public IgnoredVersionStore
{
public:
    explicit RecordingStore (CallLog& l) : log (l) {}

    std::string getIgnoredVersion() const override
    {
        log.calls.push_back ("getIgnoredVersion");
        return version;
    }
    void setIgnoredVersion (const std::string& v) override
    {
        log.calls.push_back ("setIgnoredVersion " + v);
        version = v;
    }

    std::string version;

private:
    CallLog& log;
};

// A prompt as the editor holds it: a hidden child over a window, blocked while `blocked`.
struct PromptRig
{
    PromptRig()
    {
        window.setSize (1020, 662);
        window.addChildComponent (prompt);
        prompt.setBounds (window.getLocalBounds());
        prompt.isBlocked = [this] {
            log.calls.push_back ("isBlocked");
            return blocked;
        };
    }

    CallLog log;
    RecordingClient client { log };
    RecordingStore store { log };
    juce::Component window;
    UpdatePrompt prompt { client, store };
    bool blocked = false;
};

std::vector<Release> releases (std::initializer_list<const char*> versions)
{
    std::vector<Release> list;
    for (const auto* version : versions)
        list.push_back (release (version));
    return list;
}
} // namespace

TEST (UpdatePrompt, StartsHiddenWithItsOverlayFillingIt)
{
    PromptRig rig;
    EXPECT_FALSE (rig.prompt.isVisible());
    EXPECT_FALSE (rig.prompt.hasShown());
    EXPECT_TRUE (rig.prompt.getOverlay().isVisible());
    EXPECT_EQ (rig.prompt.getOverlay().getParentComponent(), &rig.prompt);
    EXPECT_EQ (rig.prompt.getOverlay().getBounds(), rig.window.getLocalBounds());
    EXPECT_EQ (rig.log.take(), "") << "nothing is asked before the first tick";

    rig.prompt.checkOnce();
    EXPECT_EQ (rig.log.take(), "checkOnce");
}

// One prompt through a sequence of steps. Before each step the client reports the state and
// releases of its row and the owner blocks or not; after it, the prompt's visibility, its
// decision, the store's version, the release the notice shows and the calls made are checked.
TEST (UpdatePrompt, DecidesOncePerResetAndRemembersASkippedVersion)
{
    enum Action
    {
        tick,
        resetShown,
        later,
        skip,
        escape
    };
    struct Step
    {
        Action action;
        int state;
        std::vector<Release> releases;
        bool blocked;
        // expected afterwards
        bool visible;
        bool shown;
        std::string ignored;
        std::string showing;
        std::string calls;
    };

    const auto one = releases ({ "2026.11.07" });
    const auto two = releases ({ "2026.12.1", "2026.11.07" });
    const std::string looked = "getStatus isBlocked", decided = looked + " getIgnoredVersion",
                      showed = decided + " currentVersion";
    const Step steps[] = {
        // Nothing to show: the prompt keeps looking on every tick.
        { tick, UpdateStatus::notChecked, {}, false, false, false, "", "", looked },
        { tick, UpdateStatus::checking, {}, false, false, false, "", "", looked },
        { tick, UpdateStatus::upToDate, {}, false, false, false, "", "", looked },
        { tick, UpdateStatus::failed, {}, false, false, false, "", "", looked },
        { tick, UpdateStatus::available, {}, false, false, false, "", "", looked },
        { tick, UpdateStatus::failed, one, false, false, false, "", "", looked },
        // A release while blocked waits, undecided; the first tick after the block shows it (an
        // empty stored version matches no release).
        { tick, UpdateStatus::available, one, true, false, false, "", "", looked },
        { tick, UpdateStatus::available, one, true, false, false, "", "", looked },
        { tick, UpdateStatus::available, one, false, true, true, "", "2026.11.07", showed },
        // Showing: ticks do nothing, and a reset does not undo the decision.
        { tick, UpdateStatus::available, one, false, true, true, "", "2026.11.07", "" },
        { resetShown, UpdateStatus::available, one, false, true, true, "", "2026.11.07", "" },
        // LATER: hidden, still decided; after a reset the same release shows again.
        { later, UpdateStatus::available, one, false, false, true, "", "2026.11.07", "" },
        { tick, UpdateStatus::available, one, false, false, true, "", "2026.11.07", "" },
        { resetShown, UpdateStatus::available, one, false, false, false, "", "2026.11.07", "" },
        { tick, UpdateStatus::available, one, false, true, true, "", "2026.11.07", showed },
        // SKIP VERSION stores the shown version as it is.
        { skip, UpdateStatus::available, one, false, false, true, "2026.11.07", "2026.11.07",
          "setIgnoredVersion 2026.11.07" },
        // After a reset the skipped release is decided against without showing; a newer one
        // arriving then waits for the next reset.
        { resetShown, UpdateStatus::available, one, false, false, false, "2026.11.07", "2026.11.07", "" },
        { tick, UpdateStatus::available, one, false, false, true, "2026.11.07", "2026.11.07", decided },
        { tick, UpdateStatus::available, two, false, false, true, "2026.11.07", "2026.11.07", "" },
        { resetShown, UpdateStatus::available, two, false, false, false, "2026.11.07", "2026.11.07", "" },
        { tick, UpdateStatus::available, two, false, true, true, "2026.11.07", "2026.12.1", showed },
        // Escape is LATER.
        { escape, UpdateStatus::available, two, false, false, true, "2026.11.07", "2026.12.1", "" },
        { resetShown, UpdateStatus::available, two, true, false, false, "2026.11.07", "2026.12.1", "" },
        { tick, UpdateStatus::available, two, true, false, false, "2026.11.07", "2026.12.1", looked },
    };

    PromptRig rig;
    auto& overlay = rig.prompt.getOverlay();
    int number = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE ("step " + std::to_string (++number));
        rig.client.status = { step.state, step.releases };
        rig.blocked = step.blocked;
        switch (step.action)
        {
            case tick:       rig.prompt.tick(); break;
            case resetShown: rig.prompt.resetShown(); break;
            case later:      overlay.getLaterButton().triggerClick(); break;
            case skip:       overlay.getSkipButton().triggerClick(); break;
            case escape:     EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); break;
        }
        pemo::test::runPendingMessages();

        EXPECT_EQ (rig.prompt.isVisible(), step.visible);
        EXPECT_EQ (rig.prompt.hasShown(), step.shown);
        EXPECT_EQ (rig.store.version, step.ignored);
        EXPECT_EQ (rig.prompt.getShownVersion(), step.showing);
        EXPECT_EQ (rig.log.take(), step.calls);
        if (step.visible)
        {
            EXPECT_EQ (overlay.getRelease().version, step.showing);
            EXPECT_EQ (overlay.versionStep(), juce::String::fromUTF8 ("2026.10.120  \xe2\x86\x92  ") + step.showing);
        }
    }
}

TEST (UpdatePrompt, WithoutABlockedCallbackNothingBlocks)
{
    PromptRig rig;
    rig.prompt.isBlocked = nullptr;
    rig.client.status = { UpdateStatus::available, releases ({ "2026.11.1" }) };
    rig.prompt.tick();
    EXPECT_TRUE (rig.prompt.isVisible());
    EXPECT_EQ (rig.log.take(), "getStatus getIgnoredVersion currentVersion");
}

// On the desktop: the notice comes up over the window's other children with the keyboard focus,
// and only a press beside the card, Escape, LATER or SKIP VERSION take it down.
TEST (UpdatePrompt, ShowsOnTopWithTheKeyboardFocus)
{
    PromptRig rig;
    juce::Component later;
    rig.window.addAndMakeVisible (later);
    later.setBounds (rig.window.getLocalBounds());
    pemo::test::ShownOnDesktop shown (rig.window);
    pemo::test::PeerInput input (rig.window);
    auto& overlay = rig.prompt.getOverlay();

    rig.client.status = { UpdateStatus::available, releases ({ "2026.11.1" }) };
    rig.prompt.tick();
    ASSERT_TRUE (rig.prompt.isVisible());
    EXPECT_EQ (rig.window.getIndexOfChildComponent (&rig.prompt), rig.window.getNumChildComponents() - 1);
    EXPECT_TRUE (overlay.hasKeyboardFocus (false));

    const auto card = overlay.cardBounds();
    input.click (overlay, card.getCentre().toFloat() - juce::Point<float> (0.0f, 60.0f));
    input.click (overlay, { (float) card.getX() + 2.0f, (float) card.getY() + 2.0f });
    EXPECT_TRUE (rig.prompt.isVisible()) << "a press on the card keeps it";
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress ('a')));
    input.key (juce::KeyPress ('a'));
    EXPECT_TRUE (rig.prompt.isVisible()) << "other keys are not the notice's";

    input.click (overlay, { (float) card.getX() - 3.0f, (float) card.getY() });
    EXPECT_FALSE (rig.prompt.isVisible()) << "a press beside the card is LATER";

    rig.prompt.resetShown();
    rig.prompt.tick();
    ASSERT_TRUE (rig.prompt.isVisible());
    EXPECT_TRUE (input.key (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (rig.prompt.isVisible());

    rig.prompt.resetShown();
    rig.prompt.tick();
    input.click (overlay.getSkipButton());
    EXPECT_FALSE (rig.prompt.isVisible());
    EXPECT_EQ (rig.store.version, "2026.11.1");
}

// A notice that came up while its window had no focus takes it at the first tick once the
// window has it, so that Escape works without a click first.
TEST (UpdatePrompt, TakesTheFocusOnceItsWindowHasIt)
{
    PromptRig rig;
    auto& overlay = rig.prompt.getOverlay();
    rig.client.status = { UpdateStatus::available, releases ({ "2026.11.1" }) };
    rig.prompt.tick(); // no window yet: nothing to focus
    ASSERT_TRUE (rig.prompt.isVisible());
    rig.log.take();

    pemo::test::ShownOnDesktop shown (rig.window);
    pemo::test::PeerInput input (rig.window);
    rig.window.setWantsKeyboardFocus (true);
    rig.window.grabKeyboardFocus();
    ASSERT_TRUE (rig.window.hasKeyboardFocus (false));
    EXPECT_FALSE (overlay.hasKeyboardFocus (true));

    rig.prompt.tick();
    EXPECT_TRUE (overlay.hasKeyboardFocus (true));
    EXPECT_EQ (rig.log.take(), "") << "nothing asked of the client while the notice shows";
    EXPECT_TRUE (input.key (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (rig.prompt.isVisible());
}

TEST (UpdatePrompt, ApplyThemeRecoloursTheNotice)
{
    PromptRig rig;
    auto& overlay = rig.prompt.getOverlay();
    juce::LookAndFeel_V4 look;
    overlay.setLookAndFeel (&look);
    EXPECT_EQ (overlay.getDownloadButton().findColour (juce::TextButton::buttonColourId),
               pemo::ui::neoColour (pemo::ui::accentColourId));

    // A palette changed in place reaches the notice when the owner re-applies its theme.
    look.setColour (pemo::ui::accentColourId, juce::Colour (0xff2080ff));
    rig.prompt.applyTheme();
    EXPECT_EQ (overlay.getDownloadButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xff2080ff));
    overlay.setLookAndFeel (nullptr);
}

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
        rig.store.version = c.ignored;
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
    EXPECT_EQ (rig.log.take(), "checkOnce");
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
    EXPECT_EQ (rig.store.version, "") << "LATER skips nothing";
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
    EXPECT_EQ (rig.store.version, "2027.01.2");

    // The skipped release is not offered again.
    rig.prompt.resetShown();
    rig.prompt.tick();
    EXPECT_FALSE (rig.prompt.isVisible());
}
