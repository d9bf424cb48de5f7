// The orders in which the preset UI calls the plug-in's preset host, scenario by scenario, with
// a real library underneath.
#include "HostedPresetActions.h"
#include "PresetCodec.h"
#include "RecordingPresetHost.h"
#include "TemporaryPresetLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace pemo::ui::presets;
using pemo::test::RecordingPresetHost;
using pemo::test::TemporaryPresetLibrary;

namespace
{
// Fields without a parameter, such as the description, keep their defaults. Tags are taken by
// value and moved on, so a braced list at the call site is copied only once.
pemo::db::PresetInfo details (const std::string& name, const std::string& author, std::vector<std::string> tags = {})
{
    pemo::db::PresetInfo info;
    info.name = name;
    info.author = author;
    info.tags = std::move (tags);
    return info;
}

// Replaces whatever the file held. Binary mode keeps line ends as given, and the temporary stream
// closes at the end of the statement, so a load on the next line sees the complete file.
void writeBytes (const std::string& path, const std::string& bytes)
{
    std::ofstream (path, std::ios::binary) << bytes;
}

// One library, host and stored preset per scenario, so neither files nor recorded calls carry over
// to the next. Members are built in the order they are declared: library has to stay above
// existing, whose initialiser calls it.
struct World
{
    TemporaryPresetLibrary library;
    RecordingPresetHost host;
    // The preset that the overwrite, update and load scenarios work on. Its four data bytes are
    // what the log later shows as "applyState(4 bytes)".
    std::string existing = library.addPreset ("Warm Pad", { "pad" }, "Cy", { 9, 8, 7, 6 });
    // Starts as false, so a scenario expected to succeed has to set it.
    bool succeeded = false;
    std::string error;
};
} // namespace

TEST (HostedPresetActions, CallOrdersByScenario)
{
    struct Scenario
    {
        const char* name;
        // Runs the action on the given World and leaves the outcome there, because the calls and
        // the result are both checked after it returns.
        std::function<void (World&)> act;
        // The complete log in order, joined by commas: an extra call, a lacking one or a swapped
        // pair fails the comparison. An empty text means the host was not touched at all.
        const char* calls;
        bool succeeds;
    };
    const Scenario scenarios[] = {
        { "saving a new preset: identity and state, the file, then the author",
          [] (World& w) { w.succeeded = saveHostState (*w.library, w.host, details ("Bright Keys", "Ann"), false).succeeded; },
          "productSlug, pluginVersion, captureState, setDefaultAuthor(Ann)", true },
        { "saving with an empty author still remembers it",
          [] (World& w) { w.succeeded = saveHostState (*w.library, w.host, details ("Bright Keys", ""), false).succeeded; },
          "productSlug, pluginVersion, captureState, setDefaultAuthor()", true },
        { "a save refused for an existing name captures but keeps the author",
          [] (World& w) { w.succeeded = saveHostState (*w.library, w.host, details ("Warm Pad", "Ann"), false).succeeded; },
          "productSlug, pluginVersion, captureState", false },
        { "the confirmed overwrite then succeeds",
          [] (World& w) { w.succeeded = saveHostState (*w.library, w.host, details ("Warm Pad", "Ann"), true).succeeded; },
          "productSlug, pluginVersion, captureState, setDefaultAuthor(Ann)", true },
        { "updating a preset's details captures nothing",
          [] (World& w) { w.succeeded = updatePresetDetails (*w.library, w.host, w.existing, details ("Warm Pad", "Bo"), false).succeeded; },
          "setDefaultAuthor(Bo)", true },
        { "a failed update calls nothing",
          [] (World& w) { w.succeeded = updatePresetDetails (*w.library, w.host, w.existing + ".gone", details ("X", "Bo"), false).succeeded; },
          "", false },
        { "opening the save card asks for the author once",
          [] (World& w) { saveCardPrefill (w.host, std::nullopt); w.succeeded = true; },
          "defaultAuthor", true },
        { "loading applies the state, then names the preset",
          [] (World& w) { w.succeeded = loadIntoHost (*w.library, w.host, w.existing).succeeded; },
          "applyState(4 bytes), presetLoaded(Warm Pad)", true },
        { "a load of a removed file calls nothing",
          [] (World& w) {
              // Deleted directly on disk, not through the library, so the load is given a path
              // that was valid a moment ago.
              std::filesystem::remove (w.existing);
              w.succeeded = loadIntoHost (*w.library, w.host, w.existing).succeeded;
          },
          "", false },
        { "a load of a damaged file calls nothing",
          [] (World& w) {
              // The JSON ends where the value of "data" should begin, so the text cannot be parsed
              // to its end.
              writeBytes (w.existing, "{\"format\": \"pemo-preset\", \"data\": ");
              w.succeeded = loadIntoHost (*w.library, w.host, w.existing).succeeded;
          },
          "", false },
        { "a load of another product's preset calls nothing",
          [] (World& w) {
              // This file is encoded by the real codec and differs from a loadable one in its
              // product. The refusal therefore has to come before applyState, or the host would
              // receive a state that belongs to another plug-in.
              pemo::db::PresetFile other;
              other.product = "pemo-other";
              other.name = "Foreign";
              other.data = { 1 };
              writeBytes (w.existing, pemo::db::PmPresetCodec::encode (other));
              const auto result = loadIntoHost (*w.library, w.host, w.existing);
              w.succeeded = result.succeeded;
              w.error = result.error;
          },
          "", false },
    };

    for (const auto& scenario : scenarios)
    {
        World world;
        // With an empty path the scenarios that expect a failed load would pass for the wrong
        // reason. ASSERT leaves the whole test here, not just this scenario.
        ASSERT_FALSE (world.existing.empty());
        scenario.act (world);
        EXPECT_EQ (world.host.describeCalls(), scenario.calls) << scenario.name;
        EXPECT_EQ (world.succeeded, scenario.succeeds) << scenario.name;
    }
}

TEST (HostedPresetActions, SaveWritesTheHostsIdentityAndState)
{
    World world;
    // Bytes that text handling would spoil: zeros at the start and end, a line feed (10) and a
    // carriage return (13).
    world.host.state = { 0, 255, 10, 13, 0 };
    world.host.version = "2026.11.1";
    const auto saved = saveHostState (*world.library, world.host, details ("Bright Keys", " Ann ", { "keys", "bright" }), false);
    ASSERT_TRUE (saved.succeeded) << saved.error;

    // Read back through the library, so the checks below see what reached the disk and not what
    // the host still holds in memory.
    const auto loaded = world.library->loadPreset (saved.path);
    ASSERT_TRUE (loaded.succeeded) << loaded.error;
    // details() sets neither product nor version, so both values must have come from the host
    // during the save.
    EXPECT_EQ (loaded.file.product, "pemo-skiv");
    EXPECT_EQ (loaded.file.pluginVersion, "2026.11.1");
    EXPECT_EQ (loaded.file.data, world.host.state);
    EXPECT_EQ (loaded.file.tags, (std::vector<std::string> { "keys", "bright" }));
    // The author goes to the host as the card handed it over (the card trims it).
    EXPECT_EQ (world.host.author, " Ann ");

    // An empty state is saved as a preset with empty data, not refused.
    world.host.state.clear();
    // A name not used so far, since overwriting is off and a second "Bright Keys" would be
    // refused.
    const auto empty = saveHostState (*world.library, world.host, details ("Silence", "Ann"), false);
    ASSERT_TRUE (empty.succeeded) << empty.error;
    EXPECT_TRUE (world.library->loadPreset (empty.path).file.data.empty());
}

TEST (HostedPresetActions, LoadHandsOverTheFilesBytesAndStoredName)
{
    World world;
    // The name stored in the file counts, not the file's name on disk.
    const auto moved = world.library.folder + "/presets/renamed on disk.pmskivpreset";
    // From here on world.existing names no file; the failing load at the end of the test relies on
    // that.
    std::filesystem::rename (world.existing, moved);

    const auto result = loadIntoHost (*world.library, world.host, moved);
    ASSERT_TRUE (result.succeeded) << result.error;
    // Stops the test before calls[0] is read from a list that may be empty. The two calls are
    // applyState and then presetLoaded.
    ASSERT_EQ (world.host.calls.size(), 2u);
    EXPECT_EQ (world.host.calls[0].bytes, (std::vector<std::uint8_t> { 9, 8, 7, 6 }));
    EXPECT_EQ (world.host.loadedName, "Warm Pad");

    // A failure carries the library's text for the status line.
    world.host.clearCalls();
    // The log was cleared just before, so an empty list afterwards proves that this load made no
    // calls, whatever the first one recorded.
    const auto missing = loadIntoHost (*world.library, world.host, world.existing);
    EXPECT_FALSE (missing.succeeded);
    EXPECT_FALSE (missing.error.empty());
    EXPECT_TRUE (world.host.calls.empty());
}

TEST (HostedPresetActions, HostKeepingTheDefaultBodiesStillLoadsAndSaves)
{
    TemporaryPresetLibrary library;
    pemo::test::PlainRecordingHost host;
    host.author = "Default Dee";

    const auto saved = saveHostState (*library, host, details ("Plain", "Ann"), false);
    EXPECT_TRUE (saved.succeeded) << saved.error;
    const auto loaded = loadIntoHost (*library, host, saved.path);
    EXPECT_TRUE (loaded.succeeded) << loaded.error;
    // The log spans a whole save and a whole load, yet holds neither setDefaultAuthor nor
    // presetLoaded: both actions succeed with a host that does not record these two.
    EXPECT_EQ (host.describeCalls(), "productSlug, pluginVersion, captureState, applyState(3 bytes)");

    // The author field starts with whatever defaultAuthor returns.
    host.clearCalls();
    EXPECT_EQ (saveCardPrefill (host, std::nullopt).author, "Default Dee");
}

TEST (HostedPresetActions, SaveCardPrefillTakesTheAuthorFromTheHostOnly)
{
    RecordingPresetHost host;
    host.author = "Ann";
    // The row's author differs from the host's on purpose. With equal names the test could not
    // tell which of the two was used.
    pemo::db::PresetRow current;
    current.name = "Warm Pad";
    current.author = "Somebody Else";
    current.description = "soft";
    current.tags = { "pad", "warm" };

    // Name, description and tags are taken from the row; the author alone is replaced by the
    // host's answer.
    const auto info = saveCardPrefill (host, current);
    EXPECT_EQ (info.name, "Warm Pad");
    EXPECT_EQ (info.author, "Ann");
    EXPECT_EQ (info.description, "soft");
    EXPECT_EQ (info.tags, current.tags);
    // A single call also means that opening the card neither captures the state nor stores an
    // author.
    EXPECT_EQ (host.describeCalls(), "defaultAuthor");
}
