// The search box and the tag filter chips of the preset browser.
#include "PresetBrowserParts.h"

#include "TagText.h"

namespace pemo::ui::presets
{
namespace
{
constexpr int chipHeight = 20;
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
    for (auto& chip : chips)
        chip->setLookAndFeel (nullptr);
}

juce::TextButton* PresetBrowser::ChipFlow::getChip (int index) const noexcept
{
    return index >= 0 && index < getNumChips() ? chips[(size_t) index].get() : nullptr;
}

void PresetBrowser::ChipFlow::rebuild()
{
    const auto& counts = browser.state.tagCounts;
    bool same = counts.size() == chipTags.size();
    for (size_t i = 0; same && i < counts.size(); ++i)
        same = counts[i].tag == chipTags[i];

    if (! same)
    {
        for (auto& chip : chips)
            chip->setLookAndFeel (nullptr);
        chips.clear();
        chipTags.clear();
        for (const auto& count : counts)
        {
            chipTags.push_back (count.tag);
            auto chip = std::make_unique<juce::TextButton>();
            chip->setLookAndFeel (&look);
            chip->setMouseCursor (juce::MouseCursor::PointingHandCursor);
            chip->setClickingTogglesState (false);
            chip->onClick = [this, tag = count.tag] { browser.toggleTagFilter (tag); };
            addAndMakeVisible (*chip);
            chips.push_back (std::move (chip));
        }
    }

    for (size_t i = 0; i < chips.size(); ++i)
        chips[i]->setButtonText (fromUtf8 (counts[i].tag) + "  " + juce::String (counts[i].count));
    recolour();
    layout (getWidth());
}

void PresetBrowser::ChipFlow::recolour()
{
    for (size_t i = 0; i < chips.size(); ++i)
    {
        const auto& tag = chipTags[i];
        const bool active = containsTagIgnoringCase (browser.state.selectedTags, tag);
        applyChipColours (*chips[i], chipColours (browser, ChipKind::filter, browser.tagColourFor (tag), active));
        chips[i]->repaint();
    }
}

int PresetBrowser::ChipFlow::layout (int width)
{
    int x = 0, y = 0;
    for (auto& chip : chips)
    {
        const int w = std::min (look.chipWidth (chip->getButtonText()), width);
        if (x > 0 && x + w > width)
        {
            x = 0;
            y += chipLineStep;
        }
        chip->setBounds (x, y, w, chipHeight);
        x += w + chipGap;
    }
    const int height = chips.empty() ? 0 : y + chipHeight;
    if (height != getHeight() || width != getWidth())
        setSize (std::max (width, 1), std::max (height, 1));
    return height;
}

void PresetBrowser::ChipFlow::resized()
{
    layout (getWidth());
}
} // namespace pemo::ui::presets
