// The Windows module's editor as a host shows it under Wine: JUCE's VST3 hosting embeds it in a
// window on the desktop (Xvfb), while another thread keeps processing audio. Its pixels are
// taken from the X root window with Linux's import (ScreenCapture.h).
#include "BandColours.h"
#include "ComponentImages.h"
#include "HostedEditorRig.h"
#include "HostedPlugin.h"
#include "PeerInput.h"
#include "ScreenCapture.h"
#include "SkivSettings.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

using pemo::test::AudioThread;
using pemo::test::pixelsDiffering;

namespace
{
// The host's window at the screen's top left, holding the editor.
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editor)
    {
        // The pointer in the screen's far corner, off the editor, as the Linux test parks it:
        // where it lies over a control (the screen's centre is over the detector card), that
        // control shows its hover look in the picture.
        const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
        juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (1, 1));
        // A host's window is opaque; a see-through one would be a layered window on Windows,
        // which Wine without a compositor shows black.
        setOpaque (true);
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        setTopLeftPosition (0, 0);
        addToDesktop (0);
        setVisible (true);
    }

    ~HostWindow() override
    {
        removeAllChildren();
        removeFromDesktop();
    }
};
} // namespace

// The first test of this program on purpose: the first editor of the process reads the theme
// from the settings, so the saved light theme shows in the hosted window.
TEST (HostedEditor, OpensPaintsAndClosesWhileAudioPlays)
{
    const pemo::test::ScopedConfigHome home;
    const auto paper = skiv::theme::themes()[6].config;
    ASSERT_TRUE (SkivSettings::setTheme (paper));

    auto plugin = pemo::test::createPemoSkiv();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    AudioThread audio (*plugin);

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1020);
        EXPECT_EQ (editor->getHeight(), 662);
        {
            HostWindow window (*editor);

            if (round == 0)
            {
                // The light theme's background beside the header and between the cards, the
                // header's "SKIV" somewhere in the top strip in another colour. The picture is
                // taken again until the editor shows (under Wine the first paint takes longer,
                // and reaches the X server only while the message loop runs).
                const juce::Colour background (0xFFEFEDE8u);
                juce::Image image;
                for (int attempt = 0; attempt < 50; ++attempt)
                {
                    image = pemo::test::captureScreen ({ 0, 0, 1020, 662 }, "hosted-editor");
                    if (image.isValid() && pemo::test::sameColour (pemo::test::pixelAt (image, 3, 300), background, 2))
                        break;
                    pemo::test::runMessageLoopFor (200);
                }
                // Half a second of the live views after the editor first showed, as on Linux.
                if (image.isValid())
                {
                    pemo::test::runMessageLoopFor (500);
                    image = pemo::test::captureScreen ({ 0, 0, 1020, 662 }, "hosted-editor");
                }
                ASSERT_TRUE (image.isValid()) << "import -window root failed";
                EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 3, 300), background, 2));
                EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 500, 355), background, 2));
                const int inked = 40 * 200 - pemo::test::countPixels (image, { 12, 2, 200, 40 }, background, 8);
                EXPECT_GT (inked, 400) << "the logo and the title";

                // The live views go on moving while the audio plays: the spectrum strip at the
                // top of the curve card differs from one picture to the next, taken again until
                // it does (where the display reports no vertical blank, as under Wine, the
                // editor paints its repaints itself).
                const juce::Rectangle<int> spectrum (16, 52, 984, 60);
                int moved = 0;
                for (int attempt = 0; attempt < 50 && moved <= 100; ++attempt)
                {
                    pemo::test::runMessageLoopFor (100);
                    const auto later = pemo::test::captureScreen ({ 0, 0, 1020, 662 }, "hosted-editor-later");
                    ASSERT_TRUE (later.isValid()) << "import -window root failed";
                    moved = pixelsDiffering (image.getClippedImage (spectrum), later.getClippedImage (spectrum));
                }
                EXPECT_GT (moved, 100) << "the spectrum moves";
            }
        }
        editor.reset();
        pemo::test::runMessageLoopFor (50);
    }

    // The audio thread ran all along (and goes on until it has done a hundred blocks: on a busy
    // machine, or under Wine, its sleeps take longer than they ask for).
    for (int wait = 0; wait < 400 && audio.blocksDone() <= 100; ++wait)
        pemo::test::runMessageLoopFor (50);
    EXPECT_GT (audio.blocksDone(), 100) << "the audio thread ran all along";
    // The theme was not changed, so closing wrote nothing else over it; the width is kept.
    EXPECT_EQ (SkivSettings::getTheme(), paper);
    EXPECT_EQ (SkivSettings::getWindowWidth(), 1020);
}
