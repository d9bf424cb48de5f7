#include "BlitRenderer.h"

#include <cmath>

namespace pemo::ui
{
namespace
{
// Each pixel as JUCE's image fill copies a row at full opacity (ImageFill::copyRow): a blend of
// the source over the destination, which for an opaque source is the source.
template <typename Dest, typename Source>
void copyRows (const juce::Image::BitmapData& to, const juce::Image::BitmapData& from, juce::Rectangle<int> area,
               juce::Point<int> offset)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto* dest = reinterpret_cast<Dest*> (to.getPixelPointer (area.getX(), y));
        const auto* src = reinterpret_cast<const Source*> (from.getPixelPointer (area.getX() - offset.x, y - offset.y));
        for (int i = 0; i < area.getWidth(); ++i)
        {
            dest->blend (*src);
            dest = juce::addBytesToPointer (dest, to.pixelStride);
            src = juce::addBytesToPointer (src, from.pixelStride);
        }
    }
}

template <typename Dest>
bool copyFrom (const juce::Image::BitmapData& to, const juce::Image::BitmapData& from, juce::Rectangle<int> area,
               juce::Point<int> offset)
{
    if (from.pixelFormat == juce::Image::ARGB)
        copyRows<Dest, juce::PixelARGB> (to, from, area, offset);
    else if (from.pixelFormat == juce::Image::RGB)
        copyRows<Dest, juce::PixelRGB> (to, from, area, offset);
    else
        return false;
    return true;
}

class WindowRendererLook final : public juce::LookAndFeel_V4
{
public:
    std::unique_ptr<juce::LowLevelGraphicsContext> createGraphicsContext (const juce::Image& target, juce::Point<int> origin,
                                                                         const juce::RectangleList<int>& initialClip) override
    {
        return makeWindowRenderer (target, origin, initialClip);
    }
};

struct InstalledLook
{
    std::unique_ptr<WindowRendererLook> look;
    juce::WeakReference<juce::LookAndFeel> previous;
    int users = 0;
};

InstalledLook& installed()
{
    static InstalledLook state;
    return state;
}
} // namespace

BlitRenderer::BlitRenderer (const juce::Image& target, juce::Point<int> origin, const juce::RectangleList<int>& initialClip)
    : juce::LowLevelGraphicsSoftwareRenderer (target, origin, initialClip)
{
}

void BlitRenderer::drawImage (const juce::Image& image, const juce::AffineTransform& transform)
{
    if (! copyOnWholePixels (image, transform))
        juce::LowLevelGraphicsSoftwareRenderer::drawImage (image, transform);
}

bool BlitRenderer::copyOnWholePixels (const juce::Image& image, const juce::AffineTransform& transform)
{
    auto& state = *stack;
    using RectangleRegion = juce::RenderingHelpers::SoftwareRendererSavedState::RectangleListRegionType;
    const auto* clip = dynamic_cast<const RectangleRegion*> (state.clip.get());
    if (clip == nullptr || state.fillType.colour.getAlpha() != 255 || ! state.fillType.isColour() || ! image.isValid())
        return false;

    // The placement JUCE gives an image it blits: a translation within its tolerance, rounded to
    // whole pixels where it lies within an eighth of one (or wherever, at low quality).
    const auto t = state.transform.getTransformWith (transform);
    constexpr float tolerance = 0.002f;
    if (std::abs (t.mat01) >= tolerance || std::abs (t.mat10) >= tolerance || std::abs (t.mat00 - 1.0f) >= tolerance
        || std::abs (t.mat11 - 1.0f) >= tolerance)
        return false;
    int tx = (int) (t.getTranslationX() * 256.0f), ty = (int) (t.getTranslationY() * 256.0f);
    if (state.interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return false;
    const juce::Point<int> offset ((tx + 128) >> 8, (ty + 128) >> 8);

    const auto area = juce::Rectangle<int> (offset.x, offset.y, image.getWidth(), image.getHeight())
                          .getIntersection (state.image.getBounds());
    if (area.isEmpty())
        return true;

    const juce::Image::BitmapData to (state.image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
    if (to.pixelFormat != juce::Image::ARGB && to.pixelFormat != juce::Image::RGB)
        return false;
    if (from.pixelFormat != juce::Image::ARGB && from.pixelFormat != juce::Image::RGB)
        return false;
    for (const auto& r : clip->clip)
    {
        const auto part = r.getIntersection (area);
        if (part.isEmpty())
            continue;
        if (to.pixelFormat == juce::Image::ARGB)
            copyFrom<juce::PixelARGB> (to, from, part, offset);
        else
            copyFrom<juce::PixelRGB> (to, from, part, offset);
    }
    return true;
}

std::unique_ptr<juce::LowLevelGraphicsContext> makeWindowRenderer (const juce::Image& target, juce::Point<int> origin,
                                                                  const juce::RectangleList<int>& initialClip)
{
    return std::make_unique<BlitRenderer> (target, origin, initialClip);
}

ScopedWindowRenderer::ScopedWindowRenderer()
{
    auto& state = installed();
    if (state.users++ > 0)
        return;
    state.look = std::make_unique<WindowRendererLook>();
    state.previous = &juce::LookAndFeel::getDefaultLookAndFeel();
    juce::LookAndFeel::setDefaultLookAndFeel (state.look.get());
}

ScopedWindowRenderer::~ScopedWindowRenderer()
{
    auto& state = installed();
    if (--state.users > 0)
        return;
    // Whatever became the default meanwhile stays; only ours is taken back.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == state.look.get())
        juce::LookAndFeel::setDefaultLookAndFeel (state.previous.get());
    state.look.reset();
}
} // namespace pemo::ui
