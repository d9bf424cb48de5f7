#pragma once

#include <juce_core/juce_core.h>

namespace skiv
{
// The root object of a JSON text read from disk, or a void var when the text is not a JSON
// object. JUCE's parser does the reading, behind a scan that turns away the texts it cannot
// take safely: nesting deeper than 64 levels (it recurses once per level and would overflow the
// stack), a minus sign not followed by a digit (at the end of the text it reads past the end),
// integer parts longer than 18 digits and exponents longer than 9 (its accumulators overflow),
// and more than 4096 object members in all (it takes time quadratic in their number). None of
// those comes from a JSON writer for the files we keep.
juce::var parseJsonObject (const juce::String& text);
} // namespace skiv
