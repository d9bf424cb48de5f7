/*
 * Turns components, or an area of the real screen, into software images, and then saves, probes or
 * describes them. The row and column descriptions share one run-length routine, built on the same
 * tolerance comparison as the pixel counting and bounds. The contact sheet works in two steps:
 * adding images and headings only places cells and moves a cursor, and rendering then draws the
 * stored cells onto a sheet whose height follows from where the cursor ended.
 */
#include "ComponentImages.h"

#include "NeoFonts.h"
#include "XConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pemo::test
{
juce::Image paintComponent (juce::Component& component, juce::Colour background, float scale)
{
    // At least one pixel each way, so an empty component or a tiny scale still gives a valid
    // image. A component 100 wide at scale 1.5 gives 150.
    const int width = std::max (1, juce::roundToInt ((float) component.getWidth() * scale));
    const int height = std::max (1, juce::roundToInt ((float) component.getHeight() * scale));
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // Filled before the scale is added, so the background covers the image whatever the scale.
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    // The true makes the component paint at full strength, ignoring its own alpha level.
    component.paintEntireComponent (g, true);
    return image;
}

juce::Image captureScreen (juce::Rectangle<int> area)
{
    XConnection server;
    const auto pixels = server.capture (area.getX(), area.getY(), area.getWidth(), area.getHeight());
    if (pixels.empty())
        return {};
    // Not cleared first, because the loop below writes every pixel.
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    // The captured pixels lie row after row: in an area 100 wide, the pixel at (3, 2) is number 2
    // * 100 + 3 = 203.
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            data.setPixelColour (x, y, juce::Colour (pixels[(size_t) (y * area.getWidth() + x)]));
    return image;
}

juce::File screenshotFolder()
{
    const juce::File folder (PEMO_SCREENSHOT_DIR);
    folder.createDirectory();
    return folder;
}

juce::File saveScreenshot (const juce::Image& image, const juce::String& name)
{
    // Written beside it and renamed, so nobody (a viewer, a second run) sees half a file.
    const auto file = screenshotFolder().getChildFile (name + ".png");
    // The random part keeps two runs that save the same name from writing into one partial file.
    // It lies in the same folder as the picture, so the move at the end doesn't cross file
    // systems.
    const auto partial = file.getSiblingFile (name + ".png.partial-" + juce::Uuid().toString());
    partial.deleteFile(); // an output stream appends
    bool written = false;
    if (auto stream = partial.createOutputStream())
    {
        juce::PNGImageFormat png;
        written = png.writeImageToStream (image, *stream);
        // Buffered bytes may fail only when they reach the disk, so the status is asked for after
        // the flush. The stream closes at the end of this block, before the file is moved.
        stream->flush();
        written = written && stream->getStatus().wasOk();
    }
    // moveFileTo replaces the old picture on Windows too, where rename(3) refuses to.
    written = written && partial.moveFileTo (file);
    // After a successful move nothing is left under this name; after a failure this clears the
    // partial file away.
    partial.deleteFile();
    EXPECT_TRUE (written) << "cannot write " << file.getFullPathName();
    return file;
}

juce::Colour pixelAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

bool sameColour (juce::Colour a, juce::Colour b, int tolerance) noexcept
{
    return std::abs (a.getAlpha() - b.getAlpha()) <= tolerance && std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    // Pixels outside the image read as transparent black and would count as matches for that
    // colour, so the area is cut to the image first.
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            count += sameColour (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return count;
}

juce::Rectangle<int> boundsOfColour (const juce::Image& image, juce::Colour colour, int tolerance)
{
    juce::Rectangle<int> bounds;
    bool found = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (sameColour (image.getPixelAt (x, y), colour, tolerance))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                // The first match replaces the empty rectangle and later ones widen it: matches at
                // (2, 3) and (5, 4) give x 2, y 3, width 4, height 2.
                bounds = found ? bounds.getUnion (pixel) : pixel;
                found = true;
            }
    return bounds;
}

namespace
{
std::string nameOf (juce::Colour colour, const ColourNames& names, int tolerance)
{
    // The order of the names matters when a tolerance makes two of them fit: the earlier one wins.
    for (const auto& named : names)
        if (sameColour (colour, named.colour, tolerance))
            return named.name;
    return ("#" + colour.toDisplayString (true)).toStdString();
}

template <typename PixelAt>
std::string describeRun (int length, const ColourNames& names, int tolerance, PixelAt pixelAtIndex)
{
    std::string text, current;
    int run = 0;
    // Appends the finished run as "name length". The first pixel always differs from the empty
    // current name, so this is called once with run 0 and must then add nothing.
    auto flush = [&] {
        if (run == 0)
            return;
        if (! text.empty())
            text += ", ";
        text += current;
        text += ' ';
        text += std::to_string (run);
    };
    for (int i = 0; i < length; ++i)
    {
        auto name = nameOf (pixelAtIndex (i), names, tolerance);
        // Names are compared, not colours, so neighbouring shades that fall under one name make a
        // single run.
        if (name != current)
        {
            flush();
            current = std::move (name);
            run = 0;
        }
        ++run;
    }
    // The loop writes a run only when the next one begins, so the last is still open here.
    flush();
    return text;
}
} // namespace

std::string describeRow (const juce::Image& image, int y, const ColourNames& names, int tolerance)
{
    return describeRun (image.getWidth(), names, tolerance, [&] (int x) { return image.getPixelAt (x, y); });
}

std::string describeColumn (const juce::Image& image, int x, const ColourNames& names, int tolerance)
{
    return describeRun (image.getHeight(), names, tolerance, [&] (int y) { return image.getPixelAt (x, y); });
}

//==============================================================================
namespace
{
constexpr int gap = 10;
constexpr int captionHeight = 14;
constexpr int headingHeight = 20;

juce::Font captionFont()
{
    return pemo::ui::makeNeoFont (11.0f, false);
}
} // namespace

ContactSheet::ContactSheet (int sheetWidth, juce::Colour backgroundColour, juce::Colour captionTextColour)
    : width (sheetWidth), background (backgroundColour), captionColour (captionTextColour), x (gap), y (gap)
{
}

void ContactSheet::newRow()
{
    // An empty row has height 0 and takes no space, so calling this twice in succession leaves no
    // extra gap.
    if (rowHeight > 0)
        y += rowHeight + gap;
    x = gap;
    rowHeight = 0;
}

void ContactSheet::heading (const juce::String& text)
{
    newRow();
    // The heading is a cell without an image. The row height stays 0 after it, so the next image
    // starts directly below.
    cells.push_back ({ {}, text, { gap, y, width - 2 * gap, headingHeight }, true });
    y += headingHeight;
}

void ContactSheet::add (const juce::Image& image, const juce::String& caption)
{
    // The caption may be wider than its image, and the cell then takes the caption's width so that
    // neighbours don't overlap.
    const int cellWidth = std::max (image.getWidth(), caption.isEmpty() ? 0 : captionFont().getStringWidth (caption));
    // On a sheet 200 wide, cells of 80 start at 10 and 100; the third would start at 190 and end
    // past 190, so it wraps. The test for x > gap lets a cell wider than the sheet stay in an
    // empty row instead of wrapping for nothing.
    if (x > gap && x + cellWidth > width - gap)
        newRow();

    cells.push_back ({ image, caption, { x, y, cellWidth, image.getHeight() }, false });
    x += cellWidth + gap;
    // The area holds the image alone, so the caption's height is added here: an image 50 high with
    // a caption makes the row at least 64 high.
    rowHeight = std::max (rowHeight, image.getHeight() + (caption.isEmpty() ? 0 : captionHeight));
}

juce::Image ContactSheet::render() const
{
    // The open row has not been added to y yet, so its height is included here.
    const int height = y + rowHeight + gap;
    juce::Image sheet (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (background);
    g.setColour (captionColour);
    for (const auto& cell : cells)
    {
        if (cell.isHeading)
        {
            g.setFont (pemo::ui::makeNeoFont (13.0f, true));
            g.drawText (cell.text, cell.area, juce::Justification::centredLeft, false);
            continue;
        }
        g.drawImageAt (cell.image, cell.area.getX(), cell.area.getY());
        if (cell.text.isNotEmpty())
        {
            g.setFont (captionFont());
            // Starts at the bottom of the area, in the strip that add() reserved through the row
            // height.
            g.drawText (cell.text, cell.area.getX(), cell.area.getBottom(), cell.area.getWidth(), captionHeight,
                        juce::Justification::centredLeft, false);
        }
    }
    return sheet;
}
} // namespace pemo::test
