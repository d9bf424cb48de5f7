// One of several processes that write the settings file at the same moment: says "ready", waits
// for a line on stdin, then saves its own key (the first argument) with the values 0 up to the
// number of rounds (the second) less one, and says "saved" or "failed". Its application-data
// folder is the one the test's environment names.
#include "SkivSettings.h"

#include <iostream>
#include <string>

int main (int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const juce::Identifier key (argv[1]);
    const int rounds = std::stoi (argv[2]);

    std::cout << "ready" << std::endl;
    std::string go;
    if (! std::getline (std::cin, go))
        return 3;

    bool ok = true;
    for (int round = 0; round < rounds; ++round)
        ok = SkivSettings::save (key, round) && ok;
    std::cout << (ok ? "saved" : "failed") << std::endl;
    return ok ? 0 : 1;
}
