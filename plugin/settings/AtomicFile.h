#pragma once

#include "ReplaceFile.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

// The file layer (pemo::files) for juce::File and text.
namespace skiv
{
// pemo::files::replaceFileAtomically: the old file or the whole new one, never half of either.
// The parent folder must exist.
bool replaceFileAtomically (const juce::File& file, const void* data, size_t size);

// The text as UTF-8 without a byte-order mark.
bool replaceFileAtomically (const juce::File& file, const juce::String& text);

// pemo::files::createFileExclusively of the text as UTF-8: never replaces what is there.
pemo::files::Creation createFileExclusively (const juce::File& file, const juce::String& text);

// The text of a regular file (links followed) of at most maxBytes bytes, decoded as
// juce::File::loadFileAsString decodes it. Nothing for a missing file, a folder, a pipe or a
// device, a larger file or a failed read; none of them is read any further than that.
std::optional<juce::String> readTextFile (const juce::File& file, size_t maxBytes);

// Removes what writers that died left of the file: see pemo::files::removeLeftTemporaries.
void removeLeftTemporaries (const juce::File& file, juce::int64 olderThanMs);
} // namespace skiv
