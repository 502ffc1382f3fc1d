/*
 * Checks the curve stream from three sides: exact byte offsets, a write followed by a read in
 * either byte order, and damaged input. Most cases start from one two-key sample curve, written
 * with TransferWrite and then either inspected as raw bytes or read back with TransferFastRead.
 * The damage test edits or cuts a good stream and expects the target curve to survive the failed
 * read.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
// The two keys differ in time, value, slope and weighting, and the two wrap modes differ from each
// other, so fields stored in the wrong order show up in the comparisons.
AnimationCurve SampleCurve()
{
    AnimationCurve curve;
    Keyframe a(0.0f, 1.0f);
    a.outSlope = 2.0f;
    Keyframe b(1.5f, -3.0f);
    b.weightedMode = Keyframe::kInWeighted;
    b.inWeight = 0.25f;
    curve.AddKey(a);
    curve.AddKey(b);
    curve.m_PreInfinity = kWrapRepeat;
    curve.m_PostInfinity = kWrapPingPong;
    curve.m_RotationOrder = 0;
    return curve;
}

// Reads in host byte order, so the layout expectations hold on a little-endian machine with an
// unswapped stream.
int32_t ReadInt(const std::vector<unsigned char>& data, size_t offset)
{
    int32_t value;
    std::memcpy(&value, data.data() + offset, 4);
    return value;
}
}

TEST(AnimationCurveTransfer, StreamLayout)
{
    AnimationCurve curve = SampleCurve();
    StreamWriteTransfer writer;
    curve.TransferWrite(writer);
    const std::vector<unsigned char>& data = writer.GetData();
    // Count, two float keys and three trailing ints: 4 + 56 + 12 = 72 bytes, with no padding since
    // 60 is already a multiple of 4.
    ASSERT_EQ(data.size(), 4u + 2 * 28 + 12);
    EXPECT_EQ(ReadInt(data, 0), 2);
    // Second key: time, value, inSlope, outSlope, weightedMode, inWeight, outWeight.
    float time, inWeight;
    std::memcpy(&time, data.data() + 4 + 28, 4);
    // inWeight is the sixth 4-byte field, hence offset 20 within the key; the second key itself
    // starts at 4 + 28 = 32.
    std::memcpy(&inWeight, data.data() + 4 + 28 + 20, 4);
    EXPECT_EQ(time, 1.5f);
    EXPECT_EQ(ReadInt(data, 4 + 28 + 16), 1);
    EXPECT_EQ(inWeight, 0.25f);
    EXPECT_EQ(ReadInt(data, 60), kWrapRepeat);
    EXPECT_EQ(ReadInt(data, 64), kWrapPingPong);
    EXPECT_EQ(ReadInt(data, 68), 0);
}

TEST(AnimationCurveTransfer, RoundTripsInBothByteOrders)
{
    for (int options : {0, int(kSwapEndianess)})
    {
        AnimationCurve curve = SampleCurve();
        StreamWriteTransfer writer(options);
        curve.TransferWrite(writer);
        AnimationCurve read;
        // Evaluating first uses the curve before its keys are replaced; the startTime check below
        // then requires the cache to be in its reset state after the read.
        read.Evaluate(0.5f);
        StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), options);
        ASSERT_TRUE(read.TransferFastRead(reader));
        EXPECT_TRUE(read == curve) << options;
        // Nothing left over proves that the reader consumes exactly what the writer produced,
        // padding and trailing ints included.
        EXPECT_EQ(reader.GetRemaining(), 0u);
        EXPECT_EQ(read.m_EvaluationCache.startTime, std::numeric_limits<float>::infinity());
    }

    AnimationCurveQuat rotation;
    rotation.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1)));
    rotation.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0, 1, 0, 0)));
    StreamWriteTransfer writer;
    rotation.TransferWrite(writer);
    // Quaternion keys take 88 bytes each, so the stream is 4 + 176 + 12 = 192 bytes.
    EXPECT_EQ(writer.GetData().size(), 4u + 2 * 88 + 12);
    AnimationCurveQuat back;
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    ASSERT_TRUE(back.TransferFastRead(reader));
    EXPECT_TRUE(back == rotation);
}

TEST(AnimationCurveTransfer, DamagedStreamsFailAndKeepTheCurve)
{
    StreamWriteTransfer writer;
    SampleCurve().TransferWrite(writer);
    std::vector<unsigned char> data = writer.GetData();

    std::vector<unsigned char> huge = data;
    // The largest int32_t: multiplied by the 28-byte key size it would no longer fit in 32 bits.
    int32_t count = 0x7FFFFFFF;
    std::memcpy(huge.data(), &count, 4);
    std::vector<unsigned char> negative = data;
    count = -1;
    std::memcpy(negative.data(), &count, 4);
    // Leaves 70 of 72 bytes. Both keys and both wrap modes still read well and only the last int
    // is short, so this case reaches the late HasFailed check.
    std::vector<unsigned char> truncated(data.begin(), data.end() - 2);
    // Ten bytes hold the count of 2 and just 6 of the 56 key bytes it promises.
    std::vector<unsigned char> noKeys(data.begin(), data.begin() + 10);

    for (const std::vector<unsigned char>* bad : {&huge, &negative, &truncated, &noKeys})
    {
        AnimationCurve curve;
        curve.AddKey(Keyframe(4.0f, 4.0f));
        StreamReadTransfer reader(bad->data(), bad->size());
        EXPECT_FALSE(curve.TransferFastRead(reader));
        ASSERT_EQ(curve.GetKeyCount(), 1);
        EXPECT_EQ(curve.GetKey(0).time, 4.0f);
        // The sample stream carries kWrapRepeat here, so a wrap mode stored before the failure was
        // noticed would be caught.
        EXPECT_EQ(curve.m_PreInfinity, kWrapClamp);
    }
}
