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

        // An audio detector that listens after the crossover split.
        bool detectsAfterSplit() const noexcept { return detectionOn && ! midi && split == 1; }
    };

    std::array<BandDetection, 3> bands {};
    bool anySidechainAfterSplit = false;
    bool anyMidi = false;
};

enum DetectorSource : int
{
    audioInputSource = 0,
    sidechainSource = 1,
    midiSource = 2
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

// The first 16 note-ons (velocity above 0, any channel) of a block of numSamples samples, their
// positions held inside the block. A host block that the engine runs in pieces is read piece by
// piece: a piece from firstSample on takes the events of its own samples, the first piece also
// those before it and the last one also those after it.
NoteTriggerList collectNoteOns (const juce::MidiBuffer& midi, int numSamples,
                                int firstSample = 0, bool lastPiece = true) noexcept;

// The detector's hold time for a cycle period: an eighth of it, within 25 .. 250 ms.
float holdTimeForPeriod (double periodSeconds) noexcept;
