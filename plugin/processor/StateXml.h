#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// Reading state XML that comes from outside: host projects, preset files, the default state
// file. JUCE's parser recurses per nesting level, expands DTD entities recursively, parses the
// name of an unknown entity as markup, loops for ever on a processing instruction followed by
// text inside an element and keeps every element and attribute name in one shared sorted pool
// (quadratic in the distinct names), so a hostile or damaged text could exhaust the stack or
// the memory or hang the host. The state is never more than a root and its children and never
// has a DTD: every text is walked first, exactly as the parser will read it (a processing
// instruction, say, runs to "?>", whatever it holds), and refused unless it is of that plain
// shape, shallow and small.
namespace skiv
{
// The most a state text may hold. The plug-in's own state, a root with one child per
// parameter, is 333 elements, 666 attributes and 6 names, its values ids and numbers of a few
// dozen characters at most, and the states of older versions hold fewer: these leave a wide margin, and keep
// what the parser and the processor spend on a text to a few milliseconds however large it is
// (the processor looks each parameter up among all the children, and the parser copies an
// attribute value whole for each character reference in it).
struct StateTextLimits
{
    static constexpr size_t nesting = 32;           // levels, the root among them
    static constexpr size_t elements = 4096;
    static constexpr size_t attributes = 8192;      // in all elements together
    static constexpr size_t names = 256;            // distinct, element and attribute names together
    static constexpr size_t valueLength = 256;      // characters of an attribute value
};

// The XML of a binary XML block (magic 0x21324356, little-endian length, text). Null for a block
// of 8 bytes or less, another magic, a length of 0, with its top bit set or beyond the data
// (a truncated block), and for text that parseStateXml refuses.
std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, size_t size);

// Null unless the text is complete UTF-8 XML of one root element, within the limits above,
// with ASCII names, quoted attributes, the five named and numeric character references,
// comments and text, and processing instructions only outside the root; no DTD or CDATA.
std::unique_ptr<juce::XmlElement> parseStateXml (const juce::String& text);

// Whether an element tree is within the limits above, counted on the tree the way the reader
// counts the text: what a state must pass before it is taken in, so that the parameters and
// properties added to it never carry the next chunk past what the reader lets through.
bool isWithinStateTextLimits (const juce::XmlElement& root);
} // namespace skiv
