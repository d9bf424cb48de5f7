#include "StateXml.h"

#include <array>
#include <cstdint>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace skiv
{
namespace
{
constexpr juce::uint32 binaryXmlMagic = 0x21324356;

// The length of the UTF-8 sequence at the start of the text when it is the shortest form of a
// Unicode scalar value, else 0. Other bytes would reach the parser as other characters: a lone
// continuation byte 0xbc, say, decodes as "<".
size_t utf8SequenceLength (std::string_view text)
{
    const auto byte = [&text] (size_t i) { return static_cast<unsigned char> (text[i]); };
    const auto lead = byte (0);
    if (lead < 0x80)
        return 1;

    // The well-formed sequences: the range of the second byte depends on the lead byte.
    size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf)       length = 2;
    else if (lead == 0xe0)                  { length = 3; low = 0xa0; }
    else if (lead == 0xed)                  { length = 3; high = 0x9f; }   // no surrogates
    else if (lead >= 0xe1 && lead <= 0xef)  length = 3;
    else if (lead == 0xf0)                  { length = 4; low = 0x90; }
    else if (lead == 0xf4)                  { length = 4; high = 0x8f; }   // nothing above U+10FFFF
    else if (lead >= 0xf1 && lead <= 0xf3)  length = 4;
    else                                    return 0;

    if (text.size() < length || byte (1) < low || byte (1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if ((byte (i) & 0xc0) != 0x80)
            return 0;
    return length;
}

bool isUtf8 (std::string_view text)
{
    while (! text.empty())
    {
        const auto length = utf8SequenceLength (text);
        if (length == 0)
            return false;
        text.remove_prefix (length);
    }
    return true;
}

// Walks the part of XML that state texts are made of, the way JUCE's parser reads it: elements
// with ASCII names and quoted attributes, the five named and the numeric character references,
// comments and text, with processing instructions (the declaration among them) and comments
// before and after the root. Everything that the parser reads otherwise than XML does, or that
// leads it into recursion or loops of its own, is refused: DTDs with their entities, CDATA,
// markup inside a tag, a "<" without a name, unknown entities (which it parses as markup),
// processing instructions inside an element. So on every text let through, the parser opens
// exactly the elements counted here, none deeper than the limit, and meets exactly the names
// and attributes counted here; a text cut off anywhere is refused too. The walk ends at the
// first element, attribute or name past a limit: a refusal costs little however long the text.
class StateTextWalk
{
public:
    explicit StateTextWalk (std::string_view text) : rest (text) {}

    bool isComplete()
    {
        if (! skipMisc() || ! readStartTag())
            return false;
        size_t textLength = 0;
        while (depth > 0)
            if (! skipCharacters ('<', textLength) || ! readMarkup())
                return false;
        return skipMisc() && rest.empty();
    }

private:
    static bool isNameStart (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }
    static bool isNameChar (char c) { return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
    static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    bool startsWith (std::string_view prefix) const { return rest.substr (0, prefix.size()) == prefix; }

    bool consume (std::string_view prefix)
    {
        if (! startsWith (prefix))
            return false;
        rest.remove_prefix (prefix.size());
        return true;
    }

    bool skipSpaces()
    {
        size_t n = 0;
        while (n < rest.size() && isSpace (rest[n]))
            ++n;
        rest.remove_prefix (n);
        return n > 0;
    }

    // Past the first end marker after the opening: the parser searches for it the same way.
    bool skipPast (std::string_view opening, std::string_view end)
    {
        rest.remove_prefix (opening.size());
        const auto found = rest.find (end);
        if (found == std::string_view::npos)
            return false;
        rest.remove_prefix (found + end.size());
        return true;
    }

    // White space, comments and processing instructions, before and after the root.
    bool skipMisc()
    {
        for (;;)
        {
            skipSpaces();
            if (startsWith ("<!--"))
            {
                if (! skipPast ("<!--", "-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast ("<?", "?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    std::string_view readName()
    {
        size_t n = 0;
        if (! rest.empty() && isNameStart (rest[0]))
            while (n < rest.size() && isNameChar (rest[n]))
                ++n;
        const auto name = rest.substr (0, n);
        rest.remove_prefix (n);
        return name;
    }

    // Text or an attribute value up to the stop character, which stays; false when it never comes.
    // Its characters as the parser decodes them, a reference as one, are added to length.
    bool skipCharacters (char stop, size_t& length)
    {
        const char stops[] = { stop, '&', 0 };
        for (;;)
        {
            const auto found = rest.find_first_of (stops);
            if (found == std::string_view::npos)
                return false;
            // Every byte but a continuation byte begins a character (the text is UTF-8).
            for (const char c : rest.substr (0, found))
                length += (static_cast<unsigned char> (c) & 0xc0) != 0x80 ? 1 : 0;
            rest.remove_prefix (found);
            if (rest[0] == stop)
                return true;
            if (! readReference())
                return false;
            ++length;
        }
    }

    bool readReference()
    {
        rest.remove_prefix (1);
        for (const std::string_view named : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            if (consume (named))
                return true;
        if (! consume ("#"))
            return false;

        // The parser reads at most 8 hexadecimal or 12 decimal digits.
        const bool hex = consume ("x");
        const size_t maximumDigits = hex ? 8 : 12;
        std::uint64_t code = 0;
        size_t digits = 0;
        for (; digits < rest.size() && rest[digits] != ';'; ++digits)
        {
            const char c = rest[digits];
            const int value = c >= '0' && c <= '9'          ? c - '0'
                            : hex && c >= 'a' && c <= 'f'   ? c - 'a' + 10
                            : hex && c >= 'A' && c <= 'F'   ? c - 'A' + 10
                                                            : -1;
            if (value < 0 || digits == maximumDigits)
                return false;
            code = code * (hex ? 16 : 10) + (std::uint64_t) value;
        }
        rest.remove_prefix (digits);
        return digits > 0 && consume (";") && code >= 1 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
    }

    // The framework keeps every attribute of a repeated name as a property of its own (the
    // migration would then change one copy of "stateVersion" and the plug-in write out the
    // other), and reads "base64:x" as a binary property "x", which no state of ours holds. A
    // name may come once, and never as binary.
    bool readAttribute()
    {
        const auto name = readName();
        if (name.empty() || name.substr (0, 7) == "base64:" || ! attributeNames.insert (name).second
            || ++attributes > StateTextLimits::attributes || ! isWithinNames (name))
            return false;
        skipSpaces();
        if (! consume ("="))
            return false;
        skipSpaces();
        const char quote = rest.empty() ? 0 : rest[0];
        if (quote != '"' && quote != '\'')
            return false;
        rest.remove_prefix (1);
        size_t length = 0;
        return skipCharacters (quote, length) && length <= StateTextLimits::valueLength
            && consume (std::string_view (&quote, 1));
    }

    // The parser puts every element and attribute name into JUCE's one shared pool of strings,
    // which is kept sorted: each new name costs time in proportion to the names before it.
    bool isWithinNames (std::string_view name)
    {
        names.insert (name);
        return names.size() <= StateTextLimits::names;
    }

    bool readStartTag()
    {
        if (depth == StateTextLimits::nesting || ++elements > StateTextLimits::elements || ! consume ("<"))
            return false;
        const auto name = readName();
        if (name.empty() || ! isWithinNames (name))
            return false;
        attributeNames.clear();
        for (;;)
        {
            const bool spaced = skipSpaces();
            if (consume ("/>"))
                return true;
            if (consume (">"))
            {
                open[depth++] = name;
                return true;
            }
            if (! spaced || ! readAttribute())
                return false;
        }
    }

    bool readEndTag()
    {
        rest.remove_prefix (2);
        if (readName() != open[depth - 1])
            return false;
        skipSpaces();
        --depth;
        return consume (">");
    }

    // At a "<" inside an element. A processing instruction is refused here: the parser loops
    // for ever on one that text follows.
    bool readMarkup()
    {
        if (startsWith ("</"))
            return readEndTag();
        if (startsWith ("<!--"))
            return skipPast ("<!--", "-->");
        return readStartTag();
    }

    std::string_view rest;
    std::array<std::string_view, StateTextLimits::nesting> open {};
    size_t depth = 0;
    size_t elements = 0;
    size_t attributes = 0;
    std::unordered_set<std::string_view> names;             // of all elements and attributes
    std::unordered_set<std::string_view> attributeNames;    // of the element being read
};

bool isCompleteStateText (std::string_view text)
{
    return isUtf8 (text) && StateTextWalk (text).isComplete();
}

std::unique_ptr<juce::XmlElement> parseCheckedText (const juce::String& text)
{
    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement();
    if (xml == nullptr || document.getLastParseError().isNotEmpty())
        return {};
    return xml;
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

    // The text ends at its first zero byte, as a string made of it would. It is checked as
    // bytes: a string would already have read broken UTF-8 as other characters.
    auto text = std::string_view (bytes + 8, length);
    text = text.substr (0, text.find ('\0'));
    if (! isCompleteStateText (text))
        return {};
    return parseCheckedText (juce::String::fromUTF8 (text.data(), (int) text.size()));
}

std::unique_ptr<juce::XmlElement> parseStateXml (const juce::String& text)
{
    if (! isCompleteStateText ({ text.toRawUTF8(), text.getNumBytesAsUTF8() }))
        return {};
    return parseCheckedText (text);
}
// Without recursion: a tree deeper than the limit must not crash here first.
bool isWithinStateTextLimits (const juce::XmlElement& root)
{
    using Limits = StateTextLimits;
    std::vector<std::pair<const juce::XmlElement*, size_t>> pending { { &root, 1 } };
    std::set<juce::String> names;
    size_t elements = 0, attributes = 0;
    while (! pending.empty())
    {
        const auto [element, level] = pending.back();
        pending.pop_back();
        if (element->isTextElement())
            continue;
        if (level > Limits::nesting)
            return false;
        ++elements;
        names.insert (element->getTagName());
        const int count = element->getNumAttributes();
        for (int i = 0; i < count; ++i)
        {
            names.insert (element->getAttributeName (i));
            if ((size_t) element->getAttributeValue (i).length() > Limits::valueLength)
                return false;
        }
        attributes += (size_t) count;
        if (elements > Limits::elements || attributes > Limits::attributes || names.size() > Limits::names)
            return false;
        for (auto* child : element->getChildIterator())
            pending.emplace_back (child, level + 1);
    }
    return true;
}
} // namespace skiv
