#include "TraceLayer.h"

#include <algorithm>
#include <cmath>

void TraceLayer::begin (int width, int height, bool clear)
{
    width = std::max (width, 1);
    height = std::max (height, 1);
    if (! image.isValid() || image.getWidth() != width || image.getHeight() != height)
    {
        image = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        rowColours.assign ((size_t) height, {});
        partialRows.assign ((size_t) width, 0);
        partialLevels.assign ((size_t) width, 0);
        fullFrom.assign ((size_t) width, 0);
        return;
    }
    if (! clear)
        return;
    // Line by line: Image::clear would make a renderer for it.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < pixels.height; ++y)
        std::fill_n (pixels.getLinePointer (y), (size_t) pixels.width * (size_t) pixels.pixelStride, (juce::uint8) 0);
}

void TraceLayer::fill (juce::Rectangle<int> area, juce::PixelARGB colour)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    area = area.getIntersection ({ pixels.width, pixels.height });
    for (int y = area.getY(); y < area.getBottom(); ++y)
        std::fill_n (reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (area.getX(), y)), (size_t) area.getWidth(), colour);
}

void TraceLayer::blend (juce::Rectangle<int> area, juce::PixelARGB colour)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    area = area.getIntersection ({ pixels.width, pixels.height });
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto* line = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (area.getX(), y));
        for (int x = 0; x < area.getWidth(); ++x)
            line[x].blend (colour);
    }
}

void TraceLayer::blendSpan (juce::Image::BitmapData& pixels, int x, float top, float bottom, juce::PixelARGB colour,
                                 float coverage)
{
    if (x < 0 || x >= pixels.width || bottom <= top)
        return;
    const int firstRow = std::max ((int) std::floor (top), 0);
    const int lastRow = std::min ((int) std::ceil (bottom), pixels.height) - 1;
    for (int y = firstRow; y <= lastRow; ++y)
    {
        const float share = (std::min (bottom, (float) y + 1.0f) - std::max (top, (float) y)) * coverage;
        const int level = juce::roundToInt (share * 256.0f);
        if (level <= 0)
            continue;
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
        if (level >= 256)
            pixel->blend (colour);
        else
            pixel->blend (colour, (juce::uint32) level);
    }
}

void TraceLayer::fillBelow (const float* halfColumnY, int first, int count, float bottom, juce::Colour bottomColour,
                                 juce::Colour topColour, float gradientTop)
{
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    // The gradient's colour of every row at its centre, tweened between the premultiplied
    // end colours as the renderer's gradients are.
    const auto from = bottomColour.getPixelARGB(), to = topColour.getPixelARGB();
    const float span = bottom - gradientTop;
    for (int y = 0; y < pixels.height; ++y)
    {
        const float t = span != 0.0f ? std::clamp ((bottom - ((float) y + 0.5f)) / span, 0.0f, 1.0f) : 0.0f;
        auto colour = from;
        colour.tween (to, (juce::uint32) juce::roundToInt (t * 256.0f));
        rowColours[(size_t) y] = colour;
    }

    // Where each column's curve lies: the row it passes through, its share of that row, and
    // the first row under it that is full. The area's bottom is a whole row.
    const int left = std::max (first, 0), right = std::min (first + count, pixels.width);
    const int lastRow = std::min ((int) std::ceil (bottom), pixels.height) - 1;
    for (int x = left; x < right; ++x)
    {
        const float top = std::max (halfColumnY[2 * (x - first) + 1], 0.0f);
        const int row = (int) std::floor (top);
        partialRows[(size_t) x] = row;
        partialLevels[(size_t) x] = std::min (juce::roundToInt (((float) row + 1.0f - top) * 256.0f), 255);
        fullFrom[(size_t) x] = (float) row == top ? row : row + 1;
    }

    // Then row by row, as the pixels lie in memory. A row of the gradient that has faded out
    // changes nothing. Most pixels of a row have the same colour under them (the plot, or the
    // area of an earlier fill): the last blend is kept and reused while they do.
    for (int y = 0; y <= lastRow; ++y)
    {
        const auto colour = rowColours[(size_t) y];
        if (colour.getNativeARGB() == 0)
            continue;
        auto* line = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
        juce::uint32 lastUnder = 0;
        juce::PixelARGB lastResult (0, 0, 0, 0);
        lastResult.blend (colour);
        for (int x = left; x < right; ++x)
        {
            if (y >= fullFrom[(size_t) x])
            {
                if (line[x].getNativeARGB() != lastUnder)
                {
                    lastUnder = line[x].getNativeARGB();
                    lastResult = line[x];
                    lastResult.blend (colour);
                }
                line[x] = lastResult;
            }
            else if (y == partialRows[(size_t) x])
            {
                line[x].blend (colour, (juce::uint32) partialLevels[(size_t) x]);
            }
        }
    }
}

void TraceLayer::fillAbove (const float* halfColumnY, int first, int count, float top, juce::Colour colour)
{
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    const auto pixel = colour.getPixelARGB();
    for (int k = 0; k < count; ++k)
        blendSpan (pixels, first + k, top, halfColumnY[2 * k + 1], pixel, 1.0f);
}

void TraceLayer::line (const float* y, int first, int count, float thickness, juce::Colour colour)
{
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    const auto pixel = colour.getPixelARGB();
    for (int k = 0; k < count; ++k)
    {
        const auto span = lineSpan (y[2 * k], y[2 * k + 1], y[2 * k + 2], thickness);
        blendSpan (pixels, first + k, span.getStart(), span.getEnd(), pixel, 1.0f);
    }

    // Round ends: half a thickness beyond the first and the last point, in the columns there.
    const float half = thickness * 0.5f;
    const float startY = y[0], endY = y[2 * count];
    blendSpan (pixels, first - 1, startY - half, startY + half, pixel, std::min (half, 1.0f));
    blendSpan (pixels, first + count, endY - half, endY + half, pixel, std::min (half, 1.0f));
}

juce::Range<float> TraceLayer::lineSpan (float a, float b, float c, float thickness) noexcept
{
    const float lo = std::min ({ a, b, c }), hi = std::max ({ a, b, c });
    const float height = std::sqrt ((hi - lo) * (hi - lo) + thickness * thickness);
    const float centre = (lo + hi) * 0.5f;
    return { centre - height * 0.5f, centre + height * 0.5f };
}

void TraceLayer::drawAt (juce::Graphics& g, int x, int y) const
{
    if (image.isValid())
        g.drawImageAt (image, x, y);
}
