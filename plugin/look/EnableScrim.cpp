/*
 * Paints a cover with a message box and lets one hover value drive its look. Entering and leaving
 * only set a target; the timer then moves hover towards it, repaints on each tick and stops on
 * arrival. paint() takes the cover's opacity, the box outline and the lift from that value, and
 * gets the box from boxBounds().
 */
#include "EnableScrim.h"

#include "PemoSkivLookAndFeel.h"
#include "SkivPalette.h"

#include <cmath>

namespace palette = skiv::palette;

namespace
{
juce::Font scrimFont()
{
    return PemoSkivLookAndFeel::makeUiFont (11.0f, true);
}

// The glyphs' bounding box, rounded up to a whole pixel.
int textWidth (const juce::Font& font, const juce::String& line)
{
    if (line.isEmpty())
        return 0;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, line, 0.0f, 0.0f);
    // The -1 takes in all glyphs, and true counts whitespace too, so spaces at the ends of a line
    // widen the box.
    return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
}

// Centred, but never outside the range start .. start + max(0, size - length).
float placeWithin (float start, float size, float length)
{
    // For size 100, a length of 60 starts at 20. A length of 120 would start at -10 and is held at
    // start, so the beginning stays visible.
    const float centred = start + (size - length) / 2.0f;
    return std::clamp (centred, start, start + std::max (0.0f, size - length));
}
} // namespace

EnableScrim::EnableScrim()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setInterceptsMouseClicks (true, false);
}

EnableScrim::~EnableScrim() = default;

void EnableScrim::setText (juce::String newText)
{
    text = std::move (newText);
    repaint();
}

void EnableScrim::setColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

juce::Rectangle<float> EnableScrim::boxBounds() const
{
    const auto font = scrimFont();
    juce::StringArray lines;
    lines.addLines (text);

    int maxWidth = 0;
    for (const auto& line : lines)
        maxWidth = std::max (maxWidth, textWidth (font, line));
    const float lineHeight = font.getHeight() + 1.0f;
    // Empty text has no lines but still gets a box one line high.
    const int numLines = std::max (1, lines.size());

    const auto bounds = getLocalBounds().toFloat();
    const float width = std::min ((float) maxWidth + 20.0f, bounds.getWidth());
    const float height = std::min ((float) numLines * lineHeight + 12.0f, bounds.getHeight());
    return { placeWithin (bounds.getX(), bounds.getWidth(), width),
             placeWithin (bounds.getY(), bounds.getHeight(), height), width, height };
}

void EnableScrim::paint (juce::Graphics& g)
{
    g.setColour (palette::background.withAlpha (0.96f - 0.1f * hover));
    g.fillRect (getLocalBounds());

    juce::StringArray lines;
    lines.addLines (text);
    const int numLines = std::max (1, lines.size());

    // The outline fades with hover, but the lift is a single jump as hover passes one half.
    const auto face = PemoSkivLookAndFeel::drawRaisedBox (g, boxBounds(), palette::background,
                                                          colour.withAlpha (0.55f + 0.45f * hover), palette::shadow,
                                                          2.0f, 2.0f, hover > 0.5f);

    g.setColour (PemoSkivLookAndFeel::ensureContrast (colour, palette::background, 4.5f));
    g.setFont (scrimFont());
    const auto round = [] (float v) { return (int) std::round (v); };
    // These margins match the padding in boxBounds(): of the 20 px added to the width, 2 go to the
    // shadow offset and 9 to each side, and of the 12 px of height, 2 and twice 5. Change them
    // together, or the text gets squeezed.
    const auto textArea = juce::Rectangle<int>::leftTopRightBottom (round (face.getX() + 9.0f), round (face.getY() + 5.0f),
                                                                    round (face.getRight() - 9.0f), round (face.getBottom() - 5.0f));
    g.drawFittedText (text, textArea, juce::Justification::centred, numLines);
}

void EnableScrim::easeTowards (float target)
{
    // Hover itself is left alone, so a reversal halfway eases on from the current value without a
    // jump.
    hoverTarget = target;
    startTimerHz (60);
}

void EnableScrim::mouseEnter (const juce::MouseEvent&)
{
    easeTowards (1.0f);
}

void EnableScrim::mouseExit (const juce::MouseEvent&)
{
    easeTowards (0.0f);
}

void EnableScrim::mouseUp (const juce::MouseEvent& e)
{
    // JUCE sends the release to the component that was pressed, even when the mouse has been
    // dragged off it, so the position is checked here.
    if (onClick == nullptr || ! getLocalBounds().contains (e.getPosition()))
        return;
    // A copy runs, so the callback outlives a scrim its owner destroys meanwhile.
    const auto callback = onClick;
    callback();
}

void EnableScrim::timerCallback()
{
    // Each tick covers a quarter of what is left: from 0 to 1 it goes 0.25, 0.44, 0.58 and so on.
    // That never quite arrives, so the last 0.005 is snapped, after 19 ticks or about a third of a
    // second.
    hover += (hoverTarget - hover) * 0.25f;
    if (std::abs (hoverTarget - hover) < 0.005f)
    {
        hover = hoverTarget;
        stopTimer();
    }
    repaint();
}
