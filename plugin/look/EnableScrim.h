#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A translucent cover with a message box in its middle. The band row lays it over the
// transient-detection panel while the band runs freely; a click on it arms the band. The box
// lifts off its shadow while the mouse is over the scrim, eased at 60 Hz.
class EnableScrim : public juce::Component, private juce::Timer
{
public:
    EnableScrim();
    ~EnableScrim() override;

    // Run by a click released inside the scrim. A callback that hides the scrim is fine; one
    // that deletes it must defer the deletion.
    std::function<void()> onClick;

    // One or more lines, separated by newlines.
    void setText (juce::String newText);
    void setColour (juce::Colour newColour);

    const juce::String& getText() const noexcept { return text; }
    float getHoverAmount() const noexcept { return hover; }

    // Where the message box goes for the current text and bounds (the face is this box, or
    // this box moved 2 px down and right while not hovered).
    juce::Rectangle<float> boxBounds() const;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void timerCallback() override;
    void easeTowards (float target);

    float hover = 0.0f;
    float hoverTarget = 0.0f;
    juce::String text { "CLICK TO ENABLE" };
    juce::Colour colour { 0xFFFFFFFFu };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnableScrim)
};
