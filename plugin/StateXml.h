#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// Reading state XML that comes from outside: host projects, preset files, the default state
// file. JUCE's parser recurses per nesting level and expands DTD entities recursively, so a
// hostile or damaged text could exhaust the stack or the memory; the state is never more than
// a root and its children and never has a DTD, so such texts are refused before parsing.
namespace skiv
{
// The XML of a binary XML block (magic 0x21324356, little-endian length, text). Null for a block
// of 8 bytes or less, another magic, a length of 0, with its top bit set or beyond the data
// (a truncated block), and for text that parseStateXml refuses.
std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, size_t size);

// Null unless the text is complete, well-formed XML without "<!" constructs (DTD, comments,
// CDATA) and with elements nested no deeper than 32.
std::unique_ptr<juce::XmlElement> parseStateXml (const juce::String& text);
} // namespace skiv
