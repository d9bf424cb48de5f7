#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Traces that are functions of x (the scope's levels and gains, the analyser's spectrum), drawn
// column by column into a layer of their own and laid over the component with one image draw.
// A column holds either the span of a line or the part of an area under or over a curve: that
// covers every pixel as a path fill would (exactly for straight pieces, to a fraction of a
// level for the curves), without the edge tables a renderer builds for paths of thousands of
// edges, which cost more than all the rest of a scope at 30 frames a second. The layer has the
// component's pixels, so it is for painting at one device pixel per pixel.
//
// Coordinates are the layer's own, (0, 0) at its top left. Each step composites over what the
// layer holds, as drawing in that order would. Nothing allocates once the layer has its size.
class TraceLayer
{
public:
    // Makes the layer this size (only when it is not) and clears it, unless the caller is
    // about to cover every pixel.
    void begin (int width, int height, bool clear = true);

    // Sets the pixels of the area to the colour, or blends the colour over them, as a
    // renderer's solid fill of whole pixels does.
    void fill (juce::Rectangle<int> area, juce::PixelARGB colour);
    void blend (juce::Rectangle<int> area, juce::PixelARGB colour);
    int getWidth() const noexcept { return image.isValid() ? image.getWidth() : 0; }
    int getHeight() const noexcept { return image.isValid() ? image.getHeight() : 0; }

    // The curves below are given by their y at every half column, 2 count + 1 values from the
    // left edge of column first; an area takes the curve at each column's centre.
    //
    // Columns first to first + count - 1: the area from the curve down to bottom, in a vertical
    // gradient from bottomColour at y = bottom to topColour at y = gradientTop.
    void fillBelow (const float* halfColumnY, int first, int count, float bottom, juce::Colour bottomColour,
                    juce::Colour topColour, float gradientTop);
    // The area from top down to the curve, in one colour.
    void fillAbove (const float* halfColumnY, int first, int count, float top, juce::Colour colour);
    // A line of the thickness over the curve, with round ends: each column takes the curve's span
    // in it, thickened to take the ink a stroke would (the thickness where the curve is flat,
    // the span where it is steep).
    void line (const float* halfColumnY, int first, int count, float thickness, juce::Colour colour);

    // The rows a line of the thickness covers in a column where the curve passes a, b, c at
    // the column's left edge, centre and right edge: the curve's span, grown to
    // sqrt (span^2 + thickness^2), the ink a stroke leaves in a column at that slope.
    static juce::Range<float> lineSpan (float a, float b, float c, float thickness) noexcept;

    // The layer at (x, y).
    void drawAt (juce::Graphics& g, int x, int y) const;

private:
    // Blends the colour into column x over rows top..bottom, each row by its share of the span
    // times coverage.
    void blendSpan (juce::Image::BitmapData& pixels, int x, float top, float bottom, juce::PixelARGB colour, float coverage);

    juce::Image image;
    std::vector<juce::PixelARGB> rowColours;
    std::vector<int> partialRows, partialLevels, fullFrom;
};
