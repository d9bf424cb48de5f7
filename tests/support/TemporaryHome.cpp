#include "TemporaryHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace pemo::test
{
namespace
{
std::string& homeFolder()
{
    static std::string folder;
    return folder;
}

void removeHome()
{
    if (! homeFolder().empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all (homeFolder(), ignored);
    }
}
} // namespace

const std::string& useTemporaryHome()
{
    auto& folder = homeFolder();
    if (folder.empty())
    {
        auto base = (std::filesystem::temp_directory_path() / "pemo-test-XXXXXX").string();
        if (mkdtemp (base.data()) == nullptr)
            throw std::runtime_error ("cannot create a temporary home folder");
        folder = base;

        const auto config = folder + "/.config";
        std::filesystem::create_directories (config);
        setenv ("HOME", folder.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", config.c_str(), 1);
        // Nor the network: update clients made in this process (hosted modules included) fail
        // every check at once instead of asking the built-in update server. A test that wants
        // a check answered replaces the fetcher in-process.
        setenv ("PEMO_SKIV_UPDATE_CHECK", "off", 1);
        std::atexit (removeHome);
    }
    return folder;
}

const std::string& temporaryHome()
{
    return homeFolder();
}

std::string makeTemporaryFolder (const std::string& prefix)
{
    auto base = useTemporaryHome() + "/" + prefix + "-XXXXXX";
    if (mkdtemp (base.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary folder");
    return base;
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable (std::string variable, const char* value)
    : name (std::move (variable))
{
    if (const char* old = std::getenv (name.c_str()))
        previous = old;

    if (value != nullptr)
        setenv (name.c_str(), value, 1);
    else
        unsetenv (name.c_str());
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    if (previous)
        setenv (name.c_str(), previous->c_str(), 1);
    else
        unsetenv (name.c_str());
}

ScopedConfigHome::ScopedConfigHome()
    : folder (makeTemporaryFolder ("config")),
      variable ("XDG_CONFIG_HOME", folder.c_str())
{
}
} // namespace pemo::test
