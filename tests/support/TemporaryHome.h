#pragma once

#include <optional>
#include <string>

namespace pemo::test
{
// Points HOME and the application-data folder (XDG_CONFIG_HOME, or APPDATA on Windows) at a
// fresh temporary folder for the whole test process, so no test reads or writes the user's
// real folders, and switches the plug-in's update checks off
// the network (PEMO_SKIV_UPDATE_CHECK=off). The folder is removed at exit.
const std::string& useTemporaryHome();

// The folder useTemporaryHome made (empty before it ran).
const std::string& temporaryHome();

// A new empty folder below the temporary home, for one test.
std::string makeTemporaryFolder (const std::string& prefix);

// Sets (or, with a null value, unsets) an environment variable for one scope and puts the
// previous value back afterwards. Code that reads the folders afresh follows at once.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (std::string name, const char* value);
    ~ScopedEnvironmentVariable();

    ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};

// A fresh, empty application-data folder (XDG_CONFIG_HOME, or APPDATA on Windows) for one scope.
class ScopedConfigHome
{
public:
    ScopedConfigHome();

    const std::string& path() const noexcept { return folder; }

private:
    std::string folder;
    ScopedEnvironmentVariable variable;
};
} // namespace pemo::test
