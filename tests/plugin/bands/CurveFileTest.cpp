// Curve files on disk in a fresh application-data folder per test: the exact message for each
// kind of broken file, what a good file reads as, round trips, names, and writes that fail.
#include "CurveFilesFixture.h"
#include "ManyKeys.h"
#include "SkivSettings.h"
#include "StartLine.h"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <thread>

namespace
{
// Puts hand-built or saved curves on disk and compares what CurveFile makes of them: messages,
// names, points and folders. curveText supplies JSON that is good but for the part under test, the
// fixture's write stores it, and the LoadResult goes to expectFailure or expectPoints. The saving
// tests go the other way and read the result back through load or as raw bytes. Messages are
// compared whole, so a change of wording in CurveFile has to be made here too. The file-name rules
// at the end need no disk and run without the fixture.
const juce::String wrongType = "Not an Pemo Skiv curve file.";
const juce::String newer = "This curve was saved by a newer version of Pemo Skiv.";
const juce::String noPoints = "That curve file has no breakpoints.";
const juce::String noUsablePoints = "That curve file has no usable breakpoints.";

// A curve file as a hand-edited one would be: the members given, one good point by default.
juce::String curveText (const juce::String& version = "1", const juce::String& points = "[{\"x\":0,\"y\":0.5,\"c\":0}]")
{
    // Version and points are pasted in as raw JSON, so the caller chooses the type as well as the
    // value: 2 gives a number, "2" with its quotes a string.
    return "{\"type\":\"pmskiv.curve\",\"version\":" + version + ",\"name\":\"n\",\"points\":" + points + "}";
}

std::string describe (const CurvePoint& p)
{
    std::ostringstream text;
    // Nine significant digits tell any two different floats apart, so a mismatch in the last bit
    // still shows in the message.
    text << std::setprecision (9) << "(" << p.x << ", " << p.y << ", " << p.c << ")";
    return text.str();
}

// The same floats, bit for bit.
void expectPoints (const std::vector<CurvePoint>& actual, const std::vector<CurvePoint>& expected, const std::string& label = {})
{
    // With unequal sizes the loop below could read past the end of expected. ASSERT returns from
    // this helper alone; the calling test goes on.
    ASSERT_EQ (actual.size(), expected.size()) << label;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE (actual[i].x == expected[i].x && actual[i].y == expected[i].y && actual[i].c == expected[i].c)
            << label << " point " << i << ": " << describe (actual[i]) << " instead of " << describe (expected[i]);
}

} // namespace

TEST_F (CurveFiles, BrokenFilesGiveTheirMessage)
{
    // 200011 bytes, well under the 1 MiB limit, so the nesting is what gets it refused and not the
    // size.
    const auto deep = "{\"points\":" + juce::String::repeatedString ("[", 200000) + "}";
    struct Row { const char* label; juce::String text; juce::String message; };
    // The rows after the unreadable ones are well-formed JSON with one thing wrong, so the message
    // can be traced to that thing. An empty array has no breakpoints at all; [1,"a",null] has
    // elements but no object among them, and that is a different message.
    const Row rows[] = {
        { "a top-level array", "[" + curveText() + "]", unreadable },
        { "an empty file", "", unreadable },
        { "malformed JSON", "{\"type\":\"pmskiv.curve\",", unreadable },
        { "a top-level string", "\"pmskiv.curve\"", unreadable },
        { "a top-level number", "1", unreadable },
        { "nesting too deep for the parser's stack", deep, unreadable },
        { "a minus sign at the very end", "{\"type\":\"pmskiv.curve\",\"version\":-", unreadable },
        { "an integer too long for the parser", curveText ("1", "[{\"x\":1000000000000000000000}]"), unreadable },
        { "the type in capitals", curveText().replace ("pmskiv.curve", "PMSKIV.CURVE"), wrongType },
        { "the key TYPE", curveText().replace ("\"type\"", "\"TYPE\""), wrongType },
        { "no type", "{\"version\":1,\"points\":[{}]}", wrongType },
        { "a type that is not a string", curveText().replace ("\"pmskiv.curve\"", "7"), wrongType },
        { "version 2", curveText ("2"), newer },
        { "version \"2\"", curveText ("\"2\""), newer },
        { "version 2.0", curveText ("2.0"), newer },
        // As an int these would wrap around to 1, or be undefined.
        { "version 4294967297", curveText ("4294967297"), newer },
        { "version 1e300", curveText ("1e300"), newer },
        { "version \"99999999999\"", curveText ("\"99999999999\""), newer },
        { "no points", "{\"type\":\"pmskiv.curve\",\"version\":1}", noPoints },
        { "points not an array", curveText ("1", "{\"x\":0}"), noPoints },
        { "points []", curveText ("1", "[]"), noPoints },
        { "points [1,\"a\",null]", curveText ("1", "[1,\"a\",null]"), noUsablePoints },
    };
    for (const auto& row : rows)
        expectFailure (CurveFile::load (write (row.text)), row.message, row.label);
}

TEST_F (CurveFiles, OnlyTheFirstMebibyteIsEverRead)
{
    // A good curve padded to exactly 1 MiB loads; one byte more and it is refused unread.
    const auto text = curveText();
    const int size = 1 << 20;
    // length() counts characters while the limit is in bytes; the two agree because the text is
    // pure ASCII. Spaces after the closing brace are valid JSON, so size alone decides between the
    // two loads.
    const auto padding = juce::String::repeatedString (" ", size - text.length());
    EXPECT_TRUE (CurveFile::load (write (text + padding)).loaded);
    expectFailure (CurveFile::load (write (text + padding + " ")), unreadable, "1 MiB and a byte");
}

TEST_F (CurveFiles, ManyKeysAreUnreadableAtOnce)
{
    // Under one MiB of distinct short names, beside a good curve and inside its points.
    const auto atTheTop = juce::String (pemo::test::manyKeysObject (131000, R"("type":"pmskiv.curve","version":1,"points":[{}])"));
    std::string inPoints = "{\"type\":\"pmskiv.curve\",\"version\":1,\"points\":[";
    // Each object holds a single key, so the number of keys per object looks like that of a good
    // file; the load has to be refused for the total. With numbers up to 84999 an element takes at
    // most 12 bytes, about 1.01 million bytes in all.
    for (int i = 0; i < 85000; ++i)
        inPoints += (i > 0 ? ",{\"" : "{\"") + std::to_string (i) + "\":1}";
    inPoints += "]}";
    for (const auto& text : { atTheTop, juce::String (inPoints) })
    {
        // Above this size the load would be refused for its length and the test would prove
        // nothing about keys.
        ASSERT_LT (text.getNumBytesAsUTF8(), 1u << 20);
        // Written before the clock starts, so the 100 ms cover the load and its checks but not the
        // write.
        const auto file = write (text);
        EXPECT_LT (pemo::test::threadMilliseconds ([&] { expectFailure (CurveFile::load (file), unreadable, "many keys"); }), 100.0);
    }
}

TEST_F (CurveFiles, MissingFilesAndFoldersAreNotFound)
{
    const auto missing = folder.getChildFile ("nowhere.pmskiv");
    expectFailure (CurveFile::load (missing), "File not found: " + missing.getFullPathName(), "a missing file");
    // The folder does exist, but it is not a file, and it gets the same message with its own path.
    expectFailure (CurveFile::load (folder), "File not found: " + folder.getFullPathName(), "a folder");
}

TEST_F (CurveFiles, OlderAndOddVersionsAreAccepted)
{
    // What counts as newer starts at 2: 1.9 still loads, while 2.0 is refused in the table of
    // broken files. Values that are no number at all, such as true, null or an empty string, do
    // not stop the load either.
    for (const juce::String version : { "0", "1", "1.9", "\"1\"", "-3", "true", "null", "\"\"" })
        EXPECT_TRUE (CurveFile::load (write (curveText (version))).loaded) << version;
    EXPECT_TRUE (CurveFile::load (write ("{\"type\":\"pmskiv.curve\",\"points\":[{}]}")).loaded) << "no version";
}

TEST_F (CurveFiles, EachPointValueIsCheckedAndClamped)
{
    struct Row { const char* element; CurvePoint expected; };
    // x and y are held to 0..1 and c to -1..1. A value that is missing or not a JSON number gives
    // the default, x 0, y 1 and c 0, and is not converted: the string "0.5" leaves y at 1, and
    // true leaves x at 0.
    const Row rows[] = {
        { "{}", { 0, 1, 0 } },
        { "{\"x\":0.25,\"y\":0.5,\"c\":-0.75}", { 0.25f, 0.5f, -0.75f } },
        { "{\"x\":2,\"y\":-1,\"c\":5}", { 1, 0, 1 } },
        { "{\"x\":\"0.5\",\"y\":\"0.5\",\"c\":\"0.5\"}", { 0, 1, 0 } },
        { "{\"x\":true,\"y\":null,\"c\":[1]}", { 0, 1, 0 } },
        { "{\"x\":{},\"y\":false,\"c\":\"\"}", { 0, 1, 0 } },
        // Far outside the float range: clamped as doubles, never converted first.
        { "{\"x\":1e300,\"y\":-1e300,\"c\":-1e999}", { 1, 0, -1 } },
        { "{\"x\":5000000000,\"y\":-5000000000,\"c\":123456789012345678}", { 1, 0, 1 } },
        { "{\"x\":1,\"y\":1}", { 1, 1, 0 } },
        { "{\"c\":-0.5,\"y\":0.25,\"x\":0.125,\"extra\":9}", { 0.125f, 0.25f, -0.5f } },
    };
    for (const auto& row : rows)
    {
        // The juce::String around the bracket is needed, since two plain char pointers cannot be
        // added.
        const auto result = CurveFile::load (write (curveText ("1", juce::String ("[") + row.element + "]")));
        // A bad value costs the point that value, not the file its load.
        EXPECT_TRUE (result.loaded) << row.element;
        expectPoints (result.points, { row.expected }, row.element);
    }
}

TEST_F (CurveFiles, TheFirstThirtyTwoObjectsAreTheCurve)
{
    // 40 objects with falling x, behind elements that are not objects and do not count: the
    // first 32 objects are kept, whatever their x, then sorted.
    juce::StringArray elements { "7", "\"a\"", "null" };
    // x falls from 0.975 for the first object to 0 for the last. The 32 kept run down to 0.2. A
    // reader that sorted before cutting would keep 0 to 0.775 instead and fail here.
    for (int i = 0; i < 40; ++i)
        elements.add ("{\"x\":" + juce::String ((39 - i) / 40.0) + ",\"y\":0.5}");
    const auto result = CurveFile::load (write (curveText ("1", "[" + elements.joinIntoString (",") + "]")));
    ASSERT_TRUE (result.loaded);

    std::vector<CurvePoint> expected;
    // Runs backwards to give rising x. The division is done in double and narrowed afterwards,
    // like the number written in the file, because expectPoints allows no tolerance.
    for (int i = 31; i >= 0; --i)
        expected.push_back ({ (float) ((39 - i) / 40.0), 0.5f, 0 });
    expectPoints (result.points, expected);
}

TEST_F (CurveFiles, AMissingOrEmptyNameIsTheFileName)
{
    struct Row { const char* name; juce::String expected; };
    // A null pointer stands for no name member at all; the other entries are raw JSON. An object
    // as name is treated like an empty one, and the fallback is the file name without its
    // extension.
    const Row rows[] = {
        { nullptr, "My Curve" },
        { "\"\"", "My Curve" },
        { "{}", "My Curve" },
        { "\"Wobble \\u00e9\"", juce::String (juce::CharPointer_UTF8 ("Wobble \xc3\xa9")) },
    };
    for (const auto& row : rows)
    {
        const juce::String name = row.name == nullptr ? juce::String() : ",\"name\":" + juce::String (row.name);
        const auto result = CurveFile::load (write ("{\"type\":\"pmskiv.curve\"" + name + ",\"points\":[{}]}", "My Curve.pmskiv"));
        EXPECT_TRUE (result.loaded) << (row.name == nullptr ? "no name" : row.name);
        EXPECT_EQ (result.name, row.expected) << (row.name == nullptr ? "no name" : row.name);
    }
}

TEST_F (CurveFiles, ASavedCurveReadsBackSortedWithTiesInFileOrder)
{
    // The largest float below 1. Written with too few digits it would read back as 1.
    const auto below1 = std::nextafter (1.0f, 0.0f);
    // x 0.5 occurs three times and x 0.1 twice, with y and c in no sorted order, so the order of
    // the ties can come from nothing but their place in this list.
    const std::vector<CurvePoint> saved {
        { 0.5f, 0.2f, 0.1f }, { 0.1f, 0.3f, -1 }, { 0.5f, 0.8f, -0.3f }, { 0, below1, 1 },
        { 0.5f, 0.4f, 0.9f }, { 0.999f, 1, 0 }, { 1e-7f, 0.1f, 1e-9f }, { 0.1f, 0, 0.333333343f },
    };
    // The quotes must be escaped in the JSON, and the letters outside ASCII must survive the trip
    // as well.
    const juce::String name (juce::CharPointer_UTF8 ("Dr\xc3\xb6m \xe2\x80\x94 \"one\""));
    const auto file = folder.getChildFile ("saved.pmskiv");
    // Starts non-empty, so the check after the save proves that success clears an old message.
    juce::String error = "from before";
    ASSERT_TRUE (CurveFile::save (saved, name, file, error));
    EXPECT_TRUE (error.isEmpty());

    const auto result = CurveFile::load (file);
    ASSERT_TRUE (result.loaded) << result.error;
    EXPECT_TRUE (result.error.isEmpty());
    EXPECT_EQ (result.name, name);
    // By x: 0, 1e-7, then both points at 0.1, the three at 0.5 and last 0.999. An unstable sort
    // could swap points within a tie.
    expectPoints (result.points, { saved[3], saved[6], saved[1], saved[7], saved[0], saved[2], saved[4], saved[5] });
}

TEST_F (CurveFiles, NamesBeyondTheBasicPlaneReadBackWhole)
{
    // The writer spells each of these as a pair of UTF-16 escapes; a reader that takes the
    // halves for characters of their own would give the name back broken.
    for (const auto* utf8 : { "Kick \xf0\x9f\xa5\x81", "\xf0\x9d\x84\x9e clef", "Doub\xf2\x82\xa4\xa9ip" })
    {
        // The end pointer is an address, so it needs the length in bytes that strlen gives, not
        // the number of characters.
        const juce::String name (juce::CharPointer_UTF8 (utf8), juce::CharPointer_UTF8 (utf8 + strlen (utf8)));
        const auto file = folder.getChildFile ("beyond.pmskiv");
        juce::String error;
        ASSERT_TRUE (CurveFile::save ({ { 0, 1, 0 } }, name, file, error)) << error;
        const auto result = CurveFile::load (file);
        ASSERT_TRUE (result.loaded) << result.error;
        EXPECT_EQ (result.name, name) << utf8;
    }
}

TEST_F (CurveFiles, TheFileIsJucesMultiLineJsonWithCrLf)
{
    const auto file = folder.getChildFile ("two.pmskiv");
    juce::String error;
    ASSERT_TRUE (CurveFile::save ({ { 0, 0.5f, -0.25f }, { 0.02f, 1, 0 } }, "Two", file, error));

    juce::MemoryBlock bytes;
    // Raw bytes, so line ends are compared just as they are stored.
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    // 0.02f is not exactly 0.02, and the digits written are those of the float widened to double;
    // reading them and narrowing gives the same float back. The members stand in a fixed order,
    // and no line end follows the last brace.
    EXPECT_EQ (text, "{\r\n"
                     "  \"type\": \"pmskiv.curve\",\r\n"
                     "  \"version\": 1,\r\n"
                     "  \"name\": \"Two\",\r\n"
                     "  \"points\": [\r\n"
                     "    {\r\n"
                     "      \"x\": 0.0,\r\n"
                     "      \"y\": 0.5,\r\n"
                     "      \"c\": -0.25\r\n"
                     "    },\r\n"
                     "    {\r\n"
                     "      \"x\": 0.01999999955296516,\r\n"
                     "      \"y\": 1.0,\r\n"
                     "      \"c\": 0.0\r\n"
                     "    }\r\n"
                     "  ]\r\n"
                     "}");
    // char may be signed, and 0xEF would then compare as -17, so the byte is cast first.
    EXPECT_NE ((juce::uint8) bytes[0], 0xEF) << "no byte-order mark";
}

TEST_F (CurveFiles, SavingNothingWritesNothing)
{
    const auto file = folder.getChildFile ("new/empty.pmskiv");
    juce::String error;
    EXPECT_FALSE (CurveFile::save ({}, "Empty", file, error));
    EXPECT_EQ (error, "There are no breakpoints to save.");
    // The check for an empty curve has to come before the folder is made, or a refused save would
    // leave an empty folder behind.
    EXPECT_FALSE (file.getParentDirectory().exists());
}

TEST_F (CurveFiles, SavingCreatesMissingFoldersOrSaysWhichCannotBe)
{
    const std::vector<CurvePoint> points { { 0, 1, 0 }, { 1, 0, 0 } };
    juce::String error;

    const auto nested = folder.getChildFile ("a/b/c/nested.pmskiv");
    EXPECT_TRUE (CurveFile::save (points, "Nested", nested, error)) << error;
    EXPECT_TRUE (CurveFile::load (nested).loaded);

    // A file stands where the folder would have to be.
    const auto blocker = write ("not a folder", "blocker");
    // A path below a regular file, which no file system call can create. The message names the
    // folder that failed, not the curve file.
    const auto blocked = blocker.getChildFile ("sub/curve.pmskiv");
    EXPECT_FALSE (CurveFile::save (points, "Blocked", blocked, error));
    EXPECT_EQ (error, "Could not create " + blocked.getParentDirectory().getFullPathName());

    // A folder stands where the file would go: it stays a folder.
    const auto taken = folder.getChildFile ("taken.pmskiv");
    ASSERT_TRUE (taken.createDirectory().wasOk());
    EXPECT_FALSE (CurveFile::save (points, "Taken", taken, error));
    EXPECT_EQ (error, "Could not write " + taken.getFullPathName());
    EXPECT_TRUE (taken.isDirectory());
}

TEST_F (CurveFiles, OfManySavesOfOneNewNameExactlyOneWritesIt)
{
    constexpr int writers = 4;
    constexpr int rounds = 50;
    pemo::test::StartLine start (writers);
    // Sized in full before the threads start. A thread writes to its own row alone and nothing is
    // resized, so no lock is needed.
    std::vector<std::vector<CurveFile::NewFile>> outcomes (writers, std::vector<CurveFile::NewFile> (rounds));
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back ([&, w]
        {
            for (int round = 0; round < rounds; ++round)
            {
                // A writer comes here once per round, which matches the count that start was made
                // with.
                start.arriveAndWait();
                juce::String error;
                outcomes[w][round] = CurveFile::saveAsNew ({ { 0, 1, 0 } }, "writer " + juce::String (w),
                                                           folder.getChildFile ("race " + juce::String (round) + ".pmskiv"), error);
                // Losing the race is an outcome and not an error, so the text stays empty for the
                // losers too.
                EXPECT_TRUE (error.isEmpty()) << error;
            }
        });
    // The outcomes may be read only after the joins.
    for (auto& thread : threads)
        thread.join();

    for (int round = 0; round < rounds; ++round)
    {
        int saved = 0, winner = -1;
        for (int w = 0; w < writers; ++w)
        {
            if (outcomes[w][round] == CurveFile::NewFile::saved)
            {
                ++saved;
                winner = w;
            }
            else
            {
                EXPECT_EQ (outcomes[w][round], CurveFile::NewFile::alreadyExists) << "round " << round;
            }
        }
        // winner is still -1 if nobody saved, so the test has to stop before it is used in a name.
        ASSERT_EQ (saved, 1) << "round " << round;
        // The content must be the winner's own; a loser that wrote over the file after the check
        // would show up here.
        EXPECT_EQ (CurveFile::load (folder.getChildFile ("race " + juce::String (round) + ".pmskiv")).name, "writer " + juce::String (winner));
    }
    // One file per round, 50 in all; a leftover of a losing writer would raise the count.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), rounds) << "no temporary left behind";

    // Whatever stands there stays, a folder too; a save that cannot write says so.
    juce::String error;
    ASSERT_TRUE (folder.getChildFile ("taken.pmskiv").createDirectory());
    EXPECT_EQ (CurveFile::saveAsNew ({ { 0, 1, 0 } }, "n", folder.getChildFile ("taken.pmskiv"), error), CurveFile::NewFile::alreadyExists);
    EXPECT_TRUE (folder.getChildFile ("taken.pmskiv").isDirectory());
    EXPECT_EQ (CurveFile::saveAsNew ({}, "n", folder.getChildFile ("none.pmskiv"), error), CurveFile::NewFile::failed);
    EXPECT_EQ (error, "There are no breakpoints to save.");
}

TEST_F (CurveFiles, TheCurvesFolderSitsBesideTheSettings)
{
    const auto expected = SkivSettings::settingsFile().getParentDirectory().getChildFile ("curves");
    // Must come before the first call of curvesFolder, which creates the folder; building the path
    // creates nothing.
    EXPECT_FALSE (expected.exists());
    EXPECT_EQ (CurveFile::curvesFolder(), expected);
    EXPECT_TRUE (expected.isDirectory());
    // Inside the test's own folder, so the run does not touch the curves of the user.
    EXPECT_TRUE (expected.isAChildOf (folder));
    EXPECT_EQ (CurveFile::curvesFolder(), expected) << "an existing folder is fine";
}

TEST (CurveFileNames, SanitisedNamesAreFitForFileNames)
{
    const auto utf8 = [] (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); };
    struct Row { juce::String name; juce::String expected; };
    // The rows fix the order of the steps. Runs of spaces shrink to one before forbidden
    // characters go, so "a / b" keeps both of its spaces; trimming comes last, so a space laid
    // bare by a removed character goes too. A tab becomes a space, but a line break vanishes. The
    // result may be empty. Some literals are split because a hex escape would swallow a following
    // letter such as b.
    const Row rows[] = {
        { "   Two    words   ", "Two words" },
        { "a\tb", "a b" },
        { "a\nb", "ab" },
        { "a\r\nb", "ab" },
        { "a / b", "a  b" },
        { "<<>><>", "" },
        { "", "" },
        { " \t ", "" },
        { "Low curve", "Low curve" },
        { "a\\b/c:d*e?f\"g<h>i|j", "abcdefghij" },
        { " :Fade: ", "Fade" },
        { utf8 ("no\xc2\xa0" "break\xe3\x80\x80wide\xe2\x80\x83" "em\xe2\x80\xaf" "narrow"), "no break wide em narrow" },
        { utf8 ("zero\xe2\x80\x8bwidth\xef\xbb\xbf" "bom\xe2\x80\xae" "rtl"), "zerowidthbomrtl" },
        { utf8 ("bell\x07" "del\x7f" "c1\xc2\x85" "end"), "belldelc1end" },
        { utf8 ("Dr\xc3\xb6m \xe2\x80\x94 \xe9\x9f\xb3"), utf8 ("Dr\xc3\xb6m \xe2\x80\x94 \xe9\x9f\xb3") },
        { utf8 ("\xe2\x80\x8b lead"), "lead" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (CurveFile::sanitiseName (row.name), row.expected) << row.name;
}
