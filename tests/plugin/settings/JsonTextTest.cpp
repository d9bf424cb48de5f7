// JSON texts from disk: what reaches JUCE's parser and what is turned away before it.
#include "JsonText.h"
#include "ManyKeys.h"

#include <gtest/gtest.h>

TEST (JsonText, ObjectsParseAndTextsTheParserMishandlesAreTurnedAway)
{
    // The enclosing object counts as the first level, so nested (64) is one object around 63
    // arrays, the deepest text accepted.
    const auto nested = [] (int levels) {
        return "{\"a\":" + juce::String::repeatedString ("[", levels - 1) + juce::String::repeatedString ("]", levels - 1) + "}";
    };
    struct Row { const char* label; juce::String text; bool object; };
    // The number rows pin limits on digits, not on values: 1234567890123456789 would fit in 64
    // bits, yet its 19 integer digits are refused. Digits after the point do not count, nor do
    // leading zeros of an exponent. Single quotes also delimit strings, so the bracket in '[' is
    // text.
    const Row rows[] = {
        { "an object", "{\"a\":1,\"b\":[true,null,\"x\"]}", true },
        { "an array", "[1]", false },
        { "a number", "12", false },
        { "empty", "", false },
        { "broken", "{\"a\":", false },
        { "64 levels", nested (64), true },
        { "65 levels", nested (65), false },
        { "brackets inside strings do not nest", "{\"a\":\"" + juce::String::repeatedString ("[{", 100) + "\",\"b\":'['}", true },
        { "a negative number", "{\"a\":-5,\"b\":-0.5e-3}", true },
        { "white space after the minus", "{\"a\":- 5}", true },
        { "a minus at the end", "{\"a\":-", false },
        { "a minus and white space at the end", "{\"a\":- \r\n", false },
        { "a minus before a letter", "{\"a\":-x}", false },
        { "a minus before a point", "{\"a\":-.5}", false },
        { "minus signs and digits inside strings", "{\"a\":\"-\",\"b\":\"12345678901234567890123\"}", true },
        { "an escaped quote keeps the string open", "{\"a\":\"\\\"-\"}", true },
        { "18 integer digits", "{\"a\":123456789012345678}", true },
        { "19 integer digits", "{\"a\":1234567890123456789}", false },
        { "19 digits before a point", "{\"a\":1234567890123456789.5}", false },
        { "a long fraction", "{\"a\":0.00012339999375399202123456789}", true },
        { "a 9-digit exponent", "{\"a\":1e999999999,\"b\":2E-123456789,\"c\":3e+100000000}", true },
        { "a 10-digit exponent", "{\"a\":1e1000000000}", false },
        { "a 10-digit negative exponent", "{\"a\":1.5E-1000000000}", false },
        { "leading zeros of an exponent", "{\"a\":1e0000000000000000001}", true },
        { "4096 members", pemo::test::manyKeysObject (4096), true },
        { "4097 members", pemo::test::manyKeysObject (4097), false },
        { "4097 members of many objects", "[" + juce::String::repeatedString ("{\"a\":1},", 4096) + "{\"b\":2}]", false },
        { "colons inside strings", "{\"a:b\":\"" + juce::String::repeatedString (":", 5000) + "\"}", true },
    };
    // An array or a plain number is valid JSON but still false here, because only an object at the
    // top level is taken.
    for (const auto& row : rows)
        EXPECT_EQ (skiv::parseJsonObject (row.text).isObject(), row.object) << row.label;

    // Being accepted is not enough: the values must also come through the checks unchanged, sign
    // included.
    const auto parsed = skiv::parseJsonObject ("{\"a\":-5,\"b\":[1,2]}");
    EXPECT_EQ ((int) parsed.getProperty ("a", {}), -5);
    EXPECT_EQ (parsed.getProperty ("b", {}).size(), 2);
}

TEST (JsonText, EscapedSurrogatePairsAreOneCharacter)
{
    // first and second are the first two characters expected. A second of 0 is the end of the
    // string, which proves that the pair became one character: 0xD83E and 0xDD41 give 0x10000 +
    // 0x3E * 0x400 + 0x141 = 0x1F941.
    struct Row { const char* label; const char* text; juce::juce_wchar first, second; };
    const Row rows[] = {
        { "a pair", "{\"a\":\"\\ud83e\\udd41\"}", 0x1F941, 0 },
        { "a pair in an array in an object", "{\"a\":{\"b\":[\"\\uD834\\uDD1E\"]}}", 0x1D11E, 0 },
        { "a lone high half stays", "{\"a\":\"\\ud83ex\"}", 0xD83E, 'x' },
        { "a lone low half stays", "{\"a\":\"\\udd41\"}", 0xDD41, 0 },
    };
    for (const auto& row : rows)
    {
        auto value = skiv::parseJsonObject (row.text).getProperty ("a", {});
        // Only the row with the nested array has an object under "a"; its string is the first
        // element of "b".
        if (value.isObject())
            value = value.getProperty ("b", {})[0];
        const auto text = value.toString();
        EXPECT_EQ (text[0], row.first) << row.label;
        EXPECT_EQ (text[1], row.second) << row.label;
    }
}

TEST (JsonText, ManyMembersCostLittle)
{
    // One MiB of distinct short names: the parser alone took seconds over them.
    const juce::String manyKeys = pemo::test::manyKeysObject (131000);
    // Keeps the text under 1 MiB, so that it is the number of members, far beyond 4096, that gets
    // it refused, and quickly.
    ASSERT_LT (manyKeys.getNumBytesAsUTF8(), 1u << 20);
    EXPECT_LT (pemo::test::threadMilliseconds ([&] { EXPECT_FALSE (skiv::parseJsonObject (manyKeys).isObject()); }), 100.0);

    // As many as are taken (with the member that holds them), in one object and in as many
    // objects, each name new.
    const juce::String oneObject = pemo::test::manyKeysObject (4095);
    juce::String manyObjects = "[";
    // Gives n0 to n4094, with a comma before each object but the first.
    for (int i = 0; i < 4095; ++i)
        manyObjects << (i > 0 ? ",{\"n" : "{\"n") << i << "\":1}";
    manyObjects << "]";
    for (const auto& text : { oneObject, manyObjects })
    {
        // The member "a" brings the total to 4095 + 1 = 4096, the most that is accepted, and gives
        // the array the top-level object it needs. Checking acceptance first makes sure that the
        // timing below measures a full parse and not an early refusal.
        ASSERT_TRUE (skiv::parseJsonObject ("{\"a\":" + text + "}").isObject());
        EXPECT_LT (pemo::test::threadMilliseconds ([&] { skiv::parseJsonObject ("{\"a\":" + text + "}"); }), 100.0);
    }
}
