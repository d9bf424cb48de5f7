// One row of the preset browser's list.
#include "PresetBrowserParts.h"

#include "NeoContrast.h"
#include "TagText.h"

namespace pemo::ui::presets
{
namespace
{
constexpr int margin = 12;
constexpr int chipHeight = 20;
constexpr int chipGap = 6;

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

PresetBrowser::RowComponent::RowComponent (PresetBrowser& owner) : browser (owner)
{
}

PresetBrowser::RowComponent::~RowComponent()
{
    for (auto& chip : chips)
        chip->setLookAndFeel (nullptr);
}

juce::TextButton* PresetBrowser::RowComponent::getChip (int index) const noexcept
{
    return index >= 0 && index < getNumChips() ? chips[(size_t) index].get() : nullptr;
}

void PresetBrowser::RowComponent::update (int index, const pemo::db::PresetRow& newRow, bool isSelected)
{
    rowIndex = index;
    selected = isSelected;

    if (newRow.tags != row.tags || newRow.tags.size() != chips.size())
    {
        for (auto& chip : chips)
            chip->setLookAndFeel (nullptr);
        chips.clear();
        for (const auto& tag : newRow.tags)
        {
            auto chip = std::make_unique<juce::TextButton> (fromUtf8 (tag));
            chip->setLookAndFeel (&browser.chipLookAndFeel);
            chip->setMouseCursor (juce::MouseCursor::PointingHandCursor);
            chip->setTooltip ("Filter by " + fromUtf8 (tag));
            chip->onClick = [this, tag] { browser.toggleTagFilter (tag); };
            addAndMakeVisible (*chip);
            chips.push_back (std::move (chip));
        }
    }

    row = newRow;
    recolourChips();
    resized();
    repaint();
}

void PresetBrowser::RowComponent::recolourChips()
{
    for (size_t i = 0; i < chips.size(); ++i)
    {
        const auto& tag = row.tags[i];
        const bool active = containsTagIgnoringCase (browser.state.selectedTags, tag);
        applyChipColours (*chips[i], chipColours (browser, ChipKind::row, browser.tagColourFor (tag), active));
    }
}

void PresetBrowser::RowComponent::resized()
{
    // Right-aligned from the last tag to the first, in at most half the row; a chip that would
    // cross that is hidden, and a shorter one further left may still fit.
    const int limit = std::max (getWidth() - 2 * margin, 0) / 2;
    int used = 0;
    int right = getWidth() - margin;
    for (auto chip = chips.rbegin(); chip != chips.rend(); ++chip)
    {
        const int w = browser.chipLookAndFeel.chipWidth ((*chip)->getButtonText());
        if (used + w > limit)
        {
            (*chip)->setVisible (false);
            continue;
        }
        (*chip)->setBounds (right - w, (getHeight() - chipHeight) / 2, w, chipHeight);
        (*chip)->setVisible (true);
        right -= w + chipGap;
        used += w + chipGap;
    }
}

void PresetBrowser::RowComponent::paint (juce::Graphics& g)
{
    const auto background = colourFor (browser, selected ? selectedRowColourId : listColourId);
    const auto readable = pemo::ui::neoReadableTextColour (background);
    const auto nameColour = selected ? readable : adjustForContrast (colourFor (browser, primaryTextColourId), background, 4.5f);
    const auto secondary = selected ? readable.withAlpha (0.8f)
                                    : adjustForContrast (colourFor (browser, mutedTextColourId), background, 4.5f);

    int leftmostChip = getWidth() - margin;
    for (auto& chip : chips)
        if (chip->isVisible())
            leftmostChip = std::min (leftmostChip, chip->getX());
    int f = std::max (leftmostChip - 22, 0);
    const int t = std::max (getHeight() - 12, 0);

    if (row.is_factory)
    {
        const auto badgeFont = fontFor (10.5f, true);
        const int o = (int) std::ceil (badgeFont.getStringWidthFloat ("FACTORY")) + 10;
        const int m = std::min (f, o);
        const juce::Rectangle<int> badge (margin + (f - m) + (m - o) / 2, (t - 16) / 2 + 6, o, 16);
        g.setColour (secondary);
        g.drawRect (badge, 1);
        g.setFont (badgeFont);
        g.drawText ("FACTORY", badge, juce::Justification::centred, false);
        f -= m;
        f -= std::min (f, 8);
    }

    const int nameHeight = std::min (t, t / 2 + 2);
    g.setColour (nameColour);
    g.setFont (fontFor (15.0f, true));
    g.drawText (fromUtf8 (row.name), margin, 6, f, nameHeight, juce::Justification::centredLeft, true);
    g.setColour (secondary);
    g.setFont (fontFor (12.0f, false));
    g.drawText (fromUtf8 (row.author), margin, 6 + nameHeight, f, t - nameHeight, juce::Justification::centredLeft, true);
}

void PresetBrowser::RowComponent::mouseDown (const juce::MouseEvent&)
{
    browser.list.selectRow (rowIndex);
}

void PresetBrowser::RowComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    browser.state.setSelected (rowIndex);
    browser.selectionMayHaveChanged();
    browser.loadSelected();
}
} // namespace pemo::ui::presets
