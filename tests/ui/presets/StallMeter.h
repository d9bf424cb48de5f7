#pragma once

#include "WorkTime.h"

#include <algorithm>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <utility>

namespace pemo::test
{
// The longest time each named action held the message thread, with how often it ran, for the
// browser's stall checks. Time the thread, or a thread it waited on, stood ready but waited for a
// CPU is left out (millisecondsHeld): on a busy machine that is no stall of the browser's, while
// time blocked on a lock whose holder works, or on a file, counts.
struct StallMeter
{
    std::map<std::string, double> longest;
    std::map<std::string, int> runs;

    // How long the action held the thread, in milliseconds.
    double time (const std::string& what, const std::function<void()>& action)
    {
        const double ms = millisecondsHeld (action);
        auto& worst = longest[what];
        worst = std::max (worst, ms);
        ++runs[what];
        return ms;
    }

    // The action that held the thread longest, and for how long.
    std::pair<std::string, double> worst() const
    {
        std::pair<std::string, double> found { "", 0.0 };
        for (const auto& [what, ms] : longest)
            if (ms > found.second)
                found = { what, ms };
        return found;
    }

    void print (const std::string& heading) const
    {
        std::cout << heading << "\n";
        for (const auto& [what, ms] : longest)
            std::cout << "  " << std::left << std::setw (22) << what << std::right << std::fixed << std::setprecision (2)
                      << std::setw (8) << ms << " ms  (" << runs.at (what) << " runs)\n";
    }
};
} // namespace pemo::test
