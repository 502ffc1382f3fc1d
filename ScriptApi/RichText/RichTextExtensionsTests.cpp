// The package's small operations: colour comparisons and byte arithmetic, truncated
// vector comparisons, strings from character and code arrays, and a word's text.

#include "ScriptApi/RichText/RichTextExtensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/RichText/TestRichTextComponent.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfo.h"
#include "ScriptApi/UI/FakeUIHost.h"

namespace RichText
{
namespace
{
using NuvroEngine::Color;
using NuvroEngine::Color32;
using ScriptRuntime::Ref;

// Alpha counts here too, so a result with only its alpha wrong fails.
bool SameBytes(Color32 a, Color32 b) { return RichTextExtensions::Compare(a, b); }

TEST(RichTextExtensionsTest, ColoursCompareChannelByChannel)
{
    // Each pair differs in alpha alone, so the two comparisons have to disagree.
    EXPECT_TRUE(RichTextExtensions::CompareRGB(Color32{10, 20, 30, 0}, Color32{10, 20, 30, 255}));
    EXPECT_FALSE(RichTextExtensions::Compare(Color32{10, 20, 30, 0}, Color32{10, 20, 30, 255}));
    EXPECT_TRUE(RichTextExtensions::CompareRGB(Color{0.1f, 0.2f, 0.3f, 0}, Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_FALSE(RichTextExtensions::Compare(Color{0.1f, 0.2f, 0.3f, 0}, Color{0.1f, 0.2f, 0.3f, 1}));
}

TEST(RichTextExtensionsTest, ByteColoursMultiplyAndTintTruncated)
{
    const Color32 white{255, 255, 255, 255}, some{10, 128, 200, 77};
    // White makes this x / 255 x 255 in float, where a result slightly below x would truncate to x
    // - 1. These four values have to come back unchanged.
    EXPECT_TRUE(SameBytes(some, RichTextExtensions::MultiplyColors(white, some)));
    EXPECT_TRUE(SameBytes(Color32{0, 0, 0, 0}, RichTextExtensions::MultiplyColors(Color32{0, 0, 0, 0}, some)));
    EXPECT_TRUE(SameBytes(Color32{0, 64, 0, 0}, RichTextExtensions::TintColors(Color32{0, 128, 0, 0}, Color32{0, 128, 0, 0}))) << "64.25 truncated";
    // From 200: doubled is 400 and is held at 255, halved is 100, and negated is -200 and is held
    // at 0. Not-a-number needs its own case because clamping does not remove it and converting it
    // to an integer is undefined.
    const struct Case
    {
        const char* what;
        float factor;
        uint8_t channel;
    } cases[] = {
        {"doubled past the top", 2.0f, 255},
        {"halved", 0.5f, 100},
        {"negative", -1.0f, 0},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One channel is enough, as all four start at 200 and run through the same calculation.
        EXPECT_EQ(c.channel, RichTextExtensions::TintByFactor(Color32{200, 200, 200, 200}, c.factor).r);
    }
}

TEST(RichTextExtensionsTest, VectorsCompareByTheirTruncatedScaledComponents)
{
    // Scaled by 1000, 123.45 and 123.99 both truncate to 123, while 123.4 and 125.6 give 123 and
    // 125. Truncation goes towards zero, so -0.4 and 0.4 meet at 0 and small values of opposite
    // sign are equal.
    const struct Case
    {
        float a;
        float b;
        bool equal;
    } cases[] = {{0.12345f, 0.12399f, true}, {0.1234f, 0.1256f, false}, {-0.0004f, 0.0004f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(c.equal, RichTextExtensions::ApproxEqual(NuvroEngine::Vector3{0, c.a, 0}, NuvroEngine::Vector3{0, c.b, 0}, 1000));
        // The value sits in w, the component that the vector overload does not have.
        EXPECT_EQ(c.equal, RichTextExtensions::ApproxEqual(NuvroEngine::Quaternion{0, 0, 0, c.a}, NuvroEngine::Quaternion{0, 0, 0, c.b}, 1000));
    }
}

// Strings and arrays are script objects and need a running domain, which the colour and vector
// tests above do without.
class RichTextStringsFromArraysTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Rich text extension tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
    template<typename T>
    static Ref<ScriptRuntime::Array<T>> ArrayOf(const std::vector<T>& values)
    {
        Ref<ScriptRuntime::Array<T>> array = ScriptRuntime::NewArray<T>(static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            (*array)[static_cast<int32_t>(i)] = values[i];
        return array;
    }
    // Copies the units out, since the string passed in is often a temporary that is gone once the
    // calling statement ends.
    static std::u16string Units(const Ref<System::String>& text) { return std::u16string(text->View()); }
};

TEST_F(RichTextStringsFromArraysTest, CharactersStopAtTheFirstZeroAndCodesKeepTheirLow16Bits)
{
    // The leading 0 ends the string before the 'a'. The next array has no 0 at all, so its length
    // is what stops the loop.
    EXPECT_EQ(u"", Units(RichTextExtensions::CharsToString(ArrayOf<char16_t>({0, u'a'}))));
    EXPECT_EQ(u"ab", Units(RichTextExtensions::CharsToString(ArrayOf<char16_t>({u'a', u'b'}))));
    // 0x1F600 & 0xFFFF is 0xF600: a code above 16 bits is cut, not split into a surrogate pair.
    EXPECT_EQ(u"\uF600", Units(RichTextExtensions::CodesToString(ArrayOf<int32_t>({0x1F600}))));
    const Ref<ScriptRuntime::Array<int32_t>> codes = ArrayOf<int32_t>({u'a', u'b', u'c'});
    // Start 3 equals the length, so it passes the early return and the loop runs from 3 to 3.
    // Start 4 takes the early return. In the last case 1 + 10 is cut to 3, which leaves indices 1
    // and 2.
    EXPECT_EQ(u"", Units(RichTextExtensions::CodesToString(codes, 3, 1))) << "a start at the end";
    EXPECT_EQ(u"", Units(RichTextExtensions::CodesToString(codes, 4, 1))) << "a start past the end";
    EXPECT_EQ(u"bc", Units(RichTextExtensions::CodesToString(codes, 1, 10))) << "a length past the end stops there";
}

TEST_F(RichTextStringsFromArraysTest, AWordsTextIsItsLaidOutCharacters)
{
    auto host = std::make_unique<NuvroEngine::UI::FakeUIHost>();
    Ref<TestRichTextComponent> text = host->AddComponent<TestRichTextComponent>(host->NewGameObject().Get());
    Ref<RichTextInfo> info = ScriptRuntime::New<RichTextInfo>();
    info->ctor();
    // Room for four of the five units, so the characters are "go o" and index 3 is the last one.
    RichTextInfo::Resize(info->characterInfo, 4, true);
    const std::u16string laidOut = u"go on";
    for (int32_t i = 0; i < 4; ++i)
        (*info->characterInfo)[i].character = laidOut[static_cast<size_t>(i)];
    text->m_textInfo = info;
    // The last case ends before it starts: its count is 1 - 2 + 1 = 0 and its text is empty.
    const struct Case
    {
        int32_t first;
        int32_t last;
        std::u16string text;
    } cases[] = {{0, 1, u"go"}, {3, 3, u"o"}, {2, 1, u""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.first);
        const RichWordInfo word{text, c.first, c.last, c.last - c.first + 1};
        EXPECT_EQ(c.text, Units(word.GetText()));
    }
    // These are local to the test, so they have to be released here, before TearDown shuts the
    // runtime down.
    text = nullptr;
    info = nullptr;
    host.reset();
}
} // namespace
} // namespace RichText
