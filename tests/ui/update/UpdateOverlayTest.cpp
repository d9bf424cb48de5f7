// The update notice on its own: where the card and its buttons go, what it draws in which
// colour, which links it offers (how it hands them to the desktop: UpdateOverlayLinksTest), how it leaves,
// and that a release of any size shows at once. PNGs: build/screenshots/update-overlay-colours.png
// (the notice over a plain window) and update-overlay-variants.png (its edge cases side by side).
#include "UpdateOverlay.h"
#include "UpdateTestReleases.h"

#include "GuiHarness.h"
#include "WorkTime.h"
#include "NeoContrast.h"
#include "NeoFonts.h"
#include "NeoPalette.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

using namespace pemo::ui::update;
using pemo::test::release;

namespace
{
// Opaque, so the colour that the translucent backdrop blends to can be computed exactly.
const juce::Colour behind (0xff3a4250); // what the notice dims in these tests

// fromUTF8 is needed because juce::String's plain char constructor expects ASCII.
const juce::String arrow = juce::String::fromUTF8 ("  \xe2\x86\x92  ");

// The width a button is expected to have: its caption in the kit font, rounded, plus 28. The font
// and its size must match those the overlay lays out with, or the bounds compared in
// ButtonsSitLeftAndRightUnderTheNotes shift.
int buttonWidth (const juce::String& caption)
{
    return juce::roundToInt (pemo::ui::makeNeoFont (14.0f, true).getStringWidthFloat (caption)) + 28;
}

juce::Colour kit (int id)
{
    return pemo::ui::neoColour (id);
}

// An overlay already showing a release, with each way out recorded in order. The callback captures
// this, so the struct has to stay where it was built.
struct ShownOverlay
{
    explicit ShownOverlay (const Release& r, int width = 1020, int height = 662, const std::string& running = "2026.10.120")
    {
        // The size is set before the release is shown, so the notes are laid out for their real
        // width.
        overlay.setSize (width, height);
        overlay.onExit = [this] (UpdateOverlay::Exit how) { exits.push_back (how); };
        overlay.showRelease (r, running);
    }

    UpdateOverlay overlay;
    std::vector<UpdateOverlay::Exit> exits;
};

// The time spent waiting for a CPU on a busy machine not counted.
double millisecondsFor (const std::function<void()>& work)
{
    return pemo::test::millisecondsHeld (work);
}
} // namespace

TEST (UpdateOverlay, TheCardIsCentredAndShrinksToTheOverlayLessEightPixels)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> card;
    };
    // The card is 500 x 320 at most and leaves 8 pixels on each side. At 1020 x 662 it is centred
    // at (1020 - 500) / 2 = 260 and (662 - 320) / 2 = 171. At 515 x 400 the width becomes 515 - 16
    // = 499, so x is 8, while the full height still fits and y is (400 - 320) / 2 = 40. Below 16
    // pixels the size stops at 0 and the corner stays at (8, 8).
    const Case cases[] = {
        { 1020, 662, { 260, 171, 500, 320 } },
        { 2040, 1324, { 770, 502, 500, 320 } },
        { 516, 336, { 8, 8, 500, 320 } },
        { 515, 400, { 8, 40, 499, 320 } },
        { 400, 300, { 8, 8, 384, 284 } },
        { 16, 16, { 8, 8, 0, 0 } },
        { 0, 0, { 8, 8, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.width) + " x " + std::to_string (c.height));
        ShownOverlay shown (release ("2026.11.1"), c.width, c.height);
        EXPECT_EQ (shown.overlay.cardBounds(), c.card);
        // Painting and laying out a card with no room does no harm.
        pemo::test::paintComponent (shown.overlay);
    }
}

TEST (UpdateOverlay, ButtonsSitLeftAndRightUnderTheNotes)
{
    ShownOverlay shown (release ("2026.11.1"));
    auto& o = shown.overlay;
    // Card (260, 171, 500, 320): inner 278..742; notes from y 247; buttons 30 high at the bottom.
    const int left = 278, right = 742, top = 443;
    // Measured at run time, as caption widths depend on the fonts; the edges above are fixed
    // numbers.
    const int download = buttonWidth ("DOWNLOAD"), video = buttonWidth ("WATCH VIDEO"), later = buttonWidth ("LATER"),
              skip = buttonWidth ("SKIP VERSION");

    EXPECT_EQ (o.getDownloadButton().getBounds(), juce::Rectangle<int> (left, top, download, 30));
    EXPECT_TRUE (o.getVideoButton().isVisible());
    // The left pair is placed from the left edge with 8 pixels between, the right pair from the
    // right edge with 4, so neither pair moves when the other changes.
    EXPECT_EQ (o.getVideoButton().getBounds(), juce::Rectangle<int> (left + download + 8, top, video, 30));
    EXPECT_EQ (o.getSkipButton().getBounds(), juce::Rectangle<int> (right - skip, top, skip, 30));
    EXPECT_EQ (o.getLaterButton().getBounds(), juce::Rectangle<int> (right - skip - 4 - later, top, later, 30));
    // The top is the card's 171 plus the 30 of the heading bar and the 46 of the title row, which
    // is 247. The height of 184 ends at 431, 12 pixels above the buttons, and the width is 742 -
    // 278 = 464.
    EXPECT_EQ (o.getNotesViewport().getBounds(), juce::Rectangle<int> (left, 247, 464, 184));

    // Without a video: WATCH VIDEO hidden, the others where they were.
    auto noVideo = release ("2026.11.1");
    noVideo.descriptionVideoLink.clear();
    o.showRelease (noVideo, "2026.10.120");
    // An empty link hides the button, whereas a link that is refused leaves it visible but
    // disabled, as VariantsSheet checks.
    EXPECT_FALSE (o.getVideoButton().isVisible());
    EXPECT_EQ (o.getDownloadButton().getBounds(), juce::Rectangle<int> (left, top, download, 30));
    EXPECT_EQ (o.getSkipButton().getBounds(), juce::Rectangle<int> (right - skip, top, skip, 30));
    EXPECT_EQ (o.getLaterButton().getBounds(), juce::Rectangle<int> (right - skip - 4 - later, top, later, 30));

    for (auto* button : { &o.getDownloadButton(), &o.getVideoButton(), &o.getLaterButton(), &o.getSkipButton() })
        EXPECT_EQ (button->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST (UpdateOverlay, TitleRowTexts)
{
    ShownOverlay shown (release ("2026.11.1", "Faster curves"));
    auto& o = shown.overlay;
    EXPECT_EQ (o.titleText(), "FASTER CURVES");
    EXPECT_EQ (o.versionStep(), "2026.10.120" + arrow + "2026.11.1");

    // Both texts have a fallback: an empty title gets the standard one, and without a running
    // version the step is the new version alone, with no arrow.
    o.showRelease (release ("2026.11.1", ""), "");
    EXPECT_EQ (o.titleText(), "A NEW VERSION IS AVAILABLE");
    EXPECT_EQ (o.versionStep(), "2026.11.1");

    // The literal is split before the e because a hex escape takes every hex digit that follows;
    // \x9fe would be read as one escape.
    o.showRelease (release ("2026.11.1", "Gr\xc3\xbc\xc3\x9f" "e"), "2026.10.120");
    // Upper-casing works on characters, not bytes: the first accented letter changes, while the
    // second has no single capital here and keeps its bytes.
    EXPECT_EQ (o.titleText(), juce::String::fromUTF8 ("GR\xc3\x9c\xc3\x9f" "E")) << "UTF-8, upper-cased";
}

// The backdrop, shadow, card, border and heading bar in their colours; the title, the version
// step and the notes in theirs.
TEST (UpdateOverlay, PaintsInItsColours)
{
    ShownOverlay shown (release ("2026.11.1"));
    auto& o = shown.overlay;
    // Painted on a ground of the behind colour, which shows through wherever the overlay is
    // translucent.
    const auto image = pemo::test::paintComponent (o, behind);
    pemo::test::saveScreenshot (image, "update-overlay-colours");
    const auto card = o.cardBounds();
    const auto backdrop = kit (pemo::ui::backdropColourId), panel = kit (pemo::ui::panelColourId),
               accent = kit (pemo::ui::accentColourId), outline = kit (pemo::ui::outlineColourId);

    // The point (3, 3) lies outside the card. The tolerance of 1 allows for rounding when the
    // backdrop is blended at 0.72; the opaque parts below are compared exactly.
    EXPECT_TRUE (pemo::test::sameColour (pemo::test::pixelAt (image, 3, 3), behind.overlaidWith (backdrop.withAlpha (0.72f)), 1));
    EXPECT_EQ (pemo::test::pixelAt (image, card.getX() + 5, card.getBottom() - 5), panel);
    EXPECT_EQ (pemo::test::pixelAt (image, card.getX(), card.getCentreY()), outline) << "border";
    // getRight() is the first column beyond the card, so - 2 is the last but one inside it and the
    // border is at least two pixels wide there.
    EXPECT_EQ (pemo::test::pixelAt (image, card.getRight() - 2, card.getCentreY()), outline) << "border";
    // Two pixels outside the card, where the backdrop would show if no shadow were drawn; the
    // shadow shares the border's colour.
    EXPECT_EQ (pemo::test::pixelAt (image, card.getRight() + 2, card.getCentreY()), outline) << "shadow";
    EXPECT_EQ (pemo::test::pixelAt (image, card.getCentreX(), card.getBottom() + 2), outline) << "shadow";
    EXPECT_EQ (pemo::test::pixelAt (image, card.getX() + 5, card.getY() + 5), accent) << "heading bar";
    // The bar is 30 high: with the card at y 171 it covers rows 171 to 200, so + 29 is its last
    // row and + 30 the first of the title row.
    EXPECT_EQ (pemo::test::pixelAt (image, card.getRight() - 5, card.getY() + 29), accent);
    EXPECT_EQ (pemo::test::pixelAt (image, card.getRight() - 5, card.getY() + 30), panel);

    // Heading text in the readable colour on the accent, left in the bar.
    const auto onAccent = pemo::ui::neoReadableTextColour (accent);
    // A clipped image has its own origin, so these bounds count from the card's left edge: 12 and
    // 200 are distances into the bar, not positions in the overlay.
    const auto heading = pemo::test::boundsOfColour (image.getClippedImage (card.withHeight (30)), onAccent);
    EXPECT_GE (heading.getX(), 12);
    EXPECT_LT (heading.getRight(), 200);

    // Title row (card y + 30, 46 high): title at the left in white, version step at the right.
    const juce::Rectangle<int> row (card.getX() + 18, card.getY() + 30, card.getWidth() - 36, 46);
    // Title and step are told apart by colour alone. Both are searched in the same clip, so their
    // x positions can be compared with each other.
    const auto title = pemo::test::boundsOfColour (image.getClippedImage (row), kit (pemo::ui::strongTextColourId), 2);
    const auto step = pemo::test::boundsOfColour (image.getClippedImage (row), kit (pemo::ui::mutedTextColourId), 2);
    EXPECT_FALSE (title.isEmpty());
    EXPECT_FALSE (step.isEmpty());
    EXPECT_LT (title.getRight(), step.getX());
    // The row is 464 wide, so the step must reach at least 460; the last glyph may leave a little
    // room at its right.
    EXPECT_GE (step.getRight(), row.getWidth() - 4);

    // Smoothed text has few pixels of the exact colour, hence the wide tolerance of 30 and a count
    // instead of bounds.
    EXPECT_GT (pemo::test::countPixels (image, o.getNotesViewport().getBounds(), kit (pemo::ui::textColourId), 30), 50);
    EXPECT_GT (pemo::test::countPixels (image, o.getDownloadButton().getBounds(), accent), 100) << "DOWNLOAD on the accent";
    EXPECT_EQ (pemo::test::countPixels (image, o.getLaterButton().getBounds(), accent), 0) << "LATER is a ghost";
}

TEST (UpdateOverlay, ButtonColoursFollowTheAccentAndDetail)
{
    ShownOverlay shown (release ("2026.11.1"));
    auto& o = shown.overlay;
    // DOWNLOAD is filled with the accent at all times. The other three are transparent at rest and
    // take the accent only in their on state, where their text switches from the detail colour to
    // the one readable on the accent.
    const auto check = [&] (juce::Colour accent, juce::Colour detail) {
        const auto onAccent = pemo::ui::neoReadableTextColour (accent);
        auto& download = o.getDownloadButton();
        EXPECT_EQ (download.findColour (juce::TextButton::buttonColourId), accent);
        EXPECT_EQ (download.findColour (juce::TextButton::buttonOnColourId), accent);
        EXPECT_EQ (download.findColour (juce::TextButton::textColourOffId), onAccent);
        EXPECT_EQ (download.findColour (juce::TextButton::textColourOnId), onAccent);
        for (auto* button : { &o.getVideoButton(), &o.getLaterButton(), &o.getSkipButton() })
        {
            EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colours::transparentBlack);
            EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId), accent);
            EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), detail);
            EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId), onAccent);
        }
    };
    check (kit (pemo::ui::accentColourId), kit (pemo::ui::mutedTextColourId));

    // The overlay's own id wins over the kit id behind it, at once.
    o.setColour (UpdateOverlay::accentColourId, juce::Colour (0xff2060d0));
    // check() derives the readable text colour from the accent it is given, so this also proves
    // that the captions follow the new accent.
    check (juce::Colour (0xff2060d0), kit (pemo::ui::mutedTextColourId));

    // A look-and-feel with the kit palette restyles what the overlay does not set itself.
    juce::LookAndFeel_V4 look;
    look.setColour (pemo::ui::mutedTextColourId, juce::Colour (0xff80c080));
    look.setColour (pemo::ui::textColourId, juce::Colour (0xffe0e0ff));
    o.setLookAndFeel (&look);
    // The accent set on the overlay itself outranks the look-and-feel, so only the detail colour
    // changes.
    check (juce::Colour (0xff2060d0), juce::Colour (0xff80c080));
    const auto image = pemo::test::paintComponent (o, behind);
    EXPECT_GT (pemo::test::countPixels (image, o.getNotesViewport().getBounds(), juce::Colour (0xffe0e0ff), 30), 50)
        << "the notes recoloured";
    EXPECT_EQ (pemo::test::pixelAt (image, o.cardBounds().getX() + 5, o.cardBounds().getY() + 5), juce::Colour (0xff2060d0));
    // look is declared after shown and is destroyed first; the overlay must let go of it before
    // that.
    o.setLookAndFeel (nullptr);

    // Unknown ids fall back to the backdrop.
    EXPECT_EQ (UpdateOverlay::fallbackColourId (0x6bc20042), pemo::ui::backdropColourId);
    // colourFor() goes through the same fallback, so an id the overlay does not know still yields
    // a kit colour.
    EXPECT_EQ (o.colourFor (0x6bc20042), kit (pemo::ui::backdropColourId));
}

TEST (UpdateOverlay, ATitleTooLongEndsBeforeTheVersionStep)
{
    ShownOverlay shown (release ("2026.11.1", "A title far too long for the card, with all the words it can hold and more of them"));
    const auto image = pemo::test::paintComponent (shown.overlay, behind);
    const auto card = shown.overlay.cardBounds();
    const juce::Rectangle<int> row (card.getX() + 18, card.getY() + 30, card.getWidth() - 36, 46);
    const auto title = pemo::test::boundsOfColour (image.getClippedImage (row), kit (pemo::ui::strongTextColourId), 2);
    const auto step = pemo::test::boundsOfColour (image.getClippedImage (row), kit (pemo::ui::mutedTextColourId), 2);
    // The version step keeps its full place and the title is shortened to leave at least 4 pixels
    // before it.
    EXPECT_LE (title.getRight(), step.getX() - 4);
    // The lower bound matters as well: a title cut to almost nothing would pass the check above.
    EXPECT_GT (title.getWidth(), 250) << "the title takes what room there is";
}

TEST (UpdateOverlay, NotesScrollWhenLongAndFillTheViewportWhenShort)
{
    ShownOverlay shown (release ("2026.11.1", "Title", "Short."));
    auto& viewport = shown.overlay.getNotesViewport();
    // Kept across the second showRelease() below, so the overlay must refill this component and
    // not replace it.
    auto* body = viewport.getViewedComponent();
    ASSERT_NE (body, nullptr);
    // A short text still fills the full height of the viewport.
    EXPECT_EQ (body->getHeight(), viewport.getHeight());
    // The scroll bar's 8 pixels and a gap of 4 are set aside even when nothing scrolls: 464 - 12 =
    // 452. The text therefore wraps at the same width with and without the bar.
    EXPECT_EQ (body->getWidth(), viewport.getWidth() - 8 - 4);
    EXPECT_EQ (viewport.getScrollBarThickness(), 8);
    EXPECT_FALSE (viewport.getHorizontalScrollBar().isVisible());

    juce::String text;
    for (int i = 1; i <= 40; ++i)
        text << "Line " << i << " of the notes, long enough to wrap once or twice in the card's width.\n";
    shown.overlay.showRelease (release ("2026.11.1", "Title", text.toStdString()), "2026.10.120");
    EXPECT_GT (body->getHeight(), 4 * viewport.getHeight());
    EXPECT_TRUE (viewport.getVerticalScrollBar().isVisible());
    // Asks for a position past the end; the viewport limits it to the last one that still fills
    // the view.
    viewport.setViewPosition (0, body->getHeight());
    EXPECT_EQ (viewport.getViewPositionY(), body->getHeight() - viewport.getHeight());
}

// Notes and titles of any size are cut before layout: a megabyte in each of three shapes
// (words, one-letter lines, one unbroken word) shows and paints in milliseconds. Uncut, the
// unbroken megabyte took the layout some 20 s, and every paint 12 s more.
TEST (UpdateOverlay, AMegabyteOfNotesShowsAtOnce)
{
    // The first shape wraps at spaces and the third offers no place to break. The second reaches a
    // high line count with very few bytes, which is why there is a limit on lines as well as on
    // bytes.
    const std::string shapes[] = { "words and more words ", "a\n", "unbroken" };
    for (const auto& piece : shapes)
    {
        SCOPED_TRACE (piece);
        std::string huge;
        while (huge.size() < (1u << 20))
            huge += piece;
        // A small release is already showing when the clock starts, so building the overlay is not
        // part of the measured time.
        ShownOverlay shown (release ("2026.11.1", "Title"));
        const auto showing = millisecondsFor ([&] { shown.overlay.showRelease (release ("2026.11.1", huge, huge), "2026.10.120"); });
        const auto painting = millisecondsFor ([&] { pemo::test::paintComponent (shown.overlay, behind); });
        // The piece with a line break gets a label of its own, as it would split the printed row.
        // The temporary from substr() lives until printf returns.
        std::printf ("%-12s show %6.1f ms, paint %6.1f ms\n", piece == "a\n" ? "lines" : piece.substr (0, 8).c_str(), showing, painting);
        EXPECT_LT (showing, 250.0);
        EXPECT_LT (painting, 250.0);

        const auto& notes = shown.overlay.getNotesText();
        // The 4 extra bytes are the marker for cut notes: a line break of one byte and an ellipsis
        // of three. The same marker accounts for the one extra line allowed below.
        EXPECT_LE (notes.getNumBytesAsUTF8(), (size_t) UpdateOverlay::maxNotesBytes + 4);
        EXPECT_LE (juce::StringArray::fromLines (notes).size(), UpdateOverlay::maxNotesLines + 1);
        EXPECT_TRUE (notes.endsWith (juce::String::fromUTF8 ("\n\xe2\x80\xa6")));
        // No allowance here: a cut title gets no marker.
        EXPECT_LE (shown.overlay.titleText().getNumBytesAsUTF8(), (size_t) UpdateOverlay::maxTitleBytes);
    }
}

TEST (UpdateOverlay, TextsAreCutBetweenCharacters)
{
    std::string notes;
    // Goes past the limit by at least 10 bytes, so the cut is sure to happen.
    while (notes.size() < UpdateOverlay::maxNotesBytes + 10)
        notes += "\xc3\xa9"; // é, two bytes
    notes = "x" + notes;     // so the limit falls inside a character
    ShownOverlay shown (release ("2026.11.1", notes, notes));
    const auto& shownNotes = shown.overlay.getNotesText();
    const auto utf8 = shownNotes.toStdString();
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (utf8.data(), (int) utf8.size()));
    // With a limit of 10, x and four whole characters take 9 bytes and the tenth would be half a
    // character, so it is dropped: 1 + (10 - 1) / 2 = 5 characters, plus 2 for the line break and
    // the ellipsis. The title follows the same sum without the 2.
    EXPECT_EQ (shownNotes.length(), 1 + (UpdateOverlay::maxNotesBytes - 1) / 2 + 2) << "x, whole characters, new line, ellipsis";
    EXPECT_EQ (shown.overlay.titleText().length(), 1 + (UpdateOverlay::maxTitleBytes - 1) / 2);

    // Short notes are kept as they are.
    shown.overlay.showRelease (release ("2026.11.1", "Title", "Line one\n\nLine three\n"), "2026.10.120");
    // Blank lines and the final line break survive, and no ellipsis is added.
    EXPECT_EQ (shown.overlay.getNotesText(), "Line one\n\nLine three\n");
}

TEST (UpdateOverlay, LeavesByLaterSkipEscapeAndAPressBesideTheCard)
{
    ShownOverlay shown (release ("2026.11.1"));
    auto& o = shown.overlay;
    pemo::test::ShownOnDesktop desktop (o);
    pemo::test::PeerInput input (o);
    using Exit = UpdateOverlay::Exit;

    input.click (o.getLaterButton());
    input.click (o.getSkipButton());
    // The key press travels through the window, so the focus has to be on the overlay after the
    // clicks on its buttons.
    o.grabKeyboardFocus();
    EXPECT_TRUE (input.key (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Returning false leaves the key to be handled elsewhere; only a key that closes the notice is
    // consumed.
    EXPECT_FALSE (o.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    input.click (o, { 4.0f, 4.0f });
    input.click (o, o.cardBounds().getCentre().toFloat().translated (0.0f, -70.0f)); // on the card: nothing
    input.click (o.getNotesViewport());                                                // on the notes: nothing
    // Four entries in order: LATER, SKIP VERSION, Escape, and the press at (4, 4), outside the
    // card at (260, 171). Escape and a press outside count as later, never as skipping the
    // version.
    EXPECT_EQ (shown.exits, (std::vector<Exit> { Exit::later, Exit::skipVersion, Exit::later, Exit::later }));

    // Without a callback the ways out do nothing.
    o.onExit = nullptr;
    input.click (o.getLaterButton());
    // Escape is consumed even when nobody listens.
    EXPECT_TRUE (o.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

// The edge cases side by side, for a person to look at, each checked for what its caption says.
TEST (UpdateOverlay, VariantsSheet)
{
    pemo::test::ContactSheet sheet (1060, juce::Colour (0xff202020), juce::Colours::white);
    // Shows one variant, paints it, lets check examine it and adds the picture to the sheet. The
    // overlay lives only for this call, so check must not keep a reference to it.
    const auto add = [&] (const Release& r, const std::string& running, int width, int height, const juce::String& caption,
                          const std::function<void (UpdateOverlay&, const juce::Image&)>& check) {
        SCOPED_TRACE (caption);
        ShownOverlay shown (r, width, height, running);
        const auto image = pemo::test::paintComponent (shown.overlay, behind);
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (width, height));
        check (shown.overlay, image);
        sheet.add (image, caption);
    };
    // The title in the title row: the strong text colour there, or none.
    const auto titleInk = [] (UpdateOverlay& o, const juce::Image& image) {
        const auto card = o.cardBounds();
        const juce::Rectangle<int> row (card.getX() + 18, card.getY() + 30, card.getWidth() - 36, 46);
        // The bounds count from the row's left edge, not the image's; a caller comparing them with
        // the card has to add card.getX() + 18.
        return pemo::test::boundsOfColour (image.getClippedImage (row), kit (pemo::ui::strongTextColourId), 2);
    };

    auto noVideo = release ("2026.11.1", "Faster curves");
    noVideo.descriptionVideoLink.clear();
    // Changed through downloadHere() and not through one platform's field, so the case holds
    // wherever the test runs.
    pemo::test::downloadHere (noVideo).clear();
    add (noVideo, "2026.10.120", 520, 340, "no video, no download for this platform: DOWNLOAD disabled", [&] (UpdateOverlay& o, const juce::Image& image) {
        EXPECT_FALSE (o.getDownloadButton().isEnabled());
        EXPECT_TRUE (o.getDownloadButton().isVisible());
        EXPECT_FALSE (o.getVideoButton().isVisible());
        EXPECT_EQ (o.titleText(), "FASTER CURVES");
        EXPECT_FALSE (titleInk (o, image).isEmpty());
    });

    auto badLinks = release ("2026.11.1", "");
    badLinks.descriptionVideoLink = "file:///etc/passwd";
    pemo::test::downloadHere (badLinks) = "http://downloads.example.test/x.tar.gz";
    add (badLinks, "", 520, 340, "empty title and running version; refused links disabled", [&] (UpdateOverlay& o, const juce::Image& image) {
        EXPECT_FALSE (o.getDownloadButton().isEnabled());
        EXPECT_TRUE (o.getVideoButton().isVisible());
        EXPECT_FALSE (o.getVideoButton().isEnabled());
        // The title a release without one gets, and the new version alone as the step.
        EXPECT_EQ (o.titleText(), "A NEW VERSION IS AVAILABLE");
        EXPECT_FALSE (titleInk (o, image).isEmpty());
        EXPECT_EQ (o.versionStep(), "2026.11.1");
    });

    juce::String notes;
    for (int i = 1; i <= 30; ++i)
        notes << "Line " << i << " of the notes, which scroll.\n";
    add (release ("2026.12.1", "A title far too long for the card, with all the words it can hold", notes.toStdString()),
         "2026.10.120", 520, 340, "long title, long notes", [&] (UpdateOverlay& o, const juce::Image& image) {
             auto& viewport = o.getNotesViewport();
             // A failed ASSERT leaves only this lambda, so the picture still reaches the sheet and
             // the later variants still run.
             ASSERT_NE (viewport.getViewedComponent(), nullptr);
             EXPECT_GT (viewport.getViewedComponent()->getHeight(), viewport.getHeight());
             EXPECT_TRUE (viewport.getVerticalScrollBar().isVisible()) << "the notes scroll";
             const auto card = o.cardBounds();
             // At 520 x 340 the card starts at x 10 and is 500 wide, so the row begins at 28 and
             // the title must end by 492.
             EXPECT_LE (card.getX() + 18 + titleInk (o, image).getRight(), card.getRight() - 18) << "the title stays in the card";
         });
    add (release ("2026.11.1", "Small window"), "2026.10.120", 400, 300, "400 x 300: card 384 x 284 at (8, 8)",
         [] (UpdateOverlay& o, const juce::Image&) { EXPECT_EQ (o.cardBounds(), juce::Rectangle<int> (8, 8, 384, 284)); });

    // Rendered last, as the sheet holds only what has been added by then.
    pemo::test::saveScreenshot (sheet.render(), "update-overlay-variants");
}
