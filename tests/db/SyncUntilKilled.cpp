// A host that dies in the middle of a folder sync: opens the library in the folder it is given,
// starts a sync, says "syncing" on stdout and then waits, to be killed by the durability test
// while the sync runs. It ends by itself only when its stdin does (the test went first).
#include "JuceFileSystem.h"
#include "PresetLibrary.h"
#include "TemporaryPresetLibrary.h"

#include <cstdlib>
#include <iostream>
#include <string>

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    pemo::ui::presets::JuceFileSystem files;
    pemo::db::PresetLibrary library (pemo::test::TemporaryPresetLibrary::configuration (argv[1]), files);
    if (! library.open())
        return 3;
    library.startRescan();
    std::cout << "syncing" << std::endl;

    for (std::string line; std::getline (std::cin, line);) {}
    // Gone without closing anything, as a crashed host goes.
    std::_Exit (0);
}
