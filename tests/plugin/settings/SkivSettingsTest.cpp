// The settings store over a real file in a per-test application-data folder.
#include "SettingsTestSupport.h"

using skiv::theme::ThemeConfig;

namespace
{
// A text that doesn't parse is recorded as a failure but doesn't stop the test: the caller gets a
// void var, whose members then compare unequal to what is expected.
juce::var parseJson (const juce::String& text)
{
    juce::var result;
    EXPECT_TRUE (juce::JSON::parse (text, result).wasOk()) << text;
    return result;
}

// An object with this single member, so the parser has to fill in the others itself. The returned
// var takes its own reference before the Ptr lets go, which keeps the object alive.
juce::var themeWith (const char* name, const juce::var& value)
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty (name, value);
    return object.get();
}

// Sends one value through the theme parser as "low" and gives back the colour that comes out,
// which is the default when the parser turns the value down.
juce::uint32 lowColourOf (const juce::var& value)
{
    return SkivSettings::parseTheme (themeWith ("low", value)).low;
}
} // namespace

using SettingsStore = FreshConfigHome;

TEST_F (SettingsStore, LivesInTheMakersFolderUnderApplicationData)
{
    const auto expected = folder.getChildFile ("Pemo Synthesizer").getChildFile ("pemo-skiv");
    EXPECT_EQ (SkivSettings::settingsFolder(), expected);
    EXPECT_EQ (SkivSettings::dataFolder(), expected);
    EXPECT_EQ (SkivSettings::settingsFile(), expected.getChildFile ("settings.json"));
    EXPECT_EQ (SkivSettings::defaultStateFile(), expected.getChildFile ("default-state.xml"));
    // Asking for the four paths must not create the folder as a side effect.
    EXPECT_FALSE (expected.exists());
}

TEST_F (SettingsStore, NoFileGivesEveryDefaultAndCreatesNothing)
{
    EXPECT_EQ (SkivSettings::getTheme(), ThemeConfig());
    EXPECT_EQ (SkivSettings::getTheme().low, 0xFF1A73FFu);
    EXPECT_EQ (SkivSettings::getTheme().mid, 0xFFFF2D78u);
    EXPECT_EQ (SkivSettings::getTheme().high, 0xFF00CC44u);
    EXPECT_TRUE (SkivSettings::getTheme().dark);
    EXPECT_EQ (SkivSettings::getDismissedVersion(), "");
    EXPECT_EQ (SkivSettings::getPresetAuthor(), "");
    EXPECT_EQ (SkivSettings::getWindowWidth(), 0);
    EXPECT_EQ (SkivSettings::load()->getProperties().size(), 0);

    EXPECT_FALSE (SkivSettings::settingsFolder().exists());
    // The maker's folder above it must be missing as well, so a read leaves no trace at either
    // level.
    EXPECT_FALSE (SkivSettings::settingsFolder().getParentDirectory().exists());
}

TEST_F (SettingsStore, EveryValueReadsBackAfterItsWrite)
{
    // The values differ from the defaults, so a setter that wrote nothing would show. The mid
    // colour has alpha 05, whose leading zero is dropped in the file and must still read back.
    const ThemeConfig theme { 0xFF102030, 0x05123456, 0xFFABCDEF, false };
    EXPECT_TRUE (SkivSettings::setTheme (theme));
    EXPECT_TRUE (SkivSettings::setDismissedVersion ("2027.1.5"));
    EXPECT_TRUE (SkivSettings::setPresetAuthor (juce::String::fromUTF8 ("Åsa Öberg")));
    EXPECT_TRUE (SkivSettings::setWindowWidth (1234));

    EXPECT_EQ (SkivSettings::getTheme(), theme);
    EXPECT_EQ (SkivSettings::getDismissedVersion(), "2027.1.5");
    EXPECT_EQ (SkivSettings::getPresetAuthor(), juce::String::fromUTF8 ("Åsa Öberg"));
    EXPECT_EQ (SkivSettings::getWindowWidth(), 1234);
}

TEST_F (SettingsStore, WritingOneKeyKeepsTheOthers)
{
    // Holds two things the store has no setter for: the "note" member inside "theme" and the
    // top-level "future" array. Both must survive a save of an unrelated key.
    writeSettingsText (R"({ "theme": { "low": "ff010203", "mode": "light", "note": "kept" },
                           "future": [1, 2, 3] })");

    EXPECT_TRUE (SkivSettings::setWindowWidth (1200));

    const auto root = parseJson (settingsText());
    EXPECT_EQ (root["window"]["width"], juce::var (1200));
    EXPECT_EQ (root["theme"]["low"], juce::var ("ff010203"));
    EXPECT_EQ (root["theme"]["mode"], juce::var ("light"));
    EXPECT_EQ (root["theme"]["note"], juce::var ("kept"));
    EXPECT_EQ (root["future"].size(), 3);
    // The typed getters must agree with the raw JSON: the hand-written colour and mode are still
    // in force after the save.
    EXPECT_EQ (SkivSettings::getTheme().low, 0xFF010203u);
    EXPECT_FALSE (SkivSettings::getTheme().dark);
}

// The limit of what a save keeps: unknown top-level keys stay, but the object being saved is built
// anew, so "extra" inside "update" goes when the dismissed version is written.
TEST_F (SettingsStore, AWriteReplacesItsObjectWhole)
{
    writeSettingsText (R"({ "update": { "dismissedVersion": "1.0", "extra": true } })");
    EXPECT_TRUE (SkivSettings::setDismissedVersion ("2.0"));

    const auto update = parseJson (settingsText())["update"];
    EXPECT_EQ (update["dismissedVersion"], juce::var ("2.0"));
    EXPECT_FALSE (update.hasProperty ("extra"));
}

TEST_F (SettingsStore, ReadsTheFileAsItIsOnDiskEachTime)
{
    // Another instance writes between two of ours: neither undoes the other's key.
    EXPECT_TRUE (SkivSettings::setPresetAuthor ("first"));
    // The file is changed behind the store's back, by adding "window" to what it has just saved. A
    // copy cached from the first save would give width 0 below, and the next save would write the
    // file without "window".
    auto root = parseJson (settingsText());
    root.getDynamicObject()->setProperty ("window", parseJson (R"({ "width": 900 })"));
    ASSERT_TRUE (SkivSettings::settingsFile().replaceWithText (juce::JSON::toString (root)));

    EXPECT_EQ (SkivSettings::getWindowWidth(), 900);
    EXPECT_TRUE (SkivSettings::setDismissedVersion ("3.0"));
    // The save in between touched "update" alone, so it must have started from the file on disk
    // and carried the foreign width along.
    EXPECT_EQ (SkivSettings::getWindowWidth(), 900);
    EXPECT_EQ (SkivSettings::getPresetAuthor(), "first");
}

TEST_F (SettingsStore, FileFormIsMultiLineJsonWithCrLfAndNoByteOrderMark)
{
    EXPECT_TRUE (SkivSettings::setTheme ({}));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (SkivSettings::settingsFile().loadFileAsData (bytes));
    const auto text = bytes.toString();
    // Makes sure there are bytes to look at before the first one is read.
    ASSERT_GT (bytes.getSize(), 3u);
    // EF is the first byte of the UTF-8 byte order mark EF BB BF.
    EXPECT_NE (static_cast<const juce::uint8*> (bytes.getData())[0], 0xEF);
    EXPECT_TRUE (text.contains ("\r\n"));
    // With each CR LF pair taken out, a line feed that is left over would be one without its
    // carriage return, so mixed line endings fail here.
    EXPECT_FALSE (text.replace ("\r\n", "").contains ("\n"));

    const auto theme = parseJson (text)["theme"];
    EXPECT_EQ (theme["low"], juce::var ("ff1a73ff"));
    EXPECT_EQ (theme["mid"], juce::var ("ffff2d78"));
    EXPECT_EQ (theme["high"], juce::var ("ff00cc44"));
    EXPECT_EQ (theme["mode"], juce::var ("dark"));
}

// Covers text that is no JSON, JSON cut short, valid JSON whose root is an array or a string, an
// empty file and very deep nesting. Each goes through the same steps: read as defaults, left alone
// by reading, left alone by a failed save, replaced by a save that succeeds.
TEST_F (SettingsStore, DamagedFilesReadAsDefaultsAndAreReplacedOnlyBySuccessfulSaves)
{
    const char* damaged[] = {
        "not json at all",
        R"({ "theme": { "mode": "light" )",
        R"([ { "theme": { "mode": "light" } } ])",
        R"("just text")",
        "",
        // Deep enough to overflow the parser's stack if it were handed over.
        nullptr,
    };
    for (const char* text : damaged)
    {
        // The null entry stands for 200000 opening brackets, built here because such a text is too
        // long to spell out in the table.
        const auto contents = text != nullptr ? juce::String (text)
                                              : juce::String::repeatedString ("[", 200000) + "{}";
        // Forty characters are enough to tell the cases apart without printing the long one in
        // full.
        SCOPED_TRACE (contents.substring (0, 40).toStdString());
        writeSettingsText (contents);

        EXPECT_EQ (SkivSettings::getTheme(), ThemeConfig());
        EXPECT_EQ (SkivSettings::getWindowWidth(), 0);
        EXPECT_EQ (SkivSettings::getDismissedVersion(), "");
        EXPECT_EQ (SkivSettings::load()->getProperties().size(), 0);
        // The getters above must not repair or rewrite the file: it still holds exactly the
        // damaged text.
        EXPECT_EQ (settingsText(), contents);

        // The failing save is tried only where the size limit takes effect. The limit ends with
        // this block, so the save further down can succeed.
        if (ScopedFileSizeLimit::active())
        {
            // The disk fills up: the save fails and the damaged file stays as it was.
            const ScopedFileSizeLimit full (4);
            EXPECT_FALSE (SkivSettings::setPresetAuthor ("someone"));
        }
        EXPECT_EQ (settingsText(), contents);

        EXPECT_TRUE (SkivSettings::setPresetAuthor ("someone"));
        const auto root = parseJson (settingsText());
        // The next line goes through this pointer, so a root that is no object has to end the test
        // here.
        ASSERT_NE (root.getDynamicObject(), nullptr);
        // One member means that nothing of the damaged text was carried over: the save started
        // from an empty object and added "presets".
        EXPECT_EQ (root.getDynamicObject()->getProperties().size(), 1);
        EXPECT_EQ (SkivSettings::getPresetAuthor(), "someone");
    }
}

TEST_F (SettingsStore, WindowWidthIsCheckedAsADoubleBeforeItBecomesAnInt)
{
    // The rows on either side of the int range show why the check comes first: 2147483647 still
    // fits and is kept, 2147483648 is one too many and gives 0, as converting such a double to int
    // would be undefined. A fraction is cut, so 1200.75 becomes 1200. Text, booleans, null and
    // objects count as no width, even "1200" in quotes.
    const std::pair<const char*, int> rows[] = {
        { "1200", 1200 },
        { "-40", -40 },            // no range here: the editor applies its own limits
        { "1200.75", 1200 },
        { "1e300", 0 },
        { "-1e300", 0 },
        { "2147483648", 0 },
        { "-2147483649", 0 },
        { "2147483647", 2147483647 },
        { "\"1200\"", 0 },
        { "true", 0 },
        { "null", 0 },
        { "{}", 0 },
    };
    for (const auto& [json, expected] : rows)
    {
        writeSettingsText (juce::String (R"({ "window": { "width": )") + json + " } }");
        EXPECT_EQ (SkivSettings::getWindowWidth(), expected) << json;
    }

    // Here the number stands where the "window" object belongs, so there is no "width" member to
    // find.
    writeSettingsText (R"({ "window": 1200 })");
    EXPECT_EQ (SkivSettings::getWindowWidth(), 0);
}

TEST_F (SettingsStore, TextMembersNeedTheirObject)
{
    // "update" is a string and so has no dismissedVersion to offer, while the author is a number
    // in the right place and comes back as its text, "42".
    writeSettingsText (R"({ "update": "2.0", "presets": { "author": 42 } })");
    EXPECT_EQ (SkivSettings::getDismissedVersion(), "");
    EXPECT_EQ (SkivSettings::getPresetAuthor(), "42");

    // An object in the author's place has no text form to show, so the getter gives the empty
    // string.
    writeSettingsText (R"({ "presets": { "author": { "name": "x" } } })");
    EXPECT_EQ (SkivSettings::getPresetAuthor(), "");
}

TEST (ThemeText, ColoursAreReadFromTheirHexDigits)
{
    const ThemeConfig defaults;
    // Characters that are no hex digits are skipped, and each digit moves the earlier ones up by
    // four bits in a 32-bit value. Thus "ff2d78" becomes 0x00FF2D78, whose alpha of 0 sends it to
    // the default, while "5123456" becomes 0x05123456 and is kept because its alpha is 5.
    const std::pair<juce::var, juce::uint32> rows[] = {
        { "#FFFF2D78", 0xFFFF2D78 },
        { "ffff2d78", 0xFFFF2D78 },
        { "  ff00ff00\t", 0xFF00FF00 },
        { "0x12345678abcdef01", 0xABCDEF01 },  // only the last eight digits count
        { "ff-12-34-56", 0xFF123456 },
        { "00ff2d78", defaults.low },          // alpha 0
        { "ff2d78", defaults.low },            // six digits: alpha 0 as well
        { "5123456", 0x05123456 },             // low alpha, written without the leading zero
        { "", defaults.low },
        { "   ", defaults.low },
        { "zz", defaults.low },
        { (int) 0xFFFF2D78, defaults.low },    // a number in place of text
        { true, defaults.low },
        { juce::var(), defaults.low },
    };
    for (const auto& [value, expected] : rows)
        EXPECT_EQ (lowColourOf (value), expected) << value.toString();
}

TEST (ThemeText, ModeIsTrimmedAndCaseBlind)
{
    // Nothing but "light", after trimming and in either case, turns dark off. Unknown words, the
    // empty text, a number and a missing value fall to the dark side.
    const std::pair<juce::var, bool> rows[] = {
        { "Light ", false }, { "light", false }, { " LIGHT", false },
        { "dark", true }, { "Dark", true }, { "high", true }, { "", true }, { 1, true }, { juce::var(), true },
    };
    for (const auto& [mode, dark] : rows)
        EXPECT_EQ (SkivSettings::parseTheme (themeWith ("mode", mode)).dark, dark) << mode.toString();
}

TEST (ThemeText, WhatIsNotAnObjectGivesTheDefaults)
{
    EXPECT_EQ (SkivSettings::parseTheme (juce::var ("ffff0000")), ThemeConfig());
    EXPECT_EQ (SkivSettings::parseTheme (juce::var()), ThemeConfig());
    juce::Array<juce::var> array { "ffff0000" };
    EXPECT_EQ (SkivSettings::parseTheme (array), ThemeConfig());
}

TEST (ThemeText, BuildWritesLowerCaseHexWithoutLeadingZeros)
{
    const auto defaults = SkivSettings::buildTheme ({});
    auto* object = defaults.getDynamicObject();
    ASSERT_NE (object, nullptr);
    const auto& properties = object->getProperties();
    // The names are read by index below, so the count must hold first. Their order is the order in
    // which the members were set.
    ASSERT_EQ (properties.size(), 4);
    EXPECT_EQ (properties.getName (0).toString(), "low");
    EXPECT_EQ (properties.getName (1).toString(), "mid");
    EXPECT_EQ (properties.getName (2).toString(), "high");
    EXPECT_EQ (properties.getName (3).toString(), "mode");
    EXPECT_EQ (defaults["low"], juce::var ("ff1a73ff"));
    EXPECT_EQ (defaults["mid"], juce::var ("ffff2d78"));
    EXPECT_EQ (defaults["high"], juce::var ("ff00cc44"));
    EXPECT_EQ (defaults["mode"], juce::var ("dark"));

    // Edge cases of the hex form: 0x05123456 loses its leading zero, 0x0FFFFFFF is the largest
    // value with seven digits and 0x10000000 the smallest with eight.
    const ThemeConfig faint { 0x05123456, 0x0FFFFFFF, 0x10000000, false };
    const auto built = SkivSettings::buildTheme (faint);
    EXPECT_EQ (built["low"], juce::var ("5123456"));
    EXPECT_EQ (built["mode"], juce::var ("light"));
    // Parsing undoes building, even for colours written with fewer than eight digits.
    EXPECT_EQ (SkivSettings::parseTheme (built), faint);
}
