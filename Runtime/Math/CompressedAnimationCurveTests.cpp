/*
 * Round-trips small curves through the compressor and also inspects the packed form, so that a
 * matching error on both sides would still show. The refusal tests tamper with item counts after
 * compressing, or set them on an empty object, and check that the target curve keeps the keys it
 * had.
 */
#include <gtest/gtest.h>

#include "Runtime/Math/CompressedAnimationCurve.h"

namespace
{
// Keys are identity rotations with equal in- and out-slopes, so by default the compact slope form
// is used. The two infinity modes differ, which would expose a swap.
AnimationCurveQuat CurveAt(std::initializer_list<float> times)
{
    AnimationCurveQuat curve;
    for (float time : times)
    {
        KeyframeTpl<Quaternionf> key(time, Quaternionf(0, 0, 0, 1));
        key.inSlope = Quaternionf(0.5f, 0, 0, 0);
        key.outSlope = key.inSlope;
        curve.AppendKey(key);
    }
    curve.m_PreInfinity = 0;
    curve.m_PostInfinity = 1;
    return curve;
}
} // namespace

TEST(CompressedAnimationCurve, TimesAreHundredthDifferences)
{
    CompressedAnimationCurve compressed;
    CompressQuatCurve(compressed, CurveAt({0.5f, 1.0f, 1.25f}), core::string("root/arm"));
    std::vector<uint32_t> differences(3);
    ASSERT_TRUE(UnpackInts(compressed.m_Times, differences.data()));
    // The times are 50, 100 and 125 hundredths; the first difference is taken from 0.
    EXPECT_EQ((std::vector<uint32_t>{50, 50, 25}), differences);
    EXPECT_EQ(12u, compressed.m_Slopes.m_NumItems) << "equal in- and out-slopes store four per key";
    EXPECT_EQ(0, compressed.m_PreInfinity);
    EXPECT_EQ(1, compressed.m_PostInfinity);

    AnimationCurveQuat curve;
    core::string path;
    ASSERT_TRUE(DecompressQuatCurve(compressed, curve, path));
    EXPECT_EQ("root/arm", std::string(path.c_str()));
    ASSERT_EQ(3, curve.GetKeyCount());
    const float expected[] = {0.5f, 1.0f, 1.25f};
    for (int i = 0; i < 3; ++i)
    {
        const KeyframeTpl<Quaternionf>& key = curve.GetKey(i);
        // Exact equality holds because these times are whole hundredths and are exact as floats.
        EXPECT_EQ(expected[i], key.time) << i;
        EXPECT_NEAR(1.0f, key.value.w, 1e-5f);
        EXPECT_NEAR(0.5f, key.outSlope.x, 1e-6f);
        // Weights are not packed, so these are the defaults of a freshly constructed key.
        EXPECT_EQ(0, key.weightedMode);
        EXPECT_EQ(1.0f / 3.0f, key.inWeight.z);
    }
    EXPECT_EQ(1, curve.m_PostInfinity);
}

TEST(CompressedAnimationCurve, OneDifferingKeyStoresOutSlopesForAll)
{
    AnimationCurveQuat curve = CurveAt({0.0f, 1.0f});
    // One component of one key is enough to switch the whole curve to eight slopes per key, here 2
    // * 8 = 16.
    curve.GetKey(1).outSlope.y = -0.25f;
    CompressedAnimationCurve compressed;
    CompressQuatCurve(compressed, curve, core::string());
    EXPECT_EQ(16u, compressed.m_Slopes.m_NumItems);
    AnimationCurveQuat back;
    core::string path;
    ASSERT_TRUE(DecompressQuatCurve(compressed, back, path));
    // Six-bit slopes come back only approximately, hence the wide tolerance.
    EXPECT_NEAR(-0.25f, back.GetKey(1).outSlope.y, 0.02f);
    EXPECT_NEAR(0.0f, back.GetKey(1).inSlope.y, 0.02f);
}

TEST(CompressedAnimationCurve, NegativeAndDecreasingTimesComeBackWhereTheyWere)
{
    CompressedAnimationCurve compressed;
    // In hundredths these are -25, 50 and 25, so both the first and the last difference wrap below
    // zero.
    CompressQuatCurve(compressed, CurveAt({-0.25f, 0.5f, 0.25f}), core::string());
    AnimationCurveQuat curve;
    core::string path;
    ASSERT_TRUE(DecompressQuatCurve(compressed, curve, path));
    const float expected[] = {-0.25f, 0.5f, 0.25f};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(expected[i], curve.GetKey(i).time) << i;
}

TEST(CompressedAnimationCurve, MismatchedVectorsAreRefused)
{
    CompressedAnimationCurve compressed;
    CompressQuatCurve(compressed, CurveAt({0.0f, 1.0f}), core::string());
    // Times still count 2 keys, so the count comparison refuses this before anything is unpacked.
    compressed.m_Values.m_NumItems = 3;
    // The curve starts with one key so that a partial write would change its key count.
    AnimationCurveQuat curve = CurveAt({7.0f});
    core::string path;
    EXPECT_FALSE(DecompressQuatCurve(compressed, curve, path));
    EXPECT_EQ(1, curve.GetKeyCount()) << "the curve is left alone";
}

TEST(CompressedAnimationCurve, KeyCountsBeyondTheDataAreRefusedBeforeAllocating)
{
    // Zero-bit times and slopes hold any count in no bytes; the rotations bound it.
    CompressedAnimationCurve compressed;
    compressed.m_Times.m_NumItems = 0x40000000u;
    compressed.m_Values.m_NumItems = 0x40000000u;
    compressed.m_Slopes.m_NumItems = 0;
    AnimationCurveQuat curve;
    core::string path;
    compressed.m_Slopes.m_NumItems = 0x40000000u * 4u;  // wraps to 0 in 32 bits
    // The check compares with 2^32 in 64 bits, which the wrapped slope count of 0 does not match.
    EXPECT_FALSE(DecompressQuatCurve(compressed, curve, path));
    // These counts agree, 2^28 keys with four slopes each, so the first check passes. The refusal
    // comes from the data size: the rotations would need 2^30 bytes and there are none.
    compressed.m_Times.m_NumItems = compressed.m_Values.m_NumItems = 1u << 28;
    compressed.m_Slopes.m_NumItems = 1u << 30;
    EXPECT_FALSE(DecompressQuatCurve(compressed, curve, path));
    EXPECT_EQ(0, curve.GetKeyCount());
}
