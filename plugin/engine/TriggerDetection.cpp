/*
 * Reduces a block's MIDI to a short list of trigger points, and a cycle period to a hold time.
 */
#include "TriggerDetection.h"

#include <algorithm>

NoteTriggerList collectNoteOns (const juce::MidiBuffer& midi, int numSamples, int firstSample, bool lastPiece) noexcept
{
    NoteTriggerList list;
    const int lastPosition = std::max (0, numSamples - 1);

    for (const auto event : midi)
    {
        const int position = event.samplePosition - firstSample;
        // With firstSample 64 and numSamples 64, an event at 130 gives position 66: skipped,
        // unless lastPiece holds it at 63.
        if ((position < 0 && firstSample > 0) || (position > lastPosition && ! lastPiece))
            continue;

        if (event.numBytes != 3 || (event.data[0] & 0xf0) != 0x90 || event.data[2] == 0)
            continue;

        list.notes[(size_t) list.count++] = { std::clamp (position, 0, lastPosition), event.data[1] & 0x7f };
        if (list.count == NoteTriggerList::capacity)
            break;
    }
    return list;
}

float holdTimeForPeriod (double periodSeconds) noexcept
{
    // 0.5 s gives 62.5 ms; a zero or negative period gives 25.
    return std::clamp (periodSeconds > 0.0 ? (float) (periodSeconds * 1000.0 * 0.125) : 25.0f, 25.0f, 250.0f);
}
