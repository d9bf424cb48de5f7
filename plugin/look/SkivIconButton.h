#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skiv
{
// A button that draws one of the plug-in's line icons (makeIconPath) on the look-and-feel's
// button face: the header bar's undo, redo and settings buttons. It sets no tooltip of its own.
class IconButton : public juce::Button
{
public:
    IconButton (const juce::String& name, int kind);
    ~IconButton() override;

    // Draws the face only while the button is enabled and hovered or pressed.
    void setHoverBackgroundOnly (bool shouldDrawOnlyOnHover);
    // How much smaller than the button's shorter side the icon is (8 at construction).
    void setIconInset (float inset);
    // The look-and-feel's "neoFlat" switch: a plain filled face without shadow or outline.
    void setFlat (bool shouldBeFlat);

    int getKind() const noexcept { return kind; }
    bool isHoverBackgroundOnly() const noexcept { return hoverBackgroundOnly; }
    float getIconInset() const noexcept { return iconInset; }

    // The icon's filled outline, its 24-unit box scaled to the shorter side less the inset
    // (never below 6 px) and centred in the area; strokes 2 units wide with round ends.
    static juce::Path iconPath (int kind, juce::Rectangle<float> area, float inset);
    // The same with the box scaled to the area's shorter side.
    static juce::Path iconPathFitted (int kind, juce::Rectangle<float> area);

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    int kind;
    float iconInset = 8.0f;
    bool hoverBackgroundOnly = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
} // namespace skiv
