#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace pemo::ui
{
// The kit's look: flat rectangles with square corners, black outlines and hard black shadows
// offset down and to the right. Text buttons pop (see ButtonPopAnimation.h); a button whose
// colour is not opaque is a "ghost" that shows a face only while hovered. Text editors and
// bubbles take the same outlines. It sets no colours: the owner sets them on the look-and-feel
// or on the components, and kit components fall back to neoColour.
//
// Component property read here: "pemo_fontHeight" (int or double) on a text button sets its
// font height; without it the height is 0.42 of the button's, limited to 14..19.
class NeoLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Chooses the fonts this look-and-feel draws with; empty means makeNeoFont.
    std::function<juce::Font (float height, bool bold)> fontProvider;

    juce::Font getFont (float height, bool bold) const;

    static const juce::Identifier& fontHeightPropertyId();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    void drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;
};
} // namespace pemo::ui
