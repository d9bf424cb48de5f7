// One row of the preset browser's list.
#include "PresetBrowserParts.h"

#include "NeoContrast.h"
#include "TagText.h"

#include <algorithm>
#include <utility>

namespace pemo::ui::presets
{
namespace
{
// Shows one preset as a list row and turns clicks on it into selecting, loading or filtering.
// update() copies the preset in, then layoutChips() picks the tags that fit and recolourChips()
// colours their buttons. paint() reads the chips' positions to learn how much width is left for
// the texts, so the chips must be laid out first. chips and chipTags run in parallel, index for
// index, and are only changed together.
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
    // The list takes no keys: a click on a row, selected already or not, leaves them where
    // they are (with the search box), rather than handing them to a chip of the row.
    setMouseClickGrabsKeyboardFocus (false);
}

PresetBrowser::RowComponent::~RowComponent()
{
    removeChips();
}

juce::TextButton* PresetBrowser::RowComponent::getChip (int index) const noexcept
{
    return index >= 0 && index < getNumChips() ? chips[(size_t) index].get() : nullptr;
}

void PresetBrowser::RowComponent::update (int index, const pemo::db::PresetRow& newRow, bool isSelected)
{
    rowIndex = index;
    selected = isSelected;

    // Points at the last 64 tags at most: with 200 tags it starts at index 136. row.tags was cut
    // in the same way, so the comparison is like with like.
    const auto firstTag = newRow.tags.end() - (std::ptrdiff_t) std::min (newRow.tags.size(), maxChipTags);
    const bool sameTags = std::equal (firstTag, newRow.tags.end(), row.tags.begin(), row.tags.end());
    // Unchanged tags are moved out here and back in below, which spares copying their strings on
    // every refresh.
    auto tags = sameTags ? std::move (row.tags) : std::vector<std::string> (firstTag, newRow.tags.end());

    // Every field but the tags, which may be hundreds of thousands.
    row.id = newRow.id;
    row.product = newRow.product;
    row.path = newRow.path;
    row.root = newRow.root;
    row.is_factory = newRow.is_factory;
    row.name = newRow.name;
    row.author = newRow.author;
    row.plugin_version = newRow.plugin_version;
    row.description = newRow.description;
    row.mtime = newRow.mtime;
    row.size_bytes = newRow.size_bytes;
    row.tags = std::move (tags);

    if (! sameTags)
        removeChips();
    layoutChips();
    // Needed even when the chips were kept: the selected filters or the colours may have changed
    // since.
    recolourChips();
    repaint();
}

void PresetBrowser::RowComponent::removeChips()
{
    // The look belongs to the browser, so a chip lets go of it before it is deleted.
    for (auto& chip : chips)
        chip->setLookAndFeel (nullptr);
    chips.clear();
    chipTags.clear();
}

void PresetBrowser::RowComponent::layoutChips()
{
    // Right-aligned from the last tag to the first, in at most half the row; a tag whose chip
    // would cross that gets none, and a shorter one further left may still fit.
    const int limit = std::max (getWidth() - 2 * margin, 0) / 2;
    // Example: a 424 px row has a limit of 200. Widths of 80, 70, 50 and 30 from the right: 80 and
    // 70 fit and bring used to 162 with gaps, 50 would reach 212 and is skipped, 30 ends at 192
    // and fits.
    std::vector<std::pair<size_t, int>> fitting;   // tag and chip width, from the right
    // The width of a chip without text; once not even that fits, the remaining tags need no
    // measuring.
    const int narrowest = browser.chipLookAndFeel.chipWidth ({});
    int used = 0;
    for (size_t i = row.tags.size(); i-- > 0 && used + narrowest <= limit;)
    {
        const int w = browser.chipLookAndFeel.chipWidth (fromUtf8 (row.tags[i]));
        if (used + w > limit)
            continue;
        fitting.emplace_back (i, w);
        used += w + chipGap;
    }

    std::vector<std::string> fittingTags;
    for (auto tag = fitting.rbegin(); tag != fitting.rend(); ++tag)
        fittingTags.push_back (row.tags[tag->first]);
    // A resize that leaves the same tags fitting only moves the existing buttons.
    if (fittingTags != chipTags)
    {
        removeChips();
        chipTags = std::move (fittingTags);
        for (const auto& tag : chipTags)
        {
            auto chip = std::make_unique<juce::TextButton> (fromUtf8 (tag));
            chip->setLookAndFeel (&browser.chipLookAndFeel);
            chip->setMouseCursor (juce::MouseCursor::PointingHandCursor);
            // Never a stop for the keys (Return would switch the filter instead of loading).
            chip->setWantsKeyboardFocus (false);
            chip->setMouseClickGrabsKeyboardFocus (false);
            chip->setTooltip ("Filter by " + fromUtf8 (tag));
            // The handler holds its own copy of the tag, as chipTags is replaced whenever the
            // fitting tags change.
            chip->onClick = [this, tag] { browser.toggleTagFilter (tag); };
            addAndMakeVisible (*chip);
            chips.push_back (std::move (chip));
        }
        // resized() also leads here, without the recolouring that update() does afterwards.
        recolourChips();
    }

    int right = getWidth() - margin;
    for (size_t k = 0; k < fitting.size(); ++k)
    {
        const int w = fitting[k].second;
        // fitting runs from the right but chips from the left, so entry 0 belongs to the last
        // chip. In the 424 px example that chip spans 332 to 412.
        chips[chips.size() - 1 - k]->setBounds (right - w, (getHeight() - chipHeight) / 2, w, chipHeight);
        right -= w + chipGap;
    }
}

void PresetBrowser::RowComponent::recolourChips()
{
    for (size_t i = 0; i < chips.size(); ++i)
    {
        const auto& tag = chipTags[i];
        const bool active = containsTagIgnoringCase (browser.state.selectedTags, tag);
        applyChipColours (*chips[i], chipColours (browser, ChipKind::row, browser.tagColourFor (tag), active));
    }
}

void PresetBrowser::RowComponent::resized()
{
    layoutChips();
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
        leftmostChip = std::min (leftmostChip, chip->getX());
    // 12 px of left margin plus 10 px before the first chip. With the leftmost chip at 220, f is
    // 198 and the texts end at 210.
    int f = std::max (leftmostChip - 22, 0);
    const int t = std::max (getHeight() - 12, 0);

    if (row.is_factory)
    {
        const auto badgeFont = fontFor (10.5f, true);
        const int o = (int) std::ceil (badgeFont.getStringWidthFloat ("FACTORY")) + 10;
        const int m = std::min (f, o);
        // Right-aligned in the text width: with f = 198 and a badge of 60 it starts at 150. The
        // name then keeps 198 - 60 - 8 = 130 px.
        const juce::Rectangle<int> badge (margin + (f - m) + (m - o) / 2, (t - 16) / 2 + 6, o, 16);
        g.setColour (secondary);
        g.drawRect (badge, 1);
        g.setFont (badgeFont);
        g.drawText ("FACTORY", badge, juce::Justification::centred, false);
        f -= m;
        f -= std::min (f, 8);
    }

    // The name gets slightly more than half: of 32 px, 18 go to the name and 14 to the author. The
    // min matters only in rows almost without height.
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
    // loadSelected() takes no index, so this row must be the state's selection before it is
    // called.
    browser.state.setSelected (rowIndex);
    browser.selectionMayHaveChanged();
    browser.loadSelected();
}
} // namespace pemo::ui::presets
