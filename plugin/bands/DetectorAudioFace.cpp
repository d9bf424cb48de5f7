// DetectorFilterView's audio face: the spectrum, the band's crossover range, the detector's
// pass band with its edges, and the sensitivity meter.
#include "DetectorFilterView.h"

#include "PemoSkivLookAndFeel.h"
#include "SkivPalette.h"

#include <cmath>

namespace palette = skiv::palette;
using Laf = PemoSkivLookAndFeel;

namespace
{
// Takes the minimum first and the maximum last, because std::clamp is undefined when its low bound
// lies above its high one. A 40 px label in a 30 px area starting at 0 has the bounds 1 and -11,
// and lands at 1.
float clampLoose (float value, float low, float high)
{
    // Low wins where the range is empty (an area narrower than what is placed in it).
    return std::max (low, std::min (value, high));
}
} // namespace

// Two decimals below 10 kHz and one from there up keep the label short: 440 gives "440 Hz", 2500
// gives "2.50 kHz", 12500 gives "12.5 kHz".
juce::String DetectorFilterView::formatFrequency (float f)
{
    if (f >= 1000.0f)
        return juce::String (f / 1000.0f, f < 10000.0f ? 2 : 1) + " kHz";
    return juce::String (juce::roundToInt (f)) + " Hz";
}

// The sign is outside ASCII, so its two UTF-8 bytes have to go through fromUTF8 rather than the
// plain string constructor.
juce::String DetectorFilterView::formatFactor (float factor)
{
    return juce::String (factor, 2) + juce::String::fromUTF8 ("\xc3\x97");
}

// Any source but 1 reads as AUDIO. The painter calls this for sources 0 and 1 only, since paint
// sends source 2 to the MIDI face.
juce::String DetectorFilterView::sourceLabel (int sourceIndex, int splitIndex)
{
    juce::String text = sourceIndex == 1 ? "SIDECHAIN" : "AUDIO";
    return splitIndex == 1 ? text + " (THIS BAND ONLY)" : text;
}

//==============================================================================
void DetectorFilterView::paint (juce::Graphics& g)
{
    // Nothing is drawn until the filter area is more than 8 px both ways, which takes a view wider
    // than 54 px.
    if (! hasFace())
        return;
    if (showsMidi())
        paintMidiFace (g);
    else
        paintAudioFace (g);
}

void DetectorFilterView::paintAudioFace (juce::Graphics& g)
{
    const auto area = filterArea().toFloat();
    // Thin lines and outlines use this contrast-adjusted accent, while the large translucent fills
    // keep the plain one.
    const auto readableAccent = Laf::ensureContrast (accent, palette::well, 3.0f);

    // The spectrum of what the detector hears, dimmed once its feed has gone quiet.
    const auto& shown = *taps[(size_t) shownTap()];
    // The limit of 15 ticks has to match the one in refreshLiveState, which requests the repaint
    // that makes the dimming appear.
    const float alpha = shown.getStaleTicks() <= 15 ? 1.0f : 0.18f;
    const float bottom = area.getY() + area.getHeight() - 1.0f;
    const auto& levels = shown.getLevels();
    // The outline starts and ends on the baseline so that the closed path fills down to it. A
    // level of 0 lies on the baseline and a level of 1 ends 2 px below the top of the area.
    spectrumPath.clear();
    spectrumPath.startNewSubPath (area.getX(), bottom);
    for (int i = 0; i < DetectorSpectrumTap::numLevels; ++i)
        spectrumPath.lineTo (area.getX() + (float) i * area.getWidth() / 255.0f,
                             bottom - (area.getHeight() - 3.0f) * levels[(size_t) i]);
    spectrumPath.lineTo (area.getRight(), bottom);
    spectrumPath.closeSubPath();
    g.setColour (accent.withAlpha (0.2f * alpha));
    g.fillPath (spectrumPath);
    g.setColour (readableAccent.withAlpha (0.75f * alpha));
    g.strokePath (spectrumPath, juce::PathStrokeType (1.0f));

    // The band's own share of the spectrum, where the split makes one.
    const bool lowOn = isBandActive (Band::Low);
    const bool highOn = isBandActive (Band::High);
    // With both outer bands off there is no split, so nothing is veiled and no crossover line is
    // drawn.
    if (lowOn || highOn)
    {
        const float xLow = xOfFrequency (readRaw (crossoverLow, 250.0f));
        const float xHigh = xOfFrequency (readRaw (crossoverHigh, 2500.0f));
        float left = area.getX(), right = area.getRight();
        if (band == Band::Low)
            right = xLow;
        else if (band == Band::High)
            left = xHigh;
        else
        {
            // The middle band is bounded only on a side whose neighbour is active. With just the
            // high band on, it runs from the left border to xHigh.
            left = lowOn ? xLow : area.getX();
            right = highOn ? xHigh : area.getRight();
        }
        g.setColour (palette::well.withAlpha (0.5f));
        // Veils what lies outside the band. The max and min keep both rectangles from getting a
        // negative width, and an unbounded side gets a veil of zero width.
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (area.getX(), area.getY(), std::max (area.getX(), left), area.getBottom()));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (std::min (right, area.getRight()), area.getY(), area.getRight(), area.getBottom()));

        g.setColour (readableAccent.withAlpha (0.14f));
        // The strict comparisons drop a line that falls on or beyond the border, and the floor
        // puts it on a whole pixel so that it stays sharp.
        const auto crossoverLine = [&] (bool active, float x) {
            if (active && area.getX() < x && x < area.getRight())
                g.fillRect (juce::Rectangle<float> (std::floor (x), area.getY(), 1.0f, area.getHeight()));
        };
        crossoverLine (lowOn, xLow);
        crossoverLine (highOn, xHigh);
    }

    // The detector's pass band and its two edges.
    const auto [lowFrequency, highFrequency] = bandEdges();
    const float x1 = xOfFrequency (lowFrequency), x2 = xOfFrequency (highFrequency);
    g.setColour (accent.withAlpha (0.16f));
    // At least 1 px wide, so the band stays visible when both edges meet.
    g.fillRect (juce::Rectangle<float> (x1, area.getY(), std::max (1.0f, x2 - x1), area.getHeight()));

    // An edge is 1 px wide, or 1.6 px when highlighted, with a 7 x 10 grip at mid-height. The grip
    // is narrower than the zone that takes the mouse, which partAt sets at 6 px to either side.
    const auto drawEdge = [&] (float x, bool highlighted) {
        const float d = highlighted ? 0.8f : 0.5f;
        g.setColour (readableAccent.withAlpha (highlighted ? 1.0f : 0.85f));
        g.fillRect (juce::Rectangle<float> (x - d, area.getY(), 2.0f * d, area.getHeight()));
        const juce::Rectangle<float> grip (x - 3.5f, area.getY() + area.getHeight() / 2.0f - 5.0f, 7.0f, 10.0f);
        g.setColour (accent);
        g.fillRect (grip);
        g.setColour (readableAccent);
        g.drawRect (grip, 1.0f);
    };
    // Dragging the body highlights both edges, since both move with it.
    drawEdge (x1, dragPart == lowEdgePart || dragPart == bandBodyPart || hoverPart == lowEdgePart);
    drawEdge (x2, dragPart == highEdgePart || dragPart == bandBodyPart || hoverPart == highEdgePart);

    // The frequencies show during any drag, the sensitivity's included, but hovering over the
    // sensitivity strip does not bring them up.
    if (dragPart != noPart || hoverPart == lowEdgePart || hoverPart == highEdgePart || hoverPart == bandBodyPart)
    {
        const auto font = Laf::makeUiFont (9.0f, true);
        g.setFont (font);
        for (const auto& [x, frequency] : { std::pair { x1, lowFrequency }, std::pair { x2, highFrequency } })
        {
            const auto text = formatFrequency (frequency);
            const float w = font.getStringWidthFloat (text) + 8.0f;
            // Centred on its edge but held 1 px inside the area. In an area from 0 to 200, a 40 px
            // label for an edge at 10 would start at -10 and is moved to 1.
            const juce::Rectangle<float> label (clampLoose (x - w / 2.0f, area.getX() + 1.0f, area.getRight() - w - 1.0f),
                                                area.getBottom() - 13.0f, w, 12.0f);
            g.setColour (palette::well);
            g.fillRect (label);
            g.setColour (Laf::ensureContrast (accent, palette::well, 4.5f));
            g.drawText (text, label, juce::Justification::centred, false);
        }
    }

    const auto strip = sensitivityStrip();
    g.setColour (palette::divider);
    // This column lies between the filter area and the strip and belongs to neither.
    g.fillRect (strip.getX() - 1, strip.getY(), 1, strip.getHeight());
    paintSensitivityStrip (g, strip);

    // Drawn late and on its own background, so the source stays readable over the spectrum and the
    // band.
    const auto labelFont = Laf::makeUiFont (8.0f, true);
    const auto text = sourceLabel (source(), split());
    const float tw = labelFont.getStringWidthFloat (text);
    const juce::Rectangle<float> label (area.getRight() - tw - 8.0f, area.getY() + 2.0f, tw + 6.0f, 11.0f);
    g.setColour (palette::well);
    g.fillRect (label);
    g.setColour (Laf::ensureContrast (palette::textDim, palette::well, 4.5f));
    g.setFont (labelFont);
    g.drawText (text, label, juce::Justification::centred, false);
}

// Bar, onset line and marker share one scale. The levels are divided by the live threshold and
// multiplied by the sensitivity factor, so a level equal to the threshold lands exactly on the
// marker. With a factor of 2, a level at twice the threshold has the ratio 4 and stands about 6 dB
// above the marker.
void DetectorFilterView::paintSensitivityStrip (juce::Graphics& g, juce::Rectangle<int> strip)
{
    const float left = (float) strip.getX() + 3.0f;
    const float width = (float) std::max (0, strip.getWidth() - 6);
    const auto font = Laf::makeUiFont (8.0f, true);
    const auto dimText = Laf::ensureContrast (palette::textDim, palette::well, 4.5f);

    // The same test as in meterSpan, which moves the meter down 10 px to make room for this
    // caption. Changing one without the other would put the text over the meter.
    if (strip.getHeight() - 4 > 45)
    {
        g.setColour (dimText);
        g.setFont (font);
        g.drawText ("SENS", juce::Rectangle<float> (left, (float) strip.getY() + 2.0f, width, 10.0f), juce::Justification::centred, false);
    }
    const auto span = meterSpan();
    const float top = span.getStart(), height = span.getLength();
    if (height <= 4.0f)
        return;

    // Ratios on a dB scale from +40 at the top to -26 at the bottom.
    const auto positionOf = [&] (float ratio) {
        // Ratios of zero or less go straight to the bottom, as they have no logarithm. A ratio of
        // 1 is 0 dB and lies 40/66, about 61 %, of the way down.
        const float db = ratio > 0.0f ? std::max (20.0f * std::log10 (ratio), -26.0f) : -26.0f;
        return top + height * std::clamp ((40.0f - db) / 66.0f, 0.0f, 1.0f);
    };
    const float factor = sensitivityToThresholdFactor (sensitivity.read (0.5f));
    const float centre = left + width / 2.0f;

    // The threshold test also guards the division. The bar fades while suppressedPulse decays from
    // 1, starting at 45 % opacity.
    if (detectorActive && levelHold > 0.0f && threshold > 0.0f)
    {
        const float y = positionOf (levelHold / threshold * factor);
        g.setColour (accent.withAlpha (1.0f - 0.55f * suppressedPulse));
        g.fillRect (juce::Rectangle<float> (centre - 7.0f, y, 14.0f, top + height - y));
    }

    // Marks the level of the last onset and fades with onsetFlash. It is measured against the
    // current threshold, so it can move while it fades.
    if (onsetFlash > 0.0f && onsetLevel > 0.0f && threshold > 0.0f)
    {
        const float y = positionOf (onsetLevel / threshold * factor);
        g.setColour (Laf::ensureContrast (palette::textDim, palette::well, 3.0f).withAlpha (0.55f * onsetFlash));
        g.fillRect (juce::Rectangle<float> (left + 2.0f, y - 0.5f, width - 4.0f, 1.0f));
    }

    const bool marked = dragPart == sensitivityPart || hoverPart == sensitivityPart;
    // The lower bound keeps the logarithm defined. At -60 dB it is below the scale, so the marker
    // simply rests at the bottom.
    const float marker = positionOf (std::max (factor, 0.001f));
    g.setColour (Laf::ensureContrast (palette::thresholdMarker, palette::well, 3.0f).withAlpha (marked ? 1.0f : 0.85f));
    g.fillRect (juce::Rectangle<float> (left, marker - 1.0f, width, 2.0f));
    juce::Path triangle;
    triangle.addTriangle (left + width, marker - 4.0f, left + width, marker + 4.0f, left + width - 6.0f, marker);
    g.fillPath (triangle);

    // The factor is written out only while it is dragged, just below the marker, and pushed up
    // near the bottom so that it stays within the meter.
    if (dragPart == sensitivityPart)
    {
        const auto text = formatFactor (factor);
        const float w = font.getStringWidthFloat (text) + 6.0f;
        const juce::Rectangle<float> label (centre - w / 2.0f, clampLoose (marker + 2.0f, top, top + height - 11.0f), w, 11.0f);
        g.setColour (palette::well);
        g.fillRect (label);
        g.setColour (dimText);
        g.setFont (font);
        g.drawText (text, label, juce::Justification::centred, false);
    }
}
