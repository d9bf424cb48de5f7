/*
 * Gives the test process one private home folder and hands out uniquely named folders inside it.
 * All of it rests on one shared string: while that is empty, useTemporaryHome makes the folder and
 * sets the environment; later calls just return it. makeTemporaryFolder goes through
 * useTemporaryHome, so a folder is never made before the environment points away from the user's
 * home. The scoped classes put back what they found, so nested ones must end in reverse order.
 */
#include "TemporaryHome.h"

#include "TestEnvironment.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

namespace pemo::test
{
namespace
{
std::string& homeFolder()
{
    // Constructed before removeHome is registered with atexit, so it is destroyed after removeHome
    // has read it.
    static std::string folder;
    return folder;
}

std::filesystem::path pathOf (const std::string& utf8)
{
    // A char8_t string makes the path constructor decode UTF-8; a plain char string would be read
    // in the platform's narrow encoding.
    return std::filesystem::path (std::u8string (utf8.begin(), utf8.end()));
}

void removeHome()
{
    if (! homeFolder().empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all (pathOf (homeFolder()), ignored);
    }
}

// A new folder "<base>-XXXXXX" (the X random letters); its path as UTF-8, as the platform spells it.
std::string makeUniqueFolder (const std::filesystem::path& base)
{
    static std::mt19937_64 random { std::random_device {}() ^ (std::uint64_t) std::chrono::steady_clock::now().time_since_epoch().count() };
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        auto name = base.filename().u8string() + u8"-";
        for (int i = 0; i < 6; ++i)
            name += (char8_t) letters[random() % (sizeof (letters) - 1)];
        const auto folder = base.parent_path() / name;
        std::error_code error;
        // An existing folder gives false here, so a name already taken leads to another attempt
        // and a returned folder is always one this call made.
        if (std::filesystem::create_directory (folder, error))
        {
            const auto text = folder.u8string();
            return { text.begin(), text.end() };
        }
    }
    throw std::runtime_error ("cannot create a temporary folder");
}
} // namespace

const std::string& useTemporaryHome()
{
    auto& folder = homeFolder();
    if (folder.empty())
    {
        folder = makeUniqueFolder (std::filesystem::temp_directory_path() / "pemo-test");

        const auto config = folder + "/.config";
        std::filesystem::create_directories (pathOf (config));
        setEnvironmentVariable ("HOME", folder);
        setEnvironmentVariable (configHomeVariable(), config);
        // Nor the network: update clients made in this process (hosted modules included) fail
        // every check at once instead of asking the built-in update server. A test that wants
        // a check answered replaces the fetcher in-process.
        setEnvironmentVariable ("PEMO_SKIV_UPDATE_CHECK", "off");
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
    // The last part of this path becomes the base name: "config" gives a sibling such as
    // "config-a1b2c3" directly below the home.
    return makeUniqueFolder (pathOf (useTemporaryHome() + "/" + prefix));
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable (std::string variable, const char* value)
    : name (std::move (variable))
{
    // Read before the variable changes; an empty optional records that it was unset, which the
    // destructor restores by unsetting it.
    previous = environmentVariable (name);

    if (value != nullptr)
        setEnvironmentVariable (name, value);
    else
        unsetEnvironmentVariable (name);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    if (previous)
        setEnvironmentVariable (name, *previous);
    else
        unsetEnvironmentVariable (name);
}

// The member order matters: folder is complete before variable takes its characters.
ScopedConfigHome::ScopedConfigHome()
    : folder (makeTemporaryFolder ("config")),
      variable (configHomeVariable(), folder.c_str())
{
}
} // namespace pemo::test
