#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace pemo::test
{
// Painting components into images, writing them as PNGs for a person to look at, and probing
// their pixels. No window is needed for any of it.

// The component and its children painted into an image of its size times scale, on the
// background (transparent by default).
juce::Image paintComponent (juce::Component& component, juce::Colour background = juce::Colours::transparentBlack,
                            float scale = 1.0f);

// The screen's pixels in the area as the X server shows them, the windows of other clients (a
// hosted plug-in's editor) included; an invalid image without a display or off the screen.
juce::Image captureScreen (juce::Rectangle<int> area);

// <build folder>/screenshots, created on first use.
juce::File screenshotFolder();

// Writes the image as screenshotFolder()/<name>.png and returns the file; the running test
// fails when it cannot be written.
juce::File saveScreenshot (const juce::Image& image, const juce::String& name);

juce::Colour pixelAt (const juce::Image& image, int x, int y);

// Every channel, alpha included, within tolerance.
bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 0) noexcept;

// Pixels of the area that match the colour.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 0);

// The smallest rectangle holding every pixel that matches the colour; empty when none does.
juce::Rectangle<int> boundsOfColour (const juce::Image& image, juce::Colour colour, int tolerance = 0);

// A row or column as runs of named colours, for comparing whole rows in one expectation:
// describeRow (image, 13, { { "bg", bg }, { "face", face } }) gives "bg 2, face 76, bg 2".
// A pixel takes the first name whose colour matches within tolerance; unnamed colours print
// as #AARRGGBB.
struct NamedColour
{
    std::string name;
    juce::Colour colour;
};
using ColourNames = std::vector<NamedColour>;

std::string describeRow (const juce::Image& image, int y, const ColourNames& names, int tolerance = 0);
std::string describeColumn (const juce::Image& image, int x, const ColourNames& names, int tolerance = 0);

// Lays images out in captioned rows on one sheet, for a PNG that shows many states at once.
class ContactSheet
{
public:
    ContactSheet (int width, juce::Colour background, juce::Colour captionColour);

    // Starts a new row under a heading line.
    void heading (const juce::String& text);
    // The next cell of the current row (a new row when it does not fit), captioned underneath.
    void add (const juce::Image& image, const juce::String& caption = {});
    void newRow();

    juce::Image render() const;

private:
    struct Cell
    {
        juce::Image image;
        juce::String text;
        juce::Rectangle<int> area;
        bool isHeading;
    };

    int width;
    juce::Colour background, captionColour;
    std::vector<Cell> cells;
    int x = 0, y = 0, rowHeight = 0;
};
} // namespace pemo::test
