/*
 * Finds the VST3 bundle at PEMO_SKIV_VST3_BUNDLE, instantiates it and gives access to its
 * parameters and saved state. Creation scans the bundle afresh for a description. Parameter lookup
 * goes through the hashed id, and the two chunk functions share one format: both treat the host
 * state as binary XML whose IComponent child holds the component state in base64.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace pemo::test
{
juce::PluginDescription describePemoSkiv()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, PEMO_SKIV_VST3_BUNDLE);
    // EXPECT records the failure and carries on, so an empty result yields a blank description
    // instead of a null dereference.
    EXPECT_EQ (found.size(), 1) << "no plug-in found in " << PEMO_SKIV_VST3_BUNDLE;
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> createPemoSkiv (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (describePemoSkiv(), sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

juce::String vst3ParameterId (const juce::String& parameterId)
{
    // The wrapper hashes the string id and clears the top bit.
    const auto hash = static_cast<juce::uint32> (parameterId.hashCode()) & 0x7fffffffu;
    // A hash of -1, all bits set, gives "2147483647".
    return juce::String (hash);
}

juce::AudioProcessorParameter* findHostedParameter (juce::AudioPluginInstance& instance,
                                                    const juce::String& parameterId)
{
    const auto wanted = vst3ParameterId (parameterId);
    for (auto* parameter : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == wanted)
                return parameter;
    return nullptr;
}

juce::MemoryBlock pluginChunkOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    const auto outer = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    EXPECT_NE (outer, nullptr);
    auto* component = outer != nullptr ? outer->getChildByName ("IComponent") : nullptr;
    EXPECT_NE (component, nullptr);
    if (component == nullptr)
        return {};

    juce::MemoryBlock state;
    // This is JUCE's own base64 form, which starts with the byte count, so setPluginChunk must
    // write it with the matching call.
    EXPECT_TRUE (state.fromBase64Encoding (component->getAllSubText()));

    // A binary XML block says how long it is; the wrapper's private data follows it.
    if (state.getSize() > 8 && juce::ByteOrder::littleEndianInt (state.getData()) == 0x21324356)
    {
        const auto length = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (state.getData()) + 4);
        // Eight header bytes, the text and its closing zero are kept, so a length of 100 leaves
        // 109 bytes; jmin stops a larger length from growing the block.
        state.setSize (juce::jmin (state.getSize(), 8 + length + 1));
    }
    return state;
}

void setPluginChunk (juce::AudioPluginInstance& instance, const juce::MemoryBlock& chunk)
{
    juce::XmlElement outer ("VST3PluginState");
    outer.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (outer, hostState);
    instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
}
} // namespace pemo::test
