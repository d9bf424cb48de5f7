/*
 * Pins down the processor's parameter list: its size and order, and the ids, display names,
 * defaults, choices and version hints of chosen entries. The fixture builds a new processor for
 * each test and finds parameters by index or by id; defaultOf turns a normalised default into
 * plain units, while a direct getDefaultValue stays between 0 and 1. The last two tests need no
 * processor and feed the free naming functions values inside and outside their range. Hosts and
 * saved states refer to parameters by position or id, so a changed expectation here can mean that
 * existing projects no longer load as they were.
 */
#include "PemoSkivProcessor.h"

#include <gtest/gtest.h>

#include <bit>

namespace
{
struct ProcessorParameters : testing::Test
{
    PemoSkivProcessor processor;

    // An index past the end gives a null pointer from juce::Array, and the cast passes it on, so
    // the result is an empty id and the comparison fails instead of crashing.
    juce::String idAt (int index) const
    {
        auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
        return p != nullptr ? p->paramID : juce::String();
    }

    // An unknown id is recorded as a failure and the first parameter is returned in its place, so
    // the caller can go on. ASSERT macros return from a void function and cannot be used here.
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.getParameters().isEmpty() ? nullptr : processor.getParameters()[0];
        for (auto* candidate : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (candidate))
                if (ranged->paramID == id)
                    return *ranged;
        ADD_FAILURE() << "no parameter " << id;
        return *dynamic_cast<juce::RangedAudioParameter*> (p);
    }

    float defaultOf (const juce::String& id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getDefaultValue());
    }
};
} // namespace

TEST_F (ProcessorParameters, OrderIsFixed)
{
    ASSERT_EQ (processor.getParameters().size(), 332);

    // Each band takes 109 places: 13 settings, then x, y and c for 32 points (13 + 3 * 32). Point
    // n of the low band starts at 13 + 3n, so skiv_point_c_31_low is at 13 + 93 + 2 = 108. The mid
    // band starts at 109, the high band at 218, and the five global parameters fill 327 to 331.
    const std::pair<int, const char*> golden[] = {
        { 0, "skiv_enabled_low" },     { 6, "skiv_env_mode_low" },    { 7, "sc_source_low" },
        { 12, "sc_size_low" },         { 13, "skiv_point_x_0_low" },  { 15, "skiv_point_c_0_low" },
        { 108, "skiv_point_c_31_low" }, { 109, "skiv_enabled_mid" },  { 218, "skiv_enabled_high" },
        { 326, "skiv_point_c_31_high" }, { 327, "crossover_low" },    { 328, "crossover_high" },
        { 329, "band_low_active" },    { 330, "band_high_active" },   { 331, "curve_grid" },
    };
    for (const auto& [index, id] : golden)
        EXPECT_EQ (idAt (index), id) << "index " << index;
}

TEST_F (ProcessorParameters, DisplayNamesCarryTheBand)
{
    EXPECT_EQ (parameter ("skiv_depth_low").getName (100), "Depth (Low)");
    // Ids count points from 0, display names from 1: slot 0 is "Pt 1" and slot 31 is "Pt 32".
    EXPECT_EQ (parameter ("skiv_point_x_0_low").getName (100), "Pt 1 X (Low)");
    EXPECT_EQ (parameter ("skiv_point_c_31_high").getName (100), "Pt 32 Curve (High)");
    EXPECT_EQ (parameter ("sc_sensitivity_mid").getName (100), "Trigger Sensitivity (Mid)");
    EXPECT_EQ (parameter ("crossover_low").getName (100), "Crossover Low");
}

TEST_F (ProcessorParameters, DefaultsAreExact)
{
    // Compared bit by bit, because EXPECT_FLOAT_EQ would accept a neighbouring float.
    EXPECT_EQ (std::bit_cast<juce::uint32> (defaultOf ("skiv_rate_mid")), 0x3EF0F0F1u);
    EXPECT_EQ (std::bit_cast<juce::uint32> (defaultOf ("skiv_point_y_0_high")), 0x3F7D904Au);
    EXPECT_EQ (std::bit_cast<juce::uint32> (defaultOf ("skiv_point_x_2_low")), 0x3F084283u);
    EXPECT_FLOAT_EQ (defaultOf ("skiv_point_x_1_mid"), 0.02f);
    EXPECT_FLOAT_EQ (defaultOf ("skiv_point_c_1_mid"), -1.0f);
    // The first three slots have defaults of their own; the other 29 share x = 1, y = 1 and curve
    // 0.
    for (int slot = 3; slot < 32; ++slot)
    {
        const auto suffix = juce::String ("_") + juce::String (slot) + "_low";
        EXPECT_EQ (defaultOf ("skiv_point_x" + suffix), 1.0f);
        EXPECT_EQ (defaultOf ("skiv_point_y" + suffix), 1.0f);
        EXPECT_EQ (defaultOf ("skiv_point_c" + suffix), 0.0f);
    }

    EXPECT_NEAR (parameter ("crossover_low").getDefaultValue(), 0.32755f, 1e-5f);
    EXPECT_NEAR (parameter ("crossover_high").getDefaultValue(), 0.59356f, 1e-5f);
    EXPECT_EQ (parameter ("sc_freq_low").getDefaultValue(), 0.0f);
    // Normalised defaults from here on are positions in the range: of eight grid choices the
    // default is index 2, which is "4", so 2 / 7.
    EXPECT_NEAR (parameter ("curve_grid").getDefaultValue(), 2.0f / 7.0f, 1e-6f);
    EXPECT_NEAR (parameter ("skiv_rate_high").getDefaultValue(), 8.0f / 17.0f, 1e-7f);
}

TEST_F (ProcessorParameters, FreshInstanceState)
{
    for (int band = 0; band < 3; ++band)
    {
        const auto id = [band] (const char* base) { return bandParameterId (base, band); };
        EXPECT_EQ (defaultOf (id ("skiv_enabled")), 1.0f);
        EXPECT_FLOAT_EQ (defaultOf (id ("skiv_depth")), 0.4f);
        EXPECT_EQ (defaultOf (id ("skiv_rate_mode")), 1.0f);
        EXPECT_FLOAT_EQ (defaultOf (id ("skiv_smooth")), 1.5f);
        EXPECT_EQ (defaultOf (id ("skiv_trigger")), 0.0f);
        EXPECT_EQ (defaultOf (id ("skiv_env_mode")), 1.0f);
        EXPECT_EQ (defaultOf (id ("sc_source")), 0.0f);
        EXPECT_EQ (defaultOf (id ("sc_midi_note")), 0.0f);
        EXPECT_EQ (defaultOf (id ("sc_split")), 0.0f);
        EXPECT_FLOAT_EQ (defaultOf (id ("sc_sensitivity")), 0.5f);
        EXPECT_FLOAT_EQ (defaultOf (id ("sc_freq")), 20.0f);
        EXPECT_FLOAT_EQ (defaultOf (id ("sc_size")), 1.0f);
    }
    EXPECT_EQ (defaultOf ("band_low_active"), 0.0f);
    EXPECT_EQ (defaultOf ("band_high_active"), 0.0f);
    EXPECT_FLOAT_EQ (defaultOf ("crossover_low"), 250.0f);
    EXPECT_FLOAT_EQ (defaultOf ("crossover_high"), 2500.0f);
}

TEST_F (ProcessorParameters, ChoicesAndVersionHints)
{
    auto* note = dynamic_cast<juce::AudioParameterChoice*> (&parameter ("sc_midi_note_low"));
    ASSERT_NE (note, nullptr);
    // "ALL" comes first, so MIDI note n is choice n + 1: note 0 is at index 1 and note 127 at
    // index 128.
    ASSERT_EQ (note->choices.size(), 129);
    EXPECT_EQ (note->choices[0], "ALL");
    EXPECT_EQ (note->choices[1], "C-1");
    EXPECT_EQ (note->choices[128], "G9");

    auto* grid = dynamic_cast<juce::AudioParameterChoice*> (&parameter ("curve_grid"));
    ASSERT_NE (grid, nullptr);
    EXPECT_EQ (grid->choices, juce::StringArray ({ "1", "2", "4", "8", "12", "16", "24", "32" }));

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        const auto& id = ranged->paramID;
        // The longer prefix has to be tested first, since the sc_midi_note ids also start with
        // "sc_" and would otherwise be expected to have hint 2.
        const int expected = id.startsWith ("sc_midi_note") ? 3 : id.startsWith ("sc_") ? 2 : 1;
        EXPECT_EQ (ranged->getVersionHint(), expected) << id;
    }
}

TEST (ParameterNames, MidiNoteNames)
{
    // Notes are clamped to 0 to 127 before they are named, so -5 reads as note 0 and 200 as note
    // 127. Octaves count from -1, which makes note 60 C4.
    const std::pair<int, const char*> table[] = {
        { -5, "C-1" }, { -1, "C-1" }, { 0, "C-1" }, { 60, "C4" }, { 61, "C#4" },
        { 127, "G9" }, { 128, "G9" }, { 200, "G9" },
    };
    for (const auto& [note, name] : table)
        EXPECT_EQ (midiNoteName (note), name) << "note " << note;
}

TEST (ParameterNames, BandSuffixesFallBackToMid)
{
    EXPECT_STREQ (bandSuffix (0), "_low");
    EXPECT_STREQ (bandSuffix (2), "_high");
    // Any band index other than low or high is tried as mid here: 7 and -1 get the same names as
    // index 1.
    EXPECT_STREQ (bandSuffix (7), "_mid");
    EXPECT_STREQ (bandName (-1), "Mid");
    EXPECT_EQ (bandParameterId ("skiv_depth", 2), "skiv_depth_high");
    EXPECT_EQ (pointCParameterId (31) + bandSuffix (1), "skiv_point_c_31_mid");
}
