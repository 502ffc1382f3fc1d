/*
 * Checks two paths: from value slots into skeleton pose nodes, and from cached curve samples into
 * three value arrays at once. Both rely on marks: destinations start at a number the inputs do not
 * contain, -9 for node translations and -1 for slots, so an element left alone differs from one
 * given a default. OwnedValues supplies the storage behind a ValueArray and Same compares vectors
 * without tolerance.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/Binding/ClipValueReads.h"
#include "Runtime/Animation/Director/PlayableEvaluation.h"

using namespace kolvex;

namespace
{
// One value array with its storage.
struct OwnedValues
{
    // Marks each slot with -1 and points the value array at this object's own vectors. The vectors
    // must not be resized afterwards, and a copy of the object would still point at the storage of
    // its source.
    explicit OwnedValues(uint32_t slots)
        : positions(slots, float4{-1, -1, -1, -1}), rotations(slots, float4{-1, -1, -1, -1}), scales(slots, float4{-1, -1, -1, -1}), floats(slots, -1.0f)
    {
        for (int kind = 0; kind < kValueKindCount; ++kind)
            values.counts.count[kind] = kind == kValueInteger ? 0 : slots;
        values.positions = positions.data();
        values.rotations = rotations.data();
        values.scales = scales.data();
        values.floats = floats.data();
    }
    std::vector<float4> positions, rotations, scales;
    std::vector<float> floats;
    ValueArray values;
};

bool Same(float4 a, float4 b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
} // namespace

TEST(ClipValueReads, PoseNodesTakeTheirAnimatedPartsFromTheValues)
{
    OwnedValues values(2);
    values.positions[1] = float4{1, 2, 3, 0};
    values.rotations[0] = float4{0, 1, 0, 0};
    values.scales[1] = float4{2, 2, 2, 0};
    xform defaults[4];
    for (int i = 0; i < 4; ++i)
        defaults[i].t = float4{float(i), 0, 0, 0};
    xform outputs[4];
    for (xform& x : outputs)
        x.t = float4{-9, -9, -9, -9};
    SkeletonPose defaultPose, outputPose;
    defaultPose.m_X.m_Count = outputPose.m_X.m_Count = 4;
    defaultPose.m_X.m_Data.Set(defaults);
    outputPose.m_X.m_Data.Set(outputs);
    // Each triple names the value slots of a node's position, rotation and scale, with -1 for a
    // part that keeps its default. Node 1, {1, 0, -1}, takes positions[1] and rotations[0] but the
    // default scale.
    const NodeValueSlots slots[4] = {{-1, -1, -1}, {1, 0, -1}, {-1, -1, 1}, {1, -1, -1}};
    const int32_t filter[4] = {-1, -1, -1, 7};

    PoseFromValues(4, defaultPose, values.values, slots, outputPose, filter, 1);
    EXPECT_EQ(-9.0f, outputs[0].t.x) << "nodes before the first are not written";
    EXPECT_TRUE(Same(float4{1, 2, 3, 0}, outputs[1].t));
    EXPECT_TRUE(Same(float4{0, 1, 0, 0}, outputs[1].q));
    EXPECT_TRUE(Same(defaults[1].s, outputs[1].s)) << "an unanimated part keeps the default";
    EXPECT_TRUE(Same(defaults[2].t, outputs[2].t));
    EXPECT_TRUE(Same(float4{2, 2, 2, 0}, outputs[2].s));
    EXPECT_EQ(-9.0f, outputs[3].t.x) << "a node the filter names is left alone";

    // Without a filter and starting at node 0, the same inputs reach nodes 0 and 3, so it was the
    // arguments of the first call that held them back.
    PoseFromValues(4, defaultPose, values.values, slots, outputPose, nullptr, 0);
    EXPECT_TRUE(Same(defaults[0].t, outputs[0].t));
    EXPECT_TRUE(Same(float4{1, 2, 3, 0}, outputs[3].t));
}

TEST(ClipValueReads, CacheTriplesFillThreeOutputsForMaskedAnimatedSlots)
{
    // Curves: position 0-2, quaternion 3-6, Euler 7-9, float 10, float 11.
    std::vector<float> pairs, third;
    // First and second values are interleaved, curve c at 2c and 2c + 1, while third values have
    // their own array. Curve 4 therefore reads 4, 104 and 204.
    for (int curve = 0; curve < 12; ++curve)
    {
        pairs.push_back(float(curve));
        pairs.push_back(float(100 + curve));
        third.push_back(float(200 + curve));
    }
    pairs[2 * 7] = 90.0f; // the Euler curve's x in degrees, in every column
    pairs[2 * 7 + 1] = 90.0f;
    third[7] = 90.0f;
    pairs[2 * 8] = pairs[2 * 8 + 1] = third[8] = 0.0f;
    pairs[2 * 9] = pairs[2 * 9 + 1] = third[9] = 0.0f;

    ClipSet set;
    for (int kind = 0; kind < kValueKindCount; ++kind)
        set.slotCounts.count[kind] = kind == kValueInteger ? 0 : 2;
    // A map holds the first curve of a slot, or -1 for none, and the other components follow it:
    // quaternionMap[0] = 3 covers curves 3 to 6. Slot 1 gets its rotation through eulerMap
    // instead, with order 4.
    int16_t positionMap[2] = {0, -1}, quaternionMap[2] = {3, -1}, eulerMap[2] = {-1, 7}, eulerOrderMap[2] = {0, 4}, scaleMap[2] = {-1, -1},
            floatMap[2] = {10, 11};
    ClipSetEntry entry;
    entry.positionMap = positionMap, entry.quaternionMap = quaternionMap, entry.eulerMap = eulerMap, entry.eulerOrderMap = eulerOrderMap;
    entry.scaleMap = scaleMap, entry.floatMap = floatMap;
    // The row {true, false} keeps floats[1] at -1 although floatMap gives it curve 11. The scale
    // slots are the opposite case: masked in, but without a curve.
    bool masks[kValueKindCount][2] = {{true, true}, {true, true}, {true, true}, {true, false}, {false, false}};
    ValueArrayMask mask;
    for (int kind = 0; kind < kValueKindCount; ++kind)
    {
        mask.counts.count[kind] = 2;
        mask.kinds[kind] = masks[kind];
    }

    // With no third array the last output takes the first floats, so its position is 0, 1, 2
    // instead of 200, 201, 202.
    struct Case
    {
        const float* third;
        float thirdBase;
    } cases[] = {{third.data(), 200.0f}, {nullptr, 0.0f}};
    for (const Case& c : cases)
    {
        OwnedValues first(2), second(2), last(2);
        ClipCurveCache cache;
        cache.pairs = pairs.data();
        cache.third = c.third;
        ValueTriplesFromClip(cache, set, entry, mask, first.values, second.values, last.values);
        EXPECT_TRUE(Same(float4{0, 1, 2, 0}, first.positions[0]));
        EXPECT_TRUE(Same(float4{100, 101, 102, 0}, second.positions[0]));
        EXPECT_TRUE(Same(float4{c.thirdBase, c.thirdBase + 1, c.thirdBase + 2, 0}, last.positions[0])) << "the first floats without a third array";
        EXPECT_TRUE(Same(float4{3, 4, 5, 6}, first.rotations[0])) << "quaternions are copied without normalising";
        EXPECT_TRUE(Same(float4{103, 104, 105, 106}, second.rotations[0]));
        const float4 turned = EulerToQuaternion(float4{90, 0, 0, 0}, 4);
        for (OwnedValues* output : {&first, &second, &last})
        {
            EXPECT_TRUE(Same(turned, output->rotations[1])) << "Euler angles become a quaternion in each output";
            EXPECT_TRUE(Same(float4{-1, -1, -1, -1}, output->positions[1])) << "a slot the clip does not animate is untouched";
            EXPECT_TRUE(Same(float4{-1, -1, -1, -1}, output->scales[0]));
            EXPECT_EQ(-1.0f, output->floats[1]) << "a slot outside the mask is untouched";
        }
        EXPECT_EQ(10.0f, first.floats[0]);
        EXPECT_EQ(110.0f, second.floats[0]);
        EXPECT_EQ(c.third != nullptr ? 210.0f : 10.0f, last.floats[0]);

        OwnedValues floatsFirst(2), floatsSecond(2), floatsLast(2);
        FloatTriplesFromCache(cache, set, entry, mask, floatsFirst.values, floatsSecond.values, floatsLast.values);
        EXPECT_EQ(10.0f, floatsFirst.floats[0]);
        EXPECT_EQ(110.0f, floatsSecond.floats[0]);
        EXPECT_TRUE(Same(float4{-1, -1, -1, -1}, floatsFirst.positions[0])) << "the float read leaves the transform slots alone";
    }
}
