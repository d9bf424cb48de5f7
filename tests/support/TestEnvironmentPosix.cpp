/*
 * Forwards to the C library's environment calls, which act on the whole process.
 */
#include "TestEnvironment.h"

#include <cstdlib>

namespace pemo::test
{
std::optional<std::string> environmentVariable (const std::string& name)
{
    // Copied at once, because a later setenv may invalidate the pointer; a variable set to nothing
    // gives an empty string, not nullopt.
    if (const char* value = std::getenv (name.c_str()))
        return std::string (value);
    return std::nullopt;
}

void setEnvironmentVariable (const std::string& name, const std::string& value)
{
    setenv (name.c_str(), value.c_str(), 1);
}

void unsetEnvironmentVariable (const std::string& name)
{
    unsetenv (name.c_str());
}

double timeAllowance()
{
    return 1.0;
}

const char* configHomeVariable()
{
    return "XDG_CONFIG_HOME";
}
} // namespace pemo::test
