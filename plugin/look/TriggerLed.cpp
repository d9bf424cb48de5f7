/*
 * Paints a dark disc with a coloured glow whose opacity is the current level. flash sets the level
 * to 1 and the owner must call decay regularly to bring it down, as there is no timer here.
 */
#include "TriggerLed.h"

#include "SkivPalette.h"

namespace palette = skiv::palette;

TriggerLed::TriggerLed()
{
    setInterceptsMouseClicks (false, false);
}

TriggerLed::~TriggerLed() = default;

void TriggerLed::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;
    active = shouldBeActive;
    repaint();
}

void TriggerLed::setColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void TriggerLed::flash()
{
    level = 1.0f;
    repaint();
}

void TriggerLed::reset()
{
    if (level <= 0.0f)
        return;
    level = 0.0f;
    repaint();
}

void TriggerLed::decay()
{
    // A dark lamp asks for no repaint, so idle ticks cost little.
    if (level <= 0.0f)
        return;
    level = std::max (0.0f, level - 0.13f);
    repaint();
}

void TriggerLed::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const juce::Rectangle<float> r (bounds.getX() + 2.0f, bounds.getY() + 2.0f,
                                    std::max (0.0f, bounds.getWidth() - 4.0f), std::max (0.0f, bounds.getHeight() - 4.0f));
    g.setColour (palette::well);
    g.fillEllipse (r);

    // flash raises the level even when unarmed, so both conditions are needed here.
    if (active && level > 0.0f)
    {
        g.setColour (colour.withAlpha (level));
        g.fillEllipse (r);
    }

    g.setColour (palette::outline);
    g.drawEllipse (r, 1.5f);
}
