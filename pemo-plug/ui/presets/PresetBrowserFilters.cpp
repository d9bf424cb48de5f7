// The search box and the tag filter chips of the preset browser.
#include "PresetBrowserParts.h"

#include "TagText.h"

#include <algorithm>

namespace pemo::ui::presets
{
namespace
{
constexpr int chipHeight = 20;
// The distance from one line of chips to the next: 20 for the chip and 6 for the gap.
constexpr int chipLineStep = 26;
constexpr int chipGap = 6;

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

PresetBrowser::SearchBox::SearchBox (PresetBrowser& owner) : browser (owner)
{
}

// Up, down and the page keys move the list selection while the caret stays in the search text;
// returning true keeps them from going further. Other keys are handled as ordinary text editing.
bool PresetBrowser::SearchBox::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const int delta = code == juce::KeyPress::upKey       ? -1
                    : code == juce::KeyPress::downKey     ? 1
                    : code == juce::KeyPress::pageUpKey   ? -10
                    : code == juce::KeyPress::pageDownKey ? 10
                                                          : 0;
    if (delta == 0)
        return juce::TextEditor::keyPressed (key);
    browser.moveSelection (delta);
    return true;
}

//==============================================================================
PresetBrowser::ChipFlow::ChipFlow (PresetBrowser& owner) : browser (owner)
{
    look.fontCallback = [] (float height, bool bold) { return fontFor (height, bold); };
}

PresetBrowser::ChipFlow::~ChipFlow()
{
    // The chips must let go of look before it is destroyed along with the other members.
    removeChips();
}

juce::Rectangle<int> PresetBrowser::ChipFlow::getTagBounds (int index) const noexcept
{
    return index >= 0 && index < getNumTags() ? entries[(size_t) index].bounds : juce::Rectangle<int>();
}

// Counts the chip components that exist now, which can be far fewer than the tags, as chips are
// made only for what is in view.
int PresetBrowser::ChipFlow::getNumChips() const noexcept
{
    return (int) std::count_if (entries.begin(), entries.end(), [] (const Entry& e) { return e.chip != nullptr; });
}

// The index counts existing chips, not tags: if only tags 3, 4 and 5 have chips, index 1 gives the
// chip of tag 4. It is decremented only at entries that have a chip.
juce::TextButton* PresetBrowser::ChipFlow::getChip (int index) const noexcept
{
    for (const auto& entry : entries)
        if (entry.chip != nullptr && index-- == 0)
            return entry.chip.get();
    return nullptr;
}

void PresetBrowser::ChipFlow::rebuild()
{
    const auto& counts = browser.state.tagCounts;
    // The same tags in the same order keep their entries and chips, so a changed count only
    // replaces the text.
    bool same = counts.size() == entries.size();
    for (size_t i = 0; same && i < counts.size(); ++i)
        same = counts[i].tag == entries[i].tag;

    if (! same)
    {
        removeChips();
        entries.clear();
        entries.resize (counts.size());
        for (size_t i = 0; i < counts.size(); ++i)
            entries[i].tag = counts[i].tag;
    }

    for (size_t i = 0; i < entries.size(); ++i)
    {
        auto& entry = entries[i];
        auto text = fromUtf8 (counts[i].tag) + "  " + juce::String (counts[i].count);
        // Measuring text is skipped when nothing changed; new entries start with empty text and so
        // are measured.
        if (text == entry.text)
            continue;
        entry.text = std::move (text);
        entry.width = look.chipWidth (entry.text);
        if (entry.chip != nullptr)
            entry.chip->setButtonText (entry.text);
    }
    // Done even when the tags are the same, because the selected filters may have changed.
    recolour();
    layout (getWidth());
}

void PresetBrowser::ChipFlow::colourChip (Entry& entry)
{
    // Needs an existing chip. The active state comes from the browser's filter list, not from the
    // button.
    const bool active = containsTagIgnoringCase (browser.state.selectedTags, entry.tag);
    applyChipColours (*entry.chip, chipColours (browser, ChipKind::filter, browser.tagColourFor (entry.tag), active));
    entry.chip->repaint();
}

void PresetBrowser::ChipFlow::recolour()
{
    for (auto& entry : entries)
        if (entry.chip != nullptr)
            colourChip (entry);
}

// Places the chips left to right and wraps them. At width 100, chips of 40, 50 and 30 land at x 0,
// x 46 and, as 102 + 30 is too wide, at x 0 on the line at y 26; the height is 46.
int PresetBrowser::ChipFlow::layout (int width)
{
    int x = 0, y = 0;
    for (auto& entry : entries)
    {
        // A chip wider than the flow is cut to its width, and the x > 0 test below keeps it from
        // leaving an empty line above.
        const int w = std::min (entry.width, width);
        if (x > 0 && x + w > width)
        {
            x = 0;
            y += chipLineStep;
        }
        entry.bounds = { x, y, w, chipHeight };
        x += w + chipGap;
    }
    const int height = entries.empty() ? 0 : y + chipHeight;
    // A new size calls resized and so layout once more; that pass finds the size settled and goes
    // no deeper. An empty flow returns 0 but keeps a size of at least 1.
    if (height != getHeight() || width != getWidth())
        setSize (std::max (width, 1), std::max (height, 1));
    showChipsInView();
    return height;
}

void PresetBrowser::ChipFlow::showChipsInView()
{
    // What the viewport shows of the flow (all of it, outside one).
    auto view = getLocalBounds();
    if (auto* parent = getParentComponent())
        view = view.getIntersection (getLocalArea (parent, parent->getLocalBounds()));

    for (auto& entry : entries)
    {
        if (! entry.bounds.intersects (view))
        {
            if (entry.chip != nullptr)
            {
                // The look is detached before the chip goes; its entry keeps tag, text and bounds,
                // so the chip can be made again when scrolled back.
                entry.chip->setLookAndFeel (nullptr);
                entry.chip.reset();
            }
            continue;
        }
        if (entry.chip == nullptr)
            makeChip (entry);
        // A chip that was kept may have moved in the last layout.
        entry.chip->setBounds (entry.bounds);
    }
}

void PresetBrowser::ChipFlow::makeChip (Entry& entry)
{
    entry.chip = std::make_unique<juce::TextButton> (entry.text);
    auto& chip = *entry.chip;
    chip.setLookAndFeel (&look);
    chip.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // A click does not flip the button's own state; the filter list decides how the chip looks.
    chip.setClickingTogglesState (false);
    // The tag is captured by value, as entries may be rebuilt while the callback exists.
    chip.onClick = [this, tag = entry.tag] { browser.toggleTagFilter (tag); };
    chip.setBounds (entry.bounds);
    colourChip (entry);
    addAndMakeVisible (chip);
}

void PresetBrowser::ChipFlow::removeChips()
{
    for (auto& entry : entries)
        if (entry.chip != nullptr)
        {
            entry.chip->setLookAndFeel (nullptr);
            entry.chip.reset();
        }
}

void PresetBrowser::ChipFlow::resized()
{
    layout (getWidth());
}

void PresetBrowser::ChipFlow::moved()
{
    // The viewport scrolled.
    showChipsInView();
}

void PresetBrowser::ChipFlow::parentSizeChanged()
{
    showChipsInView();
}
} // namespace pemo::ui::presets
