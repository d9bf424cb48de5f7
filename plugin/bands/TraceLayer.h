#pragma once

#include "PixelGrid.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Traces that are functions of x (the scope's levels and gains, the spectrum's lines), drawn
// column by column into a layer of device pixels and laid over the component with one image
// draw. A column holds
// either the span of a line or the part of an area under or over a curve: that covers every
// pixel as a path fill would (exactly for straight pieces, to a fraction of a level for the
// curves), without the edge tables a renderer builds for paths of thousands of edges, which
// cost more than all the rest of a scope at 30 frames a second.
//
// The layer's pixels are the device's: it is made for a rectangle of device pixels on a
// component's pixel grid, whatever the scale, and everything is given to it in the
// component's coordinates. The layer is opaque: the caller fills it first. Each step composites
// over what the layer holds, as drawing in that order would. Nothing allocates once the layer
// has its size.
class TraceLayer
{
public:
    // Makes the layer these device pixels of the grid; its pixels are left as they were when
    // it keeps its size, so the caller fills it first. With onlyThese, every step draws (and
    // drawTo lays down) only the layer's pixels inside them, what a paint's clip leaves, and the
    // rest keeps what it held: the layer keeps its size, so a part repainted allocates nothing.
    void begin (juce::Rectangle<int> devicePixels, const PixelGrid& grid);
    void begin (juce::Rectangle<int> devicePixels, const PixelGrid& grid, juce::Rectangle<int> onlyThese);

    // Every pixel this colour (opaque).
    void fillAll (juce::Colour colour);
    // The colour over every pixel the area touches, as the renderer fills a rectangle of whole
    // pixels at any scale.
    void blend (juce::Rectangle<int> area, juce::Colour colour);
    // The colour over the part of every pixel the area covers: whole inside, by the share
    // covered along its edges, as the renderer fills any other rectangle.
    void blend (juce::Rectangle<float> area, juce::Colour colour);

    // The columns a curve over x0..x1 spans: the first and their count, and where its ends
    // lie in them (layer x). A curve is given by its y at the left edge, the centre and the
    // right edge of each of its columns, 2 count + 1 values: value s is taken at
    // sampleStart + s sampleStep, kept inside x0..x1.
    // deviceStart is the first column's left edge in device pixels from the grid's origin, for
    // placing the samples by sums of half pixels that come out the same wherever the layer's
    // window lies.
    struct Columns
    {
        int first = 0, count = 0;
        float start = 0.0f, end = 0.0f;
        float sampleStart = 0.0f, sampleStep = 0.5f;
        float deviceStart = 0.0f;
    };
    Columns columnsOver (float x0, float x1) const noexcept;
    // Those of the columns that lie in the pixels being drawn; the curve's ends stay where
    // they are, so the steps draw each of them as they would have drawn it among all.
    Columns drawnOf (const Columns& columns) const noexcept;

    // Every row of the layer moved left by the device columns, the leftmost dropped; the
    // columns left at the right hold anything, for the caller to draw again.
    void scroll (int deviceColumns);
    // Only these device rows moved so; the others keep their pixels where they are, for a
    // caller whose picture there looks the same wherever the layer's content lies.
    void scroll (int deviceColumns, juce::Range<int> deviceRows);
    // With room to scroll the image is twice the layer's width: a scroll mostly moves where the
    // layer starts in it, and moves the pixels only when it reaches the image's end.
    void setRoomToScroll (bool room) noexcept { roomToScroll = room; }

    // The area from the curve down to bottom, in a vertical gradient from bottomColour at
    // y = bottom to topColour at y = gradientTop; each column takes the curve at its centre.
    void fillBelow (const float* y, const Columns& columns, float bottom, juce::Colour bottomColour, juce::Colour topColour,
                    float gradientTop);
    // The area from top down to the curve, in one colour.
    void fillAbove (const float* y, const Columns& columns, float top, juce::Colour colour);
    // A line of the thickness over the curve, with round ends: each column takes the curve's
    // span in it, thickened to take the ink a stroke would (the thickness where the curve is
    // flat, the span where it is steep).
    void line (const float* y, const Columns& columns, float thickness, juce::Colour colour);

    // The rows a line of the thickness covers in a column where the curve passes a, b, c at
    // the column's left edge, centre and right edge: the curve's span, grown to
    // sqrt (span^2 + thickness^2), the ink a stroke leaves in a column at that slope.
    static juce::Range<float> lineSpan (float a, float b, float c, float thickness) noexcept;

    // The layer on its device pixels.
    void drawTo (juce::Graphics& g) const;

    // The layer's pixels and the device pixels they cover, for what draws into it with a
    // Graphics of its own (text) or copies pixels in: the image's (0, 0) lies on the device
    // pixel getImageOrigin.
    juce::Image& getImage() noexcept { return image; }
    juce::Rectangle<int> getPixels() const noexcept { return pixels; }
    juce::Point<int> getImageOrigin() const noexcept { return { pixels.getX() - start, pixels.getY() }; }
    const PixelGrid& getGrid() const noexcept { return grid; }

private:
    // The pixels being drawn, as bitmap data of their own: its (0, 0) is the window's top left.
    juce::Image::BitmapData windowData (juce::Image::BitmapData::ReadWriteMode mode);

    float layerX (float x) const noexcept { return x * grid.scale.x + offset.x; }
    float layerY (float y) const noexcept { return y * grid.scale.y + offset.y; }
    // The share of column x that lies between from and to (layer x).
    static float columnShare (int x, float from, float to) noexcept;
    // Blends the colour into column x over rows top..bottom (layer y), each row by its share
    // of the span times coverage; with rowColours, each row in its own colour.
    void blendSpan (juce::Image::BitmapData& data, int x, float top, float bottom, juce::PixelARGB colour, float coverage,
                    const juce::PixelARGB* rowColours = nullptr);

    // The layer is opaque, in the window's own pixel format: the window's renderer copies its
    // rows onto the device as they are, which costs less than widening three-byte pixels.
    using Pixel = juce::PixelARGB;

    juce::Image image;
    // The device pixels the layer covers, and those of them being drawn; the image column the
    // layer's first lies in.
    juce::Rectangle<int> pixels, window;
    int start = 0;
    bool roomToScroll = false;
    PixelGrid grid;
    juce::Point<float> offset;
    std::vector<juce::PixelARGB> rowColours;
    std::vector<int> partialRows, partialLevels, fullFrom;
};
