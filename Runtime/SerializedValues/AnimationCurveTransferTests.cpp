/*
 * Checks that a two-key curve survives its binary stream form and the reading guided by a type
 * tree. SampleCurve supplies the data, TransferWrite turns it into bytes, and the tests either
 * inspect those bytes at fixed offsets or load them again through TransferFastRead or
 * TransferCheckedRead. The fast path gets no description of the data and so relies on the current
 * layout, while the checked path follows a TypeTree and can also load keys stored without weights.
 * Damaged input must fail and leave the target curve as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// The second key gets a weighted mode and a weight of 0.25, which differ from the unweighted mode
// and the 1/3 that a key without stored weights ends up with, so a lost weight field shows.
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

// Copies with memcpy because the offset need not suit an int32_t pointer. The bytes are taken in
// host order and the offset is not checked, so callers assert the data size first.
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
    // A 4-byte count, two keys of 28 bytes (seven 4-byte fields) and three trailing ints: 4 + 56 +
    // 12 = 72 bytes.
    ASSERT_EQ(data.size(), 4u + 2 * 28 + 12);
    EXPECT_EQ(ReadInt(data, 0), 2);
    // Second key: time, value, inSlope, outSlope, weightedMode, inWeight, outWeight.
    float time, inWeight;
    // The second key starts at 4 + 28 = 32, which puts its weightedMode at 48 and its inWeight at
    // 52.
    std::memcpy(&time, data.data() + 4 + 28, 4);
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
        // Evaluating before the load makes the later m_EvaluationCache check cover a curve that
        // has already been used: the load must leave startTime at infinity.
        read.Evaluate(0.5f);
        StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), options);
        ASSERT_TRUE(read.TransferFastRead(reader));
        EXPECT_TRUE(read == curve) << options;
        EXPECT_EQ(reader.GetRemaining(), 0u);
        EXPECT_EQ(read.m_EvaluationCache.startTime, std::numeric_limits<float>::infinity());
    }

    AnimationCurveQuat rotation;
    rotation.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1)));
    rotation.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0, 1, 0, 0)));
    StreamWriteTransfer writer;
    rotation.TransferWrite(writer);
    // A quaternion key takes 88 bytes: 4 for the time, 4 for the weighted mode and 16 for each of
    // value, two slopes and two weights.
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
    int32_t count = 0x7FFFFFFF;
    std::memcpy(huge.data(), &count, 4);
    std::vector<unsigned char> negative = data;
    count = -1;
    std::memcpy(negative.data(), &count, 4);
    // Cuts into the last int, which starts at byte 68 of 72. Keys and both wrap modes are complete
    // here, so this case fails only if the read also checks the final field.
    std::vector<unsigned char> truncated(data.begin(), data.end() - 2);
    // Ten bytes hold the count of 2 and just six bytes of the first key.
    std::vector<unsigned char> noKeys(data.begin(), data.begin() + 10);

    for (const std::vector<unsigned char>* bad : {&huge, &negative, &truncated, &noKeys})
    {
        AnimationCurve curve;
        // A recognisable key at time 4 shows whether a failed read replaced the keys. For that to
        // hold, a read may change the curve only once the whole stream has proved readable.
        curve.AddKey(Keyframe(4.0f, 4.0f));
        StreamReadTransfer reader(bad->data(), bad->size());
        EXPECT_FALSE(curve.TransferFastRead(reader));
        ASSERT_EQ(curve.GetKeyCount(), 1);
        EXPECT_EQ(curve.GetKey(0).time, 4.0f);
        EXPECT_EQ(curve.m_PreInfinity, kWrapClamp);
    }
}

namespace
{
// Reads a curve stored under a root "Base" through the checked read.
AnimationCurve CheckedRead(const TypeTree& tree, const dynamic_array<uint8_t>& bytes, int options, AnimationCurve curve)
{
    // The curve comes in by value and is returned, so its incoming state decides what fields
    // absent from the tree hold afterwards.
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), options);
    transfer.BeginField("Base", "Holder", nullptr, false);
    curve.TransferCheckedRead(transfer, "m_Curve");
    transfer.EndField();
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    transfer.GetCachedReader().End();
    return curve;
}
} // namespace

TEST(AnimationCurveTransfer, CheckedReadOfTheCurrentLayoutAndOfKeysWithoutWeights)
{
    const AnimationCurve written = SampleCurve();
    for (int options : {0, static_cast<int>(kSwapEndianess)})
    {
        TypeTree tree;
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "Holder", nullptr, 0);
        written.TransferTypeTree(build, "m_Curve");
        build.EndField();
        StreamWriteTransfer writer(options);
        written.TransferWrite(writer);
        const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        const AnimationCurve read = CheckedRead(tree, bytes, options, AnimationCurve());
        ASSERT_EQ(2u, read.GetKeys().size()) << options;
        EXPECT_EQ(1.5f, read.GetKeys()[1].time);
        EXPECT_EQ(0.25f, read.GetKeys()[1].inWeight);
        EXPECT_EQ(Keyframe::kInWeighted, read.GetKeys()[1].weightedMode);
        EXPECT_EQ(kWrapPingPong, read.m_PostInfinity);
    }

    // An older key layout: time, value and slopes only, stored as 16-byte keys.
    TypeTree old;
    old.SetName(old.Root(), "Base");
    old.SetTypeName(old.Root(), "Holder");
    std::vector<TypeTreeIterator> open = {old.Root()};
    // Adds a node at the given depth; open holds the path from the root to the node added last.
    // Shrinking it to level entries leaves the parent at the back: after the level 5 floats, a
    // level 2 node cuts the path to Base and the outer m_Curve and becomes a child of that
    // m_Curve. The level must be at least 1 and at most the current path length, or there is no
    // valid parent.
    auto node = [&](int level, const char* name, const char* type, int32_t size, bool array = false) {
        open.resize(static_cast<size_t>(level));
        const TypeTreeIterator it = old.AddChild(open.back());
        old.SetName(it, name);
        old.SetTypeName(it, type);
        old.GetNode(it).m_ByteSize = size;
        old.GetNode(it).m_TypeFlags = array ? 1 : 0;
        open.push_back(it);
    };
    node(1, "m_Curve", "AnimationCurve", -1);
    node(2, "m_Curve", "vector", -1);
    node(3, "Array", "Array", -1, true);
    node(4, "size", "int", 4);
    node(4, "data", "Keyframe", 16);
    for (const char* field : {"time", "value", "inSlope", "outSlope"})
        node(5, field, "float", 4);
    node(2, "m_PreInfinity", "int", 4);
    node(2, "m_PostInfinity", "int", 4);
    StreamWriteTransfer writer;
    // One key, written field by field in the order of the nodes above: 4 + 16 + 8 = 28 bytes.
    writer.Write<int32_t>(1);
    for (float f : {2.0f, 5.0f, 0.5f, -0.5f})
        writer.Write<float>(f);
    writer.Write<int32_t>(kWrapRepeat);
    writer.Write<int32_t>(kWrapPingPong);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    AnimationCurve before;
    before.m_RotationOrder = 4;
    const AnimationCurve read = CheckedRead(old, bytes, 0, before);
    ASSERT_EQ(1u, read.GetKeys().size());
    EXPECT_EQ(5.0f, read.GetKeys()[0].value);
    EXPECT_EQ(-0.5f, read.GetKeys()[0].outSlope);
    // The tree has no weight nodes, so this mode and the weight below do not come from the stream.
    EXPECT_EQ(Keyframe::kNotWeighted, read.GetKeys()[0].weightedMode);
    EXPECT_FLOAT_EQ(1.0f / 3.0f, read.GetKeys()[0].inWeight);
    EXPECT_EQ(kWrapPingPong, read.m_PostInfinity);
    EXPECT_EQ(4, read.m_RotationOrder); // not stored: keeps its value
}
