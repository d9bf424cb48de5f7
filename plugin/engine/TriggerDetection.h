#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// What each band's trigger detection does in one block, read once from the parameters.
struct DetectionSnapshot
{
    struct BandDetection
    {
        int source = 0;      // 0 "Audio Input", 1 "External Sidechain", 2 "MIDI"
        int split = 0;       // 0 "Pre", 1 "Post"
        int noteFilter = -1; // the MIDI note that triggers, -1 for any
        bool detectionOn = false;
        bool midi = false;
        bool listensToSidechain = false;
        float holdMs = 25.0f;
    };

    std::array<BandDetection, 3> bands {};
    bool anySidechainAfterSplit = false;
    bool anyMidi = false;
};

// A note-on of the block: where it starts and which note.
struct NoteTrigger
{
    int position = 0;
    int note = 0;
};

// The note-ons of one block; a block keeps at most 16.
struct NoteTriggerList
{
    static constexpr int capacity = 16;

    std::array<NoteTrigger, capacity> notes {};
    int count = 0;

    const NoteTrigger* begin() const noexcept { return notes.data(); }
    const NoteTrigger* end() const noexcept { return notes.data() + count; }
};

// The note-ons of the samples start .. start + numSamples of the MIDI buffer, with positions
// relative to start.
NoteTriggerList collectNoteOns (const juce::MidiBuffer& midi, int start, int numSamples) noexcept;
