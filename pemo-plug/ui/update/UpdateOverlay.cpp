/*
 * Shows a release on a centred card over a dimmed backdrop: heading, version step and title are
 * painted directly, the notes sit in a scrolling viewport above a row of buttons. showRelease
 * copies the release in, bounds its texts and lays everything out again; applyTheme hands colours
 * and font to the children and runs again when the parent, look or colours change. paint and
 * resized both start from cardBounds and use matching offsets, so they have to be changed
 * together. The later and skip buttons, Escape and a press outside the card all end in exit, which
 * leaves the decision to the owner.
 */
#include "UpdateOverlay.h"

#include "ComponentColours.h"
#include "SystemOpen.h"
#include "NeoContrast.h"
#include "NeoFonts.h"
#include "NeoPalette.h"
#include "UpperCase.h"

namespace pemo::ui::update
{
namespace
{
constexpr int cardWidth = 500;
constexpr int cardHeight = 320;
constexpr int headingHeight = 30;
constexpr int scrollBarThickness = 8;

// At most maxBytes of the text, cut at the start of a character, as a juce::String.
juce::String utf8 (const std::string& text, int maxBytes, bool* cut = nullptr)
{
    auto size = std::min (text.size(), (std::size_t) maxBytes);
    // text[size] is the first byte left out; while it is a continuation byte, the cut lies inside
    // a character and moves back. "aé" is 61 c3 a9: with maxBytes = 2 the cut falls before a9,
    // moves to 1 and leaves "a".
    if (size < text.size())
        while (size > 0 && (static_cast<unsigned char> (text[size]) & 0xc0) == 0x80)
            --size;
    if (cut != nullptr)
        *cut = size < text.size();
    return juce::String::fromUTF8 (text.data(), (int) size);
}

const juce::String& ellipsis()
{
    static const auto text = juce::String::fromUTF8 ("\xe2\x80\xa6");
    return text;
}

// The notes as shown: at most maxNotesBytes and maxNotesLines of them, with an ellipsis on a
// line of its own when something was left out. Wrapping even these few kilobytes takes the
// text layout a few milliseconds; a megabyte took it seconds (tens of seconds without spaces),
// every paint again.
juce::String boundedNotes (const std::string& body)
{
    bool cut = false;
    auto notes = utf8 (body, UpdateOverlay::maxNotesBytes, &cut);
    int lines = 0;
    for (auto p = notes.getCharPointer(); ! p.isEmpty(); ++p)
    {
        // Stopping at the newline that ends the last permitted line keeps exactly that many lines:
        // with a limit of 3, "a\nb\nc\nd" stops at the third newline and leaves "a\nb\nc".
        if (*p == '\n' && ++lines == UpdateOverlay::maxNotesLines)
        {
            // p points into the text being replaced here, so the loop must end without using it
            // again.
            notes = juce::String (notes.getCharPointer(), p);
            cut = true;
            break;
        }
    }
    // Trailing blank lines are dropped first, so the ellipsis follows directly below the last line
    // of text.
    return cut ? notes.trimEnd() + "\n" + ellipsis() : notes;
}

// A button is offered only for an address the launcher will open.
void offerLink (juce::TextButton& button, const std::string& address)
{
    button.setEnabled (pemo::ui::isWebAddress (address));
}
} // namespace

UpdateOverlay::UpdateOverlay()
{
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    look.fontProvider = [] (float height, bool bold) { return textFont (height, bold); };

    addAndMakeVisible (notesViewport);
    // false: the viewport must not delete notesBody, which belongs to the overlay.
    notesViewport.setViewedComponent (&notesBody, false);
    notesViewport.setScrollBarsShown (true, false);
    notesViewport.setScrollBarThickness (scrollBarThickness);

    addAndMakeVisible (downloadButton);
    // Added hidden; showRelease shows it when the release has a video link.
    addChildComponent (videoButton);
    addAndMakeVisible (laterButton);
    addAndMakeVisible (skipButton);
    for (auto* button : { &downloadButton, &videoButton, &laterButton, &skipButton })
    {
        button->setLookAndFeel (&look);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        pops.push_back (std::make_unique<pemo::ui::ButtonPopAnimation> (*button));
    }

    // The handlers read release at the time of the click, so they follow the latest showRelease
    // without being set again.
    downloadButton.onClick = [this] {
        if (const auto& address = release.downloadUrlFor (Release::thisPlatform); ! address.empty())
            pemo::ui::openLink (address);
    };
    videoButton.onClick = [this] {
        if (! release.descriptionVideoLink.empty())
            pemo::ui::openLink (release.descriptionVideoLink);
    };
    laterButton.onClick = [this] { exit (Exit::later); };
    skipButton.onClick = [this] { exit (Exit::skipVersion); };

    // This comes last, as it colours the children and measures the notes against the viewport set
    // up above.
    applyTheme();
}

UpdateOverlay::~UpdateOverlay()
{
    // A component must not keep pointing at a LookAndFeel that is being destroyed, so each button
    // lets go of look first.
    for (auto* button : { &downloadButton, &videoButton, &laterButton, &skipButton })
        button->setLookAndFeel (nullptr);
}

//==============================================================================
int UpdateOverlay::fallbackColourId (int colourId) noexcept
{
    switch (colourId)
    {
        case cardColourId:    return pemo::ui::panelColourId;
        case accentColourId:  return pemo::ui::accentColourId;
        case titleColourId:   return pemo::ui::strongTextColourId;
        case notesColourId:   return pemo::ui::textColourId;
        case detailColourId:  return pemo::ui::mutedTextColourId;
        case outlineColourId: return pemo::ui::outlineColourId;
        // An id without a case of its own ends up with the backdrop colour, so a new colour id
        // needs a line here.
        default:              return pemo::ui::backdropColourId;
    }
}

juce::Colour UpdateOverlay::colourFor (int colourId) const
{
    return pemo::ui::componentColour (*this, colourId, fallbackColourId (colourId));
}

juce::Font UpdateOverlay::textFont (float height, bool bold)
{
    return pemo::ui::makeNeoFont (height, bold);
}

juce::Font UpdateOverlay::displayFont (float height)
{
    return pemo::ui::makeBrandFont (height);
}

//==============================================================================
void UpdateOverlay::showRelease (const Release& newRelease, const std::string& running)
{
    // The copy lets the buttons work after the caller's release is gone.
    release = newRelease;
    runningVersion = utf8 (running, maxVersionBytes);
    version = utf8 (release.version, maxVersionBytes);
    title = utf8 (release.descriptionTitle, maxTitleBytes);
    notesBody.setText (boundedNotes (release.descriptionBody));
    // Visibility depends on there being a link, enabling on whether it can be opened: an address
    // the launcher refuses leaves the button visible but disabled. The download button stays
    // visible either way.
    videoButton.setVisible (! release.descriptionVideoLink.empty());
    offerLink (videoButton, release.descriptionVideoLink);
    offerLink (downloadButton, release.downloadUrlFor (Release::thisPlatform));
    layoutNotes();
    // Called directly because the overlay's size has not changed, while showing or hiding the
    // video button changes the button row.
    resized();
    repaint();
}

void UpdateOverlay::applyTheme()
{
    const auto accent = colourFor (accentColourId);
    const auto detail = colourFor (detailColourId);
    const auto onAccent = pemo::ui::neoReadableTextColour (accent);

    downloadButton.setColour (juce::TextButton::buttonColourId, accent);
    downloadButton.setColour (juce::TextButton::buttonOnColourId, accent);
    downloadButton.setColour (juce::TextButton::textColourOffId, onAccent);
    downloadButton.setColour (juce::TextButton::textColourOnId, onAccent);
    for (auto* button : { &videoButton, &laterButton, &skipButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button->setColour (juce::TextButton::buttonOnColourId, accent);
        button->setColour (juce::TextButton::textColourOffId, detail);
        button->setColour (juce::TextButton::textColourOnId, onAccent);
    }

    // The notes' scroll bar in the card's own colours rather than the framework's blue.
    auto& scrollBar = notesViewport.getVerticalScrollBar();
    scrollBar.setColour (juce::ScrollBar::thumbColourId, detail.withAlpha (0.6f));
    scrollBar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);

    notesBody.setStyle (textFont (14.5f, false), colourFor (notesColourId));
    // setStyle discards the text layout, and another font can change the height of the notes, so
    // their body is sized again.
    layoutNotes();
    repaint();
}

// The card is at most 500 x 320 and keeps 8 px clear on each side. An overlay of 800 x 600 puts it
// at 150, 140 in full size; one 400 px wide puts it at x = 8 with a width of 384.
juce::Rectangle<int> UpdateOverlay::cardBounds() const
{
    const auto b = getLocalBounds();
    const int availableWidth = std::max (b.getWidth() - 16, 0);
    const int availableHeight = std::max (b.getHeight() - 16, 0);
    // The inner max keeps the upper limit from falling below the lower one, which jlimit requires,
    // when the overlay is narrower than the card.
    const int x = juce::jlimit (b.getX() + 8, b.getX() + 8 + std::max (availableWidth - cardWidth, 0),
                                b.getX() + b.getWidth() / 2 - cardWidth / 2);
    const int y = juce::jlimit (b.getY() + 8, b.getY() + 8 + std::max (availableHeight - cardHeight, 0),
                                b.getY() + b.getHeight() / 2 - cardHeight / 2);
    return { x, y, std::min (availableWidth, cardWidth), std::min (availableHeight, cardHeight) };
}

juce::String UpdateOverlay::versionStep() const
{
    // With no running version there is nothing to step from, so the new version stands alone
    // without an arrow.
    if (runningVersion.isEmpty())
        return version;
    return runningVersion + juce::String::fromUTF8 ("  \xe2\x86\x92  ") + version;
}

juce::String UpdateOverlay::titleText() const
{
    return upperCased (title.isEmpty() ? juce::String ("A new version is available") : title);
}

//==============================================================================
void UpdateOverlay::paint (juce::Graphics& g)
{
    const auto card = cardBounds();
    const auto accent = colourFor (accentColourId);

    g.fillAll (colourFor (backdropColourId).withAlpha (0.72f));
    g.setColour (colourFor (outlineColourId));
    // Painted before the card, which covers all of this but a 4 px strip on the right and at the
    // bottom: the shadow.
    g.fillRect (card.translated (4, 4));
    g.setColour (colourFor (cardColourId));
    g.fillRect (card);
    g.setColour (colourFor (outlineColourId));
    g.drawRect (card, 2);

    g.setColour (accent);
    // The strip is filled after the outline and so covers it along the top and the upper sides.
    g.fillRect (card.withHeight (std::min (card.getHeight(), headingHeight)));
    g.setColour (pemo::ui::neoReadableTextColour (accent));
    g.setFont (textFont (13.0f, true));
    g.drawText ("UPDATE AVAILABLE", card.getX() + 12, card.getY(), std::max (card.getWidth() - 24, 0), headingHeight,
                juce::Justification::centredLeft, false);

    const int top = card.getY() + std::min (card.getHeight(), headingHeight);
    // 46 is the 18 px inset plus the 28 px titleGap in resized, so on a full-size card the title
    // band ends at 30 + 46 = 76 px, just where the notes begin.
    const int height = std::min (std::max (card.getHeight() - std::min (card.getHeight(), headingHeight), 0), 46);
    const int innerLeft = card.getX() + 18;
    const int innerWidth = std::max (card.getWidth() - 36, 0);

    const auto stepFont = textFont (12.0f, true);
    const auto step = versionStep();
    // The version step is measured first and the title gets the rest less 8 px: of 464 px, a step
    // of 120 leaves 336. A title too long for that is drawn with an ellipsis.
    const int stepWidth = std::min (innerWidth, juce::roundToInt (stepFont.getStringWidthFloat (step) + 4.0f));
    g.setColour (colourFor (detailColourId));
    g.setFont (stepFont);
    g.drawText (step, innerLeft + innerWidth - stepWidth, top, stepWidth, height, juce::Justification::centredRight, false);

    g.setColour (colourFor (titleColourId));
    g.setFont (displayFont (22.0f));
    g.drawText (titleText(), innerLeft, top, std::max (innerWidth - stepWidth - 8, 0), height,
                juce::Justification::centredLeft, true);
}

void UpdateOverlay::resized()
{
    const auto card = cardBounds();
    const auto buttonFont = textFont (14.0f, true);
    const auto widthOf = [&] (const juce::TextButton& button) {
        return juce::roundToInt (buttonFont.getStringWidthFloat (button.getButtonText())) + 28;
    };

    const int heading = std::min (card.getHeight(), headingHeight);
    const int innerLeft = card.getX() + 18;
    const int innerWidth = std::max (card.getWidth() - 36, 0);
    // Height is given out in order: title, buttons, then notes. A 320 px card leaves 320 - 30 - 36
    // = 254, less 28 for the title 226, less 30 for the buttons 196 for the notes. A 100 px card
    // leaves 34: 28 for the title, 6 for the buttons and nothing for the notes.
    int rest = std::max (card.getHeight() - heading - 36, 0);
    const int titleGap = std::min (rest, 28);
    rest -= titleGap;
    const int bodyTop = card.getY() + 18 + heading + titleGap;
    const int buttonHeight = std::min (rest, 30);
    const int buttonTop = bodyTop + rest - buttonHeight;
    const int notesSpace = rest - buttonHeight;

    juce::Rectangle<int> row (innerLeft, buttonTop, innerWidth, buttonHeight);
    // Each button takes at most what is left of the row, so on a narrow card the ones placed last
    // shrink, down to zero width, instead of overlapping. The later button is placed last and
    // gives way first.
    const auto takeLeft = [&] (juce::TextButton& button) {
        button.setBounds (row.removeFromLeft (std::min (row.getWidth(), widthOf (button))));
        row.removeFromLeft (std::min (row.getWidth(), 8));
    };
    takeLeft (downloadButton);
    // A hidden video button takes no room, so visibility has to be settled before this runs.
    if (videoButton.isVisible())
        takeLeft (videoButton);
    skipButton.setBounds (row.removeFromRight (std::min (row.getWidth(), widthOf (skipButton))));
    row.removeFromRight (std::min (row.getWidth(), 4));
    laterButton.setBounds (row.removeFromRight (std::min (row.getWidth(), widthOf (laterButton))));

    // Up to 12 px separate the notes from the buttons; the min keeps the height from going
    // negative when there is less.
    notesViewport.setBounds (innerLeft, bodyTop, innerWidth, notesSpace - std::min (notesSpace, 12));
    layoutNotes();
}

void UpdateOverlay::layoutNotes()
{
    // Room for the scroll bar is set aside whether it shows or not, so its appearance does not
    // change the wrapping: a viewport of 464 px gives text 452 px wide.
    const int width = std::max (notesViewport.getWidth() - scrollBarThickness - 4, 50);
    // Rounding may go down, so 2 px are added to keep the last line whole. Short notes still fill
    // the viewport.
    const int height = std::max (juce::roundToInt (notesBody.textHeightFor (width)) + 2, notesViewport.getHeight());
    notesBody.setSize (width, height);
    notesBody.repaint();
}

//==============================================================================
void UpdateOverlay::mouseDown (const juce::MouseEvent& e)
{
    // A press on the backdrop counts as "later"; one on the card outside the buttons does nothing
    // here.
    if (e.eventComponent == this && ! cardBounds().contains (e.getPosition()))
        exit (Exit::later);
}

bool UpdateOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    exit (Exit::later);
    // Only a constant is returned, as the overlay may no longer exist after exit.
    return true;
}

void UpdateOverlay::parentHierarchyChanged()
{
    applyTheme();
}

void UpdateOverlay::lookAndFeelChanged()
{
    applyTheme();
}

void UpdateOverlay::colourChanged()
{
    // applyTheme sets colours on the children only, not on the overlay, so it does not lead back
    // here.
    applyTheme();
}

void UpdateOverlay::exit (Exit how)
{
    // The owner may hide or delete the overlay from here: nothing of it is touched afterwards.
    if (onExit)
        onExit (how);
}

//==============================================================================
void UpdateOverlay::NotesBody::setText (const juce::String& newText)
{
    text = newText;
    // No real width is -1, so the next layoutFor has to build the layout anew.
    layoutWidth = -1;
    repaint();
}

void UpdateOverlay::NotesBody::setStyle (const juce::Font& newFont, juce::Colour newColour)
{
    font = newFont;
    colour = newColour;
    layoutWidth = -1;
    repaint();
}

const juce::TextLayout& UpdateOverlay::NotesBody::layoutFor (int width)
{
    // Wrapping is the costly part, so the layout is kept until width, text or style changes.
    // layoutNotes measures with the very width it then gives the body, so paint finds the layout
    // ready. The colour is stored in the layout too, which is why setStyle discards it even for a
    // change of colour alone.
    if (width != layoutWidth)
    {
        juce::AttributedString attributed;
        attributed.setText (text);
        attributed.setFont (font);
        attributed.setColour (colour);
        attributed.setLineSpacing (4.0f);
        attributed.setJustification (juce::Justification::left);
        attributed.setWordWrap (juce::AttributedString::byWord);
        layout.createLayout (attributed, (float) width);
        layoutWidth = width;
    }
    return layout;
}

float UpdateOverlay::NotesBody::textHeightFor (int width)
{
    return layoutFor (width).getHeight();
}

void UpdateOverlay::NotesBody::paint (juce::Graphics& g)
{
    layoutFor (getWidth()).draw (g, getLocalBounds().toFloat());
}
} // namespace pemo::ui::update
