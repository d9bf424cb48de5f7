#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace pemo::ui::presets
{
// Draws chips: the small square text buttons that stand for tags in the tag editor, the
// browser's filter band and its rows. Every colour comes from the chip's own text-button ids,
// so owners colour each chip: buttonColourId the background, buttonOnColourId the 1 px outline,
// textColourOffId the text (in every state; chips are never toggled).
//
// Owners hold it by value and clear the chips' look-and-feel before it goes.
class ChipLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // The owner's font function; empty means the kit font.
    std::function<juce::Font (float height, bool bold)> fontCallback;

    // 11 px bold, whatever the chip's height.
    juce::Font chipFont() const;

    // The width a chip needs for the text: the text in chipFont plus 8 px inset on each side.
    int chipWidth (const juce::String& text) const;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
};
} // namespace pemo::ui::presets
