// JSON as a curve file that travels between users, or a damaged or hand-edited settings file,
// could hold it: the curve reader and the settings readers, and what the plug-in writes of
// whatever they took in.
#include "CurveFile.h"
#include "JsonText.h"
#include "SkivSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
void check (bool condition)
{
    if (! condition)
        __builtin_trap();
}

bool samePoints (const std::vector<CurvePoint>& a, const std::vector<CurvePoint>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (! (a[i].x == b[i].x && a[i].y == b[i].y && a[i].c == b[i].c))
            return false;
    return true;
}

// At most 32 points in range, sorted by x, and a name; or one of the loader's messages.
void checkCurve (const CurveFile::LoadResult& curve)
{
    check (curve.loaded == curve.error.isEmpty());
    if (! curve.loaded)
    {
        check (curve.points.empty());
        check (curve.error == "Not a valid .pmskiv file (unreadable JSON)." || curve.error == "Not an Pemo Skiv curve file."
               || curve.error == "This curve was saved by a newer version of Pemo Skiv."
               || curve.error == "That curve file has no breakpoints." || curve.error == "That curve file has no usable breakpoints.");
        return;
    }
    check (! curve.points.empty() && curve.points.size() <= 32 && curve.name.isNotEmpty());
    for (size_t i = 0; i < curve.points.size(); ++i)
    {
        const auto& p = curve.points[i];
        check (p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f && p.c >= -1.0f && p.c <= 1.0f);
        check (i == 0 || curve.points[i - 1].x <= p.x);
    }
}

void curveFile (const juce::String& text)
{
    const auto curve = CurveFile::fromText (text, "Fallback name");
    checkCurve (curve);
    if (! curve.loaded)
        return;

    // Saved again (SAVE after LOAD), it loads the same.
    const auto again = CurveFile::fromText (CurveFile::toText (curve.points, curve.name), "Other name");
    checkCurve (again);
    check (again.loaded && again.name == curve.name && samePoints (again.points, curve.points));
}

void settingsFile (const juce::String& text)
{
    const auto root = skiv::parseJsonObject (text);
    auto* settings = root.getDynamicObject();
    if (settings == nullptr)
        return;

    SkivSettings::themeIn (*settings);
    SkivSettings::windowWidthIn (*settings);

    // A save replaces one key of what it read and writes the rest as it was: the file it
    // writes must read again, or the next save would find it damaged and drop every other key.
    juce::DynamicObject::Ptr window (new juce::DynamicObject());
    window->setProperty ("width", 1020);
    settings->setProperty ("window", window.get());
    const auto written = skiv::parseJsonObject (juce::JSON::toString (root, false, 15));
    check (written.getDynamicObject() != nullptr);
    check (written.getDynamicObject()->getProperties().size() == settings->getProperties().size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;

    // As the readers decode a file's bytes (zero-terminated, so that decoding broken UTF-8
    // cannot read past them).
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    const auto text = juce::String::createStringFromData (bytes.c_str(), static_cast<int> (bytes.size()));
    curveFile (text);
    settingsFile (text);
    return 0;
}
