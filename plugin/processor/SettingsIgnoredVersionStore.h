#pragma once

#include "UpdateClient.h"

namespace skiv
{
// The version the user chose to skip, kept in "settings.json" under "update" /
// "dismissedVersion". Holds nothing itself: every call reads or writes the file.
class SettingsIgnoredVersionStore final : public pemo::ui::update::IgnoredVersionStore
{
public:
    std::string getIgnoredVersion() const override;
    void setIgnoredVersion (const std::string& version) override;
};
} // namespace skiv
