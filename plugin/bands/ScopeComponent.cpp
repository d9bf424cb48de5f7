#include "ScopeComponent.h"

#include "SkivPalette.h"

namespace palette = skiv::palette;

ScopeComponent::ScopeComponent (const ScopeHistory& history) : tap (&history)
{
    setInterceptsMouseClicks (true, false);
    setOpaque (true);
}

ScopeComponent::~ScopeComponent() = default;

void ScopeComponent::setSelectedBand (int band)
{
    selectedBand = band;
    repaint();
}

void ScopeComponent::setBandStates (const bool active[3], const bool transient[3], const bool enabled[3])
{
    bool changed = false;
    for (size_t b = 0; b < 3; ++b)
    {
        changed = changed || bandActive[b] != active[b] || bandTransient[b] != transient[b] || bandEnabled[b] != enabled[b];
        bandActive[b] = active[b];
        bandTransient[b] = transient[b];
        bandEnabled[b] = enabled[b];
    }
    // The picture holds nothing but the frame and the lanes the flags give.
    if (changed)
        repaint();
}

juce::Rectangle<int> ScopeComponent::plotArea() const
{
    const auto b = getLocalBounds();
    const int faceWidth = std::max (b.getWidth() - 4, 0);
    const int faceHeight = std::max (b.getHeight() - 4, 0);
    return { b.getX() + 4, b.getY() + 4, std::max (faceWidth - 8, 0), std::max (faceHeight - 8, 0) };
}

void ScopeComponent::layoutLanes()
{
    lanes = {};
    auto rest = plotArea();
    int active = 0;
    for (bool on : bandActive)
        active += on ? 1 : 0;
    // One history entry per pixel column: a lane narrower than two entries shows nothing.
    const int laneWidth = rest.getWidth() / std::max (active, 1);
    if (rest.getWidth() <= 0 || laneWidth < 2)
        return;

    int left = active;
    for (size_t b = 0; b < 3; ++b)
        if (bandActive[b])
            lanes[b] = --left > 0 ? rest.removeFromLeft (laneWidth) : rest;
}

int ScopeComponent::laneAt (juce::Point<int> position) const
{
    for (int b = 0; b < 3; ++b)
    {
        const auto& lane = lanes[(size_t) b];
        if (lane.getWidth() > 0 && lane.getHeight() > 0 && lane.contains (position))
            return b;
    }
    return -1;
}

void ScopeComponent::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds();
    const juce::Rectangle<int> face (b.getX(), b.getY(), std::max (b.getWidth() - 4, 0), std::max (b.getHeight() - 4, 0));

    g.fillAll (palette::background);
    g.setColour (palette::shadow);
    g.fillRect (face.translated (4, 4));
    g.setColour (palette::card);
    g.fillRect (face);
    g.setColour (palette::outline);
    g.drawRect (face, 2);
    g.setColour (palette::well);
    g.fillRect (plotArea());

    layoutLanes();
}

void ScopeComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! onBandClicked)
        return;
    if (const int band = laneAt (e.getPosition()); band >= 0)
        onBandClicked (band);
}

void ScopeComponent::mouseMove (const juce::MouseEvent& e)
{
    const bool overLane = onBandClicked && laneAt (e.getPosition()) >= 0;
    setMouseCursor (overLane ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}
