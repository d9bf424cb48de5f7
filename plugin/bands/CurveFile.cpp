#include "CurveFile.h"

#include "AtomicFile.h"
#include "JsonText.h"
#include "SkivSettings.h"

#include <algorithm>
#include <cmath>

namespace CurveFile
{
namespace
{
// A curve file is a few kilobytes; anything past this is not one, and is never read whole.
constexpr size_t maximumFileBytes = 1 << 20;

const char* const unreadable = "Not a valid .pmskiv file (unreadable JSON).";

// White space that folds into one ASCII space between words.
bool isSpace (juce::juce_wchar c) noexcept
{
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
        || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Control characters and invisible formatting marks (zero-width, direction, byte-order).
bool isDropped (juce::juce_wchar c) noexcept
{
    return c <= 0x08 || (c >= 0x0A && c <= 0x1F) || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F)
        || (c >= 0x202A && c <= 0x202E) || c == 0xFEFF;
}

juce::var pointToVar (const CurvePoint& point)
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty ("x", (double) point.x);
    object->setProperty ("y", (double) point.y);
    object->setProperty ("c", (double) point.c);
    return object.get();
}

LoadResult failure (const juce::String& message)
{
    LoadResult result;
    result.error = message;
    return result;
}

bool isNumber (const juce::var& value) noexcept
{
    return value.isInt() || value.isInt64() || value.isDouble();
}

// A coordinate as a float in its range, checked as a double first: converting a double
// outside the float range is undefined. Anything but a number takes the fallback.
float readCoordinate (const juce::var& value, double lowest, double highest, float fallback)
{
    if (! isNumber (value))
        return fallback;
    const auto number = static_cast<double> (value);
    if (std::isnan (number))
        return fallback;
    return static_cast<float> (std::clamp (number, lowest, highest));
}

// Any version whose whole part is above 1. Compared as a double, never converted to int: a
// version past the int range would wrap around to an accepted one.
bool isNewerVersion (const juce::var& version)
{
    double number = 0.0;
    if (version.isString())
        number = version.toString().getDoubleValue();
    else if (isNumber (version) || version.isBool())
        number = static_cast<double> (version);
    return ! (number < 2.0);
}

enum class Writing
{
    replace,
    createNew,
};

NewFile write (const std::vector<CurvePoint>& points, const juce::String& name, const juce::File& file, juce::String& error,
               Writing writing)
{
    if (points.empty())
    {
        error = "There are no breakpoints to save.";
        return NewFile::failed;
    }

    const auto text = toText (points, name);

    const auto folder = file.getParentDirectory();
    if (! folder.createDirectory().wasOk())
    {
        error = "Could not create " + folder.getFullPathName();
        return NewFile::failed;
    }

    // Curve files may be saved anywhere and by several instances at once: only a temporary too
    // old to belong to a save going on is one that a save which died left.
    skiv::removeLeftTemporaries (file, pemo::files::deadSaveAgeMs);

    auto outcome = NewFile::saved;
    if (writing == Writing::replace)
        outcome = skiv::replaceFileAtomically (file, text) ? NewFile::saved : NewFile::failed;
    else
        switch (skiv::createFileExclusively (file, text))
        {
            case pemo::files::Creation::created: outcome = NewFile::saved; break;
            case pemo::files::Creation::alreadyExists: outcome = NewFile::alreadyExists; break;
            case pemo::files::Creation::failed: outcome = NewFile::failed; break;
        }

    if (outcome == NewFile::failed)
        error = "Could not write " + file.getFullPathName();
    else
        error.clear();
    return outcome;
}
} // namespace

juce::String toText (const std::vector<CurvePoint>& points, const juce::String& name)
{
    juce::Array<juce::var> list;
    for (const auto& point : points)
        list.add (pointToVar (point));

    juce::DynamicObject::Ptr root (new juce::DynamicObject());
    root->setProperty ("type", fileType);
    root->setProperty ("version", 1);
    root->setProperty ("name", name);
    root->setProperty ("points", list);
    // JUCE's JSON writer already ends its lines with CR LF.
    return juce::JSON::toString (root.get(), false, 15);
}

juce::File curvesFolder()
{
    auto folder = SkivSettings::settingsFile().getParentDirectory().getChildFile ("curves");
    (void) folder.createDirectory();
    return folder;
}

juce::String sanitiseName (const juce::String& name)
{
    juce::String folded;
    bool spaceOwed = false;
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (isSpace (c))
        {
            spaceOwed = folded.isNotEmpty();
            continue;
        }
        if (isDropped (c))
            continue;

        if (spaceOwed)
            folded += ' ';
        spaceOwed = false;
        folded += c;
    }
    return folded.removeCharacters ("\\/:*?\"<>|").trim();
}

bool save (const std::vector<CurvePoint>& points, const juce::String& name, const juce::File& file, juce::String& error)
{
    return write (points, name, file, error, Writing::replace) == NewFile::saved;
}

NewFile saveAsNew (const std::vector<CurvePoint>& points, const juce::String& name, const juce::File& file, juce::String& error)
{
    return write (points, name, file, error, Writing::createNew);
}

LoadResult load (const juce::File& file)
{
    if (! file.existsAsFile())
        return failure ("File not found: " + file.getFullPathName());

    // A pipe or a device "exists as a file" too: it is turned away as unreadable, unopened.
    const auto text = skiv::readTextFile (file, maximumFileBytes);
    if (! text)
        return failure (unreadable);
    return fromText (*text, file.getFileNameWithoutExtension());
}

LoadResult fromText (const juce::String& text, const juce::String& fallbackName)
{
    const auto root = skiv::parseJsonObject (text);
    if (! root.isObject())
        return failure (unreadable);

    const auto type = root.getProperty ("type", {});
    if (! type.isString() || type.toString() != fileType)
        return failure ("Not an Pemo Skiv curve file.");

    if (isNewerVersion (root.getProperty ("version", {})))
        return failure ("This curve was saved by a newer version of Pemo Skiv.");

    const auto pointList = root.getProperty ("points", {});
    const auto* elements = pointList.getArray();
    if (elements == nullptr || elements->isEmpty())
        return failure ("That curve file has no breakpoints.");

    LoadResult result;
    for (const auto& element : *elements)
    {
        if (! element.isObject())
            continue;
        result.points.push_back ({ readCoordinate (element.getProperty ("x", {}), 0.0, 1.0, 0.0f),
                                   readCoordinate (element.getProperty ("y", {}), 0.0, 1.0, 1.0f),
                                   readCoordinate (element.getProperty ("c", {}), -1.0, 1.0, 0.0f) });
        // The first 32 points in the file are the curve, whatever their x.
        if (result.points.size() == (size_t) numCurvePoints)
            break;
    }
    if (result.points.empty())
        return failure ("That curve file has no usable breakpoints.");

    std::stable_sort (result.points.begin(), result.points.end(),
                      [] (const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });

    const auto name = root.getProperty ("name", {});
    result.name = name.isString() || isNumber (name) ? name.toString() : juce::String();
    if (result.name.isEmpty())
        result.name = fallbackName;

    result.loaded = true;
    return result;
}
} // namespace CurveFile
