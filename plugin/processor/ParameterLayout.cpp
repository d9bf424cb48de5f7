/*
 * Declares the plug-in's host parameters with their ids, names, ranges and defaults.
 * createParameterLayout fills one list band by band, then adds the global ones, and hands it to
 * the parameter tree. Ids come from the same helpers that readers such as BandQueries use, so both
 * sides agree on spelling.
 */
#include "PemoSkivProcessor.h"

#include <bit>
#include <cstdint>

namespace
{
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

// Defaults that must be exact are given as IEEE-754 bit patterns.
constexpr float fromBits (std::uint32_t bits) noexcept { return std::bit_cast<float> (bits); }

constexpr float defaultRate = fromBits (0x3EF0F0F1); // 8/17
// The three tables are read by the same slot index. The default curve starts just under 1, drops
// to 0 at x = 0.02 and is back at 1 by the third point.
constexpr float defaultPointX[3] = { 0.0f, 0.02f, fromBits (0x3F084283) };
constexpr float defaultPointY[3] = { fromBits (0x3F7D904A), 0.0f, 1.0f };
constexpr float defaultPointC[3] = { 0.0f, -1.0f, 0.0f };

// Slots after the default curve are spare points stacked at (1, 1).
float pointDefault (const float (&table)[3], int slot, float spare) noexcept
{
    return slot < 3 ? table[slot] : spare;
}

// An interval of 0 means no snapping. A skew below 1 gives the low end more of the travel: with 20
// to 20000 and 0.25, the halfway position is 20 + 19980 * 0.5^4, about 1269.
juce::NormalisableRange<float> range (float start, float end, float skew = 1.0f)
{
    return { start, end, 0.0f, skew, false };
}

juce::String displaySuffixFor (int band)
{
    return juce::String (" (") + bandName (band) + ")";
}

// The version is JUCE's parameter version hint, which Audio Unit builds use to order parameters,
// so an existing parameter should keep its number.
void addFloat (ParameterList& list, const juce::String& id, int version, const juce::String& name,
               juce::NormalisableRange<float> r, float defaultValue)
{
    list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, version }, name, r, defaultValue));
}

void addChoice (ParameterList& list, const juce::String& id, int version, const juce::String& name,
                const juce::StringArray& choices, int defaultIndex)
{
    list.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, version }, name, choices, defaultIndex));
}

void addBool (ParameterList& list, const juce::String& id, int version, const juce::String& name, bool defaultValue)
{
    list.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, version }, name, defaultValue));
}

void addDetectorParameters (ParameterList& list, int band, const juce::String& displaySuffix)
{
    const auto id = [band] (const char* base) { return bandParameterId (base, band); };

    addChoice (list, id ("sc_source"), 2, "Detect Source" + displaySuffix,
               { "Audio Input", "External Sidechain", "MIDI" }, 0);
    // Default 0 is "ALL", which midiNoteChoices puts before the note names.
    addChoice (list, id ("sc_midi_note"), 3, "MIDI Note" + displaySuffix, midiNoteChoices(), 0);
    addChoice (list, id ("sc_split"), 2, "Detect Split" + displaySuffix, { "Pre", "Post" }, 0);
    addFloat (list, id ("sc_sensitivity"), 2, "Trigger Sensitivity" + displaySuffix, range (0.0f, 1.0f), 0.5f);
    addFloat (list, id ("sc_freq"), 2, "Trigger Freq" + displaySuffix, range (20.0f, 20000.0f, 0.25f), 20.0f);
    addFloat (list, id ("sc_size"), 2, "Trigger Size" + displaySuffix, range (0.0f, 1.0f), 1.0f);
}

void addBandParameters (ParameterList& list, int band)
{
    const auto suffix = displaySuffixFor (band);
    const auto id = [band] (const char* base) { return bandParameterId (base, band); };

    addBool (list, id ("skiv_enabled"), 1, "Skiv On" + suffix, true);
    addFloat (list, id ("skiv_depth"), 1, "Depth" + suffix, range (0.0f, 1.0f), 0.4f);
    addFloat (list, id ("skiv_rate"), 1, "Rate" + suffix, range (0.0f, 1.0f), defaultRate);
    addChoice (list, id ("skiv_rate_mode"), 1, "Rate Mode" + suffix, { "Hz", "Sync", "Note", "Audio" }, 1);
    addFloat (list, id ("skiv_smooth"), 1, "Smooth" + suffix, range (0.15f, 30.0f, 0.25f), 1.5f);
    // The order is part of the meaning: isTransientTrigger compares the raw index with 1, so
    // "Transient" must stay second.
    addChoice (list, id ("skiv_trigger"), 1, "Trigger" + suffix, { "Free", "Transient" }, 0);
    addChoice (list, id ("skiv_env_mode"), 1, "Env Mode" + suffix, { "Retrigger", "Envelope" }, 1);

    addDetectorParameters (list, band, suffix);

    for (int slot = 0; slot < numCurvePoints; ++slot)
    {
        // Ids count slots from 0 but names count from 1: slot 0 of the low band is
        // "skiv_point_x_0_low", shown as "Pt 1 X (Low)".
        const juce::String number (slot + 1);
        addFloat (list, pointXParameterId (slot) + bandSuffix (band), 1, "Pt " + number + " X" + suffix,
                  range (0.0f, 1.0f), pointDefault (defaultPointX, slot, 1.0f));
        addFloat (list, pointYParameterId (slot) + bandSuffix (band), 1, "Pt " + number + " Y" + suffix,
                  range (0.0f, 1.0f), pointDefault (defaultPointY, slot, 1.0f));
        addFloat (list, pointCParameterId (slot) + bandSuffix (band), 1, "Pt " + number + " Curve" + suffix,
                  range (-1.0f, 1.0f), pointDefault (defaultPointC, slot, 0.0f));
    }
}

void addGlobalParameters (ParameterList& list)
{
    addFloat (list, "crossover_low", 1, "Crossover Low", range (20.0f, 20000.0f, 0.25f), 250.0f);
    addFloat (list, "crossover_high", 1, "Crossover High", range (20.0f, 20000.0f, 0.25f), 2500.0f);
    // There is no such switch for the mid band, which isBandActive treats as permanently active.
    addBool (list, "band_low_active", 1, "Low Band Active", false);
    addBool (list, "band_high_active", 1, "High Band Active", false);
}

void addCurveGridParameter (ParameterList& list)
{
    juce::StringArray choices;
    for (int division : { 1, 2, 4, 8, 12, 16, 24, 32 })
        choices.add (juce::String (division));
    // The default is an index, not a division: 2 selects "4".
    addChoice (list, "curve_grid", 1, "Curve Grid", choices, 2);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout PemoSkivProcessor::createParameterLayout()
{
    ParameterList list;
    // The exact count: a band has 7 own, 6 detector and 32 * 3 point parameters, 109 in total;
    // three bands make 327, and 4 global ones plus the grid make 332. The list would still grow if
    // more were added.
    list.reserve (332);
    for (int band = 0; band < numBands; ++band)
        addBandParameters (list, band);
    addGlobalParameters (list);
    addCurveGridParameter (list);
    // The layout takes ownership of the parameters out of the list, which must not be used
    // afterwards.
    return { list.begin(), list.end() };
}
