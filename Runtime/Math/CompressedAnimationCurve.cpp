/*
 * Packs a quaternion key curve into bit-packed vectors and rebuilds it from them. Compression
 * gathers the keys into temporary arrays, times as wrapping differences and slopes as one block of
 * in-slopes followed by one of out-slopes, then packs each array. No flag records whether the
 * out-slope block was kept: decompression infers it from the slope count, so both sides must agree
 * on that layout. Decompression checks the counts, then unpacks into temporaries, and writes to
 * the caller's curve and path only once all three have succeeded.
 */
#include "Runtime/Math/CompressedAnimationCurve.h"

#include <cmath>

namespace
{
constexpr float kTimeUnitsPerSecond = 100.0f;

// Hundredths of a second, truncated towards zero and kept inside int32.
int32_t TimeUnits(float time)
{
    const float scaled = time * kTimeUnitsPerSecond;
    // NaN is the one value unequal to itself. It must be caught first, since both range tests
    // below are false for it and it would reach the integer cast.
    if (!(scaled == scaled))
        return 0;
    // The bound is the largest float below 2^31, so the cast never meets a value that int32 cannot
    // hold.
    if (scaled >= 2147483520.0f)
        return INT32_MAX;
    if (scaled <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(scaled);
}

// The comparison is exact. A NaN slope differs even from itself, so such a key makes the curve
// keep its out-slopes.
bool SameSlopes(const KeyframeTpl<Quaternionf>& key)
{
    for (int k = 0; k < 4; ++k)
    {
        if (key.inSlope[k] != key.outSlope[k])
            return false;
    }
    return true;
}
} // namespace

void CompressQuatCurve(CompressedAnimationCurve& compressed, const AnimationCurveQuat& curve, const core::string& path)
{
    const uint32_t count = uint32_t(curve.GetKeyCount());
    dynamic_array<uint32_t> differences(kMemTempAlloc);
    dynamic_array<Quaternionf> values(kMemTempAlloc);
    dynamic_array<float> slopes(kMemTempAlloc);
    differences.resize_uninitialized(count);
    values.resize_uninitialized(count);
    slopes.resize_uninitialized(size_t(count) * 8);
    uint32_t previous = 0;
    bool sameSlopes = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        const KeyframeTpl<Quaternionf>& key = curve.GetKey(int(i));
        const uint32_t units = uint32_t(TimeUnits(key.time));
        // Unsigned subtraction wraps where a time is negative or decreases: units -25 then 50
        // store 4294967271 then 75, and the 32-bit sum gives both back.
        differences[i] = units - previous;
        previous = units;
        values[i] = key.value;
        for (int k = 0; k < 4; ++k)
        {
            slopes[size_t(i) * 4 + k] = key.inSlope[k];
            slopes[(size_t(count) + i) * 4 + k] = key.outSlope[k];
        }
        sameSlopes = sameSlopes && SameSlopes(key);
    }
    PackInts(compressed.m_Times, differences.data(), count);
    PackQuats(compressed.m_Values, values.data(), count);
    // The out-slopes fill the second half, so packing only the first count * 4 floats drops them:
    // three keys store 12 floats instead of 24.
    PackFloats(compressed.m_Slopes, slopes.data(), 1, sizeof(float), sameSlopes ? count * 4 : count * 8, 6, false);
    compressed.m_PreInfinity = curve.m_PreInfinity;
    compressed.m_PostInfinity = curve.m_PostInfinity;
    compressed.m_Path = path;
}

bool DecompressQuatCurve(const CompressedAnimationCurve& compressed, AnimationCurveQuat& curve, core::string& path)
{
    const uint32_t count = compressed.m_Times.m_NumItems;
    const uint32_t slopeCount = compressed.m_Slopes.m_NumItems;
    // The products are taken in 64 bits because count * 4 can wrap in 32 and match a small slope
    // count.
    if (compressed.m_Values.m_NumItems != count || (slopeCount != uint64_t(count) * 4 && slopeCount != uint64_t(count) * 8))
        return false;
    // Every key's rotation takes four bytes of data, which bounds the key count before
    // anything is allocated (times and slopes of zero bits take none).
    if (uint64_t(count) * 4 > compressed.m_Values.m_Data.size())
        return false;
    dynamic_array<uint32_t> differences(kMemTempAlloc);
    dynamic_array<Quaternionf> values(kMemTempAlloc);
    dynamic_array<float> slopes(kMemTempAlloc);
    differences.resize_uninitialized(count);
    values.resize_uninitialized(count);
    slopes.resize_uninitialized(slopeCount);
    if (!UnpackInts(compressed.m_Times, differences.data()) || !UnpackQuats(compressed.m_Values, values.data()) ||
        !UnpackFloats(compressed.m_Slopes, slopes.data(), 1, sizeof(float), 0, -1))
        return false;

    const bool separateOutSlopes = slopeCount == uint64_t(count) * 8;
    curve.m_Curve.resize_uninitialized(count);
    uint32_t units = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        units += differences[i];
        KeyframeTpl<Quaternionf>& key = curve.m_Curve[i];
        // The resize leaves the key uninitialised, so fields that are not packed, such as the
        // weights, get their defaults here.
        key = KeyframeTpl<Quaternionf>();
        key.time = float(double(int32_t(units)) * 0.01);
        key.value = values[i];
        // With shared slopes the out-slopes are read from the key's in-slope position.
        const size_t outBase = separateOutSlopes ? (size_t(count) + i) * 4 : size_t(i) * 4;
        for (int k = 0; k < 4; ++k)
        {
            key.inSlope[k] = slopes[size_t(i) * 4 + k];
            key.outSlope[k] = slopes[outBase + k];
        }
    }
    curve.m_PreInfinity = compressed.m_PreInfinity;
    curve.m_PostInfinity = compressed.m_PostInfinity;
    curve.InvalidateCache();
    path = compressed.m_Path;
    return true;
}
