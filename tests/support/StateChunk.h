#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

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
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (chunk.getData()), 0x21324356u);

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
