#pragma once

#include "FactoryShape.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A clickable thumbnail of a factory curve shape, with the shape's name as its tooltip; the
// shape strip shows one per shape of the chosen category.
//
// The click callback runs after the click has returned (from the message loop, and only while
// the chip still exists), so a callback that rebuilds the strip may delete the chip it came
// from.
class ShapeChip : public juce::Component, public juce::SettableTooltipClient
{
public:
    // The shape is not owned: the library outlives every chip.
    ShapeChip (const skiv::FactoryShape& shape, std::function<void()> onClick);
    ~ShapeChip() override;

    std::function<void()> onClick;

    // Stores and repaints only when the colour differs.
    void setColour (juce::Colour newColour);

    const skiv::FactoryShape& getShape() const noexcept { return *shape; }
    juce::Colour getColour() const noexcept { return colour; }
    bool isHovered() const noexcept { return hover; }
    bool isPressed() const noexcept { return pressed; }

    // Where the thumbnail's curve is drawn inside a face.
    static juce::Rectangle<float> plotArea (juce::Rectangle<float> face);
    // Segments of the thumbnail for a plot width: one per pixel, at least 24.
    static int segmentsFor (float plotWidth);

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    const skiv::FactoryShape* shape;
    juce::Colour colour { 0xFFFF2D78u };
    bool hover = false;
    bool pressed = false;
    juce::Path curve;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeChip)
};
