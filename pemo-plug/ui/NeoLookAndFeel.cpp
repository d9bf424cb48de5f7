/*
 * Paints text buttons, text editors and bubbles as flat outlined shapes. A button is painted in
 * two calls, background and then label. Both take their rectangle from popFaceBounds and their
 * hover blend from popHoverAmount, so the label stays on the face as it moves. Colours are looked
 * up during each paint, so a changed colour shows at the next repaint.
 */
#include "NeoLookAndFeel.h"

#include "ButtonPopAnimation.h"
#include "NeoFonts.h"

namespace pemo::ui
{
juce::Font NeoLookAndFeel::getFont (float height, bool bold) const
{
    // Calling an empty std::function throws, so it is tested before use.
    return fontProvider ? fontProvider (height, bold) : makeNeoFont (height, bold);
}

const juce::Identifier& NeoLookAndFeel::fontHeightPropertyId()
{
    static const juce::Identifier id { "pemo_fontHeight" };
    return id;
}

void NeoLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                           bool, bool)
{
    // The pop amounts stand for the highlighted and down flags, so the face eases between them.
    const float hover = popHoverAmount (button);
    const float press = popPressAmount (button);
    const auto face = popFaceBounds (button);
    // The shadow ends exactly at the button's right and bottom edges, so it is not clipped. A 100
    // by 40 button is trimmed to 96 by 36, reduced to 92 by 32 at (2, 2), then moved to (8, 8),
    // ending at (100, 40).
    const auto shadow = button.getLocalBounds().toFloat().withTrimmedRight (4.0f).withTrimmedBottom (4.0f)
                            .reduced (2.0f).translated (6.0f, 6.0f);

    if (backgroundColour.isOpaque())
    {
        // The shadow fades as the button goes down: a press of 0.25 leaves it at alpha 0.75.
        g.setColour (juce::Colours::black.withAlpha (1.0f - press));
        g.fillRect (shadow);
        // Pressing cancels the hover glow: full hover brightens by 0.08, by 0.04 at half press and
        // not at all when fully down.
        g.setColour (backgroundColour.brighter (hover * 0.08f * (1.0f - press)));
        g.fillRect (face);
        g.setColour (juce::Colours::black);
        g.drawRect (face, 2.0f);
        return;
    }

    if (hover < 0.01f)
        return;

    g.setColour (juce::Colours::black.withAlpha ((1.0f - press) * hover));
    g.fillRect (shadow);
    // withAlpha replaces a colour's alpha instead of scaling it, so a see-through colour would
    // turn solid at full hover; a dark grey stands in for it.
    auto faceColour = button.findColour (juce::TextButton::buttonOnColourId);
    if (! faceColour.isOpaque())
        faceColour = juce::Colour (0xFF252525u);
    g.setColour (faceColour.withAlpha (hover));
    g.fillRect (face);
}

juce::Font NeoLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // Only numbers count: a string that reads as one is ignored.
    const auto& value = button.getProperties()[fontHeightPropertyId()];
    // A missing property is a void var and fails all three tests. The fallback gives 16.8 for a
    // height of 40, 14 for 30 (12.6 raised) and 19 for 50 (21 lowered). A height from the property
    // is not limited.
    const float height = value.isInt() || value.isInt64() || value.isDouble()
                             ? (float) static_cast<double> (value)
                             : juce::jlimit (14.0f, 19.0f, 0.42f * (float) buttonHeight);
    return getFont (height, true);
}

void NeoLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    const auto colour = button.findColour (juce::TextButton::textColourOffId)
                            .interpolatedWith (button.findColour (juce::TextButton::textColourOnId), popHoverAmount (button));
    g.setColour (colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawText (button.getButtonText(), popFaceBounds (button).toNearestInt(), juce::Justification::centred, true);
}

void NeoLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

void NeoLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // True also counts focus held by a child of the editor.
    const bool focused = editor.hasKeyboardFocus (true);
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, 2);
}

void NeoLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                                 const juce::Rectangle<float>& body)
{
    // The arrow's base shrinks with small bubbles: a 100 by 40 body gives min (15, 20, 8) = 8.
    const float arrowBase = std::min ({ 15.0f, 0.2f * body.getWidth(), 0.2f * body.getHeight() });
    const juce::Rectangle<float> tipArea (tip.x, tip.y, 2.0f, 2.0f);
    const auto maximumArea = body.isEmpty() ? tipArea : body.getUnion (tipArea);

    juce::Path path;
    // The outline is 2 wide and centred on the path, so reducing the body by 1 keeps its outer
    // half inside the body.
    path.addBubble (body.reduced (1.0f), maximumArea, tip, 0.0f, arrowBase);

    g.setColour (bubble.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillPath (path);
    g.setColour (bubble.findColour (juce::BubbleComponent::outlineColourId));
    g.strokePath (path, juce::PathStrokeType (2.0f));
}
} // namespace pemo::ui
