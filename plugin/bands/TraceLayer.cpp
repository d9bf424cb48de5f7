#include "TraceLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A share of a pixel as a blend level, 256 for the whole pixel.
int levelOf (float share) noexcept
{
    return juce::roundToInt (share * 256.0f);
}

template <typename Pixel>
void blendLevel (Pixel& pixel, juce::PixelARGB colour, int level) noexcept
{
    if (level >= 256)
        pixel.blend (colour);
    else if (level > 0)
        pixel.blend (colour, (juce::uint32) level);
}

// Every row of the data: the kept pixels from these columns on, moved to its left edge.
void moveRowsLeft (const juce::Image::BitmapData& data, int columns, int kept) noexcept
{
    for (int y = 0; y < data.height; ++y)
    {
        auto* row = data.getLinePointer (y);
        std::memmove (row, row + columns * data.pixelStride, (size_t) (kept * data.pixelStride));
    }
}
} // namespace

void TraceLayer::begin (juce::Rectangle<int> devicePixels, const PixelGrid& pixelGrid)
{
    begin (devicePixels, pixelGrid, devicePixels);
}

void TraceLayer::begin (juce::Rectangle<int> devicePixels, const PixelGrid& pixelGrid, juce::Rectangle<int> onlyThese)
{
    grid = pixelGrid;
    pixels = devicePixels.withWidth (std::max (devicePixels.getWidth(), 1)).withHeight (std::max (devicePixels.getHeight(), 1));
    window = pixels.getIntersection (onlyThese);
    // Layer coordinates count from the window's top left.
    offset = grid.origin - window.getPosition().toFloat();
    const int width = pixels.getWidth(), height = pixels.getHeight();
    const int imageWidth = roomToScroll ? 2 * width : width;
    if (! image.isValid() || image.getWidth() != imageWidth || image.getHeight() != height)
    {
        image = juce::Image (juce::Image::ARGB, imageWidth, height, false, juce::SoftwareImageType());
        start = 0;
        rowColours.assign ((size_t) height, {});
        partialRows.assign ((size_t) width, 0);
        partialLevels.assign ((size_t) width, 0);
        fullFrom.assign ((size_t) width, 0);
    }
}

juce::Image::BitmapData TraceLayer::windowData (juce::Image::BitmapData::ReadWriteMode mode)
{
    return { image, window.getX() - pixels.getX() + start, window.getY() - pixels.getY(), window.getWidth(), window.getHeight(),
             mode };
}

float TraceLayer::columnShare (int x, float from, float to) noexcept
{
    return std::clamp (std::min (to, (float) x + 1.0f) - std::max (from, (float) x), 0.0f, 1.0f);
}

void TraceLayer::fillAll (juce::Colour colour)
{
    const auto data = windowData (juce::Image::BitmapData::writeOnly);
    if (data.height <= 0)
        return;
    Pixel pixel;
    pixel.set (colour.getPixelARGB());
    // One row pixel by pixel, the others copied from it.
    auto* first = data.getLinePointer (0);
    std::fill_n (reinterpret_cast<Pixel*> (first), (size_t) data.width, pixel);
    for (int y = 1; y < data.height; ++y)
        std::memcpy (data.getLinePointer (y), first, (size_t) (data.width * data.pixelStride));
}

void TraceLayer::blend (juce::Rectangle<int> area, juce::Colour colour)
{
    const auto data = windowData (juce::Image::BitmapData::readWrite);
    const auto touched = grid.pixelsTouched (area.toFloat()) - window.getPosition();
    const auto inside = touched.getIntersection ({ data.width, data.height });
    const auto pixel = colour.getPixelARGB();
    for (int y = inside.getY(); y < inside.getBottom(); ++y)
    {
        auto* line = reinterpret_cast<Pixel*> (data.getLinePointer (y));
        for (int x = inside.getX(); x < inside.getRight(); ++x)
            line[x].blend (pixel);
    }
}

void TraceLayer::blend (juce::Rectangle<float> area, juce::Colour colour)
{
    const auto data = windowData (juce::Image::BitmapData::readWrite);
    const float left = layerX (area.getX()), right = layerX (area.getRight());
    const float top = layerY (area.getY()), bottom = layerY (area.getBottom());
    const int x0 = std::max (PixelGrid::pixelOf (left), 0), x1 = std::min (PixelGrid::pixelAfter (right), data.width);
    const int y0 = std::max (PixelGrid::pixelOf (top), 0), y1 = std::min (PixelGrid::pixelAfter (bottom), data.height);
    if (x0 >= x1 || y0 >= y1)
        return;

    // Only the first and the last column can be partly covered.
    const float firstShare = columnShare (x0, left, right), lastShare = columnShare (x1 - 1, left, right);
    const auto pixel = colour.getPixelARGB();
    for (int y = y0; y < y1; ++y)
    {
        const float rowShare = columnShare (y, top, bottom);
        auto* line = reinterpret_cast<Pixel*> (data.getLinePointer (y));
        blendLevel (line[x0], pixel, levelOf (rowShare * firstShare));
        const int level = levelOf (rowShare);
        for (int x = x0 + 1; x < x1 - 1; ++x)
            blendLevel (line[x], pixel, level);
        if (x1 - 1 > x0)
            blendLevel (line[x1 - 1], pixel, levelOf (rowShare * lastShare));
    }
}

TraceLayer::Columns TraceLayer::columnsOver (float x0, float x1) const noexcept
{
    Columns columns;
    columns.start = layerX (x0);
    columns.end = layerX (x1);
    columns.first = PixelGrid::pixelOf (columns.start);
    columns.count = std::max (PixelGrid::pixelAfter (columns.end) - columns.first, 0);
    columns.deviceStart = (float) columns.first - offset.x;
    columns.sampleStart = columns.deviceStart / grid.scale.x;
    columns.sampleStep = 0.5f / grid.scale.x;
    return columns;
}

TraceLayer::Columns TraceLayer::drawnOf (const Columns& columns) const noexcept
{
    auto drawn = columns;
    drawn.first = std::max (columns.first, 0);
    drawn.count = std::max (std::min (columns.first + columns.count, window.getWidth()) - drawn.first, 0);
    drawn.deviceStart = columns.deviceStart + (float) (drawn.first - columns.first);
    drawn.sampleStart = drawn.deviceStart / grid.scale.x;
    return drawn;
}

void TraceLayer::scroll (int deviceColumns)
{
    const int width = pixels.getWidth(), kept = width - deviceColumns;
    if (! image.isValid() || deviceColumns <= 0 || kept <= 0)
        return;
    if (start + deviceColumns + width <= image.getWidth())
    {
        start += deviceColumns;
        return;
    }
    // The columns kept go to the image's left edge.
    moveRowsLeft ({ image, juce::Image::BitmapData::readWrite }, start + deviceColumns, kept);
    start = 0;
}

void TraceLayer::scroll (int deviceColumns, juce::Range<int> deviceRows)
{
    const auto rows = deviceRows.getIntersectionWith ({ pixels.getY(), pixels.getBottom() });
    if (rows.getStart() <= pixels.getY() && rows.getEnd() >= pixels.getBottom())
    {
        scroll (deviceColumns);
        return;
    }
    const int width = pixels.getWidth(), kept = width - deviceColumns;
    if (! image.isValid() || deviceColumns <= 0 || kept <= 0 || rows.isEmpty())
        return;
    // In place: where the layer starts in the image stays, as the other rows need it.
    moveRowsLeft ({ image, start, rows.getStart() - pixels.getY(), width, rows.getLength(), juce::Image::BitmapData::readWrite },
                  deviceColumns, kept);
}

void TraceLayer::blendSpan (juce::Image::BitmapData& data, int x, float top, float bottom, juce::PixelARGB colour,
                            float coverage, const juce::PixelARGB* colours)
{
    if (x < 0 || x >= data.width || bottom <= top || coverage <= 0.0f)
        return;
    const int firstRow = std::max ((int) std::floor (top), 0);
    const int lastRow = std::min ((int) std::ceil (bottom), data.height) - 1;
    for (int y = firstRow; y <= lastRow; ++y)
        blendLevel (*reinterpret_cast<Pixel*> (data.getPixelPointer (x, y)), colours != nullptr ? colours[y] : colour,
                    levelOf (columnShare (y, top, bottom) * coverage));
}

void TraceLayer::fillBelow (const float* y, const Columns& columns, float bottom, juce::Colour bottomColour,
                            juce::Colour topColour, float gradientTop)
{
    auto data = windowData (juce::Image::BitmapData::readWrite);
    const float base = layerY (bottom);

    // The gradient's colour of every row at its centre, tweened between the premultiplied
    // end colours as the renderer's gradients are.
    const auto from = bottomColour.getPixelARGB(), to = topColour.getPixelARGB();
    const float span = base - layerY (gradientTop);
    for (int row = 0; row < data.height; ++row)
    {
        const float t = span != 0.0f ? std::clamp ((base - ((float) row + 0.5f)) / span, 0.0f, 1.0f) : 0.0f;
        auto colour = from;
        colour.tween (to, (juce::uint32) juce::roundToInt (t * 256.0f));
        rowColours[(size_t) row] = colour;
    }

    // Columns the curve covers only in part (at its ends, off the pixel grid) one by one.
    const auto curveTop = [&] (int k) { return std::max (layerY (y[2 * k + 1]), 0.0f); };
    const auto partly = [&] (int k) {
        const float share = columnShare (columns.first + k, columns.start, columns.end);
        if (share < 1.0f)
            blendSpan (data, columns.first + k, curveTop (k), base, {}, share, rowColours.data());
        return share < 1.0f;
    };
    const int fastFirst = columns.count > 0 && partly (0) ? 1 : 0;
    const int fastEnd = columns.count > 1 && partly (columns.count - 1) ? columns.count - 1 : columns.count;

    // The others: where each column's curve lies, the row it passes through, its share of
    // that row, and the first row under it that is full.
    const int left = std::max (columns.first + fastFirst, 0), right = std::min (columns.first + fastEnd, data.width);
    for (int x = left; x < right; ++x)
    {
        const float top = curveTop (x - columns.first);
        const int row = (int) std::floor (top);
        partialRows[(size_t) x] = row;
        partialLevels[(size_t) x] = std::min (levelOf ((float) row + 1.0f - top), 255);
        fullFrom[(size_t) x] = (float) row == top ? row : row + 1;
    }

    // Then row by row, as the pixels lie in memory. A row of the gradient that has faded out
    // changes nothing. Most pixels of a row have the same colour under them (the plot, or the
    // area of an earlier fill): the last blend is kept and reused while they do. A bottom row
    // the area covers in part takes each column's share of it.
    const int lastRow = std::min (PixelGrid::pixelAfter (base), data.height) - 1;
    const float lastRowShare = std::clamp (base - (float) lastRow, 0.0f, 1.0f);
    for (int row = 0; row <= lastRow; ++row)
    {
        const auto colour = rowColours[(size_t) row];
        if (colour.getNativeARGB() == 0)
            continue;
        auto* line = reinterpret_cast<Pixel*> (data.getLinePointer (row));
        if (row == lastRow && lastRowShare < 1.0f)
        {
            for (int x = left; x < right; ++x)
                blendLevel (line[x], colour, levelOf (columnShare (row, curveTop (x - columns.first), base)));
            continue;
        }
        // An opaque pixel is never 0.
        juce::uint32 lastUnder = 0;
        Pixel lastResult;
        for (int x = left; x < right; ++x)
        {
            if (row >= fullFrom[(size_t) x])
            {
                if (line[x].getNativeARGB() != lastUnder)
                {
                    lastUnder = line[x].getNativeARGB();
                    lastResult = line[x];
                    lastResult.blend (colour);
                }
                line[x] = lastResult;
            }
            else if (row == partialRows[(size_t) x])
            {
                line[x].blend (colour, (juce::uint32) partialLevels[(size_t) x]);
            }
        }
    }
}

void TraceLayer::fillAbove (const float* y, const Columns& columns, float top, juce::Colour colour)
{
    auto data = windowData (juce::Image::BitmapData::readWrite);
    const auto pixel = colour.getPixelARGB();
    const float ceiling = layerY (top);

    // Each column as blendSpan would blend it, but the rows it covers whole (fullFrom up to
    // partialRows, kept per column) are left to the pass below; its edge rows, and every row of
    // a column covered in part, are blended here pixel by pixel.
    const int left = std::max (columns.first, 0), right = std::min (columns.first + columns.count, data.width);
    int firstFull = data.height, lastFull = 0;
    for (int x = left; x < right; ++x)
    {
        const float coverage = columnShare (x, columns.start, columns.end);
        const float bottom = layerY (y[2 * (x - columns.first) + 1]);
        auto& from = fullFrom[(size_t) x];
        auto& to = partialRows[(size_t) x];
        from = to = 0;
        if (bottom <= ceiling || coverage <= 0.0f)
            continue;
        const int firstRow = std::max ((int) std::floor (ceiling), 0);
        const int end = std::min ((int) std::ceil (bottom), data.height);
        if (coverage >= 1.0f)
        {
            from = std::clamp ((int) std::ceil (ceiling), firstRow, std::max (end, firstRow));
            to = std::max (std::min ((int) std::floor (bottom), end), from);
        }
        else
        {
            from = to = end;
        }
        for (int row = firstRow; row < from; ++row)
            blendLevel (*reinterpret_cast<Pixel*> (data.getPixelPointer (x, row)), pixel,
                        levelOf (columnShare (row, ceiling, bottom) * coverage));
        for (int row = to; row < end; ++row)
            blendLevel (*reinterpret_cast<Pixel*> (data.getPixelPointer (x, row)), pixel,
                        levelOf (columnShare (row, ceiling, bottom) * coverage));
        if (from < to)
        {
            firstFull = std::min (firstFull, from);
            lastFull = std::max (lastFull, to);
        }
    }

    // The rows covered whole, row by row as the pixels lie in memory. Most pixels of a row have
    // the same colour under them (the plot): the last blend is kept and reused while they do.
    for (int row = firstFull; row < lastFull; ++row)
    {
        auto* line = reinterpret_cast<Pixel*> (data.getLinePointer (row));
        // An opaque pixel is never 0.
        juce::uint32 lastUnder = 0;
        Pixel lastResult;
        for (int x = left; x < right; ++x)
        {
            if (row < fullFrom[(size_t) x] || row >= partialRows[(size_t) x])
                continue;
            if (line[x].getNativeARGB() != lastUnder)
            {
                lastUnder = line[x].getNativeARGB();
                lastResult = line[x];
                lastResult.blend (pixel);
            }
            line[x] = lastResult;
        }
    }
}

void TraceLayer::line (const float* y, const Columns& columns, float thickness, juce::Colour colour)
{
    auto data = windowData (juce::Image::BitmapData::readWrite);
    const auto pixel = colour.getPixelARGB();
    const float height = thickness * grid.scale.y, half = height * 0.5f;
    // The stroke reaches half its width beyond the curve's ends. Its ends are placed from the
    // layer's first column, not the window's: the sums round the same whichever part of the
    // layer is being drawn, and so does each column's share.
    const int shift = window.getX() - pixels.getX();
    const float reach = thickness * grid.scale.x * 0.5f;
    const float from = (columns.start + (float) shift) - reach, to = (columns.end + (float) shift) + reach;
    const auto share = [&] (int x) { return columnShare (x + shift, from, to); };
    for (int k = 0; k < columns.count; ++k)
    {
        const int x = columns.first + k;
        const auto span = lineSpan (layerY (y[2 * k]), layerY (y[2 * k + 1]), layerY (y[2 * k + 2]), height);
        blendSpan (data, x, span.getStart(), span.getEnd(), pixel, share (x));
    }

    // Round ends: the columns beyond the first and the last, a width high around the end points.
    // Columns cut to the pixels being drawn keep the curve's ends: y[0] and y[2 count] are its
    // end points wherever a cap can fall inside them. Only the window's columns are visited.
    const float startY = layerY (y[0]), endY = layerY (y[2 * columns.count]);
    for (int x = std::max (PixelGrid::pixelOf (from) - shift, 0), end = std::min (columns.first, data.width); x < end; ++x)
        blendSpan (data, x, startY - half, startY + half, pixel, share (x));
    for (int x = std::max (columns.first + columns.count, 0), end = std::min (PixelGrid::pixelAfter (to) - shift, data.width);
         x < end; ++x)
        blendSpan (data, x, endY - half, endY + half, pixel, share (x));
}

juce::Range<float> TraceLayer::lineSpan (float a, float b, float c, float thickness) noexcept
{
    const float lo = std::min ({ a, b, c }), hi = std::max ({ a, b, c });
    const float height = std::sqrt ((hi - lo) * (hi - lo) + thickness * thickness);
    const float centre = (lo + hi) * 0.5f;
    return { centre - height * 0.5f, centre + height * 0.5f };
}

void TraceLayer::drawTo (juce::Graphics& g) const
{
    if (! image.isValid() || window.isEmpty())
        return;
    // In device pixels, where the layer's pixels land on whole ones: the renderer copies them.
    // Only the window's: the rest may hold an earlier picture.
    const juce::Graphics::ScopedSaveState saved (g);
    // An image is drawn with the alpha of the current colour: the layer is opaque, whatever the
    // caller drew last (a trigger mark of the lane before, say).
    g.setOpacity (1.0f);
    g.addTransform (grid.deviceToLocal());
    if (window != pixels || image.getWidth() != pixels.getWidth())
        g.reduceClipRegion (window);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageAt (image, pixels.getX() - start, pixels.getY());
}
