// ShapeStrip: the category tabs, the shape chips, their colours and the layout.
#include "ShapeStrip.h"

#include "PemoSkivLookAndFeel.h"
#include "SkivPalette.h"

namespace
{
constexpr int fileButtonWidth = 56;
constexpr int fileButtonGap = 4;
constexpr int gapBeforeFileButtons = 12;
constexpr int tabGap = 4;
constexpr int gapAfterTabs = 8;
constexpr int chipGap = 4;
constexpr int widestChip = 78;

// Estimated from the character count, not measured in the font: a four-letter caption gets 7 * 4 +
// 18 = 46 px.
int tabWidth (const juce::String& caption)
{
    return 7 * caption.length() + 18;
}

// Takes up to width pixels off the left or right of the area: never more than it has left.
juce::Rectangle<int> cutLeft (juce::Rectangle<int>& area, int width)
{
    return area.removeFromLeft (juce::jlimit (0, area.getWidth(), width));
}

juce::Rectangle<int> cutRight (juce::Rectangle<int>& area, int width)
{
    return area.removeFromRight (juce::jlimit (0, area.getWidth(), width));
}
} // namespace

ShapeStrip::ShapeStrip (CurveEditor& editor, juce::UndoManager& undo, std::function<void()> applied)
    : onCurveApplied (std::move (applied)), curveEditor (editor), undoManager (undo)
{
    // Only the default: SAVE and LOAD read chooseFile at the time of the click, so a chooser set
    // after construction takes effect.
    chooseFile = [this] (const FileRequest& request, FileChosen chosen) { launchNativeChooser (request, std::move (chosen)); };

    const auto& library = skiv::factoryShapes();
    // The clamped index is used unchecked by rebuildChips, so it has to be settled before that
    // call.
    currentCategory = juce::jlimit (0, (int) library.size() - 1, lastCategory);

    for (int index = 0; index < (int) library.size(); ++index)
    {
        const auto& category = library[(size_t) index];
        const auto label = juce::String::fromUTF8 (category.label);
        auto* tab = categoryTabs.add (new juce::TextButton (label, juce::String::fromUTF8 (category.name)));
        // The index is captured by value; tabs are added in library order, so a tab's place is
        // also its category's index.
        tab->onClick = [this, index] { selectCategory (index); };
        addAndMakeVisible (tab);
    }

    // Comes after the tabs exist, because it ends by colouring them.
    rebuildChips();

    saveButton.onClick = [this] { saveCurveToFile(); };
    loadButton.onClick = [this] { loadCurveFromFile(); };
    addAndMakeVisible (saveButton);
    addAndMakeVisible (loadButton);

    setAccentColour();
}

ShapeStrip::~ShapeStrip() = default;

//==============================================================================
void ShapeStrip::selectCategory (int index)
{
    index = juce::jlimit (0, categoryTabs.size() - 1, index);
    if (index == currentCategory)
        return;

    currentCategory = index;
    // Shared by the process, but read only in the constructor: strips already open keep their own
    // category.
    lastCategory = index;
    rebuildChips();
    // The new chips have no bounds until the layout runs, and their width depends on how many
    // there are.
    resized();
    repaint();
}

void ShapeStrip::rebuildChips()
{
    // Deletes the old chips, which also takes them out of the strip. This runs from the
    // constructor or a tab's click, so no chip is deleted inside its own callback.
    chips.clear (true);
    chips.minimiseStorageOverheads();

    for (const auto& shape : skiv::factoryShapes()[(size_t) currentCategory].shapes)
    {
        // The callback holds a reference to the shape, not a copy: the factory table must outlive
        // the chips.
        auto* chip = chips.add (new ShapeChip (shape, [this, &shape] { applyShape (shape); }));
        chip->setColour (bandColour);
        addAndMakeVisible (chip);
    }
    refreshTabColours();
}

void ShapeStrip::applyShape (const skiv::FactoryShape& shape)
{
    // Opened before the points change, so that undo takes back this shape alone and not the edit
    // before it too.
    undoManager.beginNewTransaction ("Shape: " + juce::String::fromUTF8 (shape.name));
    curveEditor.setPoints (shape.points);
    if (onCurveApplied != nullptr)
        onCurveApplied();
}

//==============================================================================
void ShapeStrip::setBandColour (juce::Colour colour)
{
    // Kept for the chips that a later rebuildChips creates.
    bandColour = colour;
    for (auto* chip : chips)
        chip->setColour (colour);
    refreshTabColours();
}

void ShapeStrip::setAccentColour()
{
    // The buttons store colour values, so a changed palette reaches them only when they are set
    // again.
    for (auto* button : { &saveButton, &loadButton })
    {
        button->setColour (juce::TextButton::buttonColourId, skiv::palette::card);
        button->setColour (juce::TextButton::textColourOffId, skiv::palette::cardText);
    }
    refreshTabColours();
    repaint();
}

juce::Colour ShapeStrip::selectedTabTextColour (juce::Colour band)
{
    // Near-white or near-black, whichever stands out more; pure white or black when neither
    // reaches 4.5:1.
    return PemoSkivLookAndFeel::readableTextColour (band);
}

void ShapeStrip::refreshTabColours()
{
    for (int index = 0; index < categoryTabs.size(); ++index)
    {
        auto* tab = categoryTabs[index];
        const bool selected = index == currentCategory;
        tab->setColour (juce::TextButton::buttonColourId, selected ? bandColour : skiv::palette::card);
        tab->setColour (juce::TextButton::textColourOffId,
                        selected ? selectedTabTextColour (bandColour) : skiv::palette::cardText);
    }
}

//==============================================================================
void ShapeStrip::resized()
{
    auto area = getLocalBounds();

    // The file buttons are cut first and so keep their width longest: at 200 px they and their
    // gaps take 128, leaving 72 for tabs and chips.
    loadButton.setBounds (cutRight (area, fileButtonWidth));
    cutRight (area, fileButtonGap);
    saveButton.setBounds (cutRight (area, fileButtonWidth));
    cutRight (area, gapBeforeFileButtons);

    for (auto* tab : categoryTabs)
    {
        tab->setBounds (cutLeft (area, tabWidth (tab->getButtonText())));
        cutLeft (area, tabGap);
    }
    cutLeft (area, gapAfterTabs);

    // The chips share what is left, up to 78 px each; on a strip too narrow for them they
    // shrink to nothing rather than below it.
    const int n = chips.size();
    // n chips have n - 1 gaps between them, hence the one gap added back. Five chips in 300 px get
    // (300 - 20 + 4) / 5 = 56 each, and the 4 px lost to rounding stay empty at the right. In 10
    // px the result is negative and becomes 0.
    const int chipWidth = n == 0 ? 0 : juce::jlimit (0, widestChip, (area.getWidth() - chipGap * n + chipGap) / n);
    for (auto* chip : chips)
    {
        chip->setBounds (cutLeft (area, chipWidth));
        cutLeft (area, chipGap);
    }
}
