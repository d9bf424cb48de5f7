// The update notice in the editor, end to end: the editor's one update check goes over real TLS
// to a server on loopback whose certificate only the test CA vouches for, and the notice comes
// up over the window with the newest release (build/screenshots/editor-update-notice-over-tls.png).
// The check never goes near the built-in update address: the test's fetcher sends its path to
// the loopback server instead.
#include "EditorTestRig.h"
#include "Fetcher.h"
#include "PluginInfo.h"
#include "SkivSettings.h"
#include "TlsTestServer.h"

#include <mutex>

namespace
{
const std::string reply = R"({"success": true, "data": [
    {"version": "2026.11.1", "descriptionTitle": "Older", "linuxTarballDownloadUrl": "https://downloads.example.test/2026.11.1.tar.gz"},
    {"version": "2027.01.3", "descriptionTitle": "Envelope follow for every band",
     "descriptionBody": "Each band can follow its own envelope.\nThe scope marks triggers in the band's colour.\nTwelve new factory shapes.",
     "descriptionVideoLink": "https://video.example.test/watch?v=2027.01.3",
     "macDownloadUrl": "https://downloads.example.test/2027.01.3.dmg",
     "windowsDownloadUrl": "https://downloads.example.test/2027.01.3.exe",
     "linuxTarballDownloadUrl": "https://downloads.example.test/2027.01.3.tar.gz"},
    {"version": "2026.10.120"}]})";

// An update service on loopback, and the fetcher the shared update client is made with while
// this lives: it takes the path of the address it is given (which must be the built-in one)
// to the loopback server, verified against the test CA.
class LoopbackUpdateService
{
public:
    LoopbackUpdateService()
    {
        server = pemo::test::startTlsServer (pemo::test::testCertificates().localhost, [this] (pemo::test::TlsConnection& c) {
            const auto request = c.readRequest();
            {
                const std::lock_guard lock (mutex);
                requests.push_back (request);
            }
            c.write ("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string (reply.size())
                     + "\r\n\r\n" + reply);
        });

        previous = skiv::setUpdateFetcherFactory ([this] {
            return [this, net = pemo::ui::update::makeNetFetcher (pemo::test::testCertificates().caBundlePath)] (
                       const std::string& url, const std::function<bool()>& isCancelled) {
                const std::string builtIn = skiv::info::updateServiceUrl;
                {
                    const std::lock_guard lock (mutex);
                    asked.push_back (url);
                }
                if (url.rfind (builtIn, 0) != 0)
                    return pemo::ui::update::FetchResult {};
                return net ("https://localhost:" + std::to_string (server->port()) + url.substr (builtIn.size()), isCancelled);
            };
        });
    }

    ~LoopbackUpdateService() { skiv::setUpdateFetcherFactory (std::move (previous)); }

    std::vector<std::string> seenRequests() const
    {
        const std::lock_guard lock (mutex);
        return requests;
    }

    std::vector<std::string> askedFor() const
    {
        const std::lock_guard lock (mutex);
        return asked;
    }

private:
    mutable std::mutex mutex;
    std::vector<std::string> requests, asked;
    std::unique_ptr<pemo::test::LoopbackServer> server;
    skiv::UpdateFetcherFactory previous;
};

bool waitFor (const std::function<bool()>& condition, int milliseconds = 20000)
{
    for (int waited = 0; ! condition() && waited < milliseconds; waited += 20)
        pemo::test::runMessageLoopFor (20);
    return condition();
}
} // namespace

TEST (UpdateNoticeInTheEditor, ShowsTheNewestReleaseFromTheUpdateServiceOverTls)
{
    const pemo::test::ScopedConfigHome home;
    LoopbackUpdateService service;
    PemoSkivProcessor processor;
    std::unique_ptr<PemoSkivEditor> editor (static_cast<PemoSkivEditor*> (processor.createEditor()));
    pemo::test::ShownOnDesktop shown (*editor);
    pemo::test::PeerInput input (*editor);
    auto& prompt = editor->getUpdatePrompt();
    auto& overlay = prompt.getOverlay();

    // The editor's timer ticks the prompt until the check has come back.
    ASSERT_TRUE (waitFor ([&] { return prompt.isVisible(); })) << "no notice";
    EXPECT_EQ (service.askedFor(), (std::vector<std::string> { std::string (skiv::info::updateServiceUrl)
                                                               + "/api/versions/pemo-skiv/2026.10.120" }));
    EXPECT_EQ (service.seenRequests(),
               (std::vector<std::string> { "GET /api/versions/pemo-skiv/2026.10.120 HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n" }));

    EXPECT_EQ (prompt.getBounds(), editor->getLocalBounds());
    EXPECT_EQ (prompt.getShownVersion(), "2027.01.3");
    EXPECT_EQ (overlay.versionStep(), juce::String::fromUTF8 ("2026.10.120  \xe2\x86\x92  2027.01.3"));
    EXPECT_EQ (overlay.titleText(), "ENVELOPE FOLLOW FOR EVERY BAND");
    EXPECT_TRUE (overlay.getVideoButton().isVisible());
    EXPECT_TRUE (overlay.getVideoButton().isEnabled());
    EXPECT_TRUE (overlay.getDownloadButton().isEnabled());
    // The notice may have come before the window had the focus; then it takes it at a tick.
    EXPECT_TRUE (waitFor ([&] { return overlay.hasKeyboardFocus (true); }));

    const auto image = pemo::test::paintComponent (*editor);
    pemo::test::saveScreenshot (image, "editor-update-notice-over-tls");
    const auto card = overlay.cardBounds();
    EXPECT_EQ (card, juce::Rectangle<int> (260, 171, 500, 320)) << "centred in the 1020 x 662 window";
    EXPECT_EQ (pemo::test::pixelAt (image, card.getX() + 5, card.getY() + 5), overlay.colourFor (overlay.accentColourId));
    EXPECT_EQ (pemo::test::pixelAt (image, card.getX() + 5, card.getBottom() - 5), overlay.colourFor (overlay.cardColourId));

    // Escape is the notice's: LATER.
    EXPECT_TRUE (input.key (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (prompt.isVisible());
    EXPECT_TRUE (SkivSettings::getDismissedVersion().isEmpty()) << "LATER skips nothing";
    EXPECT_TRUE (editor->hasKeyboardFocus (false)) << "the editor's keys work again";

    // Put off with LATER, the release is offered again when the themes panel closes (not while
    // it opens, so the panel can be used), on top of everything.
    editor->toggleThemePanel();
    ASSERT_NE (editor->getThemePanel(), nullptr);
    pemo::test::runMessageLoopFor (100);
    EXPECT_FALSE (prompt.isVisible());
    editor->toggleThemePanel();
    EXPECT_EQ (editor->getThemePanel(), nullptr);
    ASSERT_TRUE (prompt.isVisible());
    for (int i = editor->getIndexOfChildComponent (&prompt) + 1; i < editor->getNumChildComponents(); ++i)
        EXPECT_TRUE (editor->getChildComponent (i)->isAlwaysOnTop()) << "only the grip and tooltips above the notice";
    input.click (overlay.getLaterButton());
    EXPECT_FALSE (prompt.isVisible());
    editor->toggleThemePanel();
    editor->toggleThemePanel();
    ASSERT_TRUE (prompt.isVisible());

    // SKIP VERSION writes the version into the settings; after that no toggle brings it back.
    input.click (overlay.getSkipButton());
    EXPECT_FALSE (prompt.isVisible());
    EXPECT_EQ (SkivSettings::getDismissedVersion(), "2027.01.3");
    editor->toggleThemePanel();
    editor->toggleThemePanel();
    pemo::test::runMessageLoopFor (100);
    EXPECT_FALSE (prompt.isVisible());

    // The themes panel's DOWNLOAD asks for the notice: a skipped release stays skipped.
    editor->toggleThemePanel();
    ASSERT_NE (editor->getThemePanel(), nullptr);
    input.click (editor->getThemePanel()->getDownloadButton());
    EXPECT_EQ (editor->getThemePanel(), nullptr);
    EXPECT_FALSE (prompt.isVisible());

    EXPECT_EQ (service.seenRequests().size(), 1u) << "one check";
}

// A later editor of the process finds the check made and the release skipped in the settings.
// The editors are on screen: an editor ticks on its window's frames.
TEST (UpdateNoticeInTheEditor, ASkippedReleaseStaysQuietInTheNextEditor)
{
    const pemo::test::ScopedConfigHome home;
    ASSERT_TRUE (SkivSettings::setDismissedVersion ("2027.01.3"));
    LoopbackUpdateService service;
    PemoSkivProcessor processor;
    {
        std::unique_ptr<PemoSkivEditor> editor (static_cast<PemoSkivEditor*> (processor.createEditor()));
        pemo::test::ShownOnDesktop shown (*editor);
        auto& prompt = editor->getUpdatePrompt();
        ASSERT_TRUE (waitFor ([&] { return prompt.hasShown(); })) << "decided";
        EXPECT_FALSE (prompt.isVisible());
    }
    std::unique_ptr<PemoSkivEditor> editor (static_cast<PemoSkivEditor*> (processor.createEditor()));
    pemo::test::ShownOnDesktop shown (*editor);
    pemo::test::runMessageLoopFor (200);
    EXPECT_FALSE (editor->getUpdatePrompt().isVisible());
    EXPECT_EQ (service.seenRequests().size(), 1u);
}
