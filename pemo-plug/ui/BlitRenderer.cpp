#include "BlitRenderer.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace pemo::ui
{
namespace
{
// Each pixel as JUCE's image fill copies a row at full opacity (ImageFill::copyRow): a blend of
// the source over the destination, which for an opaque source is the source.
template <typename Dest, typename Source>
void blendRow (Dest* dest, int destStride, const Source* src, int srcStride, int width)
{
    for (int i = 0; i < width; ++i)
    {
        dest->blend (*src);
        dest = juce::addBytesToPointer (dest, destStride);
        src = juce::addBytesToPointer (src, srcStride);
    }
}

// Where both keep their pixels as this machine's native ARGB words (and an RGB pixel as the
// three low bytes of one, blue first), the same results come from whole words.
#if JUCE_LITTLE_ENDIAN && ! JUCE_MAC && ! JUCE_ANDROID
constexpr bool nativeWords = true;
#else
constexpr bool nativeWords = false;
#endif

// ARGB over ARGB: an opaque pixel's blend leaves nothing of the one under it (the under
// pixel's share, times 1/256, rounds to nothing), so a row that is opaque throughout is
// copied as it is.
bool copyOpaqueRow (juce::PixelARGB* dest, const juce::PixelARGB* src, int width)
{
    juce::uint32 all = 0xffffffffu;
    int i = 0;
#if defined(__GNUC__)
    // Eight words at a time in two of the compiler's vectors: a word at a time, the look at the
    // row cost three times its copy.
    using Words = juce::uint32 __attribute__ ((vector_size (16)));
    Words a = { all, all, all, all }, b = a;
    for (; i + 8 <= width; i += 8)
    {
        Words w, v;
        std::memcpy (&w, src + i, sizeof (w));
        std::memcpy (&v, src + i + 4, sizeof (v));
        a &= w;
        b &= v;
    }
    a &= b;
    all = a[0] & a[1] & a[2] & a[3];
#endif
    for (; i < width; ++i)
        all &= src[i].getNativeARGB();
    if ((all >> 24) != 0xffu)
        return false;
    std::memcpy (static_cast<void*> (dest), static_cast<const void*> (src), (size_t) width * sizeof (juce::PixelARGB));
    return true;
}

// RGB over ARGB: the blend sets the pixel, opaque. Four pixels from three words at a time.
void copyRgbRow (juce::PixelARGB* dest, const juce::uint8* src, int width)
{
    constexpr juce::uint32 opaque = 0xff000000u;
    juce::uint32 out[4];
    int i = 0;
    for (; i + 4 <= width; i += 4, src += 12)
    {
        juce::uint32 w[3];
        std::memcpy (w, src, sizeof (w));
        out[0] = opaque | (w[0] & 0xffffffu);
        out[1] = opaque | (w[0] >> 24) | ((w[1] & 0xffffu) << 8);
        out[2] = opaque | (w[1] >> 16) | ((w[2] & 0xffu) << 16);
        out[3] = opaque | (w[2] >> 8);
        std::memcpy (static_cast<void*> (dest + i), out, sizeof (out));
    }
    for (; i < width; ++i, src += 3)
    {
        const juce::uint32 pixel = opaque | src[0] | ((juce::uint32) src[1] << 8) | ((juce::uint32) src[2] << 16);
        std::memcpy (static_cast<void*> (dest + i), &pixel, sizeof (pixel));
    }
}

template <typename Dest, typename Source>
void copyRows (const juce::Image::BitmapData& to, const juce::Image::BitmapData& from, juce::Rectangle<int> area,
               juce::Point<int> offset)
{
    constexpr bool argbOver = nativeWords && std::is_same_v<Dest, juce::PixelARGB> && sizeof (juce::PixelARGB) == 4;
    const bool words = argbOver && to.pixelStride == 4 && from.pixelStride == (int) sizeof (Source);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto* dest = reinterpret_cast<Dest*> (to.getPixelPointer (area.getX(), y));
        const auto* src = reinterpret_cast<const Source*> (from.getPixelPointer (area.getX() - offset.x, y - offset.y));
        if constexpr (argbOver && std::is_same_v<Source, juce::PixelARGB>)
        {
            if (words && copyOpaqueRow (dest, src, area.getWidth()))
                continue;
        }
        else if constexpr (argbOver && std::is_same_v<Source, juce::PixelRGB> && sizeof (juce::PixelRGB) == 3)
        {
            if (words)
            {
                copyRgbRow (dest, reinterpret_cast<const juce::uint8*> (src), area.getWidth());
                continue;
            }
        }
        blendRow (dest, to.pixelStride, src, from.pixelStride, area.getWidth());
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
