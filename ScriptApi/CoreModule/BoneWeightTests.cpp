// The script BoneWeight's equality and hash.

#include "ScriptApi/CoreModule/BoneWeight.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace
{
using NuvroEngine::BoneWeight;

class BoneWeightScriptTest : public ScriptHostTest
{
};

TEST_F(BoneWeightScriptTest, IndicesCompareExactlyAndWeightsAsOneVector)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN weight tells the vector's Equals from a plain float ==, under which this value would
    // not even equal itself.
    const BoneWeight weight{0.5f, 0.25f, nan, 0.0f, 1, 2, 3, 4};
    struct Case
    {
        const char* what;
        BoneWeight other;
        bool equal;
    } cases[] = {
        {"the same, NaN and all", {0.5f, 0.25f, nan, 0.0f, 1, 2, 3, 4}, true},
        {"negative zero weight", {0.5f, 0.25f, nan, -0.0f, 1, 2, 3, 4}, true},
        {"indices in another order", {0.5f, 0.25f, nan, 0.0f, 2, 1, 3, 4}, false},
        {"another weight", {0.5f, 0.5f, nan, 0.0f, 1, 2, 3, 4}, false},
    };
    // Each case goes through both overloads, so the typed and the boxed answer must agree.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.equal, weight.Equals(c.other));
        BoneWeight boxed = c.other;
        EXPECT_EQ(c.equal, weight.Equals(ScriptRuntime::Box(ScriptRuntime::ClassOf<BoneWeight>(), &boxed)));
    }
    // A boxed int is non-null but of another class, so this reaches the class test and must stop
    // there.
    int32_t notAWeight = 1;
    EXPECT_FALSE(weight.Equals(ScriptRuntime::Box(ScriptRuntime::ClassOf<int32_t>(), &notAWeight)));
}

TEST_F(BoneWeightScriptTest, TheHashMixesEachPartWithItsOwnShift)
{
    // Negative values in right-shifted slots prove that the sign is carried: -8 >> 2 and -3 >> 1
    // are both -2, where a logical shift would give a large positive number.
    const BoneWeight weight{1.0f, 2.0f, -4.0f, 0.5f, 7, 9, -8, -3};
    const int32_t w0 = std::bit_cast<int32_t>(1.0f), w1 = std::bit_cast<int32_t>(2.0f);
    const int32_t w2 = std::bit_cast<int32_t>(-4.0f), w3 = std::bit_cast<int32_t>(0.5f);
    const int32_t expected = int32_t(uint32_t(9) << 2) ^ 7 ^ (-8 >> 2) ^ (-3 >> 1) ^ int32_t(uint32_t(w0) << 5) ^ int32_t(uint32_t(w1) << 4) ^ (w2 >> 4) ^ (w3 >> 3);
    EXPECT_EQ(expected, weight.GetHashCode());
    // The two values differ only in the sign of a zero, which Equals ignores, so their hashes must
    // match.
    EXPECT_EQ(BoneWeight({0.0f, 0, 0, 0, 0, 0, 0, 0}).GetHashCode(), BoneWeight({-0.0f, 0, 0, 0, 0, 0, 0, 0}).GetHashCode());
}
} // namespace
