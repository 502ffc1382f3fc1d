// The package's name hashes, case folds, hexadecimal digits and tolerance.

#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using RichText::RichMath;
using RichText::RichTextParsingUtilities;
using RichText::RichTextUtilities;

class RichTextStringsTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Rich text string tests"); }
    void TearDown() override
    {
        // The shared instance belongs to this run of the runtime, so it is let go while the
        // runtime is still up; the next test's first call to instance() makes a new one.
        RichTextParsingUtilities::ResetStatics();
        ScriptRuntime::Shutdown();
    }
    static ScriptRuntime::Ref<System::String> Text(const char16_t* units) { return System::String::NewUtf16(units); }
};

TEST_F(RichTextStringsTest, NameHashesWrapIn32Bits)
{
    // Nine units push (h * 33) past 32 bits; the wrapped value is what assets store.
    uint32_t longHash = 0;
    // The expected value is worked out in unsigned arithmetic, where overflow wraps by definition.
    for (char16_t unit : std::u16string(u"underline"))
        longHash = (longHash * 33u) ^ unit;
    // For "abc" the steps are 97, then 97 * 33 = 3201 xor 98 = 3299, then 3299 * 33 = 108867 xor
    // 99 = 108832.
    struct Case
    {
        const char16_t* text;
        int32_t hash;
    } cases[] = {
        {u"", 0},
        {u"abc", 108832},
        {u"underline", static_cast<int32_t>(longHash)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text, c.text + std::u16string(c.text).size()));
        EXPECT_EQ(c.hash, RichTextParsingUtilities::ComputeNameHash(Text(c.text)));
        EXPECT_EQ(c.hash, RichTextUtilities::ComputeNameHash(Text(c.text)));
    }
    EXPECT_LT(static_cast<int32_t>(longHash), 0) << "the case that shows the wrap must overflow into the sign";
}

// The two folded hashes differ in seed and table: one starts at 5381 and folds to lower case, the
// other starts at 0 and folds to upper case, so their values are not interchangeable.
TEST_F(RichTextStringsTest, FoldedHashesIgnoreLetterCase)
{
    EXPECT_EQ(5381u, RichTextUtilities::ComputeFoldedNameHash(Text(u"")));
    EXPECT_EQ(((5381u * 33u) ^ u'a') * 33u ^ u'b', RichTextUtilities::ComputeFoldedNameHash(Text(u"aB")));
    // The accented pair U+00C9 and U+00E9 shows that the fold reaches beyond ASCII.
    EXPECT_EQ(RichTextUtilities::ComputeFoldedNameHash(Text(u"Style\u00C9")), RichTextUtilities::ComputeFoldedNameHash(Text(u"sTYLE\u00E9")));
    EXPECT_EQ(RichTextParsingUtilities::GetHashCode(Text(u"br")), RichTextParsingUtilities::GetHashCode(Text(u"BR")));
    // ComputeNameHash folds nothing, so matching it on BR pins the fold of GetHashCode to upper
    // case.
    EXPECT_EQ(RichTextParsingUtilities::ComputeNameHash(Text(u"BR")), RichTextParsingUtilities::GetHashCode(Text(u"bR")));
}

TEST_F(RichTextStringsTest, CaseFoldsStopAtTheTablesEnd)
{
    const int32_t end = RichText::CaseTableLength();
    // The expected values for end - 1 come from the tables themselves, since the check there is
    // that the last entry is still looked up, while end itself must come back unchanged.
    struct Case
    {
        int32_t code;
        int32_t foldA;
        int32_t foldB;
    } cases[] = {
        {'a', 'a', 'A'},
        {'Z', 'z', 'Z'},
        {'1', '1', '1'},
        {0xF7, 0xF7, 0xF7},     // the division sign has no case
        {0xFF, 0xFF, 0x178},    // its upper case lies outside Latin-1
        {0x178, 0xFF, 0x178},
        {0x101, 0x101, 0x100},
        {end - 1, RichText::CaseTableA(end - 1), RichText::CaseTableB(end - 1)},
        {end, end, end},
        {0x3B1, 0x3B1, 0x3B1},
        {-1, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.foldA, RichTextParsingUtilities::MapCaseA(c.code));
        EXPECT_EQ(c.foldB, RichTextUtilities::MapCaseB(c.code));
    }
    // The unsigned form compares unsigned: the largest code is past every table.
    EXPECT_EQ(0xFFFFFFFFu, RichTextParsingUtilities::MapCaseB(0xFFFFFFFFu));
    // The cast picks the unsigned overload; a bare character would go to the signed one.
    EXPECT_EQ(static_cast<uint32_t>('Q'), RichTextParsingUtilities::MapCaseB(static_cast<uint32_t>('q')));
}

TEST_F(RichTextStringsTest, HexadecimalDigitsAndNumbers)
{
    // The characters /, :, @ and g sit right beside the digit ranges, where a comparison off by
    // one would give a value other than 15. Since a non-digit reads as 15, g gives the same answer
    // as F.
    struct Digit
    {
        char16_t c;
        int32_t value;
    } digits[] = {{u'0', 0}, {u'9', 9}, {u'A', 10}, {u'f', 15}, {u'F', 15}, {u'g', 15}, {u':', 15}, {u'/', 15}, {u'@', 15}};
    for (const Digit& d : digits)
        EXPECT_EQ(d.value, RichTextUtilities::HexToInt(d.c)) << static_cast<int>(d.c);

    // Each new digit multiplies the sum by 16: 1a is 1 * 16 + 10 = 26, and zz is 15 * 16 + 15 =
    // 255. Eight Fs fill all 32 bits and read as -1; in the nine-digit number the leading 1 is
    // pushed out, leaving 0.
    struct Number
    {
        const char16_t* text;
        int32_t value;
    } numbers[] = {{u"FF", 255}, {u"", 0}, {u"1a", 26}, {u"FFFFFFFF", -1}, {u"100000000", 0}, {u"zz", 255}};
    for (const Number& n : numbers)
        EXPECT_EQ(n.value, RichTextParsingUtilities::StringHexToInt(Text(n.text))) << std::u16string(n.text).size();
}

TEST_F(RichTextStringsTest, SurrogateRanges)
{
    EXPECT_FALSE(RichTextUtilities::IsHighSurrogate(0xD7FF));
    EXPECT_TRUE(RichTextUtilities::IsHighSurrogate(0xD800));
    EXPECT_TRUE(RichTextUtilities::IsHighSurrogate(0xDBFF));
    EXPECT_FALSE(RichTextUtilities::IsHighSurrogate(0xDC00));
    EXPECT_TRUE(RichTextParsingUtilities::IsLowSurrogate(0xDC00));
    EXPECT_TRUE(RichTextParsingUtilities::IsLowSurrogate(0xDFFF));
    EXPECT_FALSE(RichTextParsingUtilities::IsLowSurrogate(0xE000));
}

TEST_F(RichTextStringsTest, ToleranceExcludesBothBoundsInSinglePrecision)
{
    // 0 against 0.0001 fails because the lower bound, 0.0001 - 0.0001, is exactly 0 and a must be
    // above it. Negative zero compares equal to zero, so it lies between the bounds.
    struct Case
    {
        float a;
        float b;
        bool close;
    } cases[] = {
        {1.0f, 1.00005f, true},
        {1.0f, 1.0001f, false}, // 1.0001 - 0.0001 rounds to 1 in float, and the bound is excluded
        {1.00005f, 1.0f, true},
        {0.0f, 0.0001f, false},
        {-0.0f, 0.0f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.close, RichMath::Approximately(c.a, c.b)) << c.a << " " << c.b;
}

TEST_F(RichTextStringsTest, ScriptsReachTheClassesByName)
{
    ScriptRuntime::Image* image = ScriptRuntime::FindImage("Nuvro.RichText.dll");
    ASSERT_NE(nullptr, image);
    ScriptRuntime::Class* math = ScriptRuntime::FindClass(image, "RichText", "RichMath");
    ASSERT_NE(nullptr, math);
    EXPECT_NE(nullptr, ScriptRuntime::FindMethod(math, "Approximately", 2));
    EXPECT_EQ(32767.0f, RichMath::s_extentMax.x);
    EXPECT_EQ(32767.0f, RichMath::s_extentMax.y);
    EXPECT_EQ(-32767.0f, RichMath::s_extentMin.x);
    ScriptRuntime::Class* utilities = ScriptRuntime::FindClass(image, "RichText", "RichTextUtilities");
    ASSERT_NE(nullptr, utilities);
    EXPECT_NE(nullptr, ScriptRuntime::FindMethod(utilities, "ComputeFoldedNameHash", 1));

    // Script code hands the string itself; the hash reads it without taking it over.
    const ScriptRuntime::Method* hash = ScriptRuntime::FindMethod(utilities, "ComputeNameHash", 1);
    ASSERT_NE(nullptr, hash);
    ScriptRuntime::Ref<System::String> abc = Text(u"abc");
    // A reference argument is passed as the object pointer itself, and abc keeps the string alive
    // during the call.
    void* arguments[] = {abc.Get()};
    ScriptRuntime::Object* exception = nullptr;
    // The method is static, so there is no target object, and its integer comes back boxed.
    ScriptRuntime::Ref<ScriptRuntime::Object> result(ScriptRuntime::Invoke(hash, nullptr, arguments, &exception));
    ASSERT_EQ(nullptr, exception);
    EXPECT_EQ(108832, *static_cast<int32_t*>(ScriptRuntime::Unbox(result.Get())));
    EXPECT_EQ("abc", abc->ToUtf8());
}
TEST_F(RichTextStringsTest, TheParsingUtilitiesShareOneInstance)
{
    ScriptRuntime::Ref<RichTextParsingUtilities> shared = RichTextParsingUtilities::instance();
    ASSERT_NE(nullptr, shared.Get());
    // Holding the first reference while asking again means a second object could not turn up at
    // the first one's address.
    EXPECT_EQ(shared.Get(), RichTextParsingUtilities::instance().Get());
}
} // namespace
