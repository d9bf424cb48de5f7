#pragma once

#include <string>

namespace pemo::test
{
// Points HOME and XDG_CONFIG_HOME at a fresh temporary folder for the whole test process, so
// no test reads or writes the user's real folders. The folder is removed at exit.
const std::string& useTemporaryHome();

// The folder useTemporaryHome made (empty before it ran).
const std::string& temporaryHome();

// A new empty folder below the temporary home, for one test.
std::string makeTemporaryFolder (const std::string& prefix);
} // namespace pemo::test
