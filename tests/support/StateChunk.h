#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The plug-in's state chunk is JUCE's binary XML block around the state tree's XML.
namespace pemo::test
{
inline std::unique_ptr<juce::XmlElement> xmlOfChunk (const juce::MemoryBlock& chunk)
{
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}

inline juce::MemoryBlock chunkOfXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    return chunk;
}

// The same block around any bytes, also ones that JUCE's parser could not or should not read.
inline juce::MemoryBlock chunkOfBytes (const char* text, size_t size)
{
    juce::MemoryBlock chunk;
    juce::MemoryOutputStream out (chunk, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) size);
    out.write (text, size);
    out.writeByte (0);
    out.flush();
    return chunk;
}

inline juce::MemoryBlock chunkOfText (const juce::String& text)
{
    return chunkOfBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// A state whose elements nest this deep, and which a check that ends a processing instruction
// at its first ">" sees balanced and flat: the closing tags inside the first instruction and
// the opening ones inside the second are skipped whole by the parser.
inline juce::String nestingHiddenByProcessingInstructions (int levels, const juce::String& inside = {})
{
    const auto repeated = [levels] (const char* tag) { return juce::String::repeatedString (tag, levels); };
    return "<PemoSkivState><?x > " + repeated ("</c>") + " ?>" + repeated ("<a>") + repeated ("</a>")
         + "<?y > " + repeated ("<c>") + " ?>" + inside + "</PemoSkivState>";
}

// The two pieces around a number, count times, the number one lower each time and always of
// one width: as names, each sorts before all the ones before it, the worst case of JUCE's
// sorted pool of names. Made as bytes: a juce::String grows slowly by small appends.
inline juce::String numberedParts (int count, std::string_view before, std::string_view after)
{
    int first = 1;
    while (first < count)
        first *= 10;
    std::string text;
    for (int i = count - 1; i >= 0; --i)
        text.append (before).append (std::to_string (first + i)).append (after);
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// "PemoSkivState" texts that JUCE's parser cannot survive: nested far deeper than any state
// (it recurses per level), with text after a processing instruction (it loops for ever), with
// far more names, elements or attributes than any state (it keeps every name in one shared
// sorted pool, so distinct names cost quadratic time, and what it and the processor spend grows
// with all of them), or with an attribute value of many character references (it appends each to
// a string it copies whole every time).
struct HostileStateText
{
    const char* name;
    juce::String text;
};

inline std::vector<HostileStateText> hostileStateTexts()
{
    const auto state = [] (const juce::String& inside) { return "<PemoSkivState>" + inside + "</PemoSkivState>"; };
    const auto hundredAttributes = numberedParts (100, " a", "=\"1\"");
    return {
        { "683 KiB nesting 50,000 levels behind processing instructions", nestingHiddenByProcessingInstructions (50000) },
        { "50,000 levels in plain sight", "<PemoSkivState>" + juce::String::repeatedString ("<a>", 50000)
                                              + juce::String::repeatedString ("</a>", 50000) + "</PemoSkivState>" },
        { "text after a processing instruction", R"(<PemoSkivState><?x?>text<PARAM id="skiv_depth_low" value="0.3"/></PemoSkivState>)" },
        { "977 KiB, 100,000 elements of distinct names", state (numberedParts (100000, "<n", "/>")) },
        { "3.9 MB, 300,000 attributes of distinct names in one element", state ("<a" + numberedParts (300000, " n", "=\"1\"") + "/>") },
        { "4 MB, 1,000,000 elements of one name", state (juce::String::repeatedString ("<a/>", 1000000)) },
        { "3.6 MB, 4,000 elements of 100 attributes each", state (juce::String::repeatedString ("<a" + hundredAttributes + "/>", 4000)) },
        { "1 MB, 250,000 character references in one attribute value",
          state (R"(<PARAM id="skiv_depth_low" value=")" + juce::String::repeatedString ("&lt;", 250000) + R"("/>)") },
    };
}

// Every state the plug-in writes holds one "PARAM" child per parameter.
inline int countParamChildren (const juce::XmlElement& state)
{
    int count = 0;
    for (auto* child : state.getChildIterator())
        count += child->hasTagName ("PARAM") ? 1 : 0;
    return count;
}

// Checks what every chunk the plug-in writes holds: JUCE's binary XML magic, the state tree
// "PemoSkivState" at version 2 with the selected band, and all 332 parameters. Returns the
// XML, or null when the chunk does not parse.
inline std::unique_ptr<juce::XmlElement> expectCurrentStateChunk (const juce::MemoryBlock& chunk,
                                                                  const char* selectedBand)
{
    EXPECT_GT (chunk.getSize(), 8u);
    if (chunk.getSize() >= 4)
    {
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (chunk.getData()), 0x21324356u);
    }

    auto xml = xmlOfChunk (chunk);
    EXPECT_NE (xml, nullptr);
    if (xml != nullptr)
    {
        EXPECT_EQ (xml->getTagName(), "PemoSkivState");
        EXPECT_EQ (xml->getStringAttribute ("stateVersion"), "2");
        EXPECT_EQ (xml->getStringAttribute ("selectedBand"), selectedBand);
        EXPECT_EQ (countParamChildren (*xml), 332);
    }
    return xml;
}
} // namespace pemo::test
