// One of several processes that save presets into one library at the same moment: for every
// round number read from stdin it saves the preset "Race <round>" without overwriting and
// answers on stdout with "saved", "exists <error>" or "failed <error>". Started by the library
// tests with the library's folder and a writer number.
#include "JuceFileSystem.h"
#include "PresetLibrary.h"
#include "TemporaryPresetLibrary.h"

#include <iostream>
#include <string>

int main (int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string folder = argv[1];
    const std::string writer = argv[2];

    pemo::ui::presets::JuceFileSystem files;
    pemo::db::PresetLibrary library (pemo::test::TemporaryPresetLibrary::configuration (folder), files);
    if (! library.open())
        return 3;
    std::cout << "open" << std::endl;

    for (std::string round; std::getline (std::cin, round);)
    {
        pemo::db::PresetFile preset;
        preset.name = "Race " + round;
        preset.author = "writer " + writer;
        preset.data = { 1, 2, 3 };
        const auto result = library.saveUserPreset (preset, false);
        std::cout << (result.succeeded ? "saved" : result.alreadyExists ? "exists " + result.error : "failed " + result.error)
                  << std::endl;
    }
    return 0;
}
