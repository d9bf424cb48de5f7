// The update notice's links as the desktop's xdg-open sees them: each address handed over
// exactly, as the one argument; refused ones never start it (a stand-in xdg-open first on PATH).
// Linux: on Windows the links go to the shell, which a test must not start (the refusals are
// checked before the shell there, in pemo_ui_tests).
#include "UpdateOverlay.h"
#include "UpdateTestReleases.h"

#include "GuiHarness.h"
#include "StandInOpener.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace pemo::ui::update;
using pemo::test::release;

namespace
{
struct ShownOverlay
{
    explicit ShownOverlay (const Release& r)
    {
        overlay.setSize (1020, 662);
        overlay.onExit = [this] (UpdateOverlay::Exit how) { exits.push_back (how); };
        overlay.showRelease (r, "2026.10.120");
    }

    UpdateOverlay overlay;
    std::vector<UpdateOverlay::Exit> exits;
};
} // namespace

// DOWNLOAD and WATCH VIDEO hand their address, exactly, to xdg-open as its one argument; an
// address the launcher would refuse leaves its button disabled, and clicking it starts nothing.
TEST (UpdateOverlay, LinksGoToTheDesktopOnlyWhenTheyAreSecureWebAddresses)
{
    pemo::test::StandInOpener opener;
    const auto workingFolder = std::filesystem::current_path();
    ShownOverlay shown (release ("2026.11.1"));
    auto& o = shown.overlay;
    pemo::test::ShownOnDesktop desktop (o);
    pemo::test::PeerInput input (o);

    EXPECT_TRUE (o.getDownloadButton().isEnabled());
    input.click (o.getDownloadButton());
    EXPECT_EQ (opener.arguments(), "https://downloads.example.test/2026.11.1/pemo-skiv.tar.gz\n");
    opener.clear();
    EXPECT_TRUE (o.getVideoButton().isEnabled());
    input.click (o.getVideoButton());
    EXPECT_EQ (opener.arguments(), "https://video.example.test/watch?v=2026.11.1\n");
    opener.clear();
    EXPECT_TRUE (shown.exits.empty()) << "the notice stays";

    const std::string refused[] = {
        "file:///etc/passwd",
        "/usr/bin/xterm",
        "https://x/$(touch marker)",
        "http://downloads.example.test/pemo-skiv.tar.gz",
        "https:///pemo-skiv.tar.gz",
        "https://user@downloads.example.test/",
        "--help",
    };
    for (const auto& address : refused)
    {
        SCOPED_TRACE (address);
        auto r = release ("2026.11.1");
        r.linuxTarballDownloadUrl = address;
        r.descriptionVideoLink = address;
        o.showRelease (r, "2026.10.120");
        EXPECT_FALSE (o.getDownloadButton().isEnabled());
        EXPECT_TRUE (o.getVideoButton().isVisible()) << "a video link is shown, disabled";
        EXPECT_FALSE (o.getVideoButton().isEnabled());
        input.click (o.getDownloadButton());
        input.click (o.getVideoButton());
        o.getDownloadButton().onClick();
        o.getVideoButton().onClick();
    }

    // Another platform's address is not offered; an empty one leaves DOWNLOAD disabled.
    auto otherPlatform = release ("2026.11.1");
    otherPlatform.linuxTarballDownloadUrl.clear();
    o.showRelease (otherPlatform, "2026.10.120");
    EXPECT_FALSE (o.getDownloadButton().isEnabled());
    EXPECT_TRUE (o.getDownloadButton().isVisible());
    input.click (o.getDownloadButton());

    pemo::test::runMessageLoopFor (100);
    EXPECT_FALSE (opener.started()) << "nothing refused was started";
    EXPECT_FALSE (std::filesystem::exists (workingFolder / "marker"));
    EXPECT_FALSE (std::filesystem::exists (opener.folder / "marker"));
}
