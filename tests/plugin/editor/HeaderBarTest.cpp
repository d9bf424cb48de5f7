// The header bar: its layout at the editor's size and narrower, the logo against the title, its
// colours and its buttons' callbacks.
#include "BandColours.h"
#include "GuiHarness.h"
#include "PemoSkivLookAndFeel.h"
#include "SkivHeaderBar.h"
#include "RecordingPresetHost.h"
#include "SkivPalette.h"
#include "SkivParameterIds.h"
#include "TemporaryPresetLibrary.h"

#include <gtest/gtest.h>

namespace p = skiv::palette;

namespace
{
// A header on a real (temporary) preset library, in the plug-in's look.
struct HeaderRig
{
    // A width of 0 is allowed, so the layout can be tried below any usable size; the height stays
    // 44, which the vertical positions in the tests rely on.
    explicit HeaderRig (int width = 996)
    {
        // The band colours belong to the whole process, so a theme left by an earlier test would
        // show here. They go back to the default before the look reads the palette, and the header
        // takes the look after that.
        skiv::theme::setBandColours ({});
        look.refreshColours();
        header.setLookAndFeel (&look);
        header.setSize (width, 44);
    }

    ~HeaderRig() { header.setLookAndFeel (nullptr); }

    // The order of these members matters: the header is built from the library and the host and
    // draws with the look, so it comes last and is destroyed first.
    pemo::test::TemporaryPresetLibrary library;
    pemo::test::RecordingPresetHost host;
    PemoSkivLookAndFeel look;
    SkivHeaderBar header { *library, host };
};

// Whether the colour lies between two others, as anti-aliased edges of one colour on another do.
bool isBlend (juce::Colour c, juce::Colour from, juce::Colour to)
{
    // Each row is one channel: the pixel's value, then the two ends of the blend. The ends must
    // differ in at least one channel, because the widest difference is the divisor below.
    const int channels[3][3] = { { c.getRed(), from.getRed(), to.getRed() },
                                 { c.getGreen(), from.getGreen(), to.getGreen() },
                                 { c.getBlue(), from.getBlue(), to.getBlue() } };
    // The share t is taken from the channel with the widest range, where rounding to whole levels
    // matters least. From (20, 20, 20) to (220, 120, 20), the pixel (120, 70, 20) gives t = 100 /
    // 200 = 0.5 from red.
    int widest = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs (channels[i][2] - channels[i][1]) > std::abs (channels[widest][2] - channels[widest][1]))
            widest = i;
    const float t = (float) (channels[widest][0] - channels[widest][1]) / (float) (channels[widest][2] - channels[widest][1]);
    if (t < -0.02f || t > 1.02f)
        return false;
    // The other channels must agree with that share to within 3 levels. In the same example green
    // should be 20 + 0.5 * 100 = 70, so (120, 90, 20) is refused although its red fits.
    for (const auto& channel : channels)
        if (std::abs ((float) channel[1] + t * (float) (channel[2] - channel[1]) - (float) channel[0]) > 3.0f)
            return false;
    return true;
}

// The lowest row of the first run of the colour from the top, in one column: where a glyph
// stands on its baseline.
int bottomOfFirstRun (const juce::Image& image, int x, juce::Colour colour)
{
    // If the column has no such colour, the first loop ends at the image height, the second does
    // not run, and the height is returned: a row outside the image. For a run over rows 12 to 30
    // the result is 30.
    int y = 0;
    while (y < image.getHeight() && ! pemo::test::sameColour (pemo::test::pixelAt (image, x, y), colour, 40))
        ++y;
    while (y + 1 < image.getHeight() && pemo::test::sameColour (pemo::test::pixelAt (image, x, y + 1), colour, 40))
        ++y;
    return y;
}
} // namespace

TEST (HeaderBar, LayoutAtTheEditorsSize)
{
    HeaderRig rig;
    auto& header = rig.header;
    // The buttons are laid from the right edge: 968 + 28 = 996 is the header's width, then gaps of
    // 10 and 4 pixels lead to redo and undo. A height of 22 at y 11 centres them in 44.
    EXPECT_EQ (header.getSettingsButton().getBounds(), juce::Rectangle<int> (968, 11, 28, 22));
    EXPECT_EQ (header.getRedoButton().getBounds(), juce::Rectangle<int> (930, 11, 28, 22));
    EXPECT_EQ (header.getUndoButton().getBounds(), juce::Rectangle<int> (898, 11, 28, 22));
    // The title block is centred too: it starts at 6, the label ends at 22 + 16 = 38, and 6 pixels
    // remain below.
    EXPECT_EQ (header.textTop(), 6);
    EXPECT_EQ (header.getEditingLabel().getY(), 22);
    EXPECT_EQ (header.getEditingLabel().getHeight(), 16);
    EXPECT_EQ (header.presetBar.getY(), 9);
    EXPECT_EQ (header.presetBar.getHeight(), 26);

    // The bar stays clear of the title block, and "INITIALIZE" of the undo button.
    const auto& initialize = header.getInitializeButton();
    EXPECT_EQ (initialize.getX(), header.presetBar.getRight() + 10);
    // The x is set to 0 on purpose, so this compares only the row and the size; the x depends on
    // the preset bar's width and is checked relative to it.
    EXPECT_EQ (initialize.getBounds().withX (0), juce::Rectangle<int> (0, 11, 84, 22));
    EXPECT_LT (initialize.getRight(), header.getUndoButton().getX());
    EXPECT_GE (header.presetBar.getX(), header.getEditingLabel().getRight() + 104 + 12);
    EXPECT_LE (header.presetBar.getWidth(), 400);
}

TEST (HeaderBar, NarrowHeadersNeverOverlapOrGoNegative)
{
    for (int width : { 996, 900, 800, 700, 600, 300, 100, 0 })
    {
        SCOPED_TRACE (width);
        HeaderRig rig (width);
        for (auto* child : rig.header.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0) << child->getName();
            EXPECT_GE (child->getHeight(), 0) << child->getName();
        }
        auto& initialize = rig.header.getInitializeButton();
        // Once the preset bar has shrunk to nothing there is no room left to share out, so only
        // the sizes are held to a rule at those widths.
        if (rig.header.presetBar.getWidth() > 0)
        {
            EXPECT_LE (initialize.getRight(), rig.header.getUndoButton().getX());
        }
    }
}

TEST (HeaderBar, LogoIsOneColourInItsFrameOnTheTitlesBaseline)
{
    const juce::String markup (SkivHeaderBar::logoSvg());
    EXPECT_TRUE (markup.contains ("viewBox=\"12 87 583 206\""));
    // Splitting at "<" gives one token more than there are tags, hence the minus one; any extra
    // element in the markup would change the count.
    EXPECT_EQ (juce::StringArray::fromTokens (markup, "<", "").size() - 1, 1 + 5 + 1) << "svg, five paths, /svg";
    EXPECT_EQ (markup.indexOf ("#"), -1) << "no colour of its own";

    HeaderRig rig;
    auto& header = rig.header;
    // The header adjusts the band's colour for contrast with the background, so the expected
    // pixels need the same adjustment and not the raw band colour.
    const auto accent = PemoSkivLookAndFeel::ensureContrast (p::bandMid, p::background, 4.5f);
    header.setEditingBand (Band::Mid, p::bandMid);
    ASSERT_NE (header.getLogo(), nullptr);
    // These bounds are in the drawing's own units: the frame starts at 12 and is 583 wide, so the
    // right edge is 595.
    const auto own = header.getLogo()->getDrawableBounds();
    EXPECT_NEAR (own.getX(), 12.0f, 0.01f);
    EXPECT_NEAR (own.getRight(), 595.0f, 0.01f);
    EXPECT_NEAR (own.getY(), 253.4f - 156.7f, 0.01f) << "the letters' tops";

    const auto image = pemo::test::paintComponent (header, p::background);
    pemo::test::saveScreenshot (image, "header-bar");
    const auto logo = header.logoBounds (header.getLocalBounds());
    // Only the accent, the background and their blends at the edges inside the logo.
    int foreign = 0, inked = 0;
    for (int y = logo.getY(); y < logo.getBottom(); ++y)
        for (int x = logo.getX(); x < logo.getRight(); ++x)
        {
            const auto c = pemo::test::pixelAt (image, x, y);
            foreign += isBlend (c, p::background, accent) ? 0 : 1;
            inked += pemo::test::sameColour (c, accent, 2) ? 1 : 0;
        }
    EXPECT_EQ (foreign, 0);
    // Plain background counts as a blend with a share of 0, so a logo that was not drawn would
    // pass the check above. At least a fifth of the area must be the full accent.
    EXPECT_GT (inked, logo.getWidth() * logo.getHeight() / 5);

    // The logo's P stem and the title's I stand on one line.
    const int stemX = logo.getX() + juce::roundToInt ((29.0f - own.getX()) / own.getWidth() * (float) logo.getWidth());
    const auto titleFont = SkivHeaderBar::titleFont();
    const float iX = (float) logo.getRight() + 8.0f + titleFont.getStringWidthFloat ("SK") + titleFont.getStringWidthFloat ("I") * 0.5f;
    EXPECT_NEAR (bottomOfFirstRun (image, stemX, accent), bottomOfFirstRun (image, juce::roundToInt (iX), accent), 1);
}

TEST (HeaderBar, ColoursFollowTheBand)
{
    HeaderRig rig;
    auto& header = rig.header;
    EXPECT_EQ (header.getAccentColour(), juce::Colour (0xFFEDEDEDu)) << "before the editor names a band";

    header.setEditingBand (Band::High, p::bandHigh);
    const auto accent = PemoSkivLookAndFeel::ensureContrast (p::bandHigh, p::background, 4.5f);
    EXPECT_EQ (header.getEditingLabel().getText(), "EDITING: HIGH");
    EXPECT_EQ (header.getAccentColour(), accent);
    EXPECT_EQ (header.getEditingLabel().findColour (juce::Label::textColourId), accent);
    using Bar = pemo::ui::presets::PresetBar;
    EXPECT_EQ (header.presetBar.colourFor (Bar::backgroundColourId), p::well);
    EXPECT_EQ (header.presetBar.colourFor (Bar::textColourId), accent);
    EXPECT_EQ (header.presetBar.colourFor (Bar::secondaryTextColourId), p::textDim);
    EXPECT_EQ (header.getInitializeButton().findColour (juce::TextButton::buttonColourId), p::card);
    EXPECT_EQ (header.getUndoButton().findColour (juce::TextButton::textColourOffId), p::cardText);

    header.setEditingBand (7, p::bandMid);
    EXPECT_EQ (header.getEditingLabel().getText(), "EDITING: MID") << "any other band is the mid band";
}

TEST (HeaderBar, ButtonsRunTheirCallbacks)
{
    HeaderRig rig;
    auto& header = rig.header;
    juce::StringArray calls;
    header.onUndo = [&] { calls.add ("undo"); };
    header.onRedo = [&] { calls.add ("redo"); };
    header.onSettings = [&] { calls.add ("settings"); };
    header.onInitialize = [&] { calls.add ("initialize"); };
    pemo::test::ShownOnDesktop shown (header);
    pemo::test::PeerInput input (header);

    header.setUndoRedoEnabled (true, false);
    EXPECT_TRUE (header.getUndoButton().isEnabled());
    EXPECT_FALSE (header.getRedoButton().isEnabled());
    // Redo is clicked as well, second in the order, so its absence from the recorded calls shows
    // that the disabled button kept its callback from running.
    for (juce::Component* button : std::initializer_list<juce::Component*> {
             &header.getUndoButton(), &header.getRedoButton(), &header.getSettingsButton(), &header.getInitializeButton() })
        input.click (*button);
    pemo::test::runPendingMessages();
    EXPECT_EQ (calls.joinIntoString (" "), "undo settings initialize") << "a disabled redo does nothing";

    // Unset callbacks are skipped.
    header.onSettings = nullptr;
    // Calling an empty std::function throws, so the header has to test it first; the count stays
    // at the three calls made before.
    input.click (header.getSettingsButton());
    EXPECT_EQ (calls.size(), 3);
}
