// How the preset bar looks: where the name and the author go and how they are cut, its
// geometry with and without a look-and-feel's border, its colours, and the hover highlight,
// checked on the pixels it paints (build/screenshots/preset-bar-states.png).
#include "GuiHarness.h"
#include "NeoContrast.h"
#include "NeoPalette.h"
#include "PresetBar.h"
#include "RecordingPresetHost.h"
#include "TemporaryPresetLibrary.h"

#include <gtest/gtest.h>

using pemo::ui::presets::PresetBar;

namespace
{
const juce::Colour background { 0xFF0A0A0Au };
const juce::Colour accent { 0xFFFF5C93u };
const juce::Colour muted { 0xFF888888u };
const juce::Colour separator { 0xFF303030u };

// Makes a row by hand, without a file or an index entry. The libraries in these tests stay empty,
// so the bar shows such a row as a current preset that its list does not have.
pemo::db::PresetRow preset (const std::string& name, const std::string& author = {})
{
    pemo::db::PresetRow r;
    r.path = "/presets/" + name + ".pmskivpreset";
    r.name = name;
    r.author = author;
    return r;
}

// The bar is built on the library and the host, so both are declared before it: they are
// constructed first and destroyed last.
struct Bar
{
    explicit Bar (int width, int height = 26)
    {
        bar.setSize (width, height);
        // The order is background, outline, separator, text, muted. Outline and text share the
        // accent here, which matters wherever a test counts accent pixels.
        bar.setColours ({ background, accent, separator, accent, muted });
    }

    pemo::test::TemporaryPresetLibrary library { "preset-bar-look" };
    pemo::test::RecordingPresetHost host;
    PresetBar bar { *library, host, "PRESETS" };
};

// A look-and-feel that takes over the bar's border and outline.
struct FramedLook : juce::LookAndFeel_V4, PresetBar::LookAndFeelMethods
{
    static constexpr juce::uint32 frame = 0xFF00C0FFu;

    // BorderSize takes top, left, bottom, right: 3 px above and below, 5 px at the sides. A 400 x
    // 26 bar keeps a content area of 390 x 20 at (5, 3).
    juce::BorderSize<int> getPresetBarBorder (const PresetBar&) override { return { 3, 5, 3, 5 }; }

    void drawPresetBarOutline (juce::Graphics& g, PresetBar&, juce::Rectangle<int> content) override
    {
        // The count and the rectangle let a test check that one paint calls the method once, and
        // with the bar's content area rather than its full bounds.
        ++outlines;
        lastContent = content;
        g.setColour (juce::Colour (frame));
        g.drawRect (content, 2);
    }

    int outlines = 0;
    juce::Rectangle<int> lastContent;
};

// The shown text counts as cut when it is a beginning of the full text followed by three dots.
// Anything else gives "?", which no case expects, so garbled text fails the comparison.
juce::String cutOf (const juce::String& text, const juce::String& shown)
{
    return shown.endsWith ("...") && text.startsWith (shown.dropLastCharacters (3)) ? "cut" : "?";
}

// "whole", "cut" or "none" for the text as drawn.
juce::String fate (const juce::String& text, const juce::String& shown)
{
    // Tested before the comparison with the full text, so an empty result is "none" even if the
    // text itself is empty.
    if (shown.isEmpty())
        return "none";
    return shown == text ? "whole" : cutOf (text, shown);
}

// The brightest channel sum in the area: text drawn stronger shows brighter pixels.
int brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            best = std::max (best, c.getRed() + c.getGreen() + c.getBlue());
        }
    return best;
}
} // namespace

TEST (PresetBarLayout, NameAndAuthorShareTheTextAreaAndTheNameIsCutFirst)
{
    // The expected boxes are measured with the fonts the bar gets from fontFor(), so the test does
    // not depend on the pixel widths of one machine's typeface.
    const auto nameFont = PresetBar::fontFor (13.0f, true);
    const auto authorFont = PresetBar::fontFor (11.0f, false);
    const float space = authorFont.getStringWidthFloat (" ");
    const juce::String longName = "A preset name far too long for the bar";
    const juce::String longAuthor = "Somebody with a very long name indeed";

    struct Case
    {
        int width;             // of the text area
        const char* name;
        const char* author;
        const char* shown;     // the text in the name box: the name, else the placeholder
        const char* nameFate;  // whole, cut or none
        const char* authorFate; // whole, cut, none, or "-" when no author is shown
    };
    // The widths are chosen around the texts: 290 holds a short name and author, 200 is too narrow
    // for the long name, 120 is too narrow even for the long author, and 0 leaves room for
    // nothing.
    const Case cases[] = {
        { 290, "Warm Pad", "Ann", "Warm Pad", "whole", "whole" },
        { 290, "Warm Pad", "", "Warm Pad", "whole", "-" },
        { 290, "", "Ann", "PRESETS", "whole", "-" },      // no name: the placeholder and no author
        { 290, "", "", "PRESETS", "whole", "-" },
        { 200, longName.toRawUTF8(), "Ann", longName.toRawUTF8(), "cut", "whole" },
        { 200, longName.toRawUTF8(), "", longName.toRawUTF8(), "cut", "-" },
        { 120, "Pad", longAuthor.toRawUTF8(), "Pad", "none", "cut" }, // the author alone is too wide
        { 30, "", "", "PRESETS", "cut", "-" },
        { 0, "Pad", "Ann", "Pad", "none", "none" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " '" + c.name + "' by '" + c.author + "'");
        // The area starts at x = 40, so a layout that forgot the area's own position would put its
        // boxes in the wrong place and fail.
        const juce::Rectangle<int> area (40, 0, c.width, 26);
        const auto layout = PresetBar::layoutText (area, juce::String::fromUTF8 (c.name), juce::String::fromUTF8 (c.author), "PRESETS");

        EXPECT_EQ (layout.name, c.shown);
        EXPECT_EQ (layout.placeholderShown, *c.name == 0);
        EXPECT_EQ (fate (layout.name, layout.nameShown), c.nameFate) << layout.nameShown;

        const bool authorShown = std::string (c.authorFate) != "-";
        EXPECT_EQ (layout.authorShown, authorShown);
        // The author is served first: its text and one space are taken off the width before the
        // name gets the rest. Without an author nothing is reserved.
        const float reserved = authorShown ? space + authorFont.getStringWidthFloat ("by " + juce::String (c.author)) : 0.0f;
        // The name box is as wide as its text, up to what the author leaves. At width 30 without
        // an author "PRESETS" is wider than the area, so the box is 30. At width 120 the long
        // author reserves more than 120, the rest is negative, and the limit makes it 0, so no
        // name is drawn.
        const float expectedWidth = juce::jlimit (0.0f, (float) c.width,
                                                  std::min (nameFont.getStringWidthFloat (layout.name), (float) c.width - reserved));
        EXPECT_EQ (layout.nameBox, area.toFloat().withWidth (expectedWidth));
        // The cut text, dots included, has to fit its box, with one pixel of tolerance.
        EXPECT_LE (nameFont.getStringWidthFloat (layout.nameShown), layout.nameBox.getWidth() + 1.0f);

        if (! authorShown)
        {
            // Covers both an empty author and an author given without a name. The checks of the
            // author's box below do not apply, so the loop goes on to the next case.
            EXPECT_TRUE (layout.author.isEmpty());
            continue;
        }
        EXPECT_EQ (layout.author, "by " + juce::String (c.author));
        EXPECT_EQ (fate (layout.author, layout.authorDrawn), c.authorFate) << layout.authorDrawn;
        // One space after the name (or what is left of the area), then to the area's right end.
        EXPECT_FLOAT_EQ (layout.authorBox.getX(), layout.nameBox.getRight() + std::min (space, (float) c.width - expectedWidth));
        EXPECT_FLOAT_EQ (layout.authorBox.getRight(), (float) area.getRight());
        EXPECT_EQ (layout.authorBox.getY(), 0.0f);
        EXPECT_EQ (layout.authorBox.getHeight(), 26.0f);
        EXPECT_LE (authorFont.getStringWidthFloat (layout.authorDrawn), layout.authorBox.getWidth() + 1.0f);
    }
}

TEST (PresetBarLayout, FittedTextIsWhatDrawTextShows)
{
    const auto font = PresetBar::fontFor (13.0f, true);
    // Exactly the width of "Warm Pad", so that text must come back whole while the longer "Warm
    // Pad Deluxe" must be cut at the same width.
    const float width = font.getStringWidthFloat ("Warm Pad");
    EXPECT_EQ (PresetBar::fittedText (font, "Warm Pad", width), "Warm Pad");
    EXPECT_EQ (PresetBar::fittedText (font, "Warm Pad", 1000.0f), "Warm Pad");
    EXPECT_EQ (PresetBar::fittedText (font, "Warm Pad", 0.0f), "");
    EXPECT_EQ (PresetBar::fittedText (font, "", 100.0f), "");

    const auto cut = PresetBar::fittedText (font, "Warm Pad Deluxe", width);
    EXPECT_TRUE (cut.endsWith ("...")) << cut;
    EXPECT_TRUE (juce::String ("Warm Pad Deluxe").startsWith (cut.dropLastCharacters (3))) << cut;

    // drawText with ellipses keeps the cut text inside the box, and its dots are ink that the
    // plain cut does not have.
    auto draw = [&] (bool ellipses) {
        // The image starts out cleared to transparent, so any pixel that is not transparent
        // afterwards was drawn by the text.
        juce::Image image (juce::Image::ARGB, 160, 20, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText ("Warm Pad Deluxe", juce::Rectangle<float> (0.0f, 0.0f, width, 20.0f), juce::Justification::centredLeft, ellipses);
        return image;
    };
    // The first column that must stay empty: the box's width rounded up, plus one pixel for the
    // soft edge of a glyph.
    const int right = (int) std::ceil (width) + 1;
    const juce::Rectangle<int> beyond (right, 0, 160 - right, 20);
    const auto dotted = draw (true);
    // All pixels to the right of the box, 20 rows of them, must still be transparent; one drawn
    // pixel makes the count too small.
    EXPECT_EQ (pemo::test::countPixels (dotted, beyond, juce::Colours::transparentBlack), beyond.getWidth() * 20);
    const auto ink = [] (const juce::Image& image) {
        // Ink is the image's 160 x 20 pixels less those still transparent.
        return 160 * 20 - pemo::test::countPixels (image, image.getBounds(), juce::Colours::transparentBlack);
    };
    EXPECT_NE (ink (dotted), ink (draw (false)));
}

TEST (PresetBarLayout, ButtonsNameAreaAndSeparatorsFollowTheWidth)
{
    // The expected bounds of the four parts from left to right, as the bar should lay them out at
    // that width.
    struct Case
    {
        int width;
        juce::Rectangle<int> previous, name, next, save;
    };
    // Buttons are 30 px wide and the name takes the rest: 400 - 3 * 30 = 310. When space runs out
    // the name goes first, then next, then save. At 50, previous takes 30, save the remaining 20
    // and next gets 0; at 20, previous takes all of it.
    const Case cases[] = {
        { 400, { 0, 0, 30, 26 }, { 30, 0, 310, 26 }, { 340, 0, 30, 26 }, { 370, 0, 30, 26 } },
        { 90, { 0, 0, 30, 26 }, { 30, 0, 0, 26 }, { 30, 0, 30, 26 }, { 60, 0, 30, 26 } },
        { 50, { 0, 0, 30, 26 }, { 30, 0, 0, 26 }, { 30, 0, 0, 26 }, { 30, 0, 20, 26 } },
        { 20, { 0, 0, 20, 26 }, { 20, 0, 0, 26 }, { 20, 0, 0, 26 }, { 20, 0, 0, 26 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        Bar rig (c.width);
        EXPECT_EQ (rig.bar.getPreviousButton().getBounds(), c.previous);
        EXPECT_EQ (rig.bar.nameArea(), c.name);
        EXPECT_EQ (rig.bar.getNextButton().getBounds(), c.next);
        EXPECT_EQ (rig.bar.getSaveButton().getBounds(), c.save);
        // The text area is the name area less 10 px at each side, so a name area of width 0 is
        // where it could turn negative.
        EXPECT_GE (rig.bar.textArea().getWidth(), 0);
    }

    // At 400: the outline round the bar and a separator at each edge of the name area and
    // between next and save, over the buttons.
    Bar rig (400);
    // The picture is made at one image pixel per unit, so the columns below are the bar's own x
    // positions.
    const auto image = pemo::test::paintComponent (rig.bar);
    const pemo::test::ColourNames names { { "accent", accent }, { "sep", separator }, { "bg", background } };
    EXPECT_EQ (pemo::test::describeRow (image, 0, names), "accent 400");
    // Column 30 is where the name area begins, 340 where next begins and 370 where save begins. Of
    // the 26 rows the outline has the first and last, which leaves 24 for the separator, so the
    // outline must be painted over the separator's ends.
    EXPECT_EQ (pemo::test::describeColumn (image, 30, names), "accent 1, sep 24, accent 1");
    EXPECT_EQ (pemo::test::describeColumn (image, 340, names), "accent 1, sep 24, accent 1");
    EXPECT_EQ (pemo::test::describeColumn (image, 370, names), "accent 1, sep 24, accent 1");
    // Column 100 is inside the name area but clear of the separators and the placeholder's
    // letters, so it shows the bare background between the outline's two rows.
    EXPECT_EQ (pemo::test::describeColumn (image, 100, names), "accent 1, bg 24, accent 1");
}

TEST (PresetBarLayout, ALookAndFeelsBorderAndOutlineFrameTheContent)
{
    // Declared before the bar, so it is destroyed after it and the bar never holds a look-and-feel
    // that is gone.
    FramedLook look;
    Bar rig (400);
    rig.bar.setLookAndFeel (&look);

    EXPECT_EQ (rig.bar.contentBounds(), juce::Rectangle<int> (5, 3, 390, 20));
    // The content starts at x = 5; previous takes 30, so the name starts at 35 and has 390 - 3 *
    // 30 = 300. The text area below is inset by 10 px more at each side: 45 and 280.
    EXPECT_EQ (rig.bar.nameArea(), juce::Rectangle<int> (35, 3, 300, 20));
    EXPECT_EQ (rig.bar.textArea(), juce::Rectangle<int> (45, 3, 280, 20));
    // No size was set after the look-and-feel changed, so these bounds show that the change alone
    // makes the bar lay out its buttons again.
    EXPECT_EQ (rig.bar.getPreviousButton().getBounds(), juce::Rectangle<int> (5, 3, 30, 20)) << "laid out again on the change";
    EXPECT_EQ (rig.bar.getNextButton().getBounds(), juce::Rectangle<int> (335, 3, 30, 20));
    EXPECT_EQ (rig.bar.getSaveButton().getBounds(), juce::Rectangle<int> (365, 3, 30, 20));

    const auto image = pemo::test::paintComponent (rig.bar);
    EXPECT_EQ (look.outlines, 1);
    EXPECT_EQ (look.lastContent, rig.bar.contentBounds());
    const pemo::test::ColourNames names { { "frame", juce::Colour (FramedLook::frame) }, { "sep", separator },
                                          { "bg", background }, { "none", juce::Colours::transparentBlack } };
    // Nothing is painted in the border; the look-and-feel's outline replaces the bar's own.
    EXPECT_EQ (pemo::test::describeColumn (image, 100, names), "none 3, frame 2, bg 16, frame 2, none 3");
    // The rows add up to the full height: 3 + 2 + 16 + 2 + 3 = 26. Here the separator keeps inside
    // the content, and the frame covers its ends as the bar's own outline does.
    EXPECT_EQ (pemo::test::describeColumn (image, 35, names), "none 3, frame 2, sep 16, frame 2, none 3");
    // The count covers the whole picture, the text included. It can be 0 because the bar shows its
    // placeholder, which is drawn fainter than the full text colour.
    EXPECT_EQ (pemo::test::countPixels (image, image.getBounds(), accent.withAlpha (1.0f)), 0) << "no outline of the bar's own";

    // Taking the look-and-feel away must lay the bar out once more, back to no border and the full
    // height of 26.
    rig.bar.setLookAndFeel (nullptr);
    EXPECT_EQ (rig.bar.getPreviousButton().getBounds(), juce::Rectangle<int> (0, 0, 30, 26));
}

TEST (PresetBarLayout, ColoursComeFromTheBarThenTheKitIdsThenThePalette)
{
    // The expected palette in the order of the bar's colour ids: background, outline, separator,
    // text, muted. Text and outline both fall back to the kit's accent.
    const PresetBar::Colours kit { pemo::ui::neoColour (pemo::ui::backdropColourId), pemo::ui::neoColour (pemo::ui::accentColourId),
                                   pemo::ui::neoColour (pemo::ui::outlineColourId), pemo::ui::neoColour (pemo::ui::accentColourId),
                                   pemo::ui::neoColour (pemo::ui::mutedTextColourId) };
    EXPECT_EQ (PresetBar::defaultColours(), kit);
    EXPECT_EQ (PresetBar::fallbackColourId (0x12345), pemo::ui::backdropColourId);

    Bar rig (400);
    EXPECT_EQ (rig.bar.colourFor (PresetBar::outlineColourId), accent);
    EXPECT_EQ (rig.bar.getNextButton().findColour (juce::TextButton::buttonColourId), background);
    EXPECT_EQ (rig.bar.getNextButton().findColour (juce::TextButton::textColourOffId), accent);

    // Drops the colours that the rig's constructor set. Without this they would still win over the
    // look-and-feel set further down, and its accent would never show.
    rig.bar.resetColours();
    // Relies on the bar's colour ids being consecutive from backgroundColourId and in the same
    // order as the entries of Colours.
    for (int i = 0; i < PresetBar::numColours; ++i)
        EXPECT_EQ (rig.bar.colourFor (PresetBar::backgroundColourId + i), kit[(size_t) i]) << i;
    EXPECT_EQ (rig.bar.getNextButton().findColour (juce::TextButton::buttonColourId), kit[0]) << "the buttons follow";
    EXPECT_EQ (rig.bar.getNextButton().findColour (juce::TextButton::textColourOffId), kit[3]);

    // A look-and-feel that sets a kit id restyles the bar; a parent's colour does not.
    juce::LookAndFeel_V4 look;
    // The look-and-feel sets just the kit's accent id, not the bar's text id, so the bar has to
    // reach it through its fallback from text to accent.
    look.setColour (pemo::ui::accentColourId, juce::Colour (0xFF22AA44u));
    juce::Component parent;
    // Set under the bar's own text id, so a lookup that also asked the parents would give blue
    // instead of the green expected below.
    parent.setColour (PresetBar::textColourId, juce::Colour (0xFF0000FFu));
    parent.addAndMakeVisible (rig.bar);
    rig.bar.setLookAndFeel (&look);
    EXPECT_EQ (rig.bar.colourFor (PresetBar::textColourId), juce::Colour (0xFF22AA44u));
    EXPECT_EQ (rig.bar.getPreviousButton().findColour (juce::TextButton::textColourOffId), juce::Colour (0xFF22AA44u));
    // The look-and-feel and the parent are declared after the rig and so are destroyed before it.
    // The bar has to let go of both first.
    rig.bar.setLookAndFeel (nullptr);
    parent.removeChildComponent (&rig.bar);

    // The name reaches 7:1 on the background even from a dim text colour.
    rig.bar.setColours ({ background, accent, separator, juce::Colour (0xFF5A2A3Au), muted });
    // The text colour passed in is the fourth one. nameColour() may return a stronger colour than
    // that, but the ratio is measured against the unchanged background.
    EXPECT_GE (pemo::ui::neoContrastRatio (rig.bar.nameColour(), background), 7.0f);
}

TEST (PresetBarLayout, ThePlaceholderIsDrawnAtSixtyPercentOfTheNamesAlpha)
{
    Bar placeholder (400), named (400);
    // The preset is named like the placeholder, so both bars draw the same letters in the same
    // place and differ only in strength.
    named.bar.setCurrentPreset (preset ("PRESETS"));
    // Makes the bar read the empty library. With no preset to step to, both arrows are disabled.
    placeholder.bar.refresh();
    EXPECT_FALSE (placeholder.bar.getPreviousButton().isEnabled()) << "an empty library: no arrows";
    EXPECT_FALSE (placeholder.bar.getNextButton().isEnabled());

    // Leaves out two rows at the top and bottom. The outline's accent there could otherwise be the
    // brightest thing in the area and hide the text's own strength.
    const auto text = placeholder.bar.textArea().reduced (0, 2); // inside the outline
    const int faint = brightest (pemo::test::paintComponent (placeholder.bar), text);
    const int full = brightest (pemo::test::paintComponent (named.bar), text);
    // Taken from the bar rather than from the accent constant, because the name's colour may have
    // been strengthened for contrast.
    const auto name = placeholder.bar.nameColour();
    const int expectedFull = name.getRed() + name.getGreen() + name.getBlue();
    const int bg = background.getRed() + background.getGreen() + background.getBlue();
    EXPECT_NEAR (full, expectedFull, 12);
    // Drawing at alpha 0.6 moves a pixel 60 % of the way from the background to the text colour.
    // The background sums to 3 * 10 = 30, so a text colour that sums to 500 should give 30 + 0.6 *
    // 470 = 312, give or take 12 over the three channels.
    EXPECT_NEAR (faint, bg + 0.6 * (expectedFull - bg), 12);
}

TEST (PresetBarLayout, TheHoverHighlightIsDrawnOnlyWhileThePointerIsOverTheNameArea)
{
    FramedLook look;
    Bar rig (400);
    rig.bar.setCurrentPreset (preset ("Warm Pad", "Ann"));
    // The pointer is moved through the bar's window, so the bar has to be on the desktop before
    // the input helper is made and stay there while it is in use.
    pemo::test::ShownOnDesktop shown (rig.bar);
    pemo::test::PeerInput input (rig.bar);
    // The expected highlight is derived from the background set by the rig, so it follows if that
    // constant changes.
    const auto highlight = background.brighter (0.1f);

    struct Case
    {
        const char* where;
        juce::Point<float> position;
        bool framed;          // with the look-and-feel's 3/5 px border
        bool highlighted;
    };
    // Positions are in the bar's coordinates. Unframed, the name area runs from 30 to 340, so 31
    // is just inside, 355 is on next and 385 on save. Framed, y = 1 lies in the 3 px border above
    // and x = 2 in the 5 px border at the left: on the bar, but not on its name.
    const Case cases[] = {
        { "name area", { 200.0f, 13.0f }, false, true },
        { "name area's left end", { 31.0f, 2.0f }, false, true },
        { "previous button", { 15.0f, 13.0f }, false, false },
        { "next button", { 355.0f, 13.0f }, false, false },
        { "save button", { 385.0f, 13.0f }, false, false },
        { "name area, framed", { 200.0f, 13.0f }, true, true },
        { "border above the name", { 200.0f, 1.0f }, true, false },
        { "border left of the buttons", { 2.0f, 13.0f }, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        // Set before the pointer moves, because the border shifts the name area and so decides
        // what lies under the position. Both ways are set explicitly, since the same bar serves
        // all the cases.
        rig.bar.setLookAndFeel (c.framed ? &look : nullptr);
        input.moveTo (rig.bar, c.position);
        const auto image = pemo::test::paintComponent (rig.bar);
        // A pixel of the name area away from the text: the highlight, or the plain background.
        const auto probe = juce::Point<int> (rig.bar.nameArea().getRight() - 12, rig.bar.nameArea().getCentreY());
        // The probe is 12 px in from the name area's right end and half way down. The text starts
        // at the left and is short, so the pixel shows the fill alone.
        EXPECT_EQ (pemo::test::pixelAt (image, probe.x, probe.y), c.highlighted ? highlight : background);
        if (c.highlighted)
        {
            // Two pixels are cut off at each edge to leave out the outline, or the look-and-feel's
            // 2 px frame, and the separators. In what remains, a single pixel of plain background
            // would mean a gap in the highlight.
            EXPECT_EQ (pemo::test::countPixels (image, rig.bar.nameArea().reduced (2), background), 0)
                << "the whole name area, text aside";
        }
    }
    rig.bar.setLookAndFeel (nullptr);

    // Leaving the bar takes the highlight away.
    input.moveTo (rig.bar, { 200.0f, 13.0f });
    // The last case ended on the border, so the pointer first goes onto the name to have a
    // highlight to lose. Then y = 80 is well below the 26 px high bar.
    input.moveTo (rig.bar, { 200.0f, 80.0f });
    const auto image = pemo::test::paintComponent (rig.bar);
    EXPECT_EQ (pemo::test::pixelAt (image, 300, 13), background);
}

// The bar's states side by side for a person to look at (build/screenshots/preset-bar-states.png),
// each checked for what its caption says it shows.
TEST (PresetBarLayout, SheetOfStates)
{
    pemo::test::ContactSheet sheet (900, juce::Colour (0xFF141414u), juce::Colour (0xFFBBBBBBu));
    // Paints at twice the size over the sheet's own background colour. Positions in these pictures
    // are therefore double the bar's, and unpainted parts show that colour.
    const auto shot = [] (PresetBar& bar) { return pemo::test::paintComponent (bar, juce::Colour (0xFF141414u), 2.0f); };
    // One picture of the sheet: what the bar is given, and what its layout must report as drawn.
    struct State
    {
        const char* caption;
        int width;
        const char* name;
        const char* author;
        const char* nameShown;    // as drawn, "...": cut
        const char* authorDrawn;  // empty: none drawn
    };
    const State states[] = {
        { "no preset: the placeholder at 60 %", 400, "", "", "PRESETS", "" },
        { "name only", 400, "Warm Pad", "", "Warm Pad", "" },
        { "name and author", 400, "Warm Pad", "Ann", "Warm Pad", "by Ann" },
        { "an empty name: the placeholder, no author", 400, "", "Ann", "PRESETS", "" },
        { "a long name is cut, the author kept", 300, "A preset name far too long for the bar", "Ann", "...", "by Ann" },
        { "an author wider than the area: no name", 230, "Pad", "Somebody with a very long name indeed", "", "..." },
    };
    const auto matches = [] (const juce::String& drawn, const char* expected) {
        // An expected "..." accepts any text that ends in dots, because where the cut falls
        // depends on the font. Other values must match exactly, and "" means nothing is drawn.
        return juce::String (expected) == "..." ? drawn.endsWith ("...") : drawn == expected;
    };
    for (const auto& s : states)
    {
        SCOPED_TRACE (s.caption);
        Bar rig (s.width);
        // The first state never sets a preset. The one with an author but an empty name does, and
        // must still show the placeholder and no author.
        if (*s.name != 0 || *s.author != 0)
            rig.bar.setCurrentPreset (preset (s.name, s.author));
        const auto layout = rig.bar.currentTextLayout();
        EXPECT_EQ (layout.placeholderShown, *s.name == 0);
        EXPECT_TRUE (matches (layout.nameShown, s.nameShown)) << layout.nameShown;
        // authorDrawn counts only if the layout shows an author; otherwise an empty text is
        // compared.
        EXPECT_TRUE (matches (layout.authorShown ? layout.authorDrawn : juce::String(), s.authorDrawn)) << layout.authorDrawn;
        const auto image = shot (rig.bar);
        // At scale 2 the bar's height of 26 becomes 52, so this also checks that the scale was
        // applied to both directions.
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (2 * s.width, 52));
        sheet.add (image, s.caption);
    }

    {
        Bar rig (400);
        rig.bar.setCurrentPreset (preset ("Warm Pad", "Ann"));
        pemo::test::ShownOnDesktop shown (rig.bar);
        pemo::test::PeerInput input (rig.bar);
        // A pixel of the name area away from the text, at twice the size.
        const auto probe = juce::Point<int> (rig.bar.nameArea().getRight() - 12, rig.bar.nameArea().getCentreY()) * 2;
        input.moveTo (rig.bar, { 200.0f, 13.0f });
        auto image = shot (rig.bar);
        EXPECT_EQ (pemo::test::pixelAt (image, probe.x, probe.y), background.brighter (0.1f)) << "highlighted";
        sheet.add (image, "pointer over the name");
        // The position is in the button's own coordinates: next starts at x = 340, so this is the
        // bar's (355, 13). The pointer stays on the bar but leaves the name.
        input.moveTo (rig.bar.getNextButton(), { 15.0f, 13.0f });
        image = shot (rig.bar);
        EXPECT_EQ (pemo::test::pixelAt (image, probe.x, probe.y), background) << "not highlighted";
        sheet.add (image, "pointer over next: no highlight");
    }
    {
        FramedLook look;
        Bar rig (400);
        rig.bar.setLookAndFeel (&look);
        rig.bar.setCurrentPreset (preset ("Warm Pad", "Ann"));
        const auto image = shot (rig.bar);
        EXPECT_EQ (look.outlines, 1);
        // Halved, row 7 is 3.5: within the frame, which covers rows 3 and 4 of the bar. A
        // difference of up to 2 is accepted.
        EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 200, 7), juce::Colour (FramedLook::frame), 2)) << "its outline";
        // Row 2 is the bar's row 1, inside the 3 px border, so the colour the picture was painted
        // over must still be there.
        EXPECT_EQ (pemo::test::pixelAt (image, 200, 2), juce::Colour (0xFF141414u)) << "its border, unpainted";
        sheet.add (image, "a look-and-feel's border and outline");
        rig.bar.setLookAndFeel (nullptr);
    }
    {
        Bar rig (400);
        rig.bar.resetColours();
        rig.bar.setCurrentPreset (preset ("Warm Pad", "Ann"));
        const auto image = shot (rig.bar);
        const auto kit = PresetBar::defaultColours();
        // The bar's outline is one pixel thick, so at this scale it covers rows 0 and 1.
        EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 200, 0), kit[1], 2)) << "the kit's outline";
        // Away from the text, at twice the size.
        const auto inside = juce::Point<int> (rig.bar.nameArea().getRight() - 12, rig.bar.nameArea().getCentreY()) * 2;
        EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, inside.x, inside.y), kit[0], 2)) << "the kit's background";
        sheet.add (image, "the kit's colours");
    }
    // Written after all the states have been added, since the sheet is rendered as one picture.
    pemo::test::saveScreenshot (sheet.render(), "preset-bar-states");
}
