// The JSON document reader: the coercions of each target type, arrays, engine types'
// versions, former member names and parse failures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Modules/JSONSerialize/JsonReadTransfer.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"

namespace
{
// A reader over a private copy of the text, parsed in place.
struct JsonTestDocument
{
    // The comma expression appends the zero byte before data() is taken, because push_back may
    // move the buffer. The reader gets text.size(), so that byte is not counted as part of the
    // JSON.
    explicit JsonTestDocument(const std::string& text, uint32_t options = 0)
        : bytes(text.begin(), text.end()), reader((bytes.push_back('\0'), bytes.data()), text.size(), options, true)
    {
    }
    // Must stay declared before reader: members are built in declaration order, and the reader's
    // constructor already parses these bytes. Being destroyed after the reader, they also outlive
    // it.
    std::vector<char> bytes;
    JsonReadTransfer reader;
};

TEST(JsonReadTransferTest, NumbersAreCoercedByTheTargetsRules)
{
    struct Case
    {
        const char* json;
        int32_t intValue;
        int64_t longValue;  // from 7 when left unchanged
        float floatValue;
    };
    // true, null and {} give 0 for int and float but leave the 64-bit value at 7. Too large values
    // clamp to 4294967295, which an int32_t shows as -1; the integer literal 5000000000 keeps its
    // full size in 64 bits, while 1e10 is a floating-point number and clamps there too. In
    // strings, reading stops at the first character that does not fit, so "1e5" gives 1, and the
    // float parser, unlike the integer one, takes no leading space: " -7" gives 0.
    const Case cases[] = {
        {"5", 5, 5, 5.0f},
        {"5.9", 5, 5, 5.9f},
        {"-5.9", 0, 0, -5.9f},
        {"\"12abc\"", 12, 12, 12.0f},
        {"\" -7\"", -7, -7, 0.0f},
        {"true", 0, 7, 0.0f},
        {"null", 0, 7, 0.0f},
        {"{}", 0, 7, 0.0f},
        {"Infinity", -1, 4294967295, std::numeric_limits<float>::infinity()},
        {"-Infinity", 0, 0, -std::numeric_limits<float>::infinity()},
        {"5000000000", -1, 5000000000, 5e9f},
        {"1e10", -1, 4294967295, 1e10f},
        {"\"1e5\"", 1, 1, 1.0f},
        {"\".5\"", 0, 0, 0.5f},
    };
    for (const Case& c : cases)
    {
        JsonTestDocument document(std::string("{\"v\":") + c.json + "}");
        ASSERT_EQ(0, document.reader.GetParseError()) << c.json;
        // 99 is no expected result in the table, so a target left unwritten fails the check; 7 is
        // what the table counts on for an untouched 64-bit target.
        int32_t intValue = 99;
        int64_t longValue = 7;
        float floatValue = 99.0f;
        document.reader.Transfer(intValue, "v");
        document.reader.Transfer(longValue, "v");
        document.reader.Transfer(floatValue, "v");
        EXPECT_EQ(c.intValue, intValue) << c.json;
        EXPECT_EQ(c.longValue, longValue) << c.json;
        EXPECT_EQ(c.floatValue, floatValue) << c.json;
    }
    // NaN is checked apart from the table because it compares unequal even to itself, so EXPECT_EQ
    // could not test the float. As an int it gives 0, not the -1 of Infinity.
    JsonTestDocument nan("{\"v\":NaN}");
    int32_t intValue = 99;
    float floatValue = 0.0f;
    nan.reader.Transfer(intValue, "v");
    nan.reader.Transfer(floatValue, "v");
    EXPECT_EQ(0, intValue);
    EXPECT_TRUE(std::isnan(floatValue));
    // An absent member leaves the value, and says so.
    intValue = 42;
    nan.reader.Transfer(intValue, "absent");
    EXPECT_EQ(42, intValue);
    EXPECT_FALSE(nan.reader.DidReadLastField());
}

TEST(JsonReadTransferTest, BytesBooleansStringsAndHexWords)
{
    struct ByteCase
    {
        const char* json;
        uint32_t flags;
        uint8_t expected;
    };
    // With flag 0x100, true gives 1 and the strings are matched whatever their letter case, yet 2
    // stays 2 instead of becoming 1. 256 does not fit a byte and ends as 0. Without the flag true
    // gives 0, while a string is still parsed as digits, so "7x" gives 7.
    const ByteCase bytes[] = {{"true", 0x100, 1}, {"\"FALSE\"", 0x100, 0}, {"\"True\"", 0x100, 1}, {"2", 0x100, 2},
                              {"256", 0x100, 0}, {"true", 0, 0},       {"\"7x\"", 0, 7}};
    for (const ByteCase& c : bytes)
    {
        JsonTestDocument document(std::string("{\"v\":") + c.json + "}");
        uint8_t value = 9;
        document.reader.Transfer(value, "v", c.flags);
        EXPECT_EQ(c.expected, value) << c.json << " flags " << c.flags;
    }
    struct StringCase
    {
        const char* json;
        const char* expected;
    };
    // A fraction is printed with six decimals, 3000000000 is above the int32_t range and must not
    // turn negative, and the escaped code point 00e9 becomes the two UTF-8 bytes c3 a9.
    const StringCase strings[] = {{"1.5", "1.500000"}, {"false", "false"}, {"{}", ""}, {"null", ""}, {"-3", "-3"}, {"3000000000", "3000000000"},
                                  {"\"a\\u00e9\"", "a\xc3\xa9"}};
    for (const StringCase& c : strings)
    {
        JsonTestDocument document(std::string("{\"v\":") + c.json + "}");
        core::string value;
        document.reader.Transfer(value, "v");
        EXPECT_STREQ(c.expected, value.c_str()) << c.json;
    }
    // Sixteen hexadecimal digits give the bytes in memory order; anything else keeps the
    // field.
    struct HexCase
    {
        const char* json;
        uint64_t expected;
    };
    // The first digit pair is the lowest byte on a little-endian machine, so 01 followed by zeros
    // is 1. A string that is too short, too long or has a non-hex digit, and a plain number, leave
    // the 5.
    const HexCase hex[] = {{"\"0100000000000000\"", 1}, {"\"efcdab8967452301\"", 0x0123456789abcdefull}, {"\"EFCDAB8967452301\"", 0x0123456789abcdefull},
                           {"\"01\"", 5},                {"\"010000000000000000\"", 5},              {"\"01000000000000zz\"", 5},
                           {"1", 5}};
    for (const HexCase& c : hex)
    {
        JsonTestDocument document(std::string("{\"v\":") + c.json + "}");
        uint64_t value = 5;
        document.reader.Transfer(value, "v", kJsonHex64Flag);
        EXPECT_EQ(c.expected, value) << c.json;
    }
}

TEST(JsonReadTransferTest, ArraysNestedMembersVersionsAndFormerNames)
{
    JsonTestDocument document("{\"list\":[1,2,3],\"empty\":null,\"wrong\":{},\"flags\":[true,false],\"obj\":{\"x\":1},\"twice\":1,\"twice\":2,"
                              "\"old\":4,\"ver\":{\"serializedVersion\":\"2\"},\"num\":{\"serializedVersion\":2},\"none\":{}}");
    std::vector<int32_t> values = {9};
    // assign drops the old elements, so the starting 9 cannot survive a successful read; the zeros
    // are then overwritten by index in element.
    auto resize = [&values](size_t count) { values.assign(count, 0); };
    auto element = [&values](JsonReadTransfer& t, const JsonValue& v, size_t i) { values[i] = t.ToInt(v); };
    document.reader.ReadArrayMember("list", "int", 0, resize, element);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), values);
    document.reader.ReadArrayMember("empty", "int", 0, resize, element);
    EXPECT_TRUE(values.empty());
    values = {9};
    {
        // An object is no array, so neither callback runs and the 9 stays. DidReadLastField is
        // still true: it tells that the member was found, not that its value could be used.
        LogCapture log;
        document.reader.ReadArrayMember("wrong", "int", 0, resize, element);
        EXPECT_EQ(1, log.Count("Unexpected node type."));
        EXPECT_TRUE(document.reader.DidReadLastField());
    }
    EXPECT_EQ((std::vector<int32_t>{9}), values);
    // The array's flags reach its elements.
    std::vector<uint8_t> flags;
    // ReadElement makes no entry of its own, so the flags in the array's entry still apply inside
    // element. Without them true would give 0, and a 7 left from resize would reveal an element
    // never read.
    document.reader.ReadArrayMember(
        "flags", "UInt8", kJsonBooleanFlag, [&flags](size_t count) { flags.assign(count, 7); },
        [&flags](JsonReadTransfer& t, const JsonValue& v, size_t i) { flags[i] = t.ToUInt8(v); });
    EXPECT_EQ((std::vector<uint8_t>{1, 0}), flags);
    // Members are only looked up in objects.
    int32_t x = 0;
    // The array is found and becomes the current node, but the nested Transfer of x returns before
    // any lookup because that node is no object.
    document.reader.ReadMember("list", "Vector3f", 0, [&x](JsonReadTransfer& t, const JsonValue&) { t.Transfer(x, "x"); });
    EXPECT_EQ(0, x);
    document.reader.ReadMember("obj", "Vector3f", 0, [&x](JsonReadTransfer& t, const JsonValue&) { t.Transfer(x, "x"); });
    EXPECT_EQ(1, x);
    int32_t twice = 0;
    document.reader.Transfer(twice, "twice");
    EXPECT_EQ(1, twice);  // the first of two
    int32_t renamed = 0;
    RegisterRenamedSerializedField("Holder", "old", "current");
    // Former names belong to a type, so the current type must be set before the read. The document
    // has no member "current"; the lookup falls back to "old" and yields 4.
    document.reader.SetCurrentTypeName("Holder");
    document.reader.Transfer(renamed, "current");
    // The renames are kept outside the reader and would otherwise still apply in tests run later.
    ClearRenamedSerializedFields();
    EXPECT_EQ(4, renamed);
    for (const char* name : {"ver", "num", "none"})
    {
        int version = 0;
        // The version must be asked for inside the callback, while the member is the current node
        // and its entry exists. The string "2" and the number 2 both give 2; an object without
        // serializedVersion counts as version 1.
        document.reader.ReadMember(name, "BitField", 0, [&version](JsonReadTransfer& t, const JsonValue&) { version = t.GetDataVersion(); });
        EXPECT_EQ(std::strcmp(name, "none") == 0 ? 1 : 2, version) << name;
    }
}

TEST(JsonReadTransferTest, DeepNestingParsesWithoutRecursionAndBadTextsReportTheirError)
{
    // Builds 100000 nested objects, about 600000 characters; a parser calling itself for each
    // level would need as many nested calls.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "{\"a\":";
    deep += "1";
    for (int i = 0; i < 100000; ++i)
        deep += "}";
    JsonTestDocument nested(deep);
    EXPECT_EQ(0, nested.reader.GetParseError());
    EXPECT_TRUE(nested.reader.RootIsObject());

    JsonTestDocument broken("{\"a\":");
    EXPECT_NE(0, broken.reader.GetParseError());
    // A root array is valid JSON and no parse error, so a caller that needs an object must also
    // ask RootIsObject.
    JsonTestDocument array("[1]");
    EXPECT_EQ(0, array.reader.GetParseError());
    EXPECT_FALSE(array.reader.RootIsObject());
}
} // namespace
