#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace pemo::ui
{
// A button that draws a stroked SVG icon in its text colour. The markup says "currentColor"
// wherever the icon takes that colour; the button parses it once per colour and keeps the
// result, so repaints on hover or press reuse it and only a new text colour (a theme change)
// parses again. Colours come from the text-button ids: buttonColourId the background,
// textColourOffId the icon, drawn at that colour's alpha (40 % of it while disabled).
class IconButton : public juce::Button
{
public:
    // Filled buttons paint their background always; the other style only while hovered or
    // pressed, and never while disabled.
    static constexpr int filledStyle = 0;
    static constexpr int flatStyle = 1;

    // The SVG text is static markup the button neither copies nor frees.
    IconButton (const juce::String& name, const char* svgText, int style);
    ~IconButton() override;

    // Pixels taken off the smaller side to size the icon (8 by default); the icon is at least 6.
    void setPadding (float pixels);
    float getPadding() const noexcept { return padding; }

    // The icon in that colour (alpha aside: the icon is opaque and drawn at the colour's alpha),
    // parsed again only when the colour differs from the last one asked for. Null when the
    // markup does not parse.
    juce::Drawable* getIcon (juce::Colour colour);

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    const char* svg;
    int style;
    float padding = 8.0f;
    std::optional<juce::Colour> cachedColour;  // the colour cachedIcon was built for
    std::unique_ptr<juce::Drawable> cachedIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
} // namespace pemo::ui
