#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// Where a component's coordinates fall on the pixels it is painted into: a device pixel is
// local * scale + origin on each axis. The editor scales its canvas to the window, and the
// desktop and the display add their own scales, so a component's pixel may be any size and its
// first pixel may start part-way into a device pixel. (A desktop scale is rounded to whole
// pixels of the window's width and of its height apart, so the two axes may differ a little.)
// Drawing that fills whole device pixels itself (the traces of the scope and the spectrum)
// needs to know where they are.
struct PixelGrid
{
    juce::Point<float> scale { 1.0f, 1.0f };
    juce::Point<float> origin;

    // The grid the graphics paints the component on, worked out from the component's place in
    // its window as its peer paints it: the transforms and positions of its parents, the
    // desktop's scale and the display's. Empty when the graphics does not scale the component
    // as that says (a snapshot at a scale of its own, say) or the component is rotated or
    // flipped: then only the renderer knows where the pixels are.
    static std::optional<PixelGrid> of (const juce::Component& component, juce::Graphics& g);

    float deviceX (float x) const noexcept { return x * scale.x + origin.x; }
    float deviceY (float y) const noexcept { return y * scale.y + origin.y; }
    float localX (float deviceX) const noexcept { return (deviceX - origin.x) / scale.x; }
    float localY (float deviceY) const noexcept { return (deviceY - origin.y) / scale.y; }

    // The device pixels the area touches, as the renderer fills a rectangle of whole pixels:
    // from the pixel its left (top) edge lies in to the pixel its right (bottom) edge ends in.
    // Edges within a thousandth of a pixel of a pixel boundary count as on it.
    juce::Rectangle<int> pixelsTouched (juce::Rectangle<float> area) const noexcept;
    // The device pixel column or row a coordinate lies in, with the same allowance.
    static int pixelOf (float device) noexcept;
    static int pixelAfter (float device) noexcept;

    // Added to the graphics, makes its user space the device's pixels.
    juce::AffineTransform deviceToLocal() const noexcept;
};
