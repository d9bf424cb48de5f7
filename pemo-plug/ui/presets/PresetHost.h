#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pemo::ui::presets
{
// How the preset library and the preset UI reach the plug-in they belong to. Message thread.
class PresetHost
{
public:
    virtual ~PresetHost() = default;

    // The plug-in's complete state, as a host project would store it; opaque here.
    virtual std::vector<std::uint8_t> captureState() = 0;
    virtual void applyState (const void* data, std::size_t size) = 0;
    virtual std::string productSlug() = 0;
    virtual std::string pluginVersion() = 0;
    virtual std::string defaultAuthor() = 0;
    virtual void presetLoaded (const std::string& name) { (void) name; }
    virtual void setDefaultAuthor (const std::string& author) { (void) author; }
};
} // namespace pemo::ui::presets
