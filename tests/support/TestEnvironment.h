#pragma once

#include <optional>
#include <string>

// The few environment calls the test support makes, one implementation file per platform.
namespace pemo::test
{
std::optional<std::string> environmentVariable (const std::string& name);
void setEnvironmentVariable (const std::string& name, const std::string& value);
void unsetEnvironmentVariable (const std::string& name);

// The variable that names the user's application-data folder to the plug-in: XDG_CONFIG_HOME on
// Linux, APPDATA (the roaming folder) on Windows.
const char* configHomeVariable();
} // namespace pemo::test
