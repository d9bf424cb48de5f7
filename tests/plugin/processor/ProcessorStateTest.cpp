// The processor's state roads in-process: chunks, the default state file and the resets.
#include "FileMode.h"
#include "FileSizeLimit.h"
#include "ManyKeys.h"
#include "PemoSkivProcessor.h"
#include "SkivSettings.h"
#include "SpecialFiles.h"
#include "StateChunk.h"
#include "StateVersioning.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

namespace ids = skiv::stateIds;
using pemo::test::chunkOfText;
using pemo::test::chunkOfXml;
using pemo::test::xmlOfChunk;

namespace
{
// XML that does not parse leaves the chunk empty, and the expectation reports it. Without that, a
// typing error in a test's text would look like a chunk the processor had refused.
juce::MemoryBlock chunkOf (const juce::String& xml)
{
    juce::MemoryBlock chunk;
    if (auto element = juce::parseXML (xml))
        chunk = chunkOfXml (*element);
    EXPECT_GT (chunk.getSize(), 0u) << xml;
    return chunk;
}

void load (PemoSkivProcessor& processor, const juce::MemoryBlock& chunk)
{
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

std::unique_ptr<juce::XmlElement> savedXml (PemoSkivProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return xmlOfChunk (chunk);
}

// Reads the plain value, not the normalised one. For an unknown id the failure is recorded and an
// absurd number returned, so the calling test runs on without reading through a null pointer.
float raw (PemoSkivProcessor& processor, const juce::String& id)
{
    auto* value = processor.getParameterTree().getRawParameterValue (id);
    EXPECT_NE (value, nullptr) << id;
    return value != nullptr ? value->load() : -12345.0f;
}

// Goes through the normalised value as a host would. The ASSERT leaves just this helper, so the
// calling test continues after an unknown id.
void setPlain (PemoSkivProcessor& processor, const juce::String& id, float plainValue)
{
    auto* p = processor.getParameterTree().getParameter (id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

// Parameters of another type are left out silently, which is why a test that loops over the result
// has to check its size as well.
std::vector<juce::RangedAudioParameter*> rangedParameters (PemoSkivProcessor& processor)
{
    std::vector<juce::RangedAudioParameter*> result;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            result.push_back (ranged);
    return result;
}

// Every raw value and the selected band: what "nothing changed" compares.
struct Snapshot
{
    std::map<juce::String, float> values;
    int selectedBand = -1;
    // Floats are compared exactly, so two snapshots are equal after a save and load only if the
    // values survive the trip through text without rounding.
    bool operator== (const Snapshot&) const = default;
};

Snapshot snapshotOf (PemoSkivProcessor& processor)
{
    Snapshot snapshot;
    for (auto* p : rangedParameters (processor))
        snapshot.values[p->paramID] = raw (processor, p->paramID);
    snapshot.selectedBand = processor.getSelectedBand();
    return snapshot;
}

// Non-default values in all three bands and in the global parameters, band 2 selected.
void moveAwayFromDefaults (PemoSkivProcessor& processor)
{
    // Plain values, each different from the default of a fresh instance: depth 0.9 against 0.4,
    // the low crossover 180 against 250, the grid at index 6 against 2. A load that resets or
    // skips one of them therefore shows up in a snapshot.
    const std::pair<const char*, float> changes[] = {
        { "skiv_depth_low", 0.9f }, { "skiv_rate_mode_low", 0.0f }, { "skiv_point_y_4_low", 0.25f },
        { "skiv_rate_mid", 0.3f }, { "sc_source_mid", 2.0f }, { "skiv_smooth_mid", 12.0f },
        { "sc_freq_high", 1500.0f }, { "skiv_trigger_high", 1.0f }, { "skiv_point_c_31_high", -0.5f },
        { "crossover_low", 180.0f }, { "band_high_active", 1.0f }, { "curve_grid", 6.0f },
    };
    for (const auto& [id, value] : changes)
        setPlain (processor, id, value);
    processor.setSelectedBand (Band::High);
}

// Each test gets its own temporary config home, made before the test body runs and removed after
// it. Processors read the default state file in their constructor, so without this a state saved
// by the user or by another test would change what "fresh" means.
class ProcessorState : public ::testing::Test
{
protected:
    pemo::test::ScopedConfigHome config;
};
} // namespace

TEST_F (ProcessorState, ChunkRoundTripsEveryValueAndTheBand)
{
    PemoSkivProcessor first;
    moveAwayFromDefaults (first);

    juce::MemoryBlock chunk;
    first.getStateInformation (chunk);
    ASSERT_NE (pemo::test::expectCurrentStateChunk (chunk, "2"), nullptr);

    // Starts from the defaults, so equality with the first processor can come only from the chunk.
    PemoSkivProcessor second;
    load (second, chunk);
    EXPECT_EQ (snapshotOf (second), snapshotOf (first));
    EXPECT_FLOAT_EQ (raw (second, "sc_freq_high"), raw (first, "sc_freq_high"));
}

TEST_F (ProcessorState, OldChunksAreMigratedOnTheWayIn)
{
    PemoSkivProcessor processor;
    // A tree without "stateVersion" and with ids from before the bands had their own side-chain.
    // Each sc_ value without a suffix goes to all three bands, and the single sc_filter becomes
    // two parameters: -0.5 gives a frequency of 20 and a size of about 0.5553.
    load (processor, chunkOf (R"(<PemoSkivState selectedBand="0">
                                   <PARAM id="sc_source" value="1"/><PARAM id="sc_filter" value="-0.5"/>
                                   <PARAM id="sc_sensitivity" value="0.25"/>
                                   <PARAM id="skiv_rate_mode_mid" value="1"/><PARAM id="skiv_rate_mid" value="1"/>
                                   <PARAM id="skiv_rate_mode_high" value="0"/><PARAM id="skiv_rate_high" value="0.5"/>
                                 </PemoSkivState>)"));
    for (const char* suffix : { "_low", "_mid", "_high" })
    {
        const juce::String s (suffix);
        EXPECT_EQ (raw (processor, "sc_source" + s), 1.0f) << suffix;
        EXPECT_NEAR (raw (processor, "sc_freq" + s), 20.0f, 1e-3f) << suffix;
        EXPECT_NEAR (raw (processor, "sc_size" + s), 0.555302f, 1e-5f) << suffix;
        EXPECT_FLOAT_EQ (raw (processor, "sc_sensitivity" + s), 0.25f) << suffix;
    }
    EXPECT_FLOAT_EQ (raw (processor, "skiv_rate_mid"), 1.0f);
    // The high band's rate mode is 0, and its rate of 0.5 comes through as it was.
    EXPECT_FLOAT_EQ (raw (processor, "skiv_rate_high"), 0.5f);
    // The low band had no rate: it took its default, which is not remapped.
    EXPECT_FLOAT_EQ (raw (processor, "skiv_rate_low"), 8.0f / 17.0f);
    EXPECT_EQ (processor.getSelectedBand(), 0);

    const auto saved = savedXml (processor);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("stateVersion"), "2");
    // The migrated tree replaces the old one, so the next save no longer carries the old id.
    EXPECT_EQ (saved->getChildByAttribute ("id", "sc_filter"), nullptr);
}

TEST_F (ProcessorState, NewerTreesAreUsedUnchangedAndSavedAsTheCurrentVersion)
{
    PemoSkivProcessor processor;
    load (processor, chunkOf (R"(<PemoSkivState stateVersion="7" selectedBand="2" futureFlag="yes">
                                   <PARAM id="skiv_rate_mid" value="0"/><PARAM id="future_param" value="3"/>
                                 </PemoSkivState>)"));
    // Zero stays zero: a version above the current one goes through no migration.
    EXPECT_EQ (raw (processor, "skiv_rate_mid"), 0.0f);
    EXPECT_EQ (processor.getSelectedBand(), 2);

    const auto saved = savedXml (processor);
    ASSERT_NE (saved, nullptr);
    // What this version does not know, both the attribute and the extra PARAM, stays in the state
    // tree and is written out again. The version number is not kept: it names the format that was
    // written, not the one that was read.
    EXPECT_EQ (saved->getStringAttribute ("stateVersion"), "2");
    EXPECT_EQ (saved->getStringAttribute ("futureFlag"), "yes");
    EXPECT_NE (saved->getChildByAttribute ("id", "future_param"), nullptr);
}

TEST_F (ProcessorState, ParametersMissingFromATreeTakeTheirDefaults)
{
    PemoSkivProcessor processor;
    // Moved away first, so that a parameter the tree leaves out would show its old value if the
    // load merely skipped it.
    moveAwayFromDefaults (processor);
    PemoSkivProcessor fresh;

    load (processor, chunkOf (R"(<PemoSkivState stateVersion="2"><PARAM id="skiv_depth_mid" value="0.8"/></PemoSkivState>)"));
    EXPECT_FLOAT_EQ (raw (processor, "skiv_depth_mid"), 0.8f);
    EXPECT_EQ (processor.getSelectedBand(), 1);   // no "selectedBand": the mid band

    auto expected = snapshotOf (fresh);
    expected.values["skiv_depth_mid"] = 0.8f;
    EXPECT_EQ (snapshotOf (processor), expected);
}

TEST_F (ProcessorState, SelectedBandIsRestoredOnlyWhenItIsABand)
{
    // The high band is selected before each load, which keeps the outcomes apart: a missing
    // attribute gives 1, an unreadable one leaves 2. An empty attribute counts as unreadable, not
    // as missing, and spaces around a number are accepted.
    const std::pair<const char*, int> rows[] = {
        { R"(selectedBand="0")", 0 }, { R"(selectedBand="2")", 2 }, { R"(selectedBand=" 1 ")", 1 },
        { "", 1 },
        // Unreadable: the band shown before stays.
        { R"(selectedBand="7")", 2 }, { R"(selectedBand="x")", 2 }, { R"(selectedBand="-1")", 2 },
        { R"(selectedBand="1.5")", 2 }, { R"(selectedBand="")", 2 },
    };
    for (const auto& [attribute, expected] : rows)
    {
        PemoSkivProcessor processor;
        processor.setSelectedBand (Band::High);
        load (processor, chunkOf (juce::String ("<PemoSkivState stateVersion=\"2\" ") + attribute + "/>"));
        EXPECT_EQ (processor.getSelectedBand(), expected) << attribute;
    }
}

TEST_F (ProcessorState, BadChunksChangeNothing)
{
    PemoSkivProcessor processor;
    moveAwayFromDefaults (processor);
    const auto before = snapshotOf (processor);

    juce::MemoryBlock good;
    processor.getStateInformation (good);
    const auto current = xmlOfChunk (good);
    ASSERT_NE (current, nullptr);

    // Works on a copy of the current state, so an edit in one row does not reach the next.
    auto edited = [&] (auto&& edit)
    {
        auto xml = std::make_unique<juce::XmlElement> (*current);
        edit (*xml);
        return chunkOfXml (*xml);
    };
    // Overwrites the first four bytes of a copy, stored little-endian on every platform, and
    // leaves the rest of the chunk valid, so the magic number alone is the reason to refuse it.
    auto withMagic = [&] (juce::uint32 magic)
    {
        auto block = good;
        static_cast<juce::uint32*> (block.getData())[0] = juce::ByteOrder::swapIfBigEndian (magic);
        return block;
    };

    // Most rows are the processor's own state with one thing spoilt. The two rows with a wrong
    // root also set a depth of 0.1, because a load that ignored the root's name would otherwise
    // restore the same values and go unnoticed. The four parameters spoilt in the non-numeric row
    // all hold non-default values, so falling back to a default would be noticed too.
    const std::pair<const char*, juce::MemoryBlock> rows[] = {
        { "empty", juce::MemoryBlock() },
        { "8 bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", withMagic (0x12345678) },
        { "truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "foreign root", edited ([] (juce::XmlElement& x) {
              x.setTagName ("OtherPlugState");
              x.getChildByAttribute ("id", "skiv_depth_low")->setAttribute ("value", 0.1); }) },
        { "root of another case", edited ([] (juce::XmlElement& x) {
              x.setTagName ("pemoskivstate");
              x.getChildByAttribute ("id", "skiv_depth_low")->setAttribute ("value", 0.1); }) },
        { "unknown id", edited ([] (juce::XmlElement& x) {
              auto* unknown = x.createNewChildElement ("PARAM");
              unknown->setAttribute ("id", "no_such_param");
              unknown->setAttribute ("value", "0.1"); }) },
        { "non-numeric value", edited ([] (juce::XmlElement& x) {
              x.getChildByAttribute ("id", "skiv_depth_low")->setAttribute ("value", "loud");
              x.getChildByAttribute ("id", "crossover_low")->setAttribute ("value", "nan");
              x.getChildByAttribute ("id", "skiv_rate_mid")->setAttribute ("value", "0.3x");
              x.getChildByAttribute ("id", "sc_freq_high")->removeAttribute ("value"); }) },
        { "selected band 7", edited ([] (juce::XmlElement& x) { x.setAttribute ("selectedBand", "7"); }) },
        { "selected band x", edited ([] (juce::XmlElement& x) { x.setAttribute ("selectedBand", "x"); }) },
    };
    for (const auto& [name, chunk] : rows)
    {
        // One processor takes all rows in turn. Each must leave it as it was, so the same snapshot
        // serves for the whole loop.
        load (processor, chunk);
        EXPECT_EQ (snapshotOf (processor), before) << name;
    }
    // A null pointer and a negative size have to be turned down before the data is looked at; the
    // second call passes a valid chunk, so its size is the only thing wrong.
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (good.getData(), -5);
    EXPECT_EQ (snapshotOf (processor), before);
    // Taking in a foreign tree would also change the type of the state, which the snapshots do not
    // cover.
    EXPECT_EQ (processor.getParameterTree().state.getType().toString(), "PemoSkivState");
}

TEST_F (ProcessorState, HostileTextsCrashOrHangNoRoadIn)
{
    PemoSkivProcessor fresh;
    // Two references are needed: a running processor must keep its changed values, while a new
    // instance that meets the same text in its default file must come up with the defaults.
    const auto defaults = snapshotOf (fresh);
    PemoSkivProcessor processor;
    moveAwayFromDefaults (processor);
    const auto before = snapshotOf (processor);
    // A new config home has no settings folder yet, and replaceWithText does not make one.
    ASSERT_TRUE (SkivSettings::defaultStateFile().getParentDirectory().createDirectory().wasOk());

    for (const auto& [name, text] : pemo::test::hostileStateTexts())
    {
        // Neither the host's call nor a preset's load holds its thread for long, however long the text.
        const auto chunk = chunkOfText (text);
        // The chunk is built outside the measured call, so the limit of 200 ms covers the two
        // loads together and not the making of the text.
        const auto milliseconds = pemo::test::threadMilliseconds ([&]
        {
            load (processor, chunk);
            processor.getPresetHost().applyState (chunk.getData(), chunk.getSize());
        });
        EXPECT_LT (milliseconds, 200.0) << name;
        EXPECT_EQ (snapshotOf (processor), before) << name;

        // As the default state, every new instance reads it in its constructor.
        ASSERT_TRUE (SkivSettings::defaultStateFile().replaceWithText (text));
        PemoSkivProcessor started;
        EXPECT_EQ (snapshotOf (started), defaults) << name;
        EXPECT_FALSE (processor.loadDefaultStateFile()) << name;
        EXPECT_EQ (snapshotOf (processor), before) << name;
    }
}

TEST_F (ProcessorState, EveryChunkTakenInComesBackOutAsOneItTakes)
{
    // Whether a text is taken in or refused does not matter here; what the processor saves
    // afterwards has to be readable. The third text shows the difficulty: it has 4002 elements
    // when read, but the 331 parameters it lacks would bring the saved state to 4333.
    const juce::String texts[] = {
        pemo::test::nestingHiddenByProcessingInstructions (40, R"(<PARAM id="skiv_depth_low" value="0.9"/>)"),
        // Exactly as deep as allowed: the root and 31 levels below it.
        "<PemoSkivState>" + juce::String::repeatedString ("<a>", 31) + juce::String::repeatedString ("</a>", 31)
            + R"(<PARAM id="skiv_depth_low" value="0.8"/></PemoSkivState>)",
        // Within what the reader takes, but not once the missing parameters and the state's
        // properties are added: such a state is not taken in at all.
        "<PemoSkivState>" + juce::String::repeatedString ("<a/>", 4000)
            + R"(<PARAM id="skiv_depth_low" value="0.7"/></PemoSkivState>)",
        [] {
            // The names n0 to n251, PemoSkivState, PARAM, id and value make 256 different names in
            // the text, before the state's own "stateVersion" and "selectedBand" are added.
            juce::String junk;
            for (int i = 0; i < 252; ++i)
                junk << "<n" << i << "/>";
            return "<PemoSkivState>" + junk + R"(<PARAM id="skiv_depth_low" value="0.6"/></PemoSkivState>)";
        }(),
    };
    for (const auto& text : texts)
    {
        PemoSkivProcessor processor;
        load (processor, chunkOfText (text));
        juce::MemoryBlock own;
        processor.getStateInformation (own);

        PemoSkivProcessor other;
        // Moved away from the defaults, so a refused chunk cannot pass: even if the first
        // processor turned the text down, its saved defaults must replace these values.
        moveAwayFromDefaults (other);
        load (other, own);
        EXPECT_EQ (snapshotOf (other), snapshotOf (processor)) << text.substring (0, 60);
    }
}

TEST_F (ProcessorState, ResetReallyResetsAndTellsTheHost)
{
    // Counts notifications for each parameter index. An index that was never reported reads as 0
    // through the map's operator[], which the check for exactly 1 then catches.
    struct ChangeCounter : juce::AudioProcessorListener
    {
        std::map<int, int> changes;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[index]; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    PemoSkivProcessor fresh;
    PemoSkivProcessor processor;
    // Every parameter away from its default.
    for (auto* p : rangedParameters (processor))
        p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
    processor.setSelectedBand (Band::Low);
    for (auto* p : rangedParameters (processor))
        ASSERT_NE (raw (processor, p->paramID), raw (fresh, p->paramID)) << p->paramID;

    ChangeCounter counter;
    // Added after the values were moved, so the changes counted come from the reset alone, and
    // removed before the counter goes out of scope.
    processor.addListener (&counter);
    processor.resetToFactoryState();
    processor.removeListener (&counter);

    const auto parameters = rangedParameters (processor);
    // Guards the loop below: a parameter that the helper had dropped would otherwise go unchecked.
    ASSERT_EQ (parameters.size(), 332u);
    for (auto* p : parameters)
    {
        // Allows for rounding between plain and normalised values, in proportion to large ones:
        // for a crossover of 2500 the tolerance is 0.0025.
        EXPECT_NEAR (raw (processor, p->paramID), raw (fresh, p->paramID), 1e-6f * std::max (1.0f, std::abs (raw (fresh, p->paramID)))) << p->paramID;
        EXPECT_NEAR (p->getValue(), p->getDefaultValue(), 1e-6f) << p->paramID;
        // Each parameter is to be reported once: none would leave the host with the old value, two
        // would mean that the reset sets it twice.
        EXPECT_EQ (counter.changes[p->getParameterIndex()], 1) << p->paramID;
    }
    EXPECT_EQ (processor.getSelectedBand(), 1);

    // The saved state carries the defaults as well.
    juce::MemoryBlock resetChunk;
    processor.getStateInformation (resetChunk);
    PemoSkivProcessor reloaded;
    moveAwayFromDefaults (reloaded);
    load (reloaded, resetChunk);
    // Exact this time, unlike the comparison of live values above: the saved state must give back
    // the very defaults of a fresh instance.
    EXPECT_EQ (snapshotOf (reloaded), snapshotOf (fresh));
}

TEST_F (ProcessorState, EveryLoadClearsTheUndoHistory)
{
    PemoSkivProcessor processor;
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    // The load of the default state below needs a file to read.
    ASSERT_TRUE (processor.saveDefaultState());

    const std::pair<const char*, std::function<void()>> loads[] = {
        { "chunk", [&] { load (processor, chunk); } },
        { "default state", [&] { EXPECT_TRUE (processor.loadDefaultStateFile()); } },
        { "factory reset", [&] { processor.resetToFactoryState(); } },
        { "initialise", [&] { processor.initializeState(); } },
    };
    for (const auto& [name, run] : loads)
    {
        processor.getUndoManager().beginNewTransaction();
        // A random value, because setProperty records nothing to undo when the property already
        // has the value it is given. The check that undo is possible makes sure there is a history
        // to clear.
        processor.getParameterTree().state.setProperty ("marker", juce::Random::getSystemRandom().nextInt(), &processor.getUndoManager());
        ASSERT_TRUE (processor.getUndoManager().canUndo()) << name;
        run();
        EXPECT_FALSE (processor.getUndoManager().canUndo()) << name;
    }
}

TEST_F (ProcessorState, DefaultStateFileIsWrittenAndPickedUpByNewInstances)
{
    PemoSkivProcessor first;
    EXPECT_FALSE (first.hasDefaultState());
    moveAwayFromDefaults (first);
    ASSERT_TRUE (first.saveDefaultState());
    EXPECT_TRUE (first.hasDefaultState());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (SkivSettings::defaultStateFile().loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text.substring (0, 60);
    // With the CR LF pairs taken out no LF may remain, so the line ends are not mixed.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_TRUE (text.contains ("\r\n  <PARAM id="));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PemoSkivState");
    EXPECT_EQ (xml->getStringAttribute ("stateVersion"), "2");
    // Each parameter is written, also those still at their default.
    EXPECT_EQ (xml->getNumChildElements(), 332);
    // The state file is the only entry in its folder: the save leaves no temporary file behind.
    EXPECT_EQ (SkivSettings::defaultStateFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    PemoSkivProcessor second;
    EXPECT_EQ (snapshotOf (second), snapshotOf (first));

    // Initialise goes back to the user default, not to the factory.
    setPlain (second, "skiv_depth_mid", 0.05f);
    second.initializeState();
    EXPECT_EQ (snapshotOf (second), snapshotOf (first));

    EXPECT_TRUE (second.deleteDefaultState());
    EXPECT_FALSE (second.hasDefaultState());
    // Deleting what is not there succeeds too: the result says that no default state is left, not
    // that a file was removed.
    EXPECT_TRUE (second.deleteDefaultState());
    EXPECT_FALSE (second.loadDefaultStateFile());

    PemoSkivProcessor fresh;
    // With the user's file gone, initialising leads to the factory state.
    second.initializeState();
    EXPECT_EQ (snapshotOf (second), snapshotOf (fresh));
}

TEST_F (ProcessorState, DamagedDefaultStateFilesAreIgnored)
{
    PemoSkivProcessor reference;
    const auto defaults = snapshotOf (reference);
    moveAwayFromDefaults (reference);
    ASSERT_TRUE (reference.saveDefaultState());
    const auto good = SkivSettings::defaultStateFile().loadFileAsString();

    // Among these are the start of a good file, a good state under a foreign root, an entity that
    // expands to itself, and elements nested 100000 deep, which would exhaust the stack of a
    // parser that recurses without a limit.
    const juce::String damaged[] = {
        "",
        "garbage \x01\x02",
        good.substring (0, good.length() / 2),
        good.replace ("<PemoSkivState", "<OtherPlugState").replace ("</PemoSkivState>", "</OtherPlugState>"),
        R"(<?xml version="1.0"?><!DOCTYPE s [<!ENTITY a "&a;">]><PemoSkivState selectedBand="&a;"/>)",
        "<PemoSkivState>" + juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000) + "</PemoSkivState>",
    };
    for (const auto& text : damaged)
    {
        ASSERT_TRUE (SkivSettings::defaultStateFile().replaceWithText (text));
        PemoSkivProcessor processor;
        EXPECT_EQ (snapshotOf (processor), defaults) << text.substring (0, 40);
        EXPECT_FALSE (processor.loadDefaultStateFile());
        // Answers whether the file exists, not whether it can be read, so it is true even where
        // the load fails.
        EXPECT_TRUE (processor.hasDefaultState());

        // Initialise falls back to the factory state.
        moveAwayFromDefaults (processor);
        processor.initializeState();
        EXPECT_EQ (snapshotOf (processor), defaults);
    }

    // A folder of that name is no default state.
    ASSERT_TRUE (SkivSettings::defaultStateFile().deleteFile());
    ASSERT_TRUE (SkivSettings::defaultStateFile().createDirectory().wasOk());
    PemoSkivProcessor processor;
    EXPECT_FALSE (processor.hasDefaultState());
    EXPECT_FALSE (processor.loadDefaultStateFile());
    // Reports success because there is no state file to delete; the folder itself has to stay, as
    // the next line checks.
    EXPECT_TRUE (processor.deleteDefaultState());
    EXPECT_TRUE (SkivSettings::defaultStateFile().isDirectory());
    // A folder in the file's place makes the save fail, and the caller is told.
    EXPECT_FALSE (processor.saveDefaultState());
}

TEST_F (ProcessorState, DefaultStatesThatAreNoPlainFileOrTooLargeAreNotRead)
{
    PemoSkivProcessor reference;
    const auto defaults = snapshotOf (reference);
    // The good state differs from the defaults, so an instance that did read the oversized file
    // would be noticed.
    moveAwayFromDefaults (reference);
    ASSERT_TRUE (reference.saveDefaultState());
    const auto good = SkivSettings::defaultStateFile().loadFileAsString();
    const auto path = SkivSettings::defaultStateFile().getFullPathName().toStdString();

    struct Case
    {
        const char* label;
        std::function<bool()> make; // false where the platform cannot make such a file
    };
    const Case cases[] = {
        // No writer ever opens the pipe: a read that waited for one would hang every new instance.
        { "a named pipe", [&] { return pemo::test::makePipe (path); } },
        { "a link to /dev/zero", [&] { return pemo::test::makeLink ("/dev/zero", path); } },
        // A good state after more than 1 MiB of comment.
        { "too large", [&] { return SkivSettings::defaultStateFile().replaceWithText ("<!--" + juce::String::repeatedString (" ", 1 << 20) + "-->" + good); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Frees the path for the next case; in the first round it removes the state saved above.
        SkivSettings::defaultStateFile().deleteFile();
        if (! c.make())
        {
            // Pipes and links may be impossible on a platform and are then passed over. The
            // oversized file takes no more than an ordinary write, so failing to make it is an
            // error.
            EXPECT_STRNE (c.label, "too large");
            continue;
        }
        PemoSkivProcessor processor;
        EXPECT_EQ (snapshotOf (processor), defaults);
        EXPECT_FALSE (processor.loadDefaultStateFile());
    }
}

TEST_F (ProcessorState, ASaveOfTheDefaultStateRemovesWhatDeadSavesLeft)
{
    PemoSkivProcessor processor;
    const auto folder = SkivSettings::settingsFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // Both carry the name a save gives its temporary file and hold a state cut off at the start.
    // Their age is the one difference that decides which of them is removed.
    const auto dead = folder.getChildFile (".default-state.xml.tmp-Ab12Cd");
    const auto recent = folder.getChildFile (".default-state.xml.tmp-Xy34Zw");
    ASSERT_TRUE (dead.replaceWithText ("<PemoSkivState"));
    ASSERT_TRUE (recent.replaceWithText ("<PemoSkivState"));
    // No save takes an hour; one begun a moment ago may still be going on in another instance.
    ASSERT_TRUE (dead.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2)));

    ASSERT_TRUE (processor.saveDefaultState());
    EXPECT_FALSE (dead.exists());
    EXPECT_TRUE (recent.exists());
    EXPECT_TRUE (SkivSettings::defaultStateFile().existsAsFile());
}

TEST_F (ProcessorState, HandEditedDefaultStatesMayHoldComments)
{
    PemoSkivProcessor reference;
    moveAwayFromDefaults (reference);
    ASSERT_TRUE (reference.saveDefaultState());
    const auto saved = SkivSettings::defaultStateFile().loadFileAsString();
    // Makes sure that the second replacement below finds its text; otherwise the comment inside
    // the root would be missing and the test would check less than it seems to.
    ASSERT_TRUE (saved.contains ("<PARAM id=\"skiv_depth_low\""));

    // Puts a comment in each of three places: before the root, between its children and after its
    // end. The first pattern does not match the closing tag, which starts with "</".
    const auto commented = saved.replace ("<PemoSkivState", "<!-- my start-up state -->\r\n<PemoSkivState")
                               .replace ("<PARAM id=\"skiv_depth_low\"", "<!-- deeper lows -->\r\n  <PARAM id=\"skiv_depth_low\"")
                         + "<!-- the end -->\r\n";
    ASSERT_TRUE (SkivSettings::defaultStateFile().replaceWithText (commented));
    PemoSkivProcessor processor;
    EXPECT_EQ (snapshotOf (processor), snapshotOf (reference));
}

TEST_F (ProcessorState, TheDefaultStateFileKeepsItsModeAndANewOneFollowsTheUmask)
{
    if (! pemo::test::filesHavePosixModes)
        GTEST_SKIP() << "no POSIX modes: ReplaceFileW keeps the replaced file's access control list";
    PemoSkivProcessor processor;
    const auto path = SkivSettings::defaultStateFile().getFullPathName().toStdString();
    {
        // The mask is put back at the end of this block, before the second save, so the mode found
        // after that save is not a result of it.
        const pemo::test::ScopedUmask mask (077);
        ASSERT_TRUE (processor.saveDefaultState());
    }
    // A new file starts from 0666, and the mask 077 takes away all rights of group and others,
    // which leaves 0600.
    EXPECT_EQ (pemo::test::permissionsOf (path), 0600);

    // A mode that the save has to carry over from the old file: 0640 is neither the 0600 from
    // before nor the 0644 that the common mask 022 would give a new file.
    ASSERT_EQ (::chmod (path.c_str(), 0640), 0);
    ASSERT_TRUE (processor.saveDefaultState());
    EXPECT_EQ (pemo::test::permissionsOf (path), 0640);
}

TEST_F (ProcessorState, AFailedDefaultStateSaveKeepsTheOldFile)
{
    PemoSkivProcessor processor;
    ASSERT_TRUE (processor.saveDefaultState());
    const auto old = SkivSettings::defaultStateFile().loadFileAsString();

    // The state has to differ from the saved one, or a save that went through would leave the same
    // text and the comparison below could not tell.
    moveAwayFromDefaults (processor);
    if (pemo::test::ScopedFileSizeLimit::active())
    {
        // The text of 332 parameters is far longer than 1024 bytes, so the write breaks off part
        // of the way.
        const pemo::test::ScopedFileSizeLimit full (1024);
        EXPECT_FALSE (processor.saveDefaultState());
    }
    // Read before the second config home is set up below, since from then on defaultStateFile()
    // points into that one. The count of 1 shows that the broken-off save took its temporary file
    // away again.
    EXPECT_EQ (SkivSettings::defaultStateFile().loadFileAsString(), old);
    EXPECT_EQ (SkivSettings::defaultStateFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // No folder can be made where a file stands: nothing is written.
    pemo::test::ScopedConfigHome blocked;
    ASSERT_TRUE (SkivSettings::settingsFolder().getParentDirectory().replaceWithText ("in the way"));
    EXPECT_FALSE (processor.saveDefaultState());
    EXPECT_FALSE (processor.hasDefaultState());
}
