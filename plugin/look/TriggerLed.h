#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A round lamp in the band row that flashes when the band's cycle restarts and fades out over
// the following editor ticks. It never takes the mouse.
class TriggerLed : public juce::Component
{
public:
    TriggerLed();
    ~TriggerLed() override;

    // Armed: the band is active and triggered by transients. An unarmed lamp stays dark.
    void setActive (bool shouldBeActive);
    void setColour (juce::Colour newColour);

    // Full brightness.
    void flash();
    // Dark at once (a band switch).
    void reset();
    // One tick of fading: 0.13 less, down to 0; a flash is gone after eight.
    void decay();

    bool isActive() const noexcept { return active; }
    float getLevel() const noexcept { return level; }

    void paint (juce::Graphics& g) override;

private:
    bool active = false;
    float level = 0.0f;
    juce::Colour colour { 0xFFFFFFFFu };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TriggerLed)
};
