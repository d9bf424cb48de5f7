#include "ShapeStrip.h"

#include "SkivPalette.h"

namespace
{
constexpr int fileButtonWidth = 56;
} // namespace

ShapeStrip::ShapeStrip (CurveEditor& editor, juce::UndoManager& undo, std::function<void()> applied)
    : onCurveApplied (std::move (applied)), curveEditor (editor), undoManager (undo)
{
    for (auto* button : { &saveButton, &loadButton })
    {
        button->setEnabled (false);
        addAndMakeVisible (*button);
    }
    setAccentColour();
}

ShapeStrip::~ShapeStrip() = default;

void ShapeStrip::setBandColour (juce::Colour colour)
{
    bandColour = colour;
}

void ShapeStrip::setAccentColour()
{
    for (auto* button : { &saveButton, &loadButton })
    {
        button->setColour (juce::TextButton::buttonColourId, skiv::palette::card);
        button->setColour (juce::TextButton::textColourOffId, skiv::palette::cardText);
    }
    repaint();
}

void ShapeStrip::resized()
{
    auto area = getLocalBounds();
    loadButton.setBounds (area.removeFromRight (std::min (area.getWidth(), fileButtonWidth)));
    area.removeFromRight (std::min (area.getWidth(), 4));
    saveButton.setBounds (area.removeFromRight (std::min (area.getWidth(), fileButtonWidth)));
}
