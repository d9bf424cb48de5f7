// State chunks and the user default state, through JUCE's VST3 hosting as a DAW uses them.
#include "HostedPlugin.h"

#include "PemoSkivProcessor.h"
#include "SkivSettings.h"
#include "StateChunk.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

using namespace pemo::test;

namespace
{
// What the host sees of an instance: every parameter's value, and the band its chunk names.
struct HostView
{
    // Normalised values from 0 to 1 in the order getParameters() lists them. Two views can
    // therefore be compared only between instances that list the same parameters in the same
    // order.
    std::vector<float> values;
    juce::String selectedBand;
    // The defaulted comparison matches floats exactly, so a restored value that differs in its
    // last bit already makes two views unequal.
    bool operator== (const HostView&) const = default;
};

// The values are read from the live parameters, but the band comes from a chunk saved at that
// moment, so every call makes the plug-in write its state. If that chunk gives no XML,
// selectedBand stays empty, which differs from every band text these tests expect.
HostView viewOf (juce::AudioPluginInstance& instance)
{
    HostView view;
    for (auto* parameter : instance.getParameters())
        view.values.push_back (parameter->getValue());
    if (auto xml = xmlOfChunk (pluginChunkOf (instance)))
        view.selectedBand = xml->getStringAttribute ("selectedBand");
    return view;
}

void selectBand (juce::AudioPluginInstance& instance, int band)
{
    // The band is chosen in the editor; a host only ever restores it with a chunk.
    auto xml = xmlOfChunk (pluginChunkOf (instance));
    // An ASSERT leaves only this helper. The caller carries on with the band unchanged, and the
    // test is marked as failed.
    ASSERT_NE (xml, nullptr);
    // Only this attribute changes. The parameter values in the chunk are the instance's own, so
    // loading it back moves nothing but the band.
    xml->setAttribute ("selectedBand", band);
    setPluginChunk (instance, chunkOfXml (*xml));
}

// Non-default values in all three bands and in the global parameters, band 2 selected.
void moveAwayFromDefaults (juce::AudioPluginInstance& instance)
{
    // These are normalised values, as setValueNotifyingHost takes them, unlike the plain values
    // used for the default state further down.
    const std::pair<const char*, float> changes[] = {
        { "skiv_depth_low", 0.9f }, { "skiv_point_y_4_low", 0.25f }, { "sc_split_low", 1.0f },
        { "skiv_rate_mid", 0.3f }, { "skiv_env_mode_mid", 0.0f }, { "sc_sensitivity_mid", 0.1f },
        { "sc_freq_high", 0.6f }, { "skiv_trigger_high", 1.0f }, { "skiv_point_c_31_high", 0.2f },
        { "crossover_high", 0.8f }, { "band_low_active", 1.0f }, { "curve_grid", 1.0f },
    };
    for (const auto& [id, value] : changes)
    {
        auto* parameter = findHostedParameter (instance, id);
        // A misspelt or renamed id stops here with its name instead of leaving a parameter quietly
        // at its default.
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (value);
    }
    // This comes last because selectBand loads back a chunk of the current state, and that chunk
    // has to hold the values set above.
    selectBand (instance, 2);
}

// Reports every parameter that is off its default by name and value, rather than stopping at the
// first. The caller's EXPECT_TRUE then fails as well.
bool holdsDefaults (juce::AudioPluginInstance& instance)
{
    bool all = true;
    for (auto* parameter : instance.getParameters())
        if (std::abs (parameter->getValue() - parameter->getDefaultValue()) > 1e-6f)
        {
            ADD_FAILURE() << parameter->getName (100) << " " << parameter->getValue();
            all = false;
        }
    return all;
}
} // namespace

// Compares the two instances in two ways: by what the host reads from the parameters, and by the
// XML that each one writes.
TEST (HostedState, ChunkRestoresExactlyIntoAnotherInstance)
{
    auto first = createPemoSkiv();
    auto second = createPemoSkiv();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    moveAwayFromDefaults (*first);

    const auto chunk = pluginChunkOf (*first);
    const auto xml = expectCurrentStateChunk (chunk, "2");
    ASSERT_NE (xml, nullptr);

    // The whole host-side state, as a project keeps it.
    juce::MemoryBlock project;
    first->getStateInformation (project);
    second->setStateInformation (project.getData(), (int) project.getSize());

    EXPECT_EQ (viewOf (*second), viewOf (*first));
    const auto restored = xmlOfChunk (pluginChunkOf (*second));
    ASSERT_NE (restored, nullptr);
    // With false the order of attributes counts too, so the second instance has to write the same
    // XML as the first, not just equal values.
    EXPECT_TRUE (restored->isEquivalentTo (xml.get(), false));
    // Two instances that both stayed at their defaults would also compare equal. This value, set
    // by moveAwayFromDefaults, shows that real changes travelled.
    EXPECT_NEAR (findHostedParameter (*second, "skiv_point_c_31_high")->getValue(), 0.2f, 1e-6f);
}

// The instance starts away from its defaults, so a chunk that resets the state is caught as well
// as one that is partly applied. All rows go to the same instance, so a row that changes something
// makes later rows fail too; look at the first failure.
TEST (HostedState, BadChunksChangeNothingAndCrashNothing)
{
    auto plugin = createPemoSkiv();
    ASSERT_NE (plugin, nullptr);
    moveAwayFromDefaults (*plugin);
    const auto before = viewOf (*plugin);

    const auto good = pluginChunkOf (*plugin);
    const auto current = xmlOfChunk (good);
    ASSERT_NE (current, nullptr);
    // Copies the good XML, applies one edit and packs it as a chunk again, so each edited row is
    // well framed and wrong only in its content.
    auto edited = [&] (auto&& edit)
    {
        juce::XmlElement xml (*current);
        edit (xml);
        return chunkOfXml (xml);
    };
    auto wrongMagic = good;
    // An XOR with a non-zero value changes the byte whatever it was.
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x5a;

    const std::pair<const char*, juce::MemoryBlock> rows[] = {
        { "empty", juce::MemoryBlock() },
        { "8 bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "truncated", juce::MemoryBlock (good.getData(), good.getSize() - 40) },
        { "foreign root", edited ([] (juce::XmlElement& x) {
              // The renamed root comes with a changed value. With the old values inside, a chunk
              // accepted by mistake would leave the view as it was and go unnoticed.
              x.setTagName ("OtherPlugState");
              x.getChildByAttribute ("id", "skiv_depth_mid")->setAttribute ("value", 0.0); }) },
        { "unknown id", edited ([] (juce::XmlElement& x) {
              auto* unknown = x.createNewChildElement ("PARAM");
              unknown->setAttribute ("id", "skiv_depth_side");
              unknown->setAttribute ("value", 0.0); }) },
        { "non-numeric value", edited ([] (juce::XmlElement& x) {
              // A lenient number parser turns this text into 0, which would show as a move away
              // from the 0.9 set before.
              x.getChildByAttribute ("id", "skiv_depth_low")->setAttribute ("value", "deep"); }) },
        { "selected band 7", edited ([] (juce::XmlElement& x) { x.setAttribute ("selectedBand", "7"); }) },
        { "selected band x", edited ([] (juce::XmlElement& x) { x.setAttribute ("selectedBand", "x"); }) },
    };
    for (const auto& [name, chunk] : rows)
    {
        setPluginChunk (*plugin, chunk);
        EXPECT_EQ (viewOf (*plugin), before) << name;
    }
    for (const auto& [name, text] : hostileStateTexts())
    {
        // chunkOfText packs the text as a chunk, so these rows test the handling of the text
        // itself and not of the framing.
        setPluginChunk (*plugin, chunkOfText (text));
        EXPECT_EQ (viewOf (*plugin), before) << name;
    }

    // Still a working plug-in.
    plugin->prepareToPlay (48000.0, 256);
    // Two channels of 256 samples, the block size announced to prepareToPlay. Nothing is asserted
    // about the sound; the calls only have to return.
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);
    plugin->releaseResources();
}

// Whether the plug-in takes or refuses the nested text is left open. What counts is that the chunk
// it writes afterwards can be loaded by another instance.
TEST (HostedState, EveryChunkTakenInComesBackOutAsOneItTakes)
{
    const auto text = nestingHiddenByProcessingInstructions (40, R"(<PARAM id="skiv_depth_low" value="0.9"/>)");

    auto plugin = createPemoSkiv();
    auto other = createPemoSkiv();
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (other, nullptr);
    setPluginChunk (*plugin, chunkOfText (text));
    // Moved away first, so that a refused chunk leaves this instance visibly different from the
    // other one.
    moveAwayFromDefaults (*other);
    setPluginChunk (*other, pluginChunkOf (*plugin));
    EXPECT_EQ (viewOf (*other), viewOf (*plugin));
}

TEST (HostedState, NewInstancesStartFromTheUserDefaultState)
{
    const ScopedConfigHome config;
    {
        // Made before any default state is saved in the temporary home, this instance shows the
        // built-in defaults that the later one must differ from.
        auto plugin = createPemoSkiv();
        ASSERT_NE (plugin, nullptr);
        EXPECT_TRUE (holdsDefaults (*plugin));
    }

    // The default state is written the way the settings panel writes it.
    PemoSkivProcessor processor;
    // Plain values in each parameter's own units. convertTo0to1 maps them into the 0 to 1 range
    // before they are set.
    const std::pair<const char*, float> changes[] = {
        { "skiv_depth_low", 0.75f }, { "skiv_rate_mode_mid", 3.0f }, { "sc_freq_high", 800.0f },
    };
    for (const auto& [id, plainValue] : changes)
    {
        auto* parameter = processor.getParameterTree().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }
    processor.setSelectedBand (Band::Low);
    ASSERT_TRUE (processor.saveDefaultState());

    auto plugin = createPemoSkiv();
    ASSERT_NE (plugin, nullptr);
    for (const auto& [id, plainValue] : changes)
    {
        // Both sides are normalised values, so the saving processor itself supplies the expected
        // number.
        const auto* expected = processor.getParameterTree().getParameter (id);
        EXPECT_NEAR (findHostedParameter (*plugin, id)->getValue(), expected->getValue(), 1e-6f) << id;
    }
    EXPECT_EQ (viewOf (*plugin).selectedBand, "0");
}

TEST (HostedState, DamagedOrForeignDefaultStatesAreIgnored)
{
    const ScopedConfigHome config;
    PemoSkivProcessor processor;
    // Puts a non-default value into the file, so that a damaged copy which still loads in part is
    // noticed by holdsDefaults.
    processor.getParameterTree().getParameter ("skiv_depth_mid")->setValueNotifyingHost (0.9f);
    ASSERT_TRUE (processor.saveDefaultState());
    const auto good = SkivSettings::defaultStateFile().loadFileAsString();

    // In order: a text cut 30 characters short, a foreign root name, something that is no XML at
    // all, and an entity defined as itself, which would never finish expanding without a limit.
    const juce::String damaged[] = {
        good.substring (0, good.length() - 30),
        good.replace ("PemoSkivState", "OtherPlugState"),
        "{ \"not\": \"xml\" }",
        R"(<?xml version="1.0"?><!DOCTYPE s [<!ENTITY a "&a;">]><PemoSkivState selectedBand="&a;"/>)",
    };
    std::vector<juce::String> texts (std::begin (damaged), std::end (damaged));
    for (const auto& hostile : hostileStateTexts())
        texts.push_back (hostile.text);
    for (const auto& text : texts)
    {
        // The file is replaced before the instance is made, because the default state is taken up
        // by new instances.
        ASSERT_TRUE (SkivSettings::defaultStateFile().replaceWithText (text));
        auto plugin = createPemoSkiv();
        ASSERT_NE (plugin, nullptr);
        EXPECT_TRUE (holdsDefaults (*plugin)) << text.substring (0, 40);
        EXPECT_EQ (viewOf (*plugin).selectedBand, "1");
    }
}
