#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace skiv
{
// Replaces the file's contents so that a reader sees either the old file or the whole new
// one: the bytes go to a temporary beside it (a name ending in no watched extension), every
// write, the flush and the close are checked, and only then is it renamed over the file.
// On failure the temporary is removed, the old file is left alone and false comes back.
// The parent folder must exist.
bool replaceFileAtomically (const juce::File& file, const void* data, size_t size);

// The text as UTF-8 without a byte-order mark.
bool replaceFileAtomically (const juce::File& file, const juce::String& text);
} // namespace skiv
