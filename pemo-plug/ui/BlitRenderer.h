#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace pemo::ui
{
// JUCE's software renderer, less the edge tables of an image laid on whole pixels. For every
// image it draws, JUCE builds an edge table of the image's rows and cuts the clip's complement
// out of each row before it copies a pixel: for a layer of a few thousand pixels under a clip
// of several rectangles (a live view's partial repaints), that costs more than the copying.
// Where the image lies on whole device pixels at full opacity and the clip is rectangles,
// this copies each rectangle's rows with the same pixel operation JUCE's copy uses, so the
// pixels are the same; everything else is JUCE's.
class BlitRenderer final : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    BlitRenderer (const juce::Image& target, juce::Point<int> origin, const juce::RectangleList<int>& initialClip);

    void drawImage (const juce::Image& image, const juce::AffineTransform& transform) override;

private:
    bool copyOnWholePixels (const juce::Image& image, const juce::AffineTransform& transform);
};

// The renderer for windows: what a look-and-feel's createGraphicsContext returns.
std::unique_ptr<juce::LowLevelGraphicsContext> makeWindowRenderer (const juce::Image& target, juce::Point<int> origin,
                                                                  const juce::RectangleList<int>& initialClip);

// A window's renderer comes from its top component's look-and-feel, and a plug-in's top
// component is its host's wrapper, which takes the default one. While one of these lives the
// default is JUCE's own look (LookAndFeel_V4) with this renderer; the last one out puts the
// default back. Message thread.
class ScopedWindowRenderer
{
public:
    ScopedWindowRenderer();
    ~ScopedWindowRenderer();

    JUCE_DECLARE_NON_COPYABLE (ScopedWindowRenderer)
};
} // namespace pemo::ui
