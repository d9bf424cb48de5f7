/*
 * Keeps a tag list, an index that finds duplicates in it and a set of chip buttons in step, and
 * turns key presses in the field into changes of that list. Typed text, accepted suggestions and a
 * whole list from the owner all pass through keepTag, which rejects empty and repeated tags and
 * settles the spelling. After a change, rebuildChips drops the old chips and layoutChildren makes
 * new ones for the tags that have a place. The index holds positions in tags, and chips[i] stands
 * for tags[i], so a change to the list has to update both.
 */
#include "TagEditor.h"

#include "NeoContrast.h"
#include "NeoFonts.h"
#include "TagText.h"
#include "TextFolding.h"

#include <algorithm>
#include <array>

namespace pemo::ui::presets
{
namespace
{
const char* const hint = "Add a tag, Enter to add";

// rowStep is rowHeight plus chipGap (26 + 6), so rows and chips are the same distance apart;
// change them together.
constexpr int margin = 10;
constexpr int rowHeight = 26;
constexpr int rowStep = 32;
constexpr int chipGap = 6;
constexpr int minimumFieldWidth = 180;

// The tag, two spaces and a multiplication sign.
juce::String chipText (const std::string& tag)
{
    // Used both to measure a chip in layoutChildren and to label it in makeChip, so the width fits
    // the text shown.
    return juce::String::fromUTF8 (tag.c_str(), (int) tag.size()) + juce::String::fromUTF8 ("  \xc3\x97");
}

std::string utf8Of (const juce::String& text)
{
    return text.toStdString();
}
} // namespace

TagEditor::TagEditor (juce::Component& host) : popupHost (host)
{
    // Asks fontFor at each call, so a fontProvider assigned after construction is still picked up
    // by both looks.
    const auto font = [this] (float height, bool bold) { return fontFor (height, bold); };
    chipLook.fontCallback = font;
    inputLook.fontProvider = font;

    input = std::make_unique<Input> (*this);
    input->setLookAndFeel (&inputLook);
    input->setSelectAllWhenFocused (false);
    input->setEscapeAndReturnKeysConsumed (true);
    applyFieldColours();
    input->setTextToShowWhenEmpty (hint, juce::Colour (0xFF808080u));
    input->onTextChange = [this] { updateSuggestions(); };
    addAndMakeVisible (*input);

    popup = std::make_unique<Popup> (*this);
    popupHost.addChildComponent (*popup);
}

TagEditor::~TagEditor()
{
    // The popup is owned here but is a child of the host, so it leaves the host before it is
    // deleted.
    popupHost.removeChildComponent (popup.get());
    input->setLookAndFeel (nullptr);
    for (auto& chip : chips)
        chip->setLookAndFeel (nullptr);
    popup.reset();
    input.reset();
    chips.clear();
}

juce::Font TagEditor::fontFor (float height, bool bold) const
{
    return fontProvider ? fontProvider (height, bold) : pemo::ui::makeNeoFont (height, bold);
}

//==============================================================================
void TagEditor::setTags (std::vector<std::string> newTags)
{
    // The list becomes the editor's own, kept in place: each tag is moved down over the
    // duplicates and empty ones before it, so that no second list of hundreds of thousands is
    // made. Each tag is hashed some way ahead of its turn and its slot in the index fetched
    // meanwhile: the index's table is megabytes for such a list.
    constexpr std::size_t lookAhead = 16;
    // A ring of 16 hashes: slot i % 16 holds the hash of tag i until tag i + 16 takes its place.
    std::array<std::uint64_t, lookAhead> hashes {};
    const auto hashAhead = [&] (std::size_t i)
    {
        trimSpaceInPlace (newTags[i]);
        hashes[i % lookAhead] = FoldedTagIndex::hashOf (newTags[i]);
        tagIndex.prefetch (hashes[i % lookAhead]);
    };
    tagIndex.clear();
    tagIndex.reserve (newTags.size());
    for (std::size_t i = 0; i < std::min (lookAhead, newTags.size()); ++i)
        hashAhead (i);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < newTags.size(); ++i)
    {
        // Read before hashAhead runs, as that overwrites this very slot with the hash of tag i +
        // 16.
        const auto hash = hashes[i % lookAhead];
        if (i + lookAhead < newTags.size())
            hashAhead (i + lookAhead);
        // With no vocabulary, "Bass", " bass ", "", "Lead" gives kept 1 after the first; the
        // second lands in slot 1 but is a duplicate, so "Lead" overwrites it and two tags remain.
        // kept never passes i, so tags still to come are not overwritten.
        if (keepTag (newTags, i, kept, hash))
            ++kept;
    }
    newTags.resize (kept);
    tags = std::move (newTags);
    rebuildChips();
    clearInput();
    hidePopup();
}

std::vector<std::string> TagEditor::getTags()
{
    commitInput();
    return tags;
}

// Tags already in the list keep their spelling; the new vocabulary's spelling applies to tags
// added from now on.
void TagEditor::setSuggestions (std::vector<std::string> vocabulary)
{
    suggestions = std::move (vocabulary);
    std::sort (suggestions.begin(), suggestions.end(), [] (const std::string& a, const std::string& b) {
        return pemo::db::lowerAscii (a) < pemo::db::lowerAscii (b);
    });
    foldedSuggestions.clear();
    // Must stay parallel to suggestions, entry for entry, so it is filled after the sort.
    for (const auto& suggestion : suggestions)
        foldedSuggestions.push_back (pemo::db::lowerAscii (suggestion));
    spellings.rebuild (suggestions);   // the first in sorted order stays
    updateSuggestions();
}

void TagEditor::setColours (const Colours& newColours)
{
    colours = newColours;
    applyColours();
}

void TagEditor::focusInput()
{
    input->grabKeyboardFocus();
}

juce::TextEditor& TagEditor::getInput() noexcept
{
    return *input;
}

juce::Component& TagEditor::getPopup() noexcept
{
    return *popup;
}

// Null also for a tag that is in the list but has no place within the bounds.
juce::TextButton* TagEditor::getChip (int index) const noexcept
{
    return index >= 0 && index < (int) chips.size() ? chips[(size_t) index].get() : nullptr;
}

//==============================================================================
bool TagEditor::appendTag (std::string tag)
{
    trimSpaceInPlace (tag);
    const auto hash = FoldedTagIndex::hashOf (tag);
    tags.push_back (std::move (tag));
    // The tag is already at the end of the list, so from and to are the same slot and nothing
    // moves; a refusal takes it off again.
    if (keepTag (tags, tags.size() - 1, tags.size() - 1, hash))
        return true;
    tags.pop_back();
    return false;
}

bool TagEditor::keepTag (std::vector<std::string>& list, std::size_t from, std::size_t to, std::uint64_t hash)
{
    // Looked up, not searched for, and moved rather than copied: a list of hundreds of
    // thousands of tags is taken in at once.
    auto& tag = list[from];
    if (tag.empty())
        return false;

    // A tag the library knows keeps the library's spelling (which folds alike).
    if (const auto known = spellings.find (suggestions, tag, hash); known != FoldedTagIndex::none)
        tag = suggestions[known];

    if (from != to)
        list[to] = std::move (tag);
    // The hash taken before the respelling still holds, because both spellings fold alike.
    return tagIndex.insert (list, to, hash);   // false for a duplicate
}

void TagEditor::addTag (const std::string& text)
{
    if (appendTag (text))
        rebuildChips();
}

void TagEditor::commitInput()
{
    const auto text = trimSpace (utf8Of (input->getText()));
    // The text is already copied out, and the popup is closed before the tags go in: addTag lays
    // out the children again, which would show a visible popup anew.
    clearInput();
    hidePopup();

    std::size_t start = 0;
    // For "pad, warm," the pieces are "pad", " warm" and, at start 10, an empty one that keepTag
    // refuses. start may equal the size, where substr still gives an empty string; a missing comma
    // becomes the end of the text.
    while (! text.empty() && start <= text.size())
    {
        const auto comma = std::min (text.find (',', start), text.size());
        addTag (text.substr (start, comma - start));
        start = comma + 1;
    }
}

void TagEditor::removeTag (std::size_t index)
{
    if (index >= tags.size())
        return;
    tags.erase (tags.begin() + (std::ptrdiff_t) index);
    tagIndex.rebuild (tags);   // the positions after it moved
    rebuildChips();
    updateSuggestions();
    focusInput();
}

void TagEditor::removeChip (const juce::TextButton* chip)
{
    // A chip made before the tags last changed no longer stands for a tag.
    const auto found = std::find_if (chips.begin(), chips.end(), [chip] (const auto& c) { return c.get() == chip; });
    if (found != chips.end())
        removeTag ((std::size_t) (found - chips.begin()));
}

void TagEditor::acceptSuggestion (int index)
{
    if (index < 0 || index >= (int) filtered.size())
        return;
    // Copied, since filtered may be refilled before the steps below are done.
    const auto suggestion = filtered[(size_t) index];
    clearInput();
    addTag (suggestion);
    hidePopup();
    updateSuggestions();
    focusInput();
}

void TagEditor::clearInput()
{
    // Sends no change notification, so onTextChange does not run and callers have to hide or
    // update the popup themselves.
    input->setText ({}, false);
}

//==============================================================================
void TagEditor::rebuildChips()
{
    // Down to none, because keepChips reuses the chips it finds, and those would still carry the
    // text and colour of the old tags.
    keepChips (0);
    repaint();
    layoutChildren();
}

std::unique_ptr<juce::TextButton> TagEditor::makeChip (const std::string& tag)
{
    auto chip = std::make_unique<juce::TextButton> (chipText (tag));
    chip->setLookAndFeel (&chipLook);
    chip->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Tab goes from the field before to the tag field, not through the chips; a click on a
    // chip leaves the keys with the tag field.
    chip->setWantsKeyboardFocus (false);
    chip->setTooltip ("Remove " + juce::String::fromUTF8 (tag.c_str(), (int) tag.size()));
    // Removing the tag deletes the chip: that waits until the chip's click has returned.
    chip->onClick = [editor = juce::Component::SafePointer<TagEditor> (this),
                     button = juce::Component::SafePointer<juce::TextButton> (chip.get())] {
        // Either may be gone by the time this runs: of two quick clicks on one chip, the first
        // removal deletes the button and the second finds null.
        juce::MessageManager::callAsync ([editor, button] {
            if (editor != nullptr && button != nullptr)
                editor->removeChip (button.getComponent());
        });
    };
    colourChip (*chip, tag);
    addAndMakeVisible (*chip);
    return chip;
}

// count must not exceed the number of tags. Chips go from the back and are added there, so those
// that remain still match their tags.
void TagEditor::keepChips (size_t count)
{
    while (chips.size() > count)
    {
        chips.back()->setLookAndFeel (nullptr);
        chips.pop_back();
    }
    while (chips.size() < count)
        chips.push_back (makeChip (tags[chips.size()]));
}

void TagEditor::layoutChildren()
{
    const auto bounds = getLocalBounds();
    const int width = std::max (0, bounds.getWidth() - 2 * margin);
    const int left = bounds.getX() + margin;
    int x = left;
    int y = bounds.getY() + margin;

    // The tags are placed in order until one would begin below the bounds: neither it nor any
    // after it nor the field would show, so they are placed no further and get no chip.
    std::vector<juce::Rectangle<int>> places;
    for (const auto& tag : tags)
    {
        // A tag wider than the row is cut to the row's width. In an editor 320 px wide the row is
        // 300 px: chips of 120 px start at x 10 and 136, and the third, which would end at 382,
        // beyond 310, wraps to the next row.
        const int w = std::min (chipLook.chipWidth (chipText (tag)), width);
        if (x > left && x + w > left + width)
        {
            x = left;
            y += rowStep;
        }
        // A row that is only partly in view still counts: at a height of 46, the row at y 42 gets
        // chips and the one at 74 does not.
        if (y >= bounds.getBottom())
            break;
        places.emplace_back (x, y, w, rowHeight);
        x += w + chipGap;
    }
    keepChips (places.size());
    for (size_t i = 0; i < places.size(); ++i)
        chips[i]->setBounds (places[i]);

    if (places.size() < tags.size())
        x = left;   // on the row of the first tag without a place, out of view
    else if (x > left && left + width - x < minimumFieldWidth)
    {
        // After one chip of 120 px in that editor, 174 px are left, less than 180, so the field
        // takes a new row; after one of 100 px it stays beside it. A field already at the start of
        // a row never moves down, however narrow the editor.
        x = left;
        y += rowStep;
    }
    input->setBounds (x, y, std::max (0, left + width - x), rowHeight);

    // The field may have moved, and the popup has to follow it.
    if (popup->isVisible())
        showPopup();
}

//==============================================================================
bool TagEditor::handleKey (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool shift = key.getModifiers().isShiftDown();
    const bool showing = isPopupShowing();
    const int n = (int) filtered.size();

    if (code == juce::KeyPress::returnKey)
    {
        if (shift)
        {
            // Committed first, so that onSubmit finds the typed text already among the tags.
            commitInput();
            if (onSubmit)
                onSubmit();
        }
        else if (showing && highlighted >= 0)
            acceptSuggestion (highlighted);
        else
            commitInput();
        return true;
    }
    if (code == juce::KeyPress::tabKey && showing)
    {
        // With no row highlighted (-1), Tab takes the first one, whereas Return commits the typed
        // text.
        acceptSuggestion (std::max (highlighted, 0));
        return true;
    }
    if (code == juce::KeyPress::downKey && showing)
    {
        // From -1 this goes to row 0, and from the last row back to 0. It relies on a showing
        // popup having at least one row, as n is the divisor.
        highlighted = (highlighted + 1) % n;
        popup->repaint();
        return true;
    }
    if (code == juce::KeyPress::upKey && showing)
    {
        // With three rows, both -1 and 0 go to 2, and 2 goes to 1.
        highlighted = (highlighted <= 0 ? n : highlighted) - 1;
        popup->repaint();
        return true;
    }
    if (code == juce::KeyPress::escapeKey)
    {
        // The first Escape only closes the popup; it takes another to reach onEscape.
        if (showing)
            hidePopup();
        else if (onEscape)
            onEscape();
        return true;
    }
    if (code == juce::KeyPress::backspaceKey && input->isEmpty() && ! tags.empty())
    {
        removeTag (tags.size() - 1);
        return true;
    }
    // Tests the character rather than the key code, so it works wherever the keyboard layout puts
    // the comma.
    if (key.getTextCharacter() == ',')
    {
        commitInput();
        return true;
    }
    return false;
}

//==============================================================================
void TagEditor::applyColours()
{
    applyFieldColours();
    // The hint's colour is handed over with its text, so the hint is set again for a new colour.
    input->setTextToShowWhenEmpty (hint, colours.placeholderText);
    applyChipColours();
    repaint();
    popup->repaint();
}

void TagEditor::applyFieldColours()
{
    input->setColour (juce::TextEditor::backgroundColourId, colours.inputBackground);
    input->setColour (juce::TextEditor::textColourId, colours.inputText);
    // Setting textColourId alone would leave text already in the field in its old colour; the font
    // below is reapplied for the same reason.
    input->applyColourToAllText (colours.inputText, true);
    input->setColour (juce::TextEditor::highlightColourId, colours.accent.withAlpha (0.35f));
    input->setColour (juce::TextEditor::highlightedTextColourId, colours.inputText);
    input->setColour (juce::TextEditor::outlineColourId, colours.outline);
    input->setColour (juce::TextEditor::focusedOutlineColourId, colours.accent);
    input->setColour (juce::CaretComponent::caretColourId, colours.caret);
    input->applyFontToAllText (fontFor (14.0f, false), true);
    input->setIndents (8, 0);
    input->setJustification (juce::Justification::centredLeft);
}

void TagEditor::applyChipColours()
{
    // Runs over the chips, not the tags, as there may be fewer chips.
    for (size_t i = 0; i < chips.size(); ++i)
        colourChip (*chips[i], tags[i]);
}

void TagEditor::colourChip (juce::TextButton& chip, const std::string& tag)
{
    juce::Colour button = colours.chip, outline = colours.chipOutline, text = colours.chipText;
    if (tagColour)
    {
        button = tagColour (tag);
        text = pemo::ui::neoReadableTextColour (button);
        outline = text.withAlpha (0.35f);
    }
    chip.setColour (juce::TextButton::buttonColourId, button);
    // TextButton has no colour id for an outline, so the outline is stored under the "on" colour.
    chip.setColour (juce::TextButton::buttonOnColourId, outline);
    chip.setColour (juce::TextButton::textColourOffId, text);
}

//==============================================================================
void TagEditor::paint (juce::Graphics& g)
{
    g.fillAll (colours.background);
    g.setColour (colours.outline);
    g.drawRect (getLocalBounds(), 1);
}

void TagEditor::resized()
{
    // A change of size can bring further tags into view or push some out, so chips are made or
    // dropped here too.
    layoutChildren();
}

void TagEditor::visibilityChanged()
{
    // As a child of the host, the popup would otherwise stay on screen when the editor is hidden.
    if (! isVisible())
        hidePopup();
}
} // namespace pemo::ui::presets
