#pragma once

// How fast a band's curve cycles. The rate parameter is a 0..1 position whose meaning depends on
// the rate mode; the band row uses the same mappings to display it.
enum RateMode : int
{
    hzRate = 0,
    syncRate = 1,
    noteRate = 2,
    audioRate = 3
};

struct CycleRate
{
    float cyclesPerSecond = 0.0f;
    double cyclesPerBeat = 1.0; // the sync multiplier; 1 outside "Sync"
    bool synced = false;
    bool noteOrAudio = false;
};

constexpr int numSyncDivisions = 18;

int clampRateMode (int mode) noexcept;
bool isNoteOrAudioMode (int mode) noexcept;

// round (x * n) for x in 0..1, the rule behind the sync and note indices.
int quantizeUnit (float x, int n) noexcept;

// "Hz": 0.01 Hz .. 50 Hz, exponential.
float hzModeFrequency (float x) noexcept;

// "Sync": index 0 ("16 bars") .. 17 ("1/32") and its cycles per beat; a bar is four beats.
int syncIndex (float x) noexcept;
double syncCyclesPerBeat (int index) noexcept;
const char* syncDivisionName (int index) noexcept;

// "Note": MIDI notes 12..119 and their equal-tempered frequency.
int noteNumberForRate (float x) noexcept;
float noteFrequency (int note) noexcept;

// "Audio": 20 Hz .. 20 kHz, exponential.
float audioModeFrequency (float x) noexcept;

CycleRate cycleRateFor (int mode, float rate, double tempo) noexcept;
