/*
 * Checks FoundationObject through two tables, UTF-8 validation and number conversion, with each
 * row's name printed on failure. The first runs every byte sequence through both IsValidUTF8 and
 * StringWithUTF8Bytes, so the check and the factory that depends on it must agree. The second
 * compares the type code and the 32-bit and 64-bit values, followed by single checks of a string
 * asked for a number and of class lookup.
 */
#include "Platform/Foundation/FoundationObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

TEST(FoundationObjectTest, OnlyValidUTF8MakesAString)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool valid;
    };
    // The top limit is tested from both sides: F4 8F BF BF decodes to 0x10FFFF and passes, F4 90
    // 80 80 to 0x110000 and fails.
    const Case cases[] = {
        {"empty", "", true},
        {"ascii", "hello", true},
        {"two-byte", "\xC3\xA9", true},
        {"three-byte", "\xE2\x82\xAC", true},
        {"four-byte", "\xF0\x9F\x98\x80", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"lone continuation", "\x80", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three-byte", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut short", "ok\xE2\x82", false},
        {"invalid lead", "\xFF", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FoundationObject::IsValidUTF8(c.bytes.data(), c.bytes.size()), c.valid) << c.what;
        NSStringRef made = FoundationObject::StringWithUTF8Bytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(made != nullptr, c.valid) << c.what;
        // EXPECT_EQ does not stop the test, so a wrongly refused row must not be dereferenced.
        if (made != nullptr)
        {
            EXPECT_EQ(made->UTF8String(), c.bytes) << c.what;
        }
    }
    EXPECT_EQ(FoundationObject::StringWithUTF8String(nullptr), nullptr);
}

TEST(FoundationObjectTest, NumbersAnswerTheirTypeAndConvert)
{
    struct Case
    {
        const char* what;
        FoundationObjectRef number;
        const char* type;
        int32_t intValue;
        int64_t longLongValue;
    };
    // intValue keeps the low 32 bits: 0x100000005 gives 5, and 0x80000000 becomes INT32_MIN. Reals
    // lose their fraction, and NaN or 1e300 gives 0.
    const Case cases[] = {
        {"small integer", FoundationObject::NumberWithLongLong(42), "q", 42, 42},
        {"negative", FoundationObject::NumberWithLongLong(-7), "q", -7, -7},
        {"wider than 32 bits", FoundationObject::NumberWithLongLong(0x100000005ll), "q", 5, 0x100000005ll},
        {"top bit of 32", FoundationObject::NumberWithLongLong(0x80000000ll), "q", INT32_MIN, 0x80000000ll},
        {"float", FoundationObject::NumberWithFloat(2.75f), "f", 2, 2},
        {"double", FoundationObject::NumberWithDouble(-3.5), "d", -3, -3},
        {"NaN", FoundationObject::NumberWithDouble(std::nan("")), "d", 0, 0},
        {"too large a real", FoundationObject::NumberWithDouble(1e300), "d", 0, 0},
        {"bool", FoundationObject::NumberWithBool(true), "c", 1, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.number->objCType(), c.type) << c.what;
        EXPECT_EQ(c.number->intValue(), c.intValue) << c.what;
        EXPECT_EQ(c.number->longLongValue(), c.longLongValue) << c.what;
    }
    EXPECT_FLOAT_EQ(FoundationObject::NumberWithFloat(2.75f)->floatValue(), 2.75f);
    EXPECT_STREQ(FoundationObject::StringWithUTF8String("1")->objCType(), "");
    // Text is not parsed: a kString object answers 0 even when it spells a number.
    EXPECT_EQ(FoundationObject::StringWithUTF8String("1")->intValue(), 0);
    EXPECT_TRUE(NSClassFromString("NSDataAsset"));
    EXPECT_FALSE(NSClassFromString("NSPersistentContainer"));
}
