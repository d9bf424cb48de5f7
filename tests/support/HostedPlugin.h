#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace pemo::test
{
// The built VST3 bundle, loaded the way a DAW loads it: through JUCE's VST3 hosting.
juce::PluginDescription describePemoSkiv();

// A new hosted instance, not yet prepared; fails the calling test when the module does not load.
std::unique_ptr<juce::AudioPluginInstance> createPemoSkiv (double sampleRate = 48000.0, int blockSize = 512);

// The VST3 parameter id the wrapper gives a parameter with this string id.
juce::String vst3ParameterId (const juce::String& parameterId);

// The hosted parameter whose VST3 id belongs to parameterId, or null.
juce::AudioProcessorParameter* findHostedParameter (juce::AudioPluginInstance& instance,
                                                    const juce::String& parameterId);

// The plug-in's own state chunk, taken out of the state a JUCE host keeps for a VST3 instance
// (which wraps the component's state, and the wrapper appends its private data to that).
juce::MemoryBlock pluginChunkOf (juce::AudioPluginInstance& instance);

// Hands the instance a component state of exactly these bytes, as a host restoring a project does.
void setPluginChunk (juce::AudioPluginInstance& instance, const juce::MemoryBlock& chunk);
} // namespace pemo::test
