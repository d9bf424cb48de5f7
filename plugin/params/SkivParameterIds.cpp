/*
 * Builds the parameter ids, band names and note names that other code uses to find and label
 * parameters.
 */
#include "SkivParameterIds.h"

const char* bandSuffix (int band) noexcept
{
    switch (band)
    {
        case Band::Low:  return "_low";
        case Band::High: return "_high";
        default:         return "_mid";
    }
}

const char* bandName (int band) noexcept
{
    switch (band)
    {
        case Band::Low:  return "Low";
        case Band::High: return "High";
        default:         return "Mid";
    }
}

juce::String bandParameterId (const juce::String& base, int band)
{
    return base + bandSuffix (band);
}

juce::String pointXParameterId (int slot) { return "skiv_point_x_" + juce::String (slot); }
juce::String pointYParameterId (int slot) { return "skiv_point_y_" + juce::String (slot); }
juce::String pointCParameterId (int slot) { return "skiv_point_c_" + juce::String (slot); }

// The octave is the note divided by 12, less 1: 60 gives C and 5 - 1, so "C4"; 0 gives "C-1" and
// 127 gives "G9".
std::string midiNoteName (int note)
{
    static constexpr const char* pitchClasses[] = { "C", "C#", "D", "D#", "E", "F",
                                                    "F#", "G", "G#", "A", "A#", "B" };
    const int clamped = juce::jlimit (0, 127, note);
    return std::string (pitchClasses[clamped % 12]) + std::to_string (clamped / 12 - 1);
}

// "ALL" takes index 0, so a note sits one place above its number: C4, note 60, is choice 61.
juce::StringArray midiNoteChoices()
{
    juce::StringArray choices;
    choices.ensureStorageAllocated (129);
    choices.add ("ALL");
    for (int note = 0; note < 128; ++note)
        choices.add (juce::String (midiNoteName (note)));
    return choices;
}
