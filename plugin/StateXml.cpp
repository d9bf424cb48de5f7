#include "StateXml.h"

namespace skiv
{
namespace
{
constexpr juce::uint32 binaryXmlMagic = 0x21324356;
constexpr int maximumNesting = 32;

// Follows the element nesting the way the parser will see it, with quotes tracked inside
// tags so that "/>" or ">" in an attribute value neither closes nor opens anything. Refuses
// nesting deeper than the limit, and text that ends inside a tag or an open element: JUCE's
// parser takes a cut-off closing tag as a closing tag.
bool isCompleteAndShallow (const juce::String& text)
{
    int depth = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        if (p.getAndAdvance() != '<')
            continue;

        const bool declaration = *p == '?';
        const bool closing = *p == '/';
        juce::juce_wchar quote = 0, previous = 0;
        bool ended = false;
        while (! p.isEmpty() && ! ended)
        {
            const auto c = p.getAndAdvance();
            if (quote != 0)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                ended = true;
            if (! ended)
                previous = c;
        }

        if (! ended)
            return false;
        if (declaration)
            continue;
        if (closing)
            --depth;
        else if (previous != '/' && ++depth > maximumNesting)
            return false;
    }
    return depth == 0;
}
} // namespace

std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, size_t size)
{
    if (data == nullptr || size <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return {};

    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0 || (length & 0x80000000u) != 0 || length > size - 8)
        return {};

    return parseStateXml (juce::String::fromUTF8 (bytes + 8, (int) length));
}

std::unique_ptr<juce::XmlElement> parseStateXml (const juce::String& text)
{
    if (text.contains ("<!") || ! isCompleteAndShallow (text))
        return {};

    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement();
    if (xml == nullptr || document.getLastParseError().isNotEmpty())
        return {};
    return xml;
}
} // namespace skiv
