// Where everything of the preset browser goes, in its two layouts, and its colours.
#include "PresetBrowserParts.h"

#include "NeoContrast.h"

#include <cmath>

namespace pemo::ui::presets
{
namespace
{
// Turns the browser's size into bounds for its parts and gives those parts their colours.
// resized() takes one panel rectangle, gives the save card the whole of it, then shares it out in
// the stacked or the side-by-side layout. Both layouts cut strips off a shrinking rectangle and
// limit each strip to the height left, so in a short editor parts shrink to 0 instead of
// overlapping. restyle() is separate: it passes on colours and sets no bounds itself.
constexpr int sideBySideMaxWidth = 1240;
constexpr int stackedMaxWidth = 780;
constexpr int panelMaxHeight = 520;
constexpr int headerHeight = 30;
constexpr int sideColumnWidth = 420;
// The side column less 18 px at either side: 420 - 36 = 384. Change it together with
// sideColumnWidth and those insets.
constexpr int buttonRowWidth = 384;

int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

// The rectangle less the margin on every side, its size floored at 0.
juce::Rectangle<int> inset (juce::Rectangle<int> r, int margin)
{
    return { r.getX() + margin, r.getY() + margin, std::max (r.getWidth() - 2 * margin, 0), std::max (r.getHeight() - 2 * margin, 0) };
}
} // namespace

juce::Rectangle<int> PresetBrowser::panelBounds() const
{
    const auto inner = inset (getLocalBounds(), 8);
    const int left = inner.getX(), top = inner.getY(), iw = inner.getWidth(), ih = inner.getHeight();
    if (useSideBySide())
    {
        const int w = std::min (iw, sideBySideMaxWidth), h = std::min (ih, panelMaxHeight);
        return { left + (iw - w) / 2, top + (ih - h) / 2, w, h };
    }
    const int w = std::min (iw, stackedMaxWidth), h = std::min (ih, panelMaxHeight);
    // This sits 8 px right of centre: for an inner width of 1000, 8 + 500 - 382 = 126, where exact
    // centring would give 118. The max with 0 keeps the upper limit from falling below the lower
    // one, which std::clamp requires.
    const int x = std::clamp (left + iw / 2 - 382, left + 8, left + 8 + std::max (iw - stackedMaxWidth, 0));
    const int y = std::clamp (top + ih / 2 - 252, top + 8, top + 8 + std::max (ih - panelMaxHeight, 0));
    return { x, y, w, h };
}

// A fixed layoutMode decides first. Otherwise the size does: 1000 x 500 goes side by side, 1000 x
// 600 is stacked. The save card asks this too, so both change layout together.
bool PresetBrowser::useSideBySide() const
{
    if (layoutMode == stackedLayout)
        return false;
    if (layoutMode == sideBySideLayout)
        return true;
    // A short, wide editor.
    return std::max (getHeight() - 16, 0) < panelMaxHeight && std::max (getWidth() - 16, 0) >= 900;
}

void PresetBrowser::resized()
{
    const auto p = panelBounds();
    saveCard->setBounds (p);
    // Only the side-by-side layout sets a divider; without this, the old one would survive a
    // switch to stacked.
    divider = {};
    if (useSideBySide())
        layoutSideBySide (p);
    else
        layoutStacked (p);
    // Comes last because the width is known only once the layout has placed the viewport.
    chipFlow->layout (chipViewport.getMaximumVisibleWidth());
}

void PresetBrowser::layoutStacked (juce::Rectangle<int> p)
{
    // The side-by-side layout leaves its font height on the buttons; it must go before they are
    // used in this layout.
    for (auto& button : buttons)
        button.getProperties().remove (pemo::ui::NeoLookAndFeel::fontHeightPropertyId());

    // The list gets what the fixed strips leave: at 520 px, 144 go to the top strips and 90 to the
    // bottom ones, so 286 remain. In a shorter panel the list gives way first.
    auto rest = p;
    rest.removeFromTop (std::min (rest.getHeight(), headerHeight));
    searchBox->setBounds (rest.removeFromTop (std::min (rest.getHeight(), 48)));
    chipBand = rest.removeFromTop (std::min (rest.getHeight(), 66));
    chipViewport.setBounds (inset (chipBand, 10));

    rest.removeFromBottom (std::min (rest.getHeight(), 18));
    auto row = rest.removeFromBottom (std::min (rest.getHeight(), 38));
    row = row.withX (p.getX() + 18).withWidth (std::max (p.getWidth() - 36, 0));

    const auto font = fontFor (14.0f, true);
    const auto width = [&] (ButtonIndex b) { return textWidth (font, buttons[(size_t) b].getButtonText()) + 44; };
    buttons[saveButton].setBounds (row.removeFromLeft (width (saveButton)));
    row.removeFromLeft (8);
    buttons[editButton].setBounds (row.removeFromLeft (width (editButton)));
    // The right-hand buttons are placed from the edge inwards. In a narrow row the last one taken,
    // revealButton, is the first to lose width.
    buttons[closeButton].setBounds (row.removeFromRight (width (closeButton)));
    row.removeFromRight (4);
    buttons[deleteButton].setBounds (row.removeFromRight (width (deleteButton)));
    row.removeFromRight (4);
    buttons[revealButton].setBounds (row.removeFromRight (width (revealButton)));

    rest.removeFromBottom (std::min (rest.getHeight(), 8));
    const auto status = rest.removeFromBottom (std::min (rest.getHeight(), 18));
    statusArea = { p.getX() + 18, status.getY(), std::max (p.getWidth() - 36, 0), status.getHeight() };
    rest.removeFromBottom (std::min (rest.getHeight(), 8));
    list.setBounds (rest);
}

void PresetBrowser::layoutSideBySide (juce::Rectangle<int> p)
{
    const int c = std::min (p.getWidth(), sideColumnWidth);
    const int belowHeader = std::max (p.getHeight() - headerHeight, 0);
    divider = { p.getX() + c, p.getY() + headerHeight, p.getWidth() - c > 0 ? 1 : 0, belowHeader };
    list.setBounds (p.getX() + c + 1, p.getY() + headerHeight, std::max (p.getWidth() - c - 1, 0), belowHeader);
    searchBox->setBounds (p.getX(), p.getY() + headerHeight, c, std::min (belowHeader, 48));

    // The smaller font when the five buttons would not share two rows at the larger one.
    int total = -6;
    // 32 px of padding and a 6 px gap per button; the -6 above drops the gap after the last. Five
    // texts of 200 px together give 384, which just keeps the larger font.
    for (auto& button : buttons)
        total += textWidth (fontFor (12.0f, true), button.getButtonText()) + 38;
    const float fontHeight = total > buttonRowWidth ? 11.0f : 12.0f;
    const auto font = fontFor (fontHeight, true);
    for (auto& button : buttons)
        button.getProperties().set (pemo::ui::NeoLookAndFeel::fontHeightPropertyId(), (double) fontHeight);

    std::vector<std::vector<juce::TextButton*>> rows;
    int running = 0;
    for (auto& button : buttons)
    {
        const int w = textWidth (font, button.getButtonText());
        // running already includes the gap after the previous button. The test for empty also
        // makes sure that rows.back() exists.
        if (rows.empty() || running + w + 32 > buttonRowWidth)
        {
            rows.emplace_back();
            running = 0;
        }
        rows.back().push_back (&button);
        running += w + 38;
    }

    auto column = juce::Rectangle<int> (p.getX(), searchBox->getBottom(), c, std::max (p.getBottom() - searchBox->getBottom(), 0));
    column.removeFromBottom (std::min (column.getHeight(), 10));
    // Rows are stacked upwards from the bottom, so they are taken in reverse to leave the first
    // one on top. Status line and chips get the height above them.
    for (auto r = rows.rbegin(); r != rows.rend(); ++r)
    {
        auto line = column.removeFromBottom (std::min (column.getHeight(), 30));
        int x = p.getX() + 18, remaining = c - 36;
        for (auto* button : *r)
        {
            // Rows were filled for 384 px, but the column may be narrower; later buttons then
            // shrink, down to 0 once remaining is used up.
            const int w = std::max (std::min (remaining, textWidth (font, button->getButtonText()) + 32), 0);
            button->setBounds (x, line.getY(), w, line.getHeight());
            x += w + 6;
            remaining -= w + 6;
        }
        column.removeFromBottom (std::min (column.getHeight(), 6));
    }

    const auto status = column.removeFromBottom (std::min (column.getHeight(), 18));
    statusArea = { p.getX() + 18, status.getY(), std::max (c - 36, 0), status.getHeight() };
    column.removeFromBottom (std::min (column.getHeight(), 6));
    chipBand = column;
    chipViewport.setBounds (inset (chipBand, 8));
}

void PresetBrowser::restyle()
{
    styleTextEditor (*this, *searchBox, TextFieldRole::searchBox);
    list.setColour (juce::ListBox::backgroundColourId, colourFor (*this, listColourId));
    list.setColour (juce::ListBox::outlineColourId, colourFor (*this, borderColourId));
    styleScrollBar (*this, list.getVerticalScrollBar());
    styleScrollBar (*this, chipViewport.getVerticalScrollBar());
    styleAccentButton (*this, buttons[saveButton]);
    for (auto b : { editButton, revealButton, deleteButton, closeButton })
        styleFlatButton (*this, buttons[(size_t) b]);

    chipFlow->recolour();
    saveCard->recolour();
    // Row chips get their colours in RowComponent::update, not while painting, so a repaint alone
    // would leave them in the old ones.
    list.updateContent();
    list.repaint();
    repaint();
}
} // namespace pemo::ui::presets
