/*
 * Maps the 0..1 rate position to a cycle speed. cycleRateFor clamps the mode and picks one
 * mapping: exponential for "Hz" and "Audio", a table of note lengths for "Sync", a MIDI note for
 * "Note". Positions outside 0..1 count as the nearer end, and nothing here keeps state.
 */
#include "CycleRate.h"

#include <algorithm>
#include <cmath>

namespace
{
struct SyncDivision
{
    const char* name;
    double cyclesPerBeat;
};

// A dotted length lasts 1.5 times as long, so "1/4." has 2/3 of a cycle per beat; a triplet lasts
// 2/3 as long, so "1/4T" has 3/2. The order fixes which rate position selects which length.
constexpr SyncDivision syncDivisions[numSyncDivisions] = {
    { "16 bars", 1.0 / 64.0 }, { "8 bars", 1.0 / 32.0 }, { "4 bars", 1.0 / 16.0 }, { "2 bars", 1.0 / 8.0 },
    { "1 bar", 1.0 / 4.0 },    { "1/2", 1.0 / 2.0 },     { "1/2.", 1.0 / 3.0 },    { "1/2T", 3.0 / 4.0 },
    { "1/4", 1.0 },            { "1/4.", 2.0 / 3.0 },    { "1/4T", 3.0 / 2.0 },    { "1/8", 2.0 },
    { "1/8.", 4.0 / 3.0 },     { "1/8T", 3.0 },          { "1/16", 4.0 },          { "1/16.", 8.0 / 3.0 },
    { "1/16T", 6.0 },          { "1/32", 8.0 },
};

float unit (float x) noexcept { return std::clamp (x, 0.0f, 1.0f); }
} // namespace

int clampRateMode (int mode) noexcept { return std::clamp (mode, 0, 3); }

bool isNoteOrAudioMode (int mode) noexcept { return mode == noteRate || mode == audioRate; }

int quantizeUnit (float x, int n) noexcept
{
    // Adding 0.5 before the cast rounds to nearest: x = 0.5 with n = 17 gives 9.
    return std::clamp ((int) (unit (x) * (float) n + 0.5f), 0, n);
}

float hzModeFrequency (float x) noexcept { return 0.01f * std::pow (5000.0f, unit (x)); }

int syncIndex (float x) noexcept { return quantizeUnit (x, numSyncDivisions - 1); }

double syncCyclesPerBeat (int index) noexcept
{
    // An index outside the table counts as a quarter note, while syncDivisionName takes the
    // nearest entry.
    return index >= 0 && index < numSyncDivisions ? syncDivisions[index].cyclesPerBeat : 1.0;
}

const char* syncDivisionName (int index) noexcept
{
    return syncDivisions[std::clamp (index, 0, numSyncDivisions - 1)].name;
}

int noteNumberForRate (float x) noexcept { return quantizeUnit (x, 107) + 12; }

float noteFrequency (int note) noexcept
{
    return 440.0f * std::pow (2.0f, (float) (note - 69) / 12.0f);
}

float audioModeFrequency (float x) noexcept { return 20.0f * std::pow (1000.0f, unit (x)); }

CycleRate cycleRateFor (int mode, float rate, double tempo) noexcept
{
    CycleRate result;
    switch (clampRateMode (mode))
    {
        case hzRate:
            result.cyclesPerSecond = hzModeFrequency (rate);
            break;
        case syncRate:
            result.synced = true;
            result.cyclesPerBeat = syncCyclesPerBeat (syncIndex (rate));
            // At 120 beats per minute "1/8" gives 120 / 60 * 2 = 4 cycles per second.
            result.cyclesPerSecond = (float) (tempo / 60.0 * result.cyclesPerBeat);
            break;
        case noteRate:
            result.cyclesPerSecond = noteFrequency (noteNumberForRate (rate));
            result.noteOrAudio = true;
            break;
        default:
            result.cyclesPerSecond = audioModeFrequency (rate);
            result.noteOrAudio = true;
            break;
    }
    return result;
}
