#include "PixelGrid.h"

#include <cmath>

namespace
{
constexpr float onBoundary = 0.001f;

bool isUpright (const juce::AffineTransform& t) noexcept
{
    return t.mat01 == 0.0f && t.mat10 == 0.0f && t.mat00 > 0.0f && t.mat11 > 0.0f;
}
} // namespace

std::optional<PixelGrid> PixelGrid::of (const juce::Component& component, juce::Graphics& g)
{
    // As a peer paints: each component's position, then its transform, from the component up
    // to the window's top level (Component::paintComponentAndChildren), then what
    // ComponentPeer::handlePaint adds for the top level, then the peer's own scale.
    juce::AffineTransform t;
    const juce::Component* c = &component;
    for (; c->getParentComponent() != nullptr; c = c->getParentComponent())
    {
        t = t.translated ((float) c->getX(), (float) c->getY());
        if (c->isTransformed())
            t = t.followedBy (c->getTransform());
    }
    if (auto* peer = c->getPeer())
    {
        auto bounds = c->getLocalBounds();
        if (c->isTransformed())
        {
            t = t.followedBy (c->getTransform());
            bounds = bounds.transformedBy (c->getTransform());
        }
        const auto peerBounds = peer->getBounds();
        if (peerBounds.getWidth() != bounds.getWidth() || peerBounds.getHeight() != bounds.getHeight())
            t = t.scaled ((float) peerBounds.getWidth() / (float) bounds.getWidth(),
                          (float) peerBounds.getHeight() / (float) bounds.getHeight());
        t = t.scaled ((float) peer->getPlatformScaleFactor());
    }
    // Off screen, the top level is painted into an image from its own origin, as is.

    if (! isUpright (t))
        return {};
    // The renderer's scale must be the same to the rounding of its own products.
    const float scale = std::sqrt (t.mat00 * t.mat11);
    if (std::abs (g.getInternalContext().getPhysicalPixelScaleFactor() - scale) > scale * 1.0e-5f)
        return {};
    return PixelGrid { { t.mat00, t.mat11 }, { t.mat02, t.mat12 } };
}

int PixelGrid::pixelOf (float device) noexcept
{
    const float nearest = std::round (device);
    return std::abs (device - nearest) < onBoundary ? (int) nearest : (int) std::floor (device);
}

int PixelGrid::pixelAfter (float device) noexcept
{
    const float nearest = std::round (device);
    return std::abs (device - nearest) < onBoundary ? (int) nearest : (int) std::ceil (device);
}

juce::Rectangle<int> PixelGrid::pixelsTouched (juce::Rectangle<float> area) const noexcept
{
    const int left = pixelOf (deviceX (area.getX())), top = pixelOf (deviceY (area.getY()));
    const int right = pixelAfter (deviceX (area.getRight())), bottom = pixelAfter (deviceY (area.getBottom()));
    return { left, top, std::max (right - left, 0), std::max (bottom - top, 0) };
}

juce::AffineTransform PixelGrid::deviceToLocal() const noexcept
{
    return juce::AffineTransform::translation (-origin.x, -origin.y).scaled (1.0f / scale.x, 1.0f / scale.y);
}
