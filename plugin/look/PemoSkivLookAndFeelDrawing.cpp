// PemoSkivLookAndFeel: how buttons, toggles, popup items and knobs are drawn.
#include "PemoSkivLookAndFeel.h"

#include "SkivPalette.h"

namespace palette = skiv::palette;

namespace
{
// A hovered, enabled button that is not pressed lifts off its shadow; every other face sits
// in the shadow's place.
bool isRaised (const juce::Button& button, bool highlighted, bool down)
{
    return highlighted && ! down && button.isEnabled();
}

// Gives the rectangle that the face fills. A flat button uses its whole bounds; any other gives up
// the shadow offset in width and height, which leaves room for the face to move. With a 100 by 30
// button and an offset of 3, the face is 97 by 27, at (0, 0) when raised and at (3, 3) otherwise.
// The clamp at 0 stops a button smaller than its offset from getting a negative size.
juce::Rectangle<float> faceOf (const juce::Button& button, bool highlighted, bool down)
{
    const auto bounds = button.getLocalBounds().toFloat();
    if (PemoSkivLookAndFeel::isFlat (button))
        return bounds;

    const float off = PemoSkivLookAndFeel::buttonShadowOffset (button.getHeight());
    const auto face = bounds.withSize (std::max (0.0f, bounds.getWidth() - off), std::max (0.0f, bounds.getHeight() - off));
    return isRaised (button, highlighted, down) ? face : face.translated (off, off);
}
} // namespace

// The face rounded to whole pixels, for content that must move with it: drawButtonText and
// IconButton::paintButton place their label or icon in it. Pass the same highlighted and down
// flags as for the background, or the content will not follow the face.
juce::Rectangle<int> PemoSkivLookAndFeel::buttonFaceBounds (const juce::Button& button, bool highlighted, bool down)
{
    return faceOf (button, highlighted, down).toNearestInt();
}

void PemoSkivLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool highlighted, bool down)
{
    // The button's own colours, not the one the framework passes, so toggled buttons keep theirs.
    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::buttonOnColourId
                                                             : juce::TextButton::buttonColourId);
    // Pressed is tested first, because a pressed button is normally hovered too and must darken,
    // not brighten.
    if (down)
        colour = colour.darker (0.15f);
    else if (highlighted)
        colour = colour.brighter (0.1f);

    if (isFlat (button))
    {
        g.setColour (colour);
        g.fillRect (button.getLocalBounds());
        return;
    }

    // The order matters: the shadow lies under the face, and the outline goes on after the fill,
    // which would otherwise cover it.
    const auto face = faceOf (button, highlighted, down);
    if (isRaised (button, highlighted, down))
        fillShadow (g, face, palette::shadow, buttonShadowOffset (button.getHeight()));

    g.setColour (colour);
    g.fillRect (face);
    g.setColour (palette::outline);
    g.drawRect (face, (float) buttonOutlineThickness (button.getHeight()));
}

juce::Font PemoSkivLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return buttonFont (buttonHeight);
}

void PemoSkivLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    g.setFont (buttonFont (button.getHeight()));
    // Uses the same toggle test as drawButtonBackground, so the text colour stays paired with the
    // background colour behind it.
    const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                   : juce::TextButton::textColourOffId);
    g.setColour (button.isEnabled() ? colour : colour.withMultipliedAlpha (0.4f));

    const auto face = buttonFaceBounds (button, highlighted, down);
    // Keeps the text 4 px from the sides and 2 px from the top and bottom of the face. A 97 by 27
    // face leaves 89 by 23, and a face narrower than 8 px leaves an empty width, not a negative
    // one.
    const juce::Rectangle<int> area (face.getX() + 4, face.getY() + 2,
                                     std::max (0, face.getWidth() - 8), std::max (0, face.getHeight() - 4));
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 2);
}

void PemoSkivLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // A power symbol; the button's text is not drawn.
    const bool on = button.getToggleState();
    // The symbol scales with the shorter side less 4 px, and nothing is drawn once that side is 8
    // px or less. A 24 px button gives d = 20 and a ring radius of 7.2.
    const float d = (float) std::min (button.getWidth(), button.getHeight()) - 4.0f;
    if (d <= 4.0f)
        return;

    const auto centre = button.getLocalBounds().toFloat().getCentre();
    const float r = 0.36f * d;
    const auto tick = button.findColour (juce::ToggleButton::tickColourId);
    auto colour = on ? tick : palette::textDim;
    if (down)
        colour = colour.darker (0.2f);
    else if (highlighted)
        colour = colour.brighter (0.25f);

    if (on)
    {
        // The glow goes down before the symbol so that it stays behind it. Its diameter, d + 4, is
        // the button's full shorter side again.
        g.setColour (tick.withAlpha (0.18f));
        g.fillEllipse (juce::Rectangle<float> (d + 4.0f, d + 4.0f).withCentre (centre));
    }

    const float width = on ? 2.4f : 1.8f;
    g.setColour (colour);
    juce::Path arc;
    // The ring starts 0.62 radians clockwise of the top and stops the same distance before it,
    // leaving a gap of about 71 degrees for the stem.
    arc.addCentredArc (centre.x, centre.y, r, r, 0.0f, 0.62f, juce::MathConstants<float>::twoPi - 0.62f, true);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // The stem passes through that gap. With r = 7.2 it runs from about 9.2 px above the centre,
    // beyond the ring, to about 1.3 px above it.
    g.drawLine (centre.x, centre.y - 1.28f * r, centre.x, centre.y - 0.18f * r, width);
}

// Draws one row: a separator returns early, and any other row gets its highlight first, then the
// tick, text, shortcut and submenu arrow over it. The drawable argument is unnamed, so an item's
// icon is not shown.
void PemoSkivLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                             bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                             const juce::String& text, const juce::String& shortcutKeyText,
                                             const juce::Drawable*, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        g.setColour (palette::divider);
        g.fillRect (area.getX() + 6, area.getY() + area.getHeight() / 2, std::max (0, area.getWidth() - 12), 1);
        return;
    }

    const auto r = area.reduced (1);
    // An inactive item gets no highlight even under the mouse, and so falls through to the dimmed
    // text colour below.
    const bool lit = isHighlighted && isActive;
    if (lit)
    {
        g.setColour (palette::accent);
        g.fillRect (r);
    }

    auto colour = textColour != nullptr ? *textColour : palette::text;
    // The highlight can have any hue, and the item may bring its own colour, so the text is
    // adjusted here for a 4.5:1 contrast against the fill it sits on.
    if (lit)
        colour = ensureContrast (colour, palette::accent, 4.5f);
    else if (! isActive)
        colour = colour.withMultipliedAlpha (0.45f);
    g.setColour (colour);

    // The tick column is reserved whether or not the item is ticked, so the texts of a menu line
    // up. For an area 200 px wide at x = 0, the column is 18 px and the text runs from 25 to 193.
    // At a width of 20 the column shrinks to 6 and the text width is 0, not negative.
    const int tickWidth = std::min (18, std::max (0, r.getWidth() - 12));
    const int left = area.getX() + 7 + tickWidth;
    const juce::Rectangle<int> textArea (left, r.getY(), std::max (0, r.getWidth() - 12) - tickWidth, r.getHeight());

    if (isTicked)
    {
        const float cx = (float) (area.getX() + 7 + tickWidth / 2);
        const float cy = (float) (r.getY() + r.getHeight() / 2);
        juce::Path check;
        // The mark is 7 px wide around cx; y grows downwards, so the middle point, at +2.94, is
        // the low corner.
        check.startNewSubPath (cx - 3.5f, cy);
        check.lineTo (cx - 3.5f + 2.52f, cy + 2.94f);
        check.lineTo (cx - 3.5f + 7.0f, cy - 3.5f);
        g.strokePath (check, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setFont (getPopupMenuFont());
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (makeUiFont (10.0f, false));
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }

    if (hasSubMenu)
    {
        // The arrow scales with the row: at a height of 20, a is 6, so the chevron is 6 px tall
        // and 3.6 px wide, and starts 12 px from the right edge.
        const float a = 0.3f * (float) r.getHeight();
        const float ax = (float) (r.getX() + r.getWidth()) - a - 6.0f;
        const float cy = (float) r.getY() + (float) r.getHeight() / 2.0f;
        juce::Path arrow;
        arrow.startNewSubPath (ax, cy - a / 2.0f);
        arrow.lineTo (ax + 0.6f * a, cy);
        arrow.lineTo (ax, cy + a / 2.0f);
        g.strokePath (arrow, juce::PathStrokeType (1.4f));
    }
}

void PemoSkivLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                            float startAngle, float endAngle, juce::Slider& slider)
{
    const float cx = (float) x + (float) width / 2.0f;
    const float cy = (float) y + (float) height / 2.0f;
    // The other sizes are fractions of this radius, so the knob keeps its proportions. A 60 by 60
    // area gives 27, an arc at about 22.1, a knob of 16.2 and a pointer of about 11.3; the 3 px
    // margin and the gap beyond the arc leave room for the stroke.
    const float radius = (float) std::min (width, height) / 2.0f - 3.0f;
    const float arcRadius = 0.82f * radius;
    const float knobRadius = 0.6f * radius;
    const float pointerLength = 0.7f * knobRadius;
    const juce::PathStrokeType arcStroke (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const auto arcSquare = juce::Rectangle<float> (2.0f * arcRadius, 2.0f * arcRadius).withCentre ({ cx, cy });

    juce::Path track;
    track.addArc (arcSquare.getX(), arcSquare.getY(), arcSquare.getWidth(), arcSquare.getHeight(), startAngle, endAngle, true);
    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    g.strokePath (track, arcStroke);

    // Position 0 to 1 maps linearly onto the sweep. The value arc is stroked over the track with
    // the same square and width, so it covers the track exactly up to this angle.
    const float angle = startAngle + position * (endAngle - startAngle);
    juce::Path value;
    value.addArc (arcSquare.getX(), arcSquare.getY(), arcSquare.getWidth(), arcSquare.getHeight(), startAngle, angle, true);
    g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
    g.strokePath (value, arcStroke);

    const auto knob = juce::Rectangle<float> (2.0f * knobRadius, 2.0f * knobRadius).withCentre ({ cx, cy });
    g.setColour (palette::handleFill);
    g.fillEllipse (knob);
    g.setColour (palette::outline);
    g.drawEllipse (knob, 2.0f);

    // Angle 0 points straight up; angles grow clockwise.
    const float pointerAngle = angle - juce::MathConstants<float>::halfPi;
    // cos and sin measure from the x axis, hence the quarter turn taken off above: angle 0 gives
    // cos 0 and sin -1, which is up because y grows downwards.
    g.drawLine (cx, cy, cx + std::cos (pointerAngle) * pointerLength, cy + std::sin (pointerAngle) * pointerLength, 2.0f);
}
