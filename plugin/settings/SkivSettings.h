#pragma once

#include "ThemeConfig.h"

#include <juce_core/juce_core.h>

// The per-user settings: one JSON object in "settings.json", shared by every instance in every
// host. Nothing is kept in memory: each read parses the file as it is on disk, each write
// replaces one top-level key of what is on disk and writes the whole file back atomically,
// removing what saves that died left beside it. Getters never fail; a missing or damaged file
// reads as defaults.
class SkivSettings
{
public:
    SkivSettings() = delete;

    // <application data>/"Pemo Synthesizer"/"pemo-skiv". Computing a path creates nothing.
    static juce::File settingsFolder();
    static juce::File settingsFile();
    static juce::File defaultStateFile();
    // Where the preset library keeps its folders and database: the settings folder.
    static juce::File dataFolder();

    // The file's root object, or a new empty object when the file is missing, is no regular
    // file (a pipe, a device), is larger than any settings file (maximumFileBytes), is not JSON
    // or its root is not an object.
    static juce::DynamicObject::Ptr load();
    static constexpr size_t maximumFileBytes = 1 << 20;

    // Replaces one top-level key and writes the file. False when the folder cannot be made or
    // the write fails; the file on disk is then the old one.
    static bool save (const juce::Identifier& key, const juce::var& value);

    static skiv::theme::ThemeConfig getTheme();
    static bool setTheme (const skiv::theme::ThemeConfig& theme);
    // The values in a root that load() gave, for a caller that needs several from one read.
    static skiv::theme::ThemeConfig themeIn (const juce::DynamicObject& settings);
    static int windowWidthIn (const juce::DynamicObject& settings);

    static juce::String getDismissedVersion();
    static bool setDismissedVersion (const juce::String& version);

    static juce::String getPresetAuthor();
    static bool setPresetAuthor (const juce::String& author);

    // 0 when unset or not a number in the int range; the editor applies its own limits.
    static int getWindowWidth();
    static bool setWindowWidth (int width);

    // The "theme" object: colours as hexadecimal ARGB text, "mode" "dark" or "light". Anything
    // missing, unreadable or fully transparent keeps its default.
    static skiv::theme::ThemeConfig parseTheme (const juce::var& value);
    static juce::var buildTheme (const skiv::theme::ThemeConfig& theme);
};
