// The window renderer paints what JUCE's software renderer paints, byte for byte: images laid
// on whole pixels under clips of rectangles (which it copies itself) and everything else (which
// it leaves to JUCE), over every pixel format a window or a layer has.
#include "BlitRenderer.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Opaque, translucent and clear pixels, premultiplied as an image holds them; or opaque only.
juce::Image patterned (juce::Image::PixelFormat format, int width, int height, int seed, bool opaque = false)
{
    // The memory is not cleared, which is fine because the loops below write every pixel.
    juce::Image image (format, width, height, false, juce::SoftwareImageType());
    // A fixed seed gives the same pixels on each call with the same arguments; paint() depends on
    // that, as it builds its images anew for each renderer.
    juce::Random random (seed);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // About a third of the pixels get a random alpha, and the rest are split evenly
            // between opaque and clear. The draw is made for an opaque image too, although its
            // result is then replaced.
            auto alpha = (juce::uint8) (random.nextInt (3) == 0 ? random.nextInt (256) : (random.nextBool() ? 255 : 0));
            // An opaque image with two rows of a single translucent pixel: one within the row,
            // one at its end.
            if (opaque)
                alpha = (y == 20 && x == 33) || (y == 21 && x == width - 1) ? 200 : 255;
            data.setPixelColour (x, y, juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                                     (juce::uint8) random.nextInt (256), alpha));
        }
    return image;
}

using Scene = std::function<void (juce::Graphics&, const juce::Image& source)>;

// Builds the target and source from fixed seeds, runs the scene through one of the two renderers
// and returns the target. Two calls that differ only in windowRenderer therefore start from
// identical pixels, and any difference in the results comes from the renderer.
juce::Image paint (bool windowRenderer, juce::Image::PixelFormat targetFormat, juce::Image::PixelFormat sourceFormat,
                   bool opaqueSource, const juce::RectangleList<int>& clip, const Scene& scene)
{
    // The target starts with a pattern instead of a blank, so a wrong blend or a write outside the
    // clip shows up as changed bytes.
    auto target = patterned (targetFormat, 160, 120, 1);
    const auto source = patterned (sourceFormat, 70, 50, 2, opaqueSource);
    // Scene coordinates are shifted by this origin while the clip is in target pixels: an image
    // drawn at (12, 9) lands at (19, 6). A renderer that ignored the origin would fail.
    const juce::Point<int> origin (7, -3);
    auto context = windowRenderer ? pemo::ui::makeWindowRenderer (target, origin, clip)
                                  : std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (target, origin, clip);
    {
        // The Graphics object only refers to the context, so this block ends its life before the
        // context is reset.
        juce::Graphics g (*context);
        scene (g, source);
    }
    // Destroying the renderer before the return means that whatever it does at its end is part of
    // the pixels compared.
    context.reset();
    return target;
}

// Both images must have the same size and format, since the width, height and pixel size of the
// first are used for both. Rows are compared one at a time over their pixels only, because a line
// may be padded: 160 ARGB pixels are 640 bytes, and what follows them is ignored.
bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}
} // namespace

// Runs each scene with both renderers for every mix of target format, source and clip: 12 scenes,
// 2 targets, 4 sources and 3 clips make 288 comparisons. The scenes capture nothing, so they draw
// the same thing on each run.
TEST (BlitRenderer, PaintsWhatTheSoftwareRendererPaints)
{
    struct Case
    {
        const char* name;
        Scene scene;
    };
    const Case cases[] = {
        { "at whole pixels", [] (juce::Graphics& g, const juce::Image& s) { g.drawImageAt (s, 12, 9); } },
        { "partly off the target", [] (juce::Graphics& g, const juce::Image& s) { g.drawImageAt (s, 120, -20); } },
        { "wholly off the target", [] (juce::Graphics& g, const juce::Image& s) { g.drawImageAt (s, 400, 10); } },
        { "within an eighth of a pixel",
          [] (juce::Graphics& g, const juce::Image& s) { g.drawImageTransformed (s, juce::AffineTransform::translation (10.1f, 4.9f)); } },
        { "at a fraction, low quality",
          [] (juce::Graphics& g, const juce::Image& s) {
              // The shift matches that of the next case, 0.4 from a whole pixel on both axes, so
              // the two differ only in resampling quality.
              g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
              g.drawImageTransformed (s, juce::AffineTransform::translation (10.4f, 4.6f));
          } },
        { "at a fraction", [] (juce::Graphics& g, const juce::Image& s) { g.drawImageTransformed (s, juce::AffineTransform::translation (10.4f, 4.6f)); } },
        { "scaled", [] (juce::Graphics& g, const juce::Image& s) { g.drawImageTransformed (s, juce::AffineTransform::scale (1.5f).translated (3.0f, 2.0f)); } },
        { "translucent",
          [] (juce::Graphics& g, const juce::Image& s) {
              // At half opacity even an opaque source pixel has to be blended, so copying it over
              // the target would be wrong.
              g.setOpacity (0.5f);
              g.drawImageAt (s, 12, 9);
          } },
        { "under a moved origin and a smaller clip",
          [] (juce::Graphics& g, const juce::Image& s) {
              // The origin moves first, so what follows is relative to (12, 3) in the target: the
              // clip becomes 40 by 30 at (32, 13), the hole 5 by 5 at (42, 18), and the image
              // starts at (13, 5). The hole breaks the clip into several rectangles.
              g.setOrigin ({ 5, 6 });
              g.reduceClipRegion (20, 10, 40, 30);
              g.excludeClipRegion ({ 30, 15, 5, 5 });
              g.drawImageAt (s, 1, 2);
          } },
        { "under a path's clip",
          [] (juce::Graphics& g, const juce::Image& s) {
              juce::Path p;
              // The curved edge covers some pixels only in part, which a list of whole-pixel
              // rectangles cannot express.
              p.addEllipse (10.0f, 10.0f, 60.0f, 40.0f);
              g.reduceClipRegion (p);
              g.drawImageAt (s, 12, 9);
          } },
        { "in a transparency layer",
          [] (juce::Graphics& g, const juce::Image& s) {
              // The image is drawn into a separate layer, which is blended into the target at 60 %
              // only when the layer ends; the two calls must stay paired.
              g.beginTransparencyLayer (0.6f);
              g.drawImageAt (s, 12, 9);
              g.endTransparencyLayer();
          } },
        { "after a fill, in a saved state",
          [] (juce::Graphics& g, const juce::Image& s) {
              // The fill comes first so that the image lands on pixels this same context has
              // painted. The saved state is restored when the lambda returns, while the Graphics
              // object still exists.
              g.fillAll (juce::Colours::teal.withAlpha (0.7f));
              const juce::Graphics::ScopedSaveState saved (g);
              g.drawImageAt (s, -5, 30);
          } },
    };
    // The whole target, three separate rectangles and a single pixel. Scenes meet different parts
    // of the second: the image at (19, 6) reaches only the 8 by 8 square, while the one partly off
    // the target starts at x 127 and reaches only the rectangle at the right.
    juce::RectangleList<int> clips[3];
    clips[0].add ({ 0, 0, 160, 120 });
    clips[1].add ({ 10, 5, 3, 100 });
    clips[1].add ({ 60, 40, 8, 8 });
    clips[1].add ({ 90, 0, 70, 30 });
    clips[2].add ({ 15, 12, 1, 1 });
    // The flag asks patterned() for the nearly opaque image, so ARGB is tried both with mixed
    // alpha and with just two translucent pixels.
    const std::pair<juce::Image::PixelFormat, bool> sources[] = {
        { juce::Image::ARGB, false }, { juce::Image::ARGB, true }, { juce::Image::RGB, false }, { juce::Image::SingleChannel, false }
    };
    for (const auto& c : cases)
        for (const auto targetFormat : { juce::Image::ARGB, juce::Image::RGB })
            for (const auto& [sourceFormat, opaque] : sources)
                for (size_t clip = 0; clip < std::size (clips); ++clip)
                {
                    SCOPED_TRACE (juce::String (c.name) + ", target " + juce::String ((int) targetFormat) + ", source "
                                  + juce::String ((int) sourceFormat) + (opaque ? " opaque" : "") + ", clip "
                                  + juce::String ((int) clip));
                    const auto expected = paint (false, targetFormat, sourceFormat, opaque, clips[clip], c.scene);
                    const auto painted = paint (true, targetFormat, sourceFormat, opaque, clips[clip], c.scene);
                    // A mismatch does not stop the loops, so one run reports every combination
                    // that differs, each named by the trace above.
                    EXPECT_TRUE (sameBytes (expected, painted));
                }
}

// Looks are compared by address to see which one is installed, and the type of the context a look
// creates tells whether it uses the window renderer.
TEST (ScopedWindowRenderer, MakesWindowsOfTheDefaultLookUseItWhileOneLives)
{
    auto& before = juce::LookAndFeel::getDefaultLookAndFeel();
    const juce::Image target (juce::Image::ARGB, 10, 10, true, juce::SoftwareImageType());
    const auto rendererOf = [&] (juce::LookAndFeel& look) { return look.createGraphicsContext (target, {}, juce::Rectangle<int> (10, 10)); };
    // The baseline: the original look does not make this renderer, so finding it below must come
    // from the scoped object. The temporary context lives until the end of the whole expression,
    // long enough for the cast.
    EXPECT_EQ (dynamic_cast<pemo::ui::BlitRenderer*> (rendererOf (before).get()), nullptr);
    {
        pemo::ui::ScopedWindowRenderer first;
        auto& installed = juce::LookAndFeel::getDefaultLookAndFeel();
        EXPECT_NE (&installed, &before);
        EXPECT_NE (dynamic_cast<pemo::ui::BlitRenderer*> (rendererOf (installed).get()), nullptr);
        {
            pemo::ui::ScopedWindowRenderer second;
            // A nested object keeps the look already installed instead of adding another.
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &installed);
        }
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &installed) << "the first still lives";
    }
    // Once both are gone the very same look object is the default again, so later tests in the
    // process are not affected.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &before);
}
