/*
 * Shows the current preset and steps to its neighbours through a cached list of library rows. An
 * arrow click first renews that list if the library's change counter has moved, then picks the
 * neighbour, loads it into the host, and only after a successful load makes it current and tells
 * the owner. The arrows are enabled by the same pick, so they go grey at the ends of the list.
 * Painting, button layout and hit testing all start from contentBounds, and the text is measured
 * with the fonts it is drawn in.
 */
#include "PresetBar.h"

#include "BrowserColours.h"
#include "ComponentColours.h"
#include "HostedPresetActions.h"
#include "NeoFonts.h"
#include "NeoPalette.h"

namespace pemo::ui::presets
{
namespace
{
// The button layout, the name area and the separators all build on this width; they have to agree,
// or the lines miss the button edges.
constexpr int buttonWidth = 30;
constexpr int presetListLimit = 500;

// Stroked 24-unit icons, drawn in the bar's text colour.
constexpr const char* previousIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="m15 18-6-6 6-6"/></svg>)";
constexpr const char* nextIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="m9 18 6-6-6-6"/></svg>)";
constexpr const char* saveIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M15.2 3a2 2 0 0 1 1.4.6l3.8 3.8a2 2 0 0 1 .6 1.4V19a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z"/><path d="M17 21v-7a1 1 0 0 0-1-1H8a1 1 0 0 0-1 1v7"/><path d="M7 3v4a1 1 0 0 0 1 1h7"/></svg>)";

juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

//==============================================================================
std::string PresetBar::Navigation::currentPath() const
{
    return current.has_value() ? current->path : std::string();
}

void PresetBar::Navigation::setList (std::vector<pemo::db::PresetRow> rows, std::int64_t version)
{
    // The old list goes entirely. A current row that is missing from the new one stays current,
    // and pickNeighbour then treats it as outside the list.
    list = std::move (rows);
    listVersion = version;
    listValid = true;
    if (! current.has_value())
        return;
    for (const auto& row : list)
        if (row.path == current->path)
        {
            // The list is read without tags: the current row keeps those it came with.
            auto tags = std::move (current->tags);
            // The tags were moved out first because this assignment overwrites the whole row, tags
            // included.
            current = row;
            current->tags = std::move (tags);
            return;
        }
}

// Looks the current path up in the list and goes one place on from it. With three rows and the
// current one at index 2, +1 gives 3, which is past the end, so there is no neighbour; -1 gives
// index 1. Returns a copy, so the pick outlives a later setList.
std::optional<pemo::db::PresetRow> PresetBar::Navigation::pickNeighbour (int direction) const
{
    if (list.empty() || direction == 0)
        return std::nullopt;

    const auto key = currentPath();
    const int n = (int) list.size();
    // This start value stands when the loop finds no match: with three rows and a current row
    // outside the list, previous picks index 2 and next picks index 0.
    int candidate = direction < 0 ? n - 1 : 0;
    for (int i = 0; i < n; ++i)
        if (list[(size_t) i].path == key)
        {
            candidate = i + direction;
            break;
        }
    if (candidate < 0 || candidate >= n)
        return std::nullopt;
    return list[(size_t) candidate];
}

//==============================================================================
PresetBar::PresetBar (pemo::db::PresetLibrary& lib, PresetHost& presetHost, const juce::String& placeholderText)
    : library (lib),
      host (presetHost),
      placeholder (placeholderText),
      previousButton ("Previous preset", previousIcon, pemo::ui::IconButton::filledStyle),
      nextButton ("Next preset", nextIcon, pemo::ui::IconButton::filledStyle),
      saveButton ("Save preset", saveIcon, pemo::ui::IconButton::filledStyle)
{
    for (auto* button : { &previousButton, &nextButton, &saveButton })
    {
        button->setPadding (16.0f);
        addAndMakeVisible (*button);
    }
    previousButton.onClick = [this] { step (-1); };
    nextButton.onClick = [this] { step (+1); };
    // The callback is looked up at the click, so the owner may set it after construction. It gets
    // its own copy of the current row.
    saveButton.onClick = [this] {
        if (onSave)
            onSave (navigation.current);
    };
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    updateButtonColours();
}

PresetBar::~PresetBar() = default;

//==============================================================================
void PresetBar::setCurrentPreset (const pemo::db::PresetRow& row)
{
    // Only the display and the arrows change: nothing is loaded into the host and onPresetChanged
    // is not called, so the owner can call this from its own load without being called back.
    navigation.current = row;
    updateArrows();
}

void PresetBar::clearCurrentPreset()
{
    navigation.current.reset();
    updateArrows();
}

void PresetBar::refresh()
{
    reloadList();
}

void PresetBar::reloadList()
{
    // The counter is read before the search. A change that lands while the search runs leaves the
    // counter ahead of the stored version, so the next call reads the list again; reading it
    // afterwards could mark an old list as current.
    const auto version = library.changeCounter.load();
    if (! navigation.needsReload (version))
        return;

    // Names, authors and paths are all the bar shows and steps by; a preset's tags may be
    // hundreds of thousands.
    pemo::db::PresetQuery query;
    query.limit = presetListLimit;
    navigation.setList (library.searchWithoutTags (query), version);
    updateArrows();
}

void PresetBar::step (int direction)
{
    // The list is renewed first, so that the neighbour is chosen from the library as it is now and
    // not as it was when the arrows were last updated.
    reloadList();
    auto row = navigation.pickNeighbour (direction);
    if (! row.has_value())
        return;

    // A preset that no longer loads changes nothing here, and says nothing.
    auto loaded = loadIntoHost (library, host, row->path);
    if (! loaded.succeeded)
        return;

    // The listed row has no tags; the file just read has them, for the save icon's card (moved:
    // they may be hundreds of thousands).
    row->tags = std::move (loaded.file.tags);
    // The new row is in place before the owner is called, so getCurrentPreset already answers with
    // it there. The callback's reference is to this stored row, and holds only until the current
    // preset changes.
    navigation.current = std::move (row);
    updateArrows();
    if (onPresetChanged)
        onPresetChanged (*navigation.current);
}

void PresetBar::updateArrows()
{
    previousButton.setEnabled (navigation.pickNeighbour (-1).has_value());
    nextButton.setEnabled (navigation.pickNeighbour (+1).has_value());
    repaint();
}

//==============================================================================
int PresetBar::fallbackColourId (int colourId) noexcept
{
    // Inside the class outlineColourId means the bar's own id, so the kit's id of that name has to
    // be written with its namespace. The background id has no case of its own and takes the
    // default.
    switch (colourId)
    {
        case outlineColourId:       return pemo::ui::accentColourId;
        case separatorColourId:     return pemo::ui::outlineColourId;
        case textColourId:          return pemo::ui::accentColourId;
        case secondaryTextColourId: return pemo::ui::mutedTextColourId;
        default:                    return pemo::ui::backdropColourId;
    }
}

juce::Colour PresetBar::colourFor (int colourId) const
{
    return pemo::ui::componentColour (*this, colourId, fallbackColourId (colourId));
}

void PresetBar::setColours (const Colours& colours)
{
    // The ids must stay consecutive from backgroundColourId, in the order of the array: index 3,
    // for example, is the text colour.
    for (int i = 0; i < numColours; ++i)
        setColour (backgroundColourId + i, colours[(size_t) i]);
    updateButtonColours();
}

void PresetBar::resetColours()
{
    for (int i = 0; i < numColours; ++i)
        removeColour (backgroundColourId + i);
    updateButtonColours();
}

PresetBar::Colours PresetBar::defaultColours()
{
    Colours colours;
    for (int i = 0; i < numColours; ++i)
        colours[(size_t) i] = pemo::ui::neoColour (fallbackColourId (backgroundColourId + i));
    return colours;
}

juce::Colour PresetBar::nameColour() const
{
    // Both colours are looked up again at each call, so a new background also shifts the name
    // colour.
    return adjustForContrast (colourFor (textColourId), colourFor (backgroundColourId), 7.0f);
}

juce::Font PresetBar::fontFor (float height, bool bold)
{
    return pemo::ui::makeNeoFont (height, bold);
}

void PresetBar::updateButtonColours()
{
    // The buttons hold copies of the bar's colours, so this has to run again whenever a colour,
    // the look-and-feel or the parent changes.
    for (auto* button : { &previousButton, &nextButton, &saveButton })
    {
        button->setColour (juce::TextButton::buttonColourId, colourFor (backgroundColourId));
        button->setColour (juce::TextButton::textColourOffId, colourFor (textColourId));
    }
    repaint();
}

//==============================================================================
PresetBar::LookAndFeelMethods* PresetBar::barLookAndFeel() const
{
    // Null when the current look-and-feel does not implement the interface; the bar then uses no
    // border and draws its own outline.
    return dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
}

juce::Rectangle<int> PresetBar::contentBounds() const
{
    auto bounds = getLocalBounds();
    if (auto* methods = barLookAndFeel())
        bounds = methods->getPresetBarBorder (*this).subtractedFrom (bounds);
    return bounds;
}

// With content 300 px wide, 30 go on the left and 60 on the right, which leaves 210. At 50 px the
// left takes 30 and the right the remaining 20, so the name area is empty but never negative.
juce::Rectangle<int> PresetBar::nameArea() const
{
    auto area = contentBounds();
    area.removeFromLeft (std::min (area.getWidth(), buttonWidth));
    area.removeFromRight (std::min (area.getWidth(), 2 * buttonWidth));
    return area;
}

juce::Rectangle<int> PresetBar::textArea() const
{
    const auto name = nameArea();
    return { name.getX() + 10, name.getY(), std::max (name.getWidth() - 20, 0), std::max (name.getHeight(), 0) };
}

void PresetBar::resized()
{
    auto area = contentBounds();
    // The order of the cuts sets the places: save is taken from the right edge first, so next
    // lands to its left. It also decides who loses room in a narrow bar: at 50 px previous gets
    // 30, save 20 and next nothing.
    previousButton.setBounds (area.removeFromLeft (std::min (area.getWidth(), buttonWidth)));
    saveButton.setBounds (area.removeFromRight (std::min (area.getWidth(), buttonWidth)));
    nextButton.setBounds (area.removeFromRight (std::min (area.getWidth(), buttonWidth)));
}

//==============================================================================
juce::String PresetBar::fittedText (const juce::Font& font, const juce::String& text, float width)
{
    // The same arrangement drawText makes, read back glyph by glyph.
    juce::GlyphArrangement arrangement;
    arrangement.addCurtailedLineOfText (font, text, 0.0f, 0.0f, width, true);
    juce::String shown;
    for (int i = 0; i < arrangement.getNumGlyphs(); ++i)
        shown += juce::String::charToString (arrangement.getGlyph (i).getCharacter());
    return shown;
}

// Measures the author text first, gives the name what is left, and starts the author one space
// after the name's box. A short name therefore has its author right beside it and not at the right
// edge.
PresetBar::TextLayout PresetBar::layoutText (juce::Rectangle<int> textArea, const juce::String& presetName,
                                             const juce::String& presetAuthor, const juce::String& placeholderText)
{
    const auto nameFont = fontFor (13.0f, true);
    const auto authorFont = fontFor (11.0f, false);
    const auto area = textArea.toFloat();
    const float width = area.getWidth();

    TextLayout layout;
    layout.placeholderShown = presetName.isEmpty();
    layout.name = layout.placeholderShown ? placeholderText : presetName;
    layout.authorShown = presetName.isNotEmpty() && presetAuthor.isNotEmpty();

    const float space = authorFont.getStringWidthFloat (" ");
    float reserved = 0.0f;
    if (layout.authorShown)
    {
        layout.author = "by " + presetAuthor;
        reserved = space + authorFont.getStringWidthFloat (layout.author);
    }

    // In an area 100 wide, with a space of 3 and an author text of 40, 43 are reserved and a name
    // of 90 is cut to 57. If 120 were reserved, 100 - 120 is negative, the limit makes it 0 and
    // the author has the area to itself.
    const float nameWidth = juce::jlimit (0.0f, width, std::min (nameFont.getStringWidthFloat (layout.name), width - reserved));
    layout.nameBox = area.withWidth (nameWidth);
    layout.nameShown = fittedText (nameFont, layout.name, nameWidth);

    if (layout.authorShown)
    {
        // The limit on the gap matters only in an area narrower than one space, where it keeps the
        // author's box from starting beyond the right edge.
        const float gap = std::min (space, width - nameWidth);
        layout.authorBox = area.withLeft (layout.nameBox.getRight() + gap);
        layout.authorDrawn = fittedText (authorFont, layout.author, layout.authorBox.getWidth());
    }
    return layout;
}

PresetBar::TextLayout PresetBar::currentTextLayout() const
{
    const auto& current = navigation.current;
    return layoutText (textArea(), current.has_value() ? utf8 (current->name) : juce::String(),
                       current.has_value() ? utf8 (current->author) : juce::String(), placeholder);
}

void PresetBar::paint (juce::Graphics& g)
{
    const auto content = contentBounds();
    const auto background = colourFor (backgroundColourId);
    g.setColour (background);
    g.fillRect (content);

    // The pointer over the bar itself, not over one of its buttons.
    const auto name = nameArea();
    if (isMouseOver (false) && name.contains (getMouseXYRelative()))
    {
        g.setColour (background.brighter (0.1f));
        g.fillRect (name);
    }

    const auto layout = currentTextLayout();

    auto colour = nameColour();
    if (layout.placeholderShown)
        colour = colour.withMultipliedAlpha (0.6f);
    g.setColour (colour);
    // The fonts here and for the author below must be the ones layoutText measures with, or the
    // boxes no longer fit the text.
    g.setFont (fontFor (13.0f, true));
    g.drawText (layout.name, layout.nameBox, juce::Justification::centredLeft, true);

    if (layout.authorShown)
    {
        g.setColour (colourFor (secondaryTextColourId));
        g.setFont (fontFor (11.0f, false));
        g.drawText (layout.author, layout.authorBox, juce::Justification::centredLeft, true);
    }
}

// The lines are drawn after the children because two of them fall on the first pixel column of the
// next and save buttons, which would otherwise paint over them. With content from 0 to 300 they
// are at x = 30, 240 and 270.
void PresetBar::paintOverChildren (juce::Graphics& g)
{
    const auto content = contentBounds();
    const auto name = nameArea();
    g.setColour (colourFor (separatorColourId));
    for (int x : { name.getX(), name.getRight(), name.getRight() + buttonWidth })
        g.fillRect (x, content.getY(), 1, content.getHeight());

    // A look-and-feel with these methods takes over the whole outline, so the bar's own rectangle
    // is skipped. The separators are drawn either way.
    if (auto* methods = barLookAndFeel())
    {
        methods->drawPresetBarOutline (g, *this, content);
        return;
    }
    g.setColour (colourFor (outlineColourId));
    g.drawRect (content, 1);
}

//==============================================================================
void PresetBar::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;
    if (nameArea().contains (e.getPosition()) && onNameClicked)
        onNameClicked();
}

void PresetBar::mouseMove (const juce::MouseEvent&)
{
    // The highlight depends on where the pointer is within the bar, which paint reads for itself,
    // so a move between the name and the border needs a repaint too.
    repaint();
}

void PresetBar::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void PresetBar::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void PresetBar::parentHierarchyChanged()
{
    // A component without a look-and-feel of its own takes its parent's, so a new parent can
    // change the colours.
    updateButtonColours();
}

void PresetBar::colourChanged()
{
    updateButtonColours();
}

void PresetBar::lookAndFeelChanged()
{
    updateButtonColours();
    // The border may differ under the new look-and-feel, which moves the buttons even though the
    // bar's size is the same.
    resized();
    repaint();
}
} // namespace pemo::ui::presets
