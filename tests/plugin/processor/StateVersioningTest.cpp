// Version migration of saved state trees, and what state XML is accepted from outside.
#include "ManyKeys.h"
#include "StateChunk.h"
#include "StateVersioning.h"
#include "StateXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace skiv;
using pemo::test::chunkOfText;

namespace
{
// Text that does not parse fails the test but still returns an invalid tree, so callers never
// dereference a null element.
juce::ValueTree treeOf (const char* xml)
{
    auto element = juce::parseXML (juce::String (xml));
    EXPECT_NE (element, nullptr) << xml;
    return element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
}

// Builds a state without a version attribute. Each value keeps the type it was given, so the
// migrations meet ints, doubles and strings here, whereas trees from treeOf hold attribute text.
juce::ValueTree treeWith (std::initializer_list<std::pair<const char*, juce::var>> params)
{
    juce::ValueTree tree ("PemoSkivState");
    for (const auto& [id, value] : params)
    {
        juce::ValueTree child (stateIds::param);
        child.setProperty (stateIds::id, id, nullptr);
        child.setProperty (stateIds::value, value, nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

// The migration from version 0 writes every detector setting once for each of these.
constexpr const char* suffixes[] = { "_low", "_mid", "_high" };
} // namespace

TEST (StateMigration, OneGlobalDetectorBecomesThreePerBandOnes)
{
    struct Row { juce::var filter; float freq, size; };
    // Negative filter values keep the frequency at 20 Hz and shrink the size; positive ones keep
    // the full size and raise the frequency. The rise is even on a logarithmic scale: 0.5 lies
    // halfway between 20 and 5000 Hz, and sqrt(20 * 5000) = 316.2278. Text that is not a finite
    // number gives the same result as 0.
    const Row rows[] = {
        { -1.0, 20.0f, 0.114207f },      // edges 20 Hz and 60 Hz
        { -0.5, 20.0f, 0.555302f },
        { 0.0, 20.0f, 1.0f },
        { 0.5, 316.2278f, 1.0f },
        { 1.0, 5000.0f, 1.0f },
        { -7.0, 20.0f, 0.114207f },      // limited to -1..1
        { "inf", 20.0f, 1.0f },          // not finite: 0
        { "nan", 20.0f, 1.0f },
    };
    for (const auto& row : rows)
    {
        auto tree = treeWith ({ { "sc_source", 1 }, { "sc_filter", row.filter }, { "sc_sensitivity", 0.8 } });
        migrateV0ToV1 (tree);
        for (const char* suffix : suffixes)
        {
            const juce::String s (suffix);
            SCOPED_TRACE (row.filter.toString() + s);
            // The fallback of -1 is none of the expected values, so a parameter that was not
            // written fails the check instead of passing as a default.
            EXPECT_EQ (getParamValue (tree, "sc_source" + s, -1.0f), 1.0f);
            EXPECT_EQ (getParamValue (tree, "sc_split" + s, -1.0f), 0.0f);
            // The tolerance grows with the frequency: 0.0002 Hz at 20 Hz and 0.05 Hz at 5000 Hz.
            EXPECT_NEAR (getParamValue (tree, "sc_freq" + s, -1.0f), row.freq, row.freq * 1e-5f);
            EXPECT_NEAR (getParamValue (tree, "sc_size" + s, -1.0f), row.size, 1e-5f);
            EXPECT_FLOAT_EQ (getParamValue (tree, "sc_sensitivity" + s, -1.0f), 0.8f);
        }
        // The global parameters must be gone after the step, not just copied to the bands.
        for (const char* global : { "sc_source", "sc_filter", "sc_sensitivity" })
            EXPECT_FALSE (findParamChild (tree, global).isValid()) << global;
    }
}

TEST (StateMigration, VersionZeroWithoutTheOldDetectorGetsItsDefaults)
{
    // None of the old detector's parameters is present. The bands must still get a full set:
    // source 0, no split, and the 20 Hz and size 1 that a filter value of 0 gives.
    auto tree = treeWith ({ { "skiv_depth_mid", 0.7 } });
    migrateV0ToV1 (tree);
    for (const char* suffix : suffixes)
    {
        const juce::String s (suffix);
        EXPECT_EQ (getParamValue (tree, "sc_source" + s, -1.0f), 0.0f);
        EXPECT_EQ (getParamValue (tree, "sc_split" + s, -1.0f), 0.0f);
        EXPECT_EQ (getParamValue (tree, "sc_freq" + s, -1.0f), 20.0f);
        EXPECT_EQ (getParamValue (tree, "sc_size" + s, -1.0f), 1.0f);
        EXPECT_EQ (getParamValue (tree, "sc_sensitivity" + s, -1.0f), 0.5f);
    }
    // Parameters that have nothing to do with the detector pass through the step unchanged.
    EXPECT_FLOAT_EQ (getParamValue (tree, "skiv_depth_mid", -1.0f), 0.7f);
}

TEST (StateMigration, OldSourceIsRoundedAndLimited)
{
    // The source becomes 0 or 1: 0.49 rounds down, 0.5 rounds up, and 7 and -3 are limited to the
    // nearer end.
    const std::pair<double, float> rows[] = { { 0.49, 0.0f }, { 0.5, 1.0f }, { 7.0, 1.0f }, { -3.0, 0.0f } };
    for (const auto& [stored, expected] : rows)
    {
        auto tree = treeWith ({ { "sc_source", stored } });
        migrateV0ToV1 (tree);
        EXPECT_EQ (getParamValue (tree, "sc_source_high", -1.0f), expected) << stored;
    }
}

TEST (StateMigration, SyncRatesMoveToEighteenDivisions)
{
    // The old value picks one of 16 steps, and the new list has two more in front, so the result
    // is (round(value * 15) + 2) / 17. For 0.5 that is 7.5, rounded to 8, giving 10/17; for 1/15
    // it is step 1, giving 3/17. Values outside 0..1 are limited first, so -2 becomes 2/17 and 4
    // becomes 1.
    const std::pair<double, float> rows[] = {
        { 0.0, 2.0f / 17.0f }, { 0.5, 10.0f / 17.0f }, { 1.0, 1.0f }, { 1.0 / 15.0, 3.0f / 17.0f },
        { -2.0, 2.0f / 17.0f }, { 4.0, 1.0f },
    };
    for (const auto& [stored, expected] : rows)
    {
        // Mode 1 is "Sync"; a missing mode counts as Sync as well.
        auto tree = treeWith ({ { "skiv_rate_mode_low", 1 }, { "skiv_rate_low", stored }, { "skiv_rate_mid", stored } });
        migrateV1ToV2 (tree);
        EXPECT_NEAR (getParamValue (tree, "skiv_rate_low", -1.0f), expected, 1e-7f) << stored;
        EXPECT_NEAR (getParamValue (tree, "skiv_rate_mid", -1.0f), expected, 1e-7f) << stored;
    }

    // Three reasons to leave a rate alone: modes 0 and 2 are not Sync, and "fast" is not a number
    // even though its mode is Sync.
    auto others = treeWith ({ { "skiv_rate_mode_low", 0 }, { "skiv_rate_low", 0.5 },
                              { "skiv_rate_mode_mid", 2 }, { "skiv_rate_mid", 0.25 },
                              { "skiv_rate_mode_high", 1 }, { "skiv_rate_high", "fast" } });
    migrateV1ToV2 (others);
    EXPECT_EQ (getParamValue (others, "skiv_rate_low", -1.0f), 0.5f);
    EXPECT_EQ (getParamValue (others, "skiv_rate_mid", -1.0f), 0.25f);
    // Read straight from the property, because getParamValue would return its fallback for text
    // that is not a number.
    EXPECT_EQ (findParamChild (others, "skiv_rate_high")[stateIds::value], juce::var ("fast"));

    // A Sync mode without a stored rate must not make the step invent one.
    auto absent = treeWith ({ { "skiv_rate_mode_low", 1 } });
    migrateV1ToV2 (absent);
    EXPECT_FALSE (findParamChild (absent, "skiv_rate_low").isValid());
}

TEST (StateMigration, StoredVersionDecidesTheSteps)
{
    // A version that is missing, negative or not a number counts as 0, spaces around a number are
    // ignored, and one too large for an int is limited to the largest int. That last one therefore
    // counts as newer than any known version and does not wrap round to an old one.
    const std::pair<const char*, int> versions[] = {
        { R"(<PemoSkivState/>)", 0 },
        { R"(<PemoSkivState stateVersion="-4"/>)", 0 },
        { R"(<PemoSkivState stateVersion="many"/>)", 0 },
        { R"(<PemoSkivState stateVersion="1"/>)", 1 },
        { R"(<PemoSkivState stateVersion=" 2 "/>)", 2 },
        { R"(<PemoSkivState stateVersion="7"/>)", 7 },
        { R"(<PemoSkivState stateVersion="1e12"/>)", std::numeric_limits<int>::max() },
    };
    for (const auto& [xml, version] : versions)
        EXPECT_EQ (getStateVersion (treeOf (xml)), version) << xml;

    // Version -4 is version 0: both steps run and the tree is stamped.
    auto old = treeOf (R"(<PemoSkivState stateVersion="-4"><PARAM id="sc_filter" value="-1"/>
                         <PARAM id="skiv_rate_low" value="0.5"/></PemoSkivState>)");
    // The first step turns the filter value -1 into the size 0.114207 of the table further up, and
    // the second turns the rate 0.5 into 10/17. Both values are strings here, as they come from
    // XML.
    migrateState (old);
    EXPECT_EQ (old[stateIds::stateVersion], juce::var (2));
    EXPECT_FALSE (findParamChild (old, "sc_filter").isValid());
    EXPECT_NEAR (getParamValue (old, "sc_size_mid", -1.0f), 0.114207f, 1e-5f);
    EXPECT_NEAR (getParamValue (old, "skiv_rate_low", -1.0f), 10.0f / 17.0f, 1e-7f);

    // Version 1 runs only the second step.
    auto one = treeOf (R"(<PemoSkivState stateVersion="1"><PARAM id="sc_filter" value="-1"/>
                         <PARAM id="skiv_rate_low" value="0"/></PemoSkivState>)");
    migrateState (one);
    EXPECT_EQ (one[stateIds::stateVersion], juce::var (2));
    // The old parameter is still there and no band parameters were made, which shows that the
    // first step was skipped. The rate of 0 still became 2/17.
    EXPECT_TRUE (findParamChild (one, "sc_filter").isValid());
    EXPECT_FALSE (findParamChild (one, "sc_size_mid").isValid());
    EXPECT_NEAR (getParamValue (one, "skiv_rate_low", -1.0f), 2.0f / 17.0f, 1e-7f);

    // Current and newer trees are used unchanged and not stamped.
    for (const char* xml : { R"(<PemoSkivState stateVersion="2"><PARAM id="skiv_rate_low" value="0"/></PemoSkivState>)",
                             R"(<PemoSkivState stateVersion="7"><PARAM id="skiv_rate_low" value="0"/></PemoSkivState>)" })
    {
        auto tree = treeOf (xml);
        // A ValueTree is a reference to shared data. A plain assignment would change along with
        // the tree and compare equal whatever migrateState did, so a deep copy is needed.
        const auto before = tree.createCopy();
        migrateState (tree);
        EXPECT_TRUE (tree.isEquivalentTo (before)) << xml;
    }

    // An invalid tree must be accepted without being turned into a valid one.
    juce::ValueTree invalid;
    migrateState (invalid);
    EXPECT_FALSE (invalid.isValid());
}

TEST (StateTreeHelpers, FindSetAndRemoveParamChildren)
{
    auto tree = treeWith ({ { "a", 1.0 }, { "b", "2.5" }, { "c", "x" } });
    // Has a matching id but another element type, so the lookup must pass over it. It still counts
    // as a child: the tree now has four children, three of them parameters.
    tree.appendChild (juce::ValueTree ("OTHER").setProperty (stateIds::id, "d", nullptr), nullptr);

    EXPECT_FLOAT_EQ (getParamValue (tree, "b", -1.0f), 2.5f);
    EXPECT_EQ (getParamValue (tree, "c", -1.0f), -1.0f);   // not a number
    EXPECT_EQ (getParamValue (tree, "d", -1.0f), -1.0f);   // not a "PARAM"
    EXPECT_EQ (getParamValue (tree, "A", -1.0f), -1.0f);   // ids are case-sensitive

    // The first call overwrites the existing "a" and the second adds "e", so the count goes from
    // four to five and not to six.
    setParamValue (tree, "a", 3.0f);
    setParamValue (tree, "e", 4.0f);
    EXPECT_EQ (tree.getNumChildren(), 5);
    EXPECT_EQ (getParamValue (tree, "a", -1.0f), 3.0f);
    EXPECT_EQ (getParamValue (tree, "e", -1.0f), 4.0f);

    removeParamChild (tree, "a");
    // Removing an id that is not there does nothing; only "a" is gone, which leaves four children.
    removeParamChild (tree, "missing");
    EXPECT_EQ (tree.getNumChildren(), 4);
    EXPECT_FALSE (findParamChild (tree, "a").isValid());
}

TEST (StateTreeHelpers, NumbersAreReadStrictly)
{
    // The whole text has to be one decimal number, with spaces around it allowed. "12abc" is
    // refused although it starts with digits, "1e999" because it is too large for a double, and
    // the empty var because it holds no number. Numeric vars are taken as they are.
    const std::pair<juce::var, std::optional<double>> rows[] = {
        { "0.25", 0.25 }, { " -3 ", -3.0 }, { "+2", 2.0 }, { "1e-3", 0.001 }, { 4, 4.0 }, { 2.5, 2.5 },
        { "", std::nullopt }, { "abc", std::nullopt }, { "12abc", std::nullopt }, { "0x10", std::nullopt },
        { "nan", std::nullopt }, { "inf", std::nullopt }, { "1e999", std::nullopt }, { juce::var(), std::nullopt },
    };
    for (const auto& [value, expected] : rows)
        EXPECT_EQ (readFiniteNumber (value), expected) << value.toString();
}

TEST (StateXml, BinaryBlocksAreCheckedBeforeTheyAreParsed)
{
    const juce::String xml (R"(<?xml version="1.0" encoding="UTF-8"?><PemoSkivState><PARAM id="a" value="1"/></PemoSkivState>)");
    // A chunk starts with two 32-bit words, a magic number and the length of the text, followed by
    // the text itself.
    const auto good = chunkOfText (xml);
    ASSERT_NE (readStateBlock (good.getData(), good.getSize()), nullptr);
    EXPECT_EQ (readStateBlock (good.getData(), good.getSize())->getTagName(), "PemoSkivState");

    // Copies the good chunk and replaces only its two header words, so each refusal is down to the
    // header. The words are stored little-endian on every machine, hence the swap on big-endian
    // ones.
    auto withMagic = [&] (juce::uint32 magic, juce::uint32 length)
    {
        auto block = good;
        static_cast<juce::uint32*> (block.getData())[0] = juce::ByteOrder::swapIfBigEndian (magic);
        static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return block;
    };
    // Counted in UTF-8 bytes and not in characters, as the header has it.
    const auto length = (juce::uint32) xml.getNumBytesAsUTF8();
    // The 8-byte block is a header without text, and the length with its top bit set would be
    // negative as a signed int. The last three have intact headers but cut text. The closing tag
    // is 16 characters long, so cutting 5 leaves part of it, cutting 16 removes it whole, and
    // cutting 30 reaches 14 characters into the PARAM element before it.
    const juce::MemoryBlock refused[] = {
        juce::MemoryBlock(),
        juce::MemoryBlock (good.getData(), 8),
        withMagic (0x21324357, length),
        withMagic (0x21324356, 0),
        withMagic (0x21324356, length | 0x80000000u),
        withMagic (0x21324356, length + 2),                     // claims more than there is
        juce::MemoryBlock (good.getData(), good.getSize() / 2),  // cut off by the host
        chunkOfText (xml.substring (0, xml.length() - 5)),          // XML cut inside the closing tag
        chunkOfText (xml.substring (0, xml.length() - 16)),         // XML cut before the closing tag
        chunkOfText (xml.substring (0, xml.length() - 30)),         // XML cut inside an element
    };
    for (const auto& block : refused)
        EXPECT_EQ (readStateBlock (block.getData(), block.getSize()), nullptr) << block.getSize();
    // A null pointer is refused even when the size claims 100 bytes.
    EXPECT_EQ (readStateBlock (nullptr, 100), nullptr);
}

TEST (StateXml, TextsThatWouldExhaustTheParserAreRefused)
{
    // Well-formed but 200,001 levels deep. A parser that calls itself for every level would run
    // out of stack, so the depth has to be checked before parsing.
    const auto deep = "<PemoSkivState>" + juce::String::repeatedString ("<a>", 200000)
                    + juce::String::repeatedString ("</a>", 200000) + "</PemoSkivState>";
    // Quoted "/>" must not make elements look closed.
    const auto hidden = "<PemoSkivState>" + juce::String::repeatedString (R"(<a x="/>">)", 50) + "</PemoSkivState>";
    // Each entity repeats the one before it eight times: 10 characters become 80, then 640, then
    // 5120. A few more lines of this kind would fill the memory.
    const juce::String entities = R"(<?xml version="1.0"?><!DOCTYPE s [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">
                                   <!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;">]>
                                   <PemoSkivState x="&d;&d;&d;&d;"/>)";
    // The entity contains itself, so expanding it would never end.
    const juce::String looping = R"(<!DOCTYPE s [<!ENTITY a "&a;">]><PemoSkivState x="&a;"/>)";
    for (const auto& text : { deep, hidden, entities, looping })
        EXPECT_EQ (parseStateXml (text), nullptr) << text.substring (0, 60);
    for (const auto& [name, text] : pemo::test::hostileStateTexts())
    {
        // Refused after little work however long the text: the thread's own processor time,
        // which a busy machine does not inflate (the pool of names alone took seconds).
        const auto chunk = chunkOfText (text);
        // The chunk is built before the clock starts, so only the two refusals are timed, and they
        // share the 200 ms.
        const auto milliseconds = pemo::test::threadMilliseconds ([&]
        {
            EXPECT_EQ (parseStateXml (text), nullptr) << name;
            EXPECT_EQ (readStateBlock (chunk.getData(), chunk.getSize()), nullptr) << name;
        });
        EXPECT_LT (milliseconds, 200.0) << name;
    }

    // Twenty levels plus the root stay within the limit. The quoted "/>" and ">" must not be taken
    // for the end of a tag, in either style of quotes.
    const auto nested = "<PemoSkivState>" + juce::String::repeatedString ("<a>", 20) + juce::String::repeatedString ("</a>", 20)
                      + R"(<PARAM id="q" value="a/>b"/><PARAM id='r' value='>'/></PemoSkivState>)";
    const auto parsed = parseStateXml (nested);
    ASSERT_NE (parsed, nullptr);
    // Counts direct children only: the outermost "a", with the other nineteen inside it, and the
    // two PARAM elements.
    EXPECT_EQ (parsed->getNumChildElements(), 3);
    EXPECT_EQ (parseStateXml ("not xml"), nullptr);
    EXPECT_EQ (parseStateXml (""), nullptr);
}

// The nesting is counted on exactly the elements the parser makes: what it skips (comments,
// processing instructions, attribute values) hides no tag from the count, and what it would
// read differently from XML is refused.
TEST (StateXml, NestingIsCountedAsTheParserReadsTheText)
{
    // The numbers leave out the root element that the state helper adds, so open (31) inside a
    // state reaches level 32.
    const auto open = [] (int levels) { return juce::String::repeatedString ("<a>", levels); };
    const auto close = [] (int levels) { return juce::String::repeatedString ("</a>", levels); };
    const auto state = [] (const juce::String& inside) { return "<PemoSkivState>" + inside + "</PemoSkivState>"; };

    // An element that closes itself takes up a level as well: 30 opened, one "<a/>" and the root
    // make 32. Tags inside comments, instructions and quoted values count for nothing, and
    // references, line breaks and single quotes are ordinary XML that must get through.
    const juce::String accepted[] = {
        state (open (31) + close (31)),                                           // 32 levels, the root among them
        state (open (30) + "<a/>" + close (30)),
        R"(<?xml version="1.0" encoding="UTF-8"?>)" "\r\n<!-- saved by hand -->\n" + state (R"(<PARAM id="a" value="1"/>)") + "\n<!-- end -->\n",
        "<?x </a> > ?><!-- <a> -->" + state ("<!-- </a></a> -->" + open (31) + "<!-- <a> -->" + close (31)) + "<?y <a> ?>",
        state (R"(<PARAM id="a" value="&lt;a&gt;&lt;a&gt;&#60;&#x3c;&amp;&quot;&apos;" note='<a><a>'/>)"),
        state ("text &amp; more <!-- a comment in text --> text"),
        state (juce::String::fromUTF8 ("\xc3\xa4 <PARAM id=\"b\" value=\"\xe2\x82\xac \xf0\x9f\x8e\xb5\"/>")),
        "<PemoSkivState\r\n    selectedBand = \"1\"\tstateVersion='2' />",
    };
    for (const auto& text : accepted)
    {
        const auto xml = parseStateXml (text);
        ASSERT_NE (xml, nullptr) << text.substring (0, 80);
        // The tree is the one the framework's own parser makes of it.
        const auto reference = juce::parseXML (text);
        ASSERT_NE (reference, nullptr);
        // With false the order of the attributes has to match too, so the two trees must be the
        // same in every detail.
        EXPECT_TRUE (xml->isEquivalentTo (reference.get(), false)) << text.substring (0, 80);
    }

    // One level past the limit is refused whether the last element is open or closes itself. The
    // numeric references name code points XML does not allow: zero, a surrogate, and one above
    // 10FFFF. JUCE reads an attribute starting with "base64:" as binary data for the property
    // named after the prefix, so it could slip in an id or version under another spelling. The
    // last row has content outside the single root.
    const juce::String refused[] = {
        state (open (32) + close (32)),                                           // 33 levels
        state (open (31) + "<a/>" + close (31)),
        pemo::test::nestingHiddenByProcessingInstructions (40),                   // an instruction ends at "?>"
        state ("<?x?>text"), state ("<a><?x?> <!-- --> text</a>"),                // the parser would loop for ever
        state ("<?x?>"),
        state ("<!-- > " + close (40) + " -->" + open (40) + close (40) + "<!-- > " + open (40) + " -->"),
        state ("&" + open (40) + ";"),                                            // the parser would read markup here
        state ("&unknown;"), state ("&#0;"), state ("&#xd800;"), state ("&#x110000;"), state ("& amp;"),
        state ("<![CDATA[ <a> ]]>"),
        state ("<!ELEMENT a ANY>"),
        state ("<!-- never closed"), state ("<? never closed"),
        state ("<a></b>"), state ("<a>"), state ("</a>"), state ("< a></a>"), state ("<a b=c/>"), state ("<a b='1'c='2'/>"),
        state ("<a <!-- inside a tag --> />"), state ("<1a/>"),
        R"(<PemoSkivState stateVersion="1" stateVersion="1"/>)",                  // read as two properties
        state (R"(<PARAM id="a" base64:id="YQ==" value="1"/>)"), R"(<PemoSkivState base64:stateVersion="-1"/>)",
        state ("") + "<PemoSkivState/>", state ("") + "trailing text", "text first" + state (""),
    };
    for (const auto& text : refused)
    {
        // Each text has to be refused by both ways in, as a string and wrapped in a chunk.
        EXPECT_EQ (parseStateXml (text), nullptr) << text.substring (0, 80);
        const auto chunk = chunkOfText (text);
        EXPECT_EQ (readStateBlock (chunk.getData(), chunk.getSize()), nullptr) << text.substring (0, 80);
    }

    // Bytes that are not UTF-8 would reach the parser as other characters ("\xbc" as "<").
    for (const char* bytes : { "<PemoSkivState x=\"\xbc\"/>", "<PemoSkivState>\xbc" "a>\xbc/a></PemoSkivState>",
                               "<PemoSkivState x=\"\xc0\xbc\"/>", "<PemoSkivState x=\"\xed\xa0\x80\"/>", "<PemoSkivState x=\"\xe2\x82\"/>" })
    {
        // The raw bytes go into the chunk as they are. Besides the lone "\xbc" they hold a
        // two-byte form of "<", an encoded surrogate and a three-byte character that breaks off
        // after two bytes; UTF-8 forbids all of these.
        const auto chunk = pemo::test::chunkOfBytes (bytes, std::strlen (bytes));
        EXPECT_EQ (readStateBlock (chunk.getData(), chunk.getSize()), nullptr) << bytes;
    }
}

// Elements, attributes, names and a value's characters are counted on exactly what the parser
// makes, up to the limits and not one past: markup in comments, processing instructions and
// attribute values counts for nothing, a name is one name whether elements or attributes bear
// it, and a character is one however many bytes or whichever reference spells it.
TEST (StateXml, ElementsAttributesAndNamesAreCountedAsTheParserReadsThem)
{
    using pemo::test::numberedParts;
    // The attributes of the root can be given separately, because they count towards the same
    // limits as those of the elements inside.
    const auto state = [] (const juce::String& inside, const juce::String& rootAttributes = {})
    {
        return "<PemoSkivState" + rootAttributes + ">" + inside + "</PemoSkivState>";
    };
    const auto elements = [] (int count) { return juce::String::repeatedString ("<a/>", count); };
    const auto names = numberedParts (255, "<n", "/>");                       // with the root's, 256
    // 64 elements with 128 attributes each make 8192. The same attribute names are used in every
    // element, so the limit on names is not reached along the way.
    const auto attributes = juce::String::repeatedString ("<a" + numberedParts (128, " a", "=\"1\"") + "/>", 64);
    const auto value = [] (const juce::String& characters) { return "<PARAM id=\"a\" value=\"" + characters + "\"/>"; };
    // One character but two bytes each, which tells a count of characters from a count of bytes.
    const auto umlauts = [] (int count) { return juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa4"), count); };

    // Each text sits exactly on a limit. In the fifth, 4094 elements, the "b" and the root make
    // 4096, while the thousands in the instruction and the comment and the 60 in the quoted value
    // add nothing. A reference counts as one character, so 255 letters and "&amp;" make 256.
    const juce::String accepted[] = {
        state (elements (4095)),                                                  // 4,096 with the root
        state (names),
        state (names, numberedParts (255, " n", "=\"1\"")),                      // the same 256 names
        state (attributes),                                                       // 8,192
        "<?x " + elements (5000) + " ?>"
            + state ("<!-- " + elements (5000) + " -->" + elements (4094) + "<b note='" + elements (60) + "'/>"),
        state (value (juce::String::repeatedString ("a", 255) + "&amp;")),                  // 256 characters
        state (value (umlauts (256))),                                                      // 512 bytes
        state (value (juce::String::repeatedString ("&#x1F3B5;", 256))),
    };
    for (const auto& text : accepted)
    {
        const auto xml = parseStateXml (text);
        ASSERT_NE (xml, nullptr) << text.substring (0, 80);
        const auto reference = juce::parseXML (text);
        ASSERT_NE (reference, nullptr);
        // Being accepted is not enough: the result must equal the tree JUCE makes of the same
        // text, so nothing was dropped to get under a limit.
        EXPECT_TRUE (xml->isEquivalentTo (reference.get(), false)) << text.substring (0, 80);
    }

    // Each text goes one past a limit: 4097 elements, 257 names, 8193 attributes or 257 characters
    // in a value. The extra name is added once as an element and once as an attribute, since both
    // draw on the same count.
    const juce::String refused[] = {
        state (elements (4096)),
        state (names + "<m/>"),
        state (names, R"( x="1")"),
        state (attributes, R"( x="1")"),
        state (value (juce::String::repeatedString ("a", 256) + "&amp;")),
        state (value (umlauts (257))),
        state (value (juce::String::repeatedString ("&lt;", 257))),
    };
    for (const auto& text : refused)
    {
        EXPECT_EQ (parseStateXml (text), nullptr) << text.substring (0, 80);
        // The limits must hold for binary chunks as well, not only for text that is passed in
        // directly.
        const auto chunk = chunkOfText (text);
        EXPECT_EQ (readStateBlock (chunk.getData(), chunk.getSize()), nullptr) << text.substring (0, 80);
    }
}
