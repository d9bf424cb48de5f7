// The tag editor's field and its suggestion popup: what is offered while typing, where the
// popup goes and how it is drawn and clicked.
#include "TagEditor.h"

#include "TagText.h"
#include "TextFolding.h"

namespace pemo::ui::presets
{
namespace
{
constexpr std::size_t maximumSuggestions = 6;
constexpr int popupRowHeight = 24;
constexpr int popupGap = 2;
constexpr int popupMinimumWidth = 220;
constexpr int popupMaximumWidth = 320;
} // namespace

TagEditor::Input::Input (TagEditor& editor) : owner (editor)
{
}

bool TagEditor::Input::keyPressed (const juce::KeyPress& key)
{
    // The editor sees each key first; only one it declines goes on to the text field's own
    // handling.
    return owner.handleKey (key) || juce::TextEditor::keyPressed (key);
}

void TagEditor::Input::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    owner.hidePopup();
}

//==============================================================================
TagEditor::Popup::Popup (TagEditor& editor) : owner (editor)
{
    setInterceptsMouseClicks (true, false);
    // The popup must not take the keyboard focus: a click that did so would make the field lose
    // it, and focusLost would hide the popup.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

int TagEditor::Popup::rowAt (int y) const
{
    // Truncated toward zero, as the rows are counted from the 1 px outline.
    const int row = (y - 1) / popupRowHeight;
    // Three rows make the popup 74 px high: y = 0 and y = 24 give row 0, y = 25 gives row 1, and y
    // = 73, the bottom outline, gives 3, which is past the list and becomes -1.
    return row >= 0 && row < (int) owner.filtered.size() ? row : -1;
}

void TagEditor::Popup::mouseMove (const juce::MouseEvent& e)
{
    const int row = rowAt (e.y);
    // Moving onto the bottom outline keeps the last highlight, and moving within a row costs no
    // repaint.
    if (row >= 0 && row != owner.highlighted)
    {
        owner.highlighted = row;
        repaint();
    }
}

void TagEditor::Popup::mouseDown (const juce::MouseEvent& e)
{
    if (const int row = rowAt (e.y); row >= 0)
        owner.acceptSuggestion (row);
}

void TagEditor::Popup::paint (juce::Graphics& g)
{
    const auto& colours = owner.colours;
    g.fillAll (colours.popupBackground);
    g.setColour (colours.popupOutline);
    g.drawRect (getLocalBounds(), 1);

    const auto inner = getLocalBounds().reduced (1);
    g.setFont (owner.fontFor (13.5f, false));
    int y = inner.getY();
    for (int i = 0; i < (int) owner.filtered.size(); ++i)
    {
        // showPopup makes the inside exactly as high as the rows; with less height the last row
        // that fits is clipped and those below it are not drawn.
        const int h = std::min (popupRowHeight, inner.getBottom() - y);
        if (h <= 0)
            break;
        const juce::Rectangle<int> row (inner.getX(), y, inner.getWidth(), h);
        const bool lit = i == owner.highlighted;
        if (lit)
        {
            g.setColour (colours.accent);
            g.fillRect (row);
        }
        g.setColour (lit ? colours.popupHighlightedText : colours.popupText);
        const auto& text = owner.filtered[(size_t) i];
        g.drawText (juce::String::fromUTF8 (text.c_str(), (int) text.size()),
                    row.withTrimmedLeft (10).withTrimmedRight (10), juce::Justification::centredLeft, true);
        y += h;
    }
}

//==============================================================================
void TagEditor::updateSuggestions()
{
    filtered.clear();
    const auto query = pemo::db::lowerAscii (trimSpace (input->getText().toStdString()));

    if (! query.empty())
    {
        std::vector<std::string> starting, containing;
        // Six suggestions that start with the query fill the popup, so the search stops there. Six
        // that merely contain it do not end it, as a later one may still start with it.
        for (size_t i = 0; i < suggestions.size() && starting.size() < maximumSuggestions; ++i)
        {
            // Both lists are read with one index, so they must keep the same length and order.
            const auto& folded = foldedSuggestions[i];
            if (tagIndex.find (tags, folded) != FoldedTagIndex::none)
                continue;
            // For the query "ba", "Bass" goes to the first list and "Sub Bass" to the second.
            if (folded.starts_with (query))
                starting.push_back (suggestions[i]);
            else if (containing.size() < maximumSuggestions && folded.find (query) != std::string::npos)
                containing.push_back (suggestions[i]);
        }
        // Prefix matches come first: two of them and six others give those two and the first four
        // others.
        for (auto* list : { &starting, &containing })
            for (auto& s : *list)
                if (filtered.size() < maximumSuggestions)
                    filtered.push_back (std::move (s));
    }

    // A suggestion that is exactly the typed text is preselected, so Return takes it.
    highlighted = -1;
    for (int i = 0; i < (int) filtered.size(); ++i)
        if (pemo::db::lowerAscii (filtered[(size_t) i]) == query)
            highlighted = i;

    if (filtered.empty())
        hidePopup();
    else
        showPopup();
}

void TagEditor::showPopup()
{
    const auto field = popupHost.getLocalArea (input.get(), input->getLocalBounds());
    // A field 180 px wide gets a popup of 220, one of 400 gets 320. Three rows need 3 * 24 + 2 =
    // 74 px, the 2 being the outline.
    popup->setBounds (field.getX(), field.getBottom() + popupGap,
                      juce::jlimit (popupMinimumWidth, popupMaximumWidth, field.getWidth()),
                      popupRowHeight * (int) filtered.size() + 2);
    popup->setVisible (true);
    popup->toFront (false);
    popup->repaint();
}

void TagEditor::hidePopup()
{
    popup->setVisible (false);
}

bool TagEditor::isPopupShowing() const noexcept
{
    // hidePopup leaves filtered as it was, so the list alone does not tell whether the popup is
    // open.
    return popup->isVisible() && ! filtered.empty();
}
} // namespace pemo::ui::presets
