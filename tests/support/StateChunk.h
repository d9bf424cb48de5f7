#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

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
} // namespace pemo::test
