#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// The editor's look-and-feel, inherited by every child of the editor. It copies the theme
// palette (skiv::palette) into JUCE's and the UI kit's colour ids, draws buttons, toggles,
// popup items and knobs in the plug-in's flat style (square corners, outlines, a hard shadow
// under a button that lifts while hovered), and picks the fonts.
//
// The static functions are shared by the plug-in's components: they need no instance and read
// the current palette where they name its entries.
//
// Component property read by the button drawing: "neoFlat" (bool) draws a button as a plain
// filled rectangle, without shadow or outline.
class PemoSkivLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PemoSkivLookAndFeel();
    ~PemoSkivLookAndFeel() override;

    // A window whose top component is the editor paints as the host's wrapper does (BlitRenderer).
    std::unique_ptr<juce::LowLevelGraphicsContext> createGraphicsContext (const juce::Image& target, juce::Point<int> origin,
                                                                         const juce::RectangleList<int>& initialClip) override;

    // Copies the current palette into the colour ids. The look-and-feel keeps the copy until
    // this runs again, so the editor calls it after every palette recompute.
    void refreshColours();

    //==============================================================================
    // Fonts and colours.
    static juce::Font makeUiFont (float height, bool bold);
    static float relativeLuminance (juce::Colour colour);
    static float contrastRatio (juce::Colour a, juce::Colour b);
    static juce::Colour readableTextColour (juce::Colour background);
    // The colour, or one of its hue and alpha moved until it reaches the ratio against the
    // background: 3 for accents, curves and marks, 4.5 for text.
    static juce::Colour ensureContrast (juce::Colour colour, juce::Colour background, float minimumRatio);
    // The palette colour of a band: low for 0, high for 2, mid for anything else.
    static juce::Colour bandColour (int band);
    // The preset browser's fourteen colours in its id order, and the five tag colours.
    static std::array<juce::Colour, 14> presetBrowserColours (juce::Colour accent);
    static std::vector<juce::Colour> presetTagColours();

    //==============================================================================
    // Button geometry: the face sits on a hard shadow offset by buttonShadowOffset; a raised
    // (hovered, enabled, not pressed) face sits at the top left, any other in the shadow's place.
    static bool isFlat (const juce::Component& component);
    static float buttonShadowOffset (int height);
    static int buttonOutlineThickness (int height);
    static juce::Font buttonFont (int height);
    static juce::Rectangle<int> buttonFaceBounds (const juce::Button& button, bool highlighted, bool down);

    //==============================================================================
    // Boxes on hard shadows, for the small widgets and cards. Each returns the face it drew.
    static juce::Rectangle<float> drawRaisedBox (juce::Graphics& g, juce::Rectangle<float> rect, juce::Colour fill,
                                                 juce::Colour outline, juce::Colour shadow, float offset,
                                                 float thickness, bool raised);
    static juce::Rectangle<float> drawPressableBox (juce::Graphics& g, juce::Rectangle<float> rect, juce::Colour fill,
                                                    juce::Colour outline, juce::Colour shadow, float offset,
                                                    float thickness, bool pressed);
    // The same in the palette's outline and shadow.
    static juce::Rectangle<float> drawPressableBox (juce::Graphics& g, juce::Rectangle<float> rect, juce::Colour fill,
                                                    float offset, float thickness, bool pressed);
    // A raised card face with a well inset inside it; returns the well.
    static juce::Rectangle<float> drawCardWithWell (juce::Graphics& g, juce::Rectangle<float> rect, float offset, float inset);
    static void fillShadow (juce::Graphics& g, juce::Rectangle<float> rect, juce::Colour colour, float offset);
    // The well drawCardWithWell fills: shadowOffset off the right and bottom, then inset + 2
    // off every side.
    static juce::Rectangle<float> cardInnerBounds (juce::Rectangle<float> rect, float shadowOffset, float inset);
    static juce::Rectangle<int> cardInnerBounds (juce::Rectangle<int> rect, float shadowOffset, float inset);

    //==============================================================================
    juce::MouseCursor getMouseCursorFor (juce::Component& component) override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Font getLabelFont (juce::Label& label) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider& slider) override;

    static const juce::Identifier& flatPropertyId();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PemoSkivLookAndFeel)
};
