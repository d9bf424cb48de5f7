#pragma once

#include <optional>
#include <string>

// The few environment calls the test support makes, one implementation file per platform.
namespace pemo::test
{
std::optional<std::string> environmentVariable (const std::string& name);
void setEnvironmentVariable (const std::string& name, const std::string& value);
void unsetEnvironmentVariable (const std::string& name);

// How many times longer than on Linux a test lets a timed step take: 1, or 2 when the program
// runs under Wine, whose system calls cost several times what the kernel's do.
double timeAllowance();

// The variable that names the user's application-data folder to the plug-in: XDG_CONFIG_HOME on
// Linux, APPDATA (the roaming folder) on Windows.
const char* configHomeVariable();
} // namespace pemo::test
