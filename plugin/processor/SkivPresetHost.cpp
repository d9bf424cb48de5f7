/*
 * Connects the preset code, which works with bytes and std::string, to the processor and the
 * settings. A preset's state takes the same path as the host's own chunk, so both get the same
 * migration and checks.
 */
#include "SkivPresetHost.h"

#include "PemoSkivProcessor.h"
#include "PluginInfo.h"
#include "SkivSettings.h"

#include <limits>

namespace skiv
{
std::vector<std::uint8_t> SkivPresetHost::captureState()
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto* bytes = static_cast<const std::uint8_t*> (state.getData());
    // Copies the bytes out before the block is destroyed; if the processor wrote no state, the
    // result is an empty vector.
    return { bytes, bytes + state.getSize() };
}

void SkivPresetHost::applyState (const void* data, std::size_t size)
{
    // The processor takes an int; nothing that large is a state it wrote.
    if (size > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return;
    processor.setStateInformation (data, static_cast<int> (size));
}

std::string SkivPresetHost::productSlug()
{
    return info::productSlug;
}

std::string SkivPresetHost::pluginVersion()
{
    return info::version;
}

std::string SkivPresetHost::defaultAuthor()
{
    return SkivSettings::getPresetAuthor().toStdString();
}

void SkivPresetHost::presetLoaded (const std::string& name)
{
    // Only the name is kept here; the state itself comes in through applyState.
    currentName = name;
}

void SkivPresetHost::setDefaultAuthor (const std::string& author)
{
    SkivSettings::setPresetAuthor (juce::String::fromUTF8 (author.c_str(), static_cast<int> (author.size())));
}
} // namespace skiv
