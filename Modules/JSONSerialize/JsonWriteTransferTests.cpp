// The JSON document writer: the two layouts, numbers, strings, the field frame, groups
// and versions.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Modules/JSONSerialize/JsonWriteTransfer.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
std::string Output(const JsonWriteTransfer& transfer, bool pretty = false)
{
    core::string text;
    transfer.OutputToString(text, pretty);
    return std::string(text.c_str(), text.size());
}

TEST(JsonWriteTransferTest, AnEmptyDocumentIsAnEmptyObjectInBothLayouts)
{
    JsonWriteTransfer transfer;
    EXPECT_EQ("{}", Output(transfer));
    EXPECT_EQ("{}", Output(transfer, true));
}

TEST(JsonWriteTransferTest, PrettyLayoutIndentsByFourAndKeepsEmptyContainersOnTheirLine)
{
    JsonWriteTransfer transfer;
    transfer.WriteInt(1, "a");
    // Element i is written as i + 1, so the array holds 1 and 2; the name "data" does not appear,
    // as array elements have none.
    transfer.WriteArrayField("b", 0, 2, [](JsonWriteTransfer& t, size_t i) { t.WriteInt(static_cast<int32_t>(i + 1), "data"); });
    // With a count of 0 the element function is not called, but the node has already become an
    // array, so "[]" is written and not "{}".
    transfer.WriteArrayField("name", 0, 0, [](JsonWriteTransfer&, size_t) {});
    transfer.WriteField("c", 0, [](JsonWriteTransfer& t) { t.WriteFloat(1.0f, "x"); });
    EXPECT_EQ("{\n    \"a\": 1,\n    \"b\": [\n        1,\n        2\n    ],\n    \"name\": [],\n    \"c\": {\n        \"x\": 1.0\n    }\n}", Output(transfer, true));
    EXPECT_EQ("{\"a\":1,\"b\":[1,2],\"name\":[],\"c\":{\"x\":1.0}}", Output(transfer));
}

TEST(JsonWriteTransferTest, NumbersTakeTheirShortestForm)
{
    struct Case
    {
        const char* expected;
        void (*write)(JsonWriteTransfer&);
    };
    // Plain notation holds up to 21 digits before the point and five zeros after it: 12340000000.0
    // and 0.001234 stay plain, 1e30 and 1e-7 take an exponent. A float is widened first, so 0.1f
    // shows the digits of the nearest float. The hex rows give the bytes in memory order, so the
    // value 1 starts with 01; their expected text is that of a little-endian machine.
    const Case cases[] = {
        {"0.5", [](JsonWriteTransfer& t) { t.WriteFloat(0.5f, "v"); }},
        {"0.10000000149011612", [](JsonWriteTransfer& t) { t.WriteFloat(0.1f, "v"); }},
        {"1.0", [](JsonWriteTransfer& t) { t.WriteFloat(1.0f, "v"); }},
        {"12340000000.0", [](JsonWriteTransfer& t) { t.WriteDouble(12340000000.0, "v"); }},
        {"0.001234", [](JsonWriteTransfer& t) { t.WriteDouble(0.001234, "v"); }},
        {"1e30", [](JsonWriteTransfer& t) { t.WriteDouble(1e30, "v"); }},
        {"1.234e33", [](JsonWriteTransfer& t) { t.WriteDouble(1.234e33, "v"); }},
        {"1e-7", [](JsonWriteTransfer& t) { t.WriteDouble(0.0000001, "v"); }},
        {"0.0", [](JsonWriteTransfer& t) { t.WriteDouble(-0.0, "v"); }},
        {"0.0", [](JsonWriteTransfer& t) { t.WriteFloat(-0.0f, "v"); }},
        {"NaN", [](JsonWriteTransfer& t) { t.WriteDouble(std::numeric_limits<double>::quiet_NaN(), "v"); }},
        {"Infinity", [](JsonWriteTransfer& t) { t.WriteFloat(std::numeric_limits<float>::infinity(), "v"); }},
        {"-Infinity", [](JsonWriteTransfer& t) { t.WriteDouble(-std::numeric_limits<double>::infinity(), "v"); }},
        {"-12", [](JsonWriteTransfer& t) { t.WriteSInt8(-12, "v"); }},
        {"-32768", [](JsonWriteTransfer& t) { t.WriteSInt16(-32768, "v"); }},
        // The longest text of each kind of number.
        {"-2147483648", [](JsonWriteTransfer& t) { t.WriteInt(std::numeric_limits<int32_t>::min(), "v"); }},
        {"-2.2250738585072014e-308", [](JsonWriteTransfer& t) { t.WriteDouble(-std::numeric_limits<double>::min(), "v"); }},
        {"-1.7976931348623157e308", [](JsonWriteTransfer& t) { t.WriteDouble(std::numeric_limits<double>::lowest(), "v"); }},
        {"65535", [](JsonWriteTransfer& t) { t.WriteUInt16(65535, "v"); }},
        {"4294967295", [](JsonWriteTransfer& t) { t.WriteUInt32(4294967295u, "v"); }},
        {"-9223372036854775808", [](JsonWriteTransfer& t) { t.WriteSInt64(std::numeric_limits<int64_t>::min(), "v"); }},
        {"18446744073709551615", [](JsonWriteTransfer& t) { t.WriteUInt64(std::numeric_limits<uint64_t>::max(), "v"); }},
        {"\"0100000000000000\"", [](JsonWriteTransfer& t) { t.WriteSInt64(1, "v", kJsonHex64Flag); }},
        {"\"efcdab8967452301\"", [](JsonWriteTransfer& t) { t.WriteUInt64(0x0123456789abcdefull, "v", kJsonHex64Flag); }},
        {"7", [](JsonWriteTransfer& t) { t.WriteUInt8(7, "v"); }},
        {"true", [](JsonWriteTransfer& t) { t.WriteUInt8(7, "v", kJsonBooleanFlag); }},
        {"false", [](JsonWriteTransfer& t) { t.WriteUInt8(0, "v", kJsonBooleanFlag); }},
        {"true", [](JsonWriteTransfer& t) { t.WriteBool(true, "v"); }},
    };
    for (const Case& c : cases)
    {
        // A new writer for each row, since a second write would add another "v" to the same root.
        JsonWriteTransfer transfer;
        c.write(transfer);
        EXPECT_EQ(std::string("{\"v\":") + c.expected + "}", Output(transfer)) << c.expected;
    }
}

TEST(JsonWriteTransferTest, StringsEscapeQuotesBackslashesAndControlBytesOnly)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"\t\"\xc3\xa9", "\"\\t\\\"\xc3\xa9\""},
        {"\x1f", "\"\\u001F\""},
        {"\b\f\n\r\\", "\"\\b\\f\\n\\r\\\\\""},
        {"a/\x7f", "\"a/\x7f\""},
        {nullptr, "\"\""},
    };
    for (const Case& c : cases)
    {
        JsonWriteTransfer transfer;
        transfer.WriteString(c.text, "s");
        EXPECT_EQ(std::string("{\"s\":") + c.expected + "}", Output(transfer)) << c.expected;
    }
    // A text is written up to its first zero byte.
    JsonWriteTransfer transfer;
    // No field is open, so the current node is the root and the whole document turns into a
    // string. The literal holds ab, a zero byte and cd, and the form without a length counts 2
    // characters.
    transfer.SetCurrentString("ab\0cd");
    EXPECT_TRUE(transfer.GetDocument().IsString());
    EXPECT_EQ(2u, transfer.GetDocument().GetStringLength());
}

TEST(JsonWriteTransferTest, FieldFrameInheritsFlagsAndSkipsFlaggedFieldsOnlyUnderTheOption)
{
    // The same writes run twice. Without the option the flag alone changes nothing; with it,
    // "flagged" is left out.
    for (uint32_t options : {0u, kJsonOptionSkipFlagged})
    {
        JsonWriteTransfer transfer(options);
        transfer.WriteInt(1, "kept");
        transfer.WriteInt(2, "flagged", kJsonSkippableFlag);
        // Flags of an enclosing field reach the values inside it.
        transfer.WriteArrayField("bits", kJsonBooleanFlag, 2, [](JsonWriteTransfer& t, size_t i) { t.WriteUInt8(static_cast<uint8_t>(i), "data"); });
        transfer.WriteInt(3, "kept");  // a second member of the same name
        EXPECT_EQ(options == 0 ? "{\"kept\":1,\"flagged\":2,\"bits\":[false,true],\"kept\":3}" : "{\"kept\":1,\"bits\":[false,true],\"kept\":3}", Output(transfer))
            << options;
        // Each field puts back the flags it found, so after the array its boolean flag must be
        // gone.
        EXPECT_EQ(0u, transfer.GetMetaFlags());
    }
}

TEST(JsonWriteTransferTest, VersionsAndGroups)
{
    JsonWriteTransfer transfer;
    // WriteVersion acts on the current node, so it is called inside the field's function and lands
    // in "rect".
    transfer.WriteField("rect", 0, [](JsonWriteTransfer& t) {
        t.WriteVersion(2);
        t.WriteFloat(1.0f, "x");
    });
    transfer.BeginGroup("outer");
    transfer.WriteInt(1, "a");
    // Opened while "outer" is still open, so it ends up inside it. After its EndGroup the current
    // node is "outer" again, which puts "c" there, and after the second the root, which takes "d".
    transfer.BeginGroup("inner");
    transfer.WriteInt(2, "b");
    transfer.EndGroup();
    transfer.WriteInt(3, "c");
    transfer.EndGroup();
    transfer.WriteInt(4, "d");
    EXPECT_EQ("{\"rect\":{\"serializedVersion\":\"2\",\"x\":1.0},\"outer\":{\"a\":1,\"inner\":{\"b\":2},\"c\":3},\"d\":4}", Output(transfer));
    // Output leaves the document as it was.
    EXPECT_EQ(Output(transfer), Output(transfer));
}

TEST(JsonWriteTransferTest, AttachingToAScalarLogsAndDropsTheNode)
{
    JsonWriteTransfer transfer;
    LogCapture log;
    // The inner write happens after the node has become the number 5. A number has no place for a
    // member, so AddEmptyToParent gives null, the 6 is built in a separate node, and AddToParent
    // logs once and drops it. The outer frame goes on as usual and "n" keeps its 5.
    transfer.WriteField("n", 0, [](JsonWriteTransfer& t) {
        t.GetCurrentNode().SetInt(5);
        t.WriteInt(6, "lost");
    });
    EXPECT_EQ(1, log.Count("Unexpected node type."));
    EXPECT_EQ("{\"n\":5}", Output(transfer));
}
} // namespace
