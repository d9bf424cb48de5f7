#pragma once

#include "PresetHost.h"

#include <string>

class PemoSkivProcessor;

namespace skiv
{
// The processor as the preset library and the preset UI see it. Message thread.
class SkivPresetHost : public pemo::ui::presets::PresetHost
{
public:
    explicit SkivPresetHost (PemoSkivProcessor& owner) noexcept : processor (owner) {}

    std::vector<std::uint8_t> captureState() override;
    void applyState (const void* data, std::size_t size) override;
    std::string productSlug() override;
    std::string pluginVersion() override;
    std::string defaultAuthor() override;
    void presetLoaded (const std::string& name) override;
    void setDefaultAuthor (const std::string& author) override;

    // The preset last loaded into this instance, for the editor to show again. Not part of
    // the saved state.
    std::string currentName;
    std::string currentAuthor;
    std::string currentPath;

private:
    PemoSkivProcessor& processor;
};
} // namespace skiv
