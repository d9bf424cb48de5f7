/*
 * Adapts juce::File and juce::String to the pemo::files functions, which take a path string and
 * raw bytes. Each call converts the path through pathOf and passes the outcome back, so the file
 * handling itself stays in that layer.
 */
#include "AtomicFile.h"

#include "ReadFile.h"

namespace skiv
{
namespace
{
std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}
} // namespace

bool replaceFileAtomically (const juce::File& file, const void* data, size_t size)
{
    return pemo::files::replaceFileAtomically (pathOf (file), data, size);
}

bool replaceFileAtomically (const juce::File& file, const juce::String& text)
{
    // The byte count leaves out the terminating zero, so none is written to the file.
    return replaceFileAtomically (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

pemo::files::Creation createFileExclusively (const juce::File& file, const juce::String& text)
{
    return pemo::files::createFileExclusively (pathOf (file), text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::optional<juce::String> readTextFile (const juce::File& file, size_t maxBytes)
{
    const auto read = pemo::files::readRegularFile (pathOf (file), maxBytes);
    // Nothing is returned for a failed read, which callers can tell apart from an empty text.
    if (! read.wasRead())
        return std::nullopt;
    // What loadFileAsString does with the bytes: byte-order marks of UTF-8 and UTF-16 are read.
    return juce::String::createStringFromData (read.bytes.data(), static_cast<int> (read.bytes.size()));
}

void removeLeftTemporaries (const juce::File& file, juce::int64 olderThanMs)
{
    pemo::files::removeLeftTemporaries (pathOf (file), olderThanMs);
}
} // namespace skiv
