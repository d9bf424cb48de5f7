/*
 * Draws a small plot of a factory curve on a raised box and turns a mouse release inside it into a
 * deferred callback. The mouse handlers only set the hover and pressed flags and repaint; paint
 * derives the box's lift, its tint and the hover frame from them. The curve is sampled afresh at
 * each paint, so it follows the current size and palette.
 */
#include "ShapeChip.h"

#include "CurvePoints.h"
#include "PemoSkivLookAndFeel.h"
#include "SkivPalette.h"

namespace palette = skiv::palette;

ShapeChip::ShapeChip (const skiv::FactoryShape& s, std::function<void()> callback)
    : onClick (std::move (callback)), shape (&s)
{
    setTooltip (juce::String::fromUTF8 (shape->name));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ShapeChip::~ShapeChip() = default;

void ShapeChip::setColour (juce::Colour newColour)
{
    if (newColour == colour)
        return;
    colour = newColour;
    repaint();
}

// Insets the face by 4 px at the sides and 5 px above and below, so a 60 by 40 face at the origin
// gives a 52 by 30 plot at (4, 5). A face too small for the insets gives a zero size.
juce::Rectangle<float> ShapeChip::plotArea (juce::Rectangle<float> face)
{
    return { face.getX() + 4.0f, face.getY() + 5.0f, std::max (0.0f, face.getWidth() - 8.0f),
             std::max (0.0f, face.getHeight() - 10.0f) };
}

int ShapeChip::segmentsFor (float plotWidth)
{
    return std::max (24, (int) plotWidth);
}

void ShapeChip::paint (juce::Graphics& g)
{
    const auto base = hover ? palette::well.contrasting (0.06f) : palette::well;
    const auto face = PemoSkivLookAndFeel::drawRaisedBox (g, getLocalBounds().toFloat(), base, palette::outline,
                                                          palette::shadow, 2.0f, 1.0f, hover && ! pressed);
    const auto plot = plotArea (face);

    g.setColour (palette::divider);
    g.drawHorizontalLine ((int) std::round (plot.getY()), plot.getX(), plot.getRight());

    const int n = segmentsFor (plot.getWidth());
    curve.clear();
    // Runs to n inclusive, so the last point lands exactly on phase 1 and the right edge. Level 1
    // is the top: in a plot at y = 5 and 30 high, level 0.25 lands at 27.5.
    for (int i = 0; i <= n; ++i)
    {
        const float phase = (float) i / (float) n;
        const float level = evaluateCurvePoints (shape->points, phase);
        const juce::Point<float> point (plot.getX() + phase * plot.getWidth(),
                                        plot.getY() + plot.getHeight() - plot.getHeight() * level);
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    const auto stroke = PemoSkivLookAndFeel::ensureContrast (colour, base, 3.0f);
    g.setColour (stroke);
    g.strokePath (curve, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The graphics context still holds the curve's contrast-adjusted colour, which the frame
    // shares.
    if (hover)
        g.drawRect (face, 1.0f);
}

void ShapeChip::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void ShapeChip::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    pressed = false;
    repaint();
}

void ShapeChip::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void ShapeChip::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;
    repaint();
    // Releasing outside the chip cancels the click, after the pressed look has been cleared.
    if (onClick == nullptr || ! getLocalBounds().contains (e.getPosition()))
        return;

    // Deferred: the callback may rebuild the strip and so delete this chip, which must not
    // happen inside the chip's own mouse handling.
    juce::MessageManager::callAsync ([chip = juce::Component::SafePointer<ShapeChip> (this)] {
        if (chip != nullptr && chip->onClick != nullptr)
        {
            // A copy, because the call may delete the chip and with it the onClick member that
            // would still be running.
            const auto callback = chip->onClick;
            callback();
        }
    });
}
