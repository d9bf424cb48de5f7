#include "JsonText.h"

namespace skiv
{
namespace
{
constexpr int maximumNesting = 64;
// Far more members than any file we keep holds (a curve of 32 points has about a hundred), yet
// few enough to stay cheap: the parser adds each member after a linear search of its object
// and each new name to a sorted pool of names, both quadratic in the number of members.
constexpr int maximumMembers = 4096;
constexpr int maximumIntegerDigits = 18; // stays below 2^63, the parser's int64 accumulator
constexpr int maximumExponentDigits = 9; // stays below 2^31, the number reader's int exponent

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

// Walks the text as the parser would, up to the first NUL (where the parser stops too).
// Quotes open and close strings as they do for the parser, up to any point where the parser
// would throw, so every bracket, minus sign and digit it reads outside a string is seen here.
bool parserCanRead (const juce::String& text)
{
    int depth = 0;
    int members = 0;
    juce::juce_wchar quote = 0;
    bool minusWantsDigit = false;

    // The run of digits being read, what stood before it, and how many of its digits count.
    enum class Run { integer, fraction, exponent };
    Run run = Run::integer;
    int runDigits = 0;
    bool inRun = false;
    juce::juce_wchar previous = 0, beforePrevious = 0;

    for (auto p = text.getCharPointer();;)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == 0)
                return true; // an unterminated string, which the parser throws on
            if (c == '\\' && ! p.isEmpty())
                ++p;
            else if (c == quote)
                quote = 0;
            continue;
        }

        if (c == 0)
            return ! minusWantsDigit;

        if (minusWantsDigit && ! juce::CharacterFunctions::isWhitespace (c))
        {
            if (! isDigit (c))
                return false;
            minusWantsDigit = false;
        }

        if (isDigit (c))
        {
            if (! inRun)
            {
                inRun = true;
                runDigits = 0;
                const bool afterSign = previous == '+' || previous == '-';
                const auto mark = afterSign ? beforePrevious : previous;
                run = previous == '.' ? Run::fraction
                    : (mark == 'e' || mark == 'E') ? Run::exponent
                    : Run::integer;
            }

            // The number reader skips an exponent's leading zeros; digits after the point it
            // rounds away itself.
            if (run == Run::integer || (run == Run::exponent && (runDigits > 0 || c != '0')))
                ++runDigits;
            if (runDigits > (run == Run::exponent ? maximumExponentDigits : maximumIntegerDigits))
                return false;
        }
        else
        {
            inRun = false;
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '-')
                minusWantsDigit = true;
            else if (c == '[' || c == '{')
            {
                if (++depth > maximumNesting)
                    return false;
            }
            else if (c == ']' || c == '}')
                --depth;
            else if (c == ':' && ++members > maximumMembers)
                return false; // outside strings a colon only ever ends a member's name
        }

        beforePrevious = previous;
        previous = c;
    }
}
bool isHighSurrogate (juce::juce_wchar c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate (juce::juce_wchar c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

// JUCE's writer spells a character beyond the Basic Multilingual Plane (an emoji in a curve's
// or an author's name) as a pair of UTF-16 escapes, as JSON does, but its parser takes each
// escape for a character of its own, so the name would come back as two broken halves. The
// halves of a pair are joined again here; a lone half stays as the parser read it.
juce::String withSurrogatePairsJoined (const juce::String& text)
{
    juce::String joined;
    joined.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        if (isHighSurrogate (c) && isLowSurrogate (*p))
            c = 0x10000 + ((c - 0xD800) << 10) + (p.getAndAdvance() - 0xDC00);
        joined += juce::String::charToString (c);
    }
    return joined;
}

bool holdsSurrogate (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); isHighSurrogate (c) || isLowSurrogate (c))
            return true;
    return false;
}

void joinSurrogatePairs (juce::var& value)
{
    if (value.isString())
    {
        if (const auto text = value.toString(); holdsSurrogate (text))
            value = withSurrogatePairsJoined (text);
    }
    else if (auto* array = value.getArray())
    {
        for (auto& element : *array)
            joinSurrogatePairs (element);
    }
    else if (auto* object = value.getDynamicObject())
    {
        auto& members = object->getProperties();
        for (int i = 0; i < members.size(); ++i)
            joinSurrogatePairs (*members.getVarPointerAt (i));
    }
}
} // namespace

juce::var parseJsonObject (const juce::String& text)
{
    juce::var root;
    if (parserCanRead (text) && juce::JSON::parse (text, root).wasOk() && root.getDynamicObject() != nullptr)
    {
        joinSurrogatePairs (root);
        return root;
    }
    return {};
}
} // namespace skiv
