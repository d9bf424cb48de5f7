#include "SkivSettings.h"

#include "ApplicationDataFolder.h"
#include "AtomicFile.h"
#include "JsonText.h"

#include <cmath>
#include <exception>
#include <limits>
#include <mutex>

namespace
{
const juce::Identifier themeKey { "theme" };
const juce::Identifier updateKey { "update" };
const juce::Identifier presetsKey { "presets" };
const juce::Identifier windowKey { "window" };

// Instances in one process share the lock file, and closing any descriptor of it drops the
// process's lock: one writer per process at a time, then the lock between processes.
std::mutex& processWriteMutex()
{
    static std::mutex mutex;
    return mutex;
}

juce::String interProcessLockName()
{
    return "pemo-skiv-settings-" + juce::String::toHexString (SkivSettings::settingsFile().getFullPathName().hashCode64());
}

juce::String memberText (const juce::Identifier& key, const juce::Identifier& name)
{
    // Nothing but an object has members: anything else gives the default.
    const auto value = SkivSettings::load()->getProperty (key).getProperty (name, {});
    return value.isString() || value.isInt() || value.isInt64() || value.isDouble() ? value.toString() : juce::String();
}

bool saveSingleMember (const juce::Identifier& key, const juce::Identifier& name, const juce::var& value)
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty (name, value);
    return SkivSettings::save (key, object.get());
}

// Hexadecimal digits in order, anything else skipped; the last eight make the ARGB value.
juce::uint32 readColourDigits (const juce::String& text)
{
    juce::uint32 value = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());
        if (digit >= 0)
            value = (value << 4) | (juce::uint32) digit;
    }
    return value;
}

void readColour (const juce::var& theme, const char* name, juce::uint32& colour)
{
    const auto value = theme.getProperty (name, {});
    if (! value.isString())
        return;

    const auto text = value.toString().trim();
    if (text.isEmpty())
        return;

    const auto argb = readColourDigits (text);
    if ((argb >> 24) != 0)
        colour = argb;
}
} // namespace

juce::File SkivSettings::settingsFolder()
{
    return skiv::userApplicationDataFolder().getChildFile ("Pemo Synthesizer").getChildFile ("pemo-skiv");
}

juce::File SkivSettings::settingsFile() { return settingsFolder().getChildFile ("settings.json"); }
juce::File SkivSettings::defaultStateFile() { return settingsFolder().getChildFile ("default-state.xml"); }
juce::File SkivSettings::dataFolder() { return settingsFolder(); }

juce::DynamicObject::Ptr SkivSettings::load()
{
    // A file of any other kind or size reads as a damaged one: defaults. Nothing thrown by the
    // reading leaves for the host (the editor reads the settings as it opens).
    try
    {
        if (const auto text = skiv::readTextFile (settingsFile(), maximumFileBytes))
        {
            const auto root = skiv::parseJsonObject (*text);
            if (auto* object = root.getDynamicObject())
                return object;
        }
    }
    catch (const std::exception&)
    {
    }
    return new juce::DynamicObject();
}

bool SkivSettings::save (const juce::Identifier& key, const juce::var& value)
{
    const std::lock_guard<std::mutex> inProcess (processWriteMutex());
    juce::InterProcessLock betweenProcesses (interProcessLockName());
    if (! betweenProcesses.enter (5000))
        return false;

    // Every writer holds this lock: a temporary beside the file is what a writer that died
    // half way left.
    skiv::removeLeftTemporaries (settingsFile(), 0);

    auto root = load();
    root->setProperty (key, value);

    const bool written = settingsFolder().createDirectory().wasOk()
                      && skiv::replaceFileAtomically (settingsFile(), juce::JSON::toString (root.get(), false, 15));
    betweenProcesses.exit();
    return written;
}

skiv::theme::ThemeConfig SkivSettings::getTheme()
{
    return themeIn (*load());
}

skiv::theme::ThemeConfig SkivSettings::themeIn (const juce::DynamicObject& settings)
{
    return parseTheme (settings.getProperty (themeKey));
}

bool SkivSettings::setTheme (const skiv::theme::ThemeConfig& theme)
{
    return save (themeKey, buildTheme (theme));
}

juce::String SkivSettings::getDismissedVersion() { return memberText (updateKey, "dismissedVersion"); }
bool SkivSettings::setDismissedVersion (const juce::String& version) { return saveSingleMember (updateKey, "dismissedVersion", version); }

juce::String SkivSettings::getPresetAuthor() { return memberText (presetsKey, "author"); }
bool SkivSettings::setPresetAuthor (const juce::String& author) { return saveSingleMember (presetsKey, "author", author); }

int SkivSettings::getWindowWidth()
{
    return windowWidthIn (*load());
}

int SkivSettings::windowWidthIn (const juce::DynamicObject& settings)
{
    const auto width = settings.getProperty (windowKey).getProperty ("width", {});
    if (! (width.isInt() || width.isInt64() || width.isDouble()))
        return 0;

    // Checked as a double: converting an out-of-range double to int is undefined.
    const auto value = static_cast<double> (width);
    if (! std::isfinite (value)
        || value < static_cast<double> (std::numeric_limits<int>::min())
        || value > static_cast<double> (std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int> (value);
}

bool SkivSettings::setWindowWidth (int width) { return saveSingleMember (windowKey, "width", width); }

skiv::theme::ThemeConfig SkivSettings::parseTheme (const juce::var& value)
{
    skiv::theme::ThemeConfig theme;
    if (! value.isObject())
        return theme;

    readColour (value, "low", theme.low);
    readColour (value, "mid", theme.mid);
    readColour (value, "high", theme.high);

    const auto mode = value.getProperty ("mode", {}).toString().trim().toLowerCase();
    if (mode == "light")
        theme.dark = false;
    else if (mode == "dark")
        theme.dark = true;
    return theme;
}

juce::var SkivSettings::buildTheme (const skiv::theme::ThemeConfig& theme)
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty ("low", juce::String::toHexString (theme.low));
    object->setProperty ("mid", juce::String::toHexString (theme.mid));
    object->setProperty ("high", juce::String::toHexString (theme.high));
    object->setProperty ("mode", theme.dark ? "dark" : "light");
    return object.get();
}
