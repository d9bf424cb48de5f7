#include "TriggerDetection.h"

NoteTriggerList collectNoteOns (const juce::MidiBuffer&, int, int) noexcept
{
    return {};
}
