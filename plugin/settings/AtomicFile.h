#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace skiv
{
// pemo::files::replaceFileAtomically for juce::File: the old file or the whole new one, never
// half of either. The parent folder must exist.
bool replaceFileAtomically (const juce::File& file, const void* data, size_t size);

// The text as UTF-8 without a byte-order mark.
bool replaceFileAtomically (const juce::File& file, const juce::String& text);
} // namespace skiv
