/*
 * Passes the skipped version between the update client's UTF-8 std::string and the settings'
 * juce::String, with the length given explicitly on writing.
 */
#include "SettingsIgnoredVersionStore.h"

#include "SkivSettings.h"

namespace skiv
{
std::string SettingsIgnoredVersionStore::getIgnoredVersion() const
{
    return SkivSettings::getDismissedVersion().toStdString();
}

void SettingsIgnoredVersionStore::setIgnoredVersion (const std::string& version)
{
    SkivSettings::setDismissedVersion (juce::String::fromUTF8 (version.c_str(), static_cast<int> (version.size())));
}
} // namespace skiv
