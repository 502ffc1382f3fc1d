#include <gtest/gtest.h>

#include "Runtime/Animation/Evaluation/ClipTime.h"
#include "Runtime/Animation/Evaluation/ValueArray.h"

using namespace kolvex;

namespace
{
class ValueArrayTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (ValueArray* values : m_Arrays)
            DestroyValueArray(values, m_Allocator);
        for (ValueArrayMask* mask : m_Masks)
            DestroyValueArrayMask(mask, m_Allocator);
        DestroyValueArrayWeights(m_Weights, m_Allocator);
    }
    ValueArray& Values()
    {
        m_Arrays.push_back(CreateValueArray(m_Counts, m_Allocator));
        return *m_Arrays.back();
    }
    ValueArrayMask& Mask(bool value)
    {
        m_Masks.push_back(CreateValueArrayMask(m_Counts, m_Allocator));
        SetValueMask(*m_Masks.back(), value);
        return *m_Masks.back();
    }
    ValueArrayWeights& Weights()
    {
        m_Weights = CreateValueArrayWeights(m_Counts, m_Allocator);
        return *m_Weights;
    }

    ValueArrayCounts m_Counts{{1, 1, 1, 1, 1}};
    memory::HeapAllocator m_Allocator{kMemAnimation};
    std::vector<ValueArray*> m_Arrays;
    std::vector<ValueArrayMask*> m_Masks;
    ValueArrayWeights* m_Weights = nullptr;
};
} // namespace

TEST_F(ValueArrayTest, NewArraysHoldNeutralValues)
{
    ValueArray& values = Values();
    EXPECT_EQ((float4{0, 0, 0, 0}), values.positions[0]);
    EXPECT_EQ(kIdentityQuaternion, values.rotations[0]);
    EXPECT_EQ((float4{1, 1, 1, 1}), values.scales[0]);
    EXPECT_EQ(0, values.floats[0]);
    EXPECT_EQ(0, values.integers[0]);
}

TEST_F(ValueArrayTest, AccumulationSumsWeightsAndKeepsTheHeaviestInteger)
{
    ValueArray& a = Values();
    ValueArray& b = Values();
    ValueArray& sum = Values();
    ValueArrayMask& written = Mask(true);
    ValueArrayMask& accumulated = Mask(false);
    ValueArrayWeights& weights = Weights();
    a.floats[0] = 2;
    b.floats[0] = 4;
    a.integers[0] = 7;
    b.integers[0] = 9;
    // Opposite hemispheres: the second rotation is turned before it is added.
    b.rotations[0] = float4{0, 0, 0, -1};
    a.positions[0] = float4{1, 2, 3, 0};
    b.positions[0] = float4{3, 2, 1, 0};
    AccumulateValues(a, written, 0.4f, sum, accumulated, weights);
    AccumulateValues(b, written, 0.4f, sum, accumulated, weights);
    // A heavier contribution that wrote nothing changes no kind.
    ValueArray& unwritten = Values();
    unwritten.floats[0] = 100;
    unwritten.integers[0] = 100;
    unwritten.positions[0] = float4{100, 100, 100, 0};
    AccumulateValues(unwritten, Mask(false), 0.9f, sum, accumulated, weights);
    EXPECT_FLOAT_EQ(0.8f * 3, sum.floats[0]);
    EXPECT_FLOAT_EQ(0.8f, weights.kinds[kValueFloat][0]);
    EXPECT_EQ(7, sum.integers[0]) << "equal weights keep the first value";
    EXPECT_FLOAT_EQ(0.8f, sum.rotations[0].w);
    EXPECT_EQ((float4{1.6f, 1.6f, 1.6f, 0}), sum.positions[0]);
    EXPECT_FLOAT_EQ(0.8f, weights.kinds[kValuePosition][0]);
    ValueArray& defaults = Values();
    defaults.floats[0] = 10;
    CompleteValues(defaults, accumulated, weights, sum);
    EXPECT_FLOAT_EQ(0.8f * 3 + 0.2f * 10, sum.floats[0]);
    EXPECT_FLOAT_EQ(1.0f, sum.rotations[0].w);
}

TEST_F(ValueArrayTest, LayerBlendByMode)
{
    const struct
    {
        bool additive;
        float weight;
        bool baseWritten;
        float expectedFloat;
        int32_t expectedInteger;
    } cases[] = {
        {false, 1.0f, true, 8, 5},    // replaces
        {false, 0.25f, true, 3.5f, 3}, // 2 + 0.25 × (8 - 2); the integer keeps the base at 0.5 or less
        {false, 0.25f, false, 9.5f, 1},  // no base yet: the default (10)
        {true, 0.5f, true, 6, 3},     // 2 + 0.5 × 8
        {false, 0.6f, true, 5.6f, 5},
    };
    for (const auto& c : cases)
    {
        ValueArray& defaults = Values();
        ValueArray& layer = Values();
        ValueArray& result = Values();
        defaults.floats[0] = 10;
        defaults.integers[0] = 1;
        layer.floats[0] = 8;
        layer.integers[0] = 5;
        result.floats[0] = 2;
        result.integers[0] = 3;
        ValueArrayMask& layerMask = Mask(true);
        ValueArrayMask& resultMask = Mask(c.baseWritten);
        BlendValuesAsLayer(defaults, layer, layerMask, c.additive, c.weight, result, resultMask);
        EXPECT_FLOAT_EQ(c.expectedFloat, result.floats[0]) << c.additive << " " << c.weight;
        EXPECT_EQ(c.expectedInteger, result.integers[0]) << c.additive << " " << c.weight;
        EXPECT_TRUE(resultMask.kinds[kValueInteger][0]) << "the integer stays written whatever the weight";
    }
}

TEST_F(ValueArrayTest, RootSelectionTouchesOnlyTheRootTrio)
{
    m_Counts = ValueArrayCounts{{3, 3, 3, 2, 1}};
    ValueArrayMask& mask = Mask(false);
    SetValueMask(mask, true, ValueSelection::Root(1, -1, 2));
    EXPECT_FALSE(mask.kinds[kValuePosition][0]);
    EXPECT_TRUE(mask.kinds[kValuePosition][1]);
    EXPECT_FALSE(mask.kinds[kValueRotation][1]);
    EXPECT_TRUE(mask.kinds[kValueScale][2]);
    EXPECT_FALSE(mask.kinds[kValueFloat][0]);
    SetValueMask(mask, true, ValueSelection::Root(7, 7, 7));
    SetValueMask(mask, true, ValueSelection::Floats());
    EXPECT_TRUE(mask.kinds[kValueFloat][1]);
    EXPECT_FALSE(mask.kinds[kValueInteger][0]);
}

TEST(ClipTime, LoopingClampingAndReversedPlayback)
{
    const struct
    {
        bool loop;
        float normalized;
        float cycleOffset;
        float speed;
        float expectedTime;
        int32_t expectedCycles;
    } cases[] = {
        {true, 2.25f, 0, 1, 0.5f, 2},
        {true, 2.25f, 0, -1, 1.5f, 2},   // 1 - 0.25 of the cycle
        {true, 0.25f, 0, -0.0f, 1.5f, 0}, // negative zero counts as reversed
        {true, 0.5f, 0.25f, 1, 1.5f, 0},
        {false, 2.25f, 0.5f, 1, 2.0f, 0}, // clamped; no cycle offset
        {false, -1.0f, 0, 1, 0.0f, 0},
        {false, 0.25f, 0, -1, 1.5f, 0},
    };
    for (const auto& c : cases)
    {
        ClipTimeInput input;
        input.loop = c.loop;
        input.normalizedTime = c.normalized;
        input.cycleOffset = c.cycleOffset;
        input.speed = c.speed;
        input.startTime = 0;
        input.stopTime = 2;
        const ClipTimeResult result = ComputeClipTime(input);
        EXPECT_FLOAT_EQ(c.expectedTime, result.time) << c.loop << " " << c.normalized << " " << c.speed;
        EXPECT_EQ(c.expectedCycles, result.cycles) << c.loop << " " << c.normalized;
        EXPECT_FLOAT_EQ(2.0f, result.length);
    }
    ClipTimeInput negative;
    negative.loop = true;
    negative.negativeTime = true;
    negative.normalizedTime = -0.25f;
    EXPECT_FLOAT_EQ(0.75f, ComputeClipTime(negative).time) << "a negative local time wraps into the cycle";
}
