#include "AtomicFile.h"

#include "ReplaceFile.h"

namespace skiv
{
bool replaceFileAtomically (const juce::File& file, const void* data, size_t size)
{
    return pemo::files::replaceFileAtomically (file.getFullPathName().toStdString(), data, size);
}

bool replaceFileAtomically (const juce::File& file, const juce::String& text)
{
    return replaceFileAtomically (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace skiv
