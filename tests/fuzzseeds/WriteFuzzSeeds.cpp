// Writes the files the plug-in itself writes, through its own code, as the starting corpora of
// the fuzz targets: preset files saved through the library with a processor's real state,
// curve files of the factory shapes and a hand-named curve, the settings after each setter,
// and the user default state. Run by scripts/fuzz with the corpus folder:
//     pemo_fuzz_seeds <corpus folder>
// which gets fuzz_preset_file/, fuzz_json_files/ and fuzz_state_text/ filled. Works in a
// temporary home of its own, which it removes.
#include "CurveFile.h"
#include "FactoryShapes.h"
#include "JuceFileSystem.h"
#include "PemoSkivProcessor.h"
#include "PresetLibrary.h"
#include "SkivSettings.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
// Shared by all the corpora: it numbers the copies, so curves and settings can go into one folder
// without clashing, and it decides the exit code.
int copied = 0;

void copyInto (const fs::path& corpus, const fs::path& file)
{
    fs::create_directories (corpus);
    // The first copy is written-1. Overwriting lets a second run fill the same corpus folder
    // again.
    fs::copy_file (file, corpus / ("written-" + std::to_string (++copied)), fs::copy_options::overwrite_existing);
}

void setPlain (PemoSkivProcessor& processor, const char* id, float value)
{
    // The value is in the parameter's own units and is converted to the 0 to 1 range that hosts
    // use. An id the processor does not have changes nothing.
    if (auto* parameter = processor.getParameterTree().getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

pemo::db::Bytes stateOf (PemoSkivProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    const auto* bytes = static_cast<const std::uint8_t*> (chunk.getData());
    // The bytes are copied out here, because the chunk ends with this function.
    return { bytes, bytes + chunk.getSize() };
}

void writePresets (PemoSkivProcessor& processor, const fs::path& home, const fs::path& corpus)
{
    pemo::ui::presets::JuceFileSystem files;
    pemo::db::LibraryConfig config;
    config.product = "pemo-skiv";
    config.pluginVersion = "2026.10.120";
    config.dbPath = (home / "pemo.db").string();
    config.userFolder = (home / "presets").string();
    config.extensions = { ".pmskivpreset" };
    pemo::db::PresetLibrary library (config, files);
    // Without a library there are no preset seeds, but main still goes on to the curves and the
    // settings.
    if (! library.open())
        return;

    const auto save = [&] (pemo::db::PresetFile preset)
    {
        const auto saved = library.saveUserPreset (preset, true);
        // The copy is taken from the path the library reports, since a name with a slash in it,
        // such as the second preset's, cannot be a file name as it stands.
        if (saved.succeeded)
            copyInto (corpus, saved.path);
    };

    pemo::db::PresetFile preset;
    preset.name = "Init";
    preset.data = stateOf (processor);
    save (preset);

    // These changes stay in the processor, so they are also in the default state that main saves
    // later.
    setPlain (processor, "skiv_depth_low", 0.9f);
    setPlain (processor, "skiv_rate_mode_mid", 0.0f);
    setPlain (processor, "crossover_low", 180.0f);
    setPlain (processor, "band_high_active", 1.0f);
    preset.name = "Deep \"Pump\" / 2";
    preset.author = "Jo\xc3\xa9l";
    preset.description = "Line one\nline two\t\xe2\x80\x94 and a \\ backslash";
    // The last tag is split in two literals because a hex escape takes every hex digit that
    // follows: unsplit, the "be" of "ber" would become part of it.
    preset.tags = { "Bass", "Pump", "\xc3\x9c" "ber" };
    preset.data = stateOf (processor);
    save (preset);

    // Author, description and state carry over from the preset above; only the name and the tags
    // change.
    preset.name = "Many tags";
    preset.tags.clear();
    for (int i = 0; i < 40; ++i)
        preset.tags.push_back ("tag " + std::to_string (i));
    save (preset);

    // Resetting drops all that was carried over, so this preset is saved with a name and no state
    // bytes.
    preset = {};
    preset.name = "Empty state";
    save (preset);
}

void writeCurves (const fs::path& home, const fs::path& corpus)
{
    juce::String error;
    for (const auto& category : skiv::factoryShapes())
        for (const auto& shape : category.shapes)
        {
            const auto file = juce::File ((home / "curves" / (std::string (shape.name) + ".pmskiv")).string());
            if (CurveFile::save (shape.points, shape.name, file, error))
                copyInto (corpus, file.getFullPathName().toStdString());
        }

    // The file has a plain name, while the curve's name inside it holds quotes and a character
    // beyond ASCII.
    const auto file = juce::File ((home / "curves" / "mine.pmskiv").string());
    if (CurveFile::save ({ { 0.0f, 1.0f, -0.5f }, { 0.25f, 0.0f, 0.5f }, { 0.5f, 0.2f, 0.0f } },
                         juce::String::fromUTF8 ("M\xc3\xaft \"curve\""), file, error))
        copyInto (corpus, file.getFullPathName().toStdString());
}

void writeSettings (const fs::path& corpus)
{
    const auto file = SkivSettings::settingsFile().getFullPathName().toStdString();
    // The setter runs as the argument, before the body, so each copy shows the one settings file
    // as that setter left it. A setter that reports failure adds no seed.
    const auto keep = [&] (bool saved)
    {
        if (saved)
            copyInto (corpus, file);
    };
    keep (SkivSettings::setWindowWidth (1200));
    keep (SkivSettings::setTheme ({ 0xFF102030, 0x0F405060, 0xFFFFFFFF, false }));
    keep (SkivSettings::setDismissedVersion ("2027.01.3"));
    keep (SkivSettings::setPresetAuthor (juce::String::fromUTF8 ("Jo\xc3\xa9l \"J\" \\ B")));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const fs::path corpus = argv[1];

    auto base = (fs::temp_directory_path() / "pemo-seeds-XXXXXX").string();
    // mkdtemp writes the final name over the six X's in place, so base holds the real path from
    // here on.
    if (mkdtemp (base.data()) == nullptr)
        return 1;
    const fs::path home = base;
    // Set before the processor exists, so that whatever it and the settings look up through these
    // variables leads into the temporary home.
    setenv ("HOME", base.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv ("PEMO_SKIV_UPDATE_CHECK", "off", 1);

    {
        // Declared first and so destroyed last: JUCE outlives the processor. The block closes both
        // before the home is removed.
        const juce::ScopedJuceInitialiser_GUI juce;
        PemoSkivProcessor processor;
        writePresets (processor, home, corpus / "fuzz_preset_file");
        writeCurves (home, corpus / "fuzz_json_files");
        writeSettings (corpus / "fuzz_json_files");
        if (processor.saveDefaultState())
            copyInto (corpus / "fuzz_state_text", SkivSettings::defaultStateFile().getFullPathName().toStdString());
    }

    fs::remove_all (home);
    std::printf ("fuzz seeds: %d files the plug-in wrote\n", copied);
    // A run that copied nothing ends with 1, so a calling script can tell it from one that filled
    // a corpus.
    return copied > 0 ? 0 : 1;
}
