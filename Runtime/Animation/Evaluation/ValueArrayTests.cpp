/*
 * Checks the value array kernels and the clip time computation against hand-worked numbers and
 * against plain scalar rules. A fixture creates the records from its current counts and frees them
 * after the test, so a test sets the counts first and only then asks for arrays, masks and
 * weights. The larger vector tests feed the same samples to a kernel and to the scalar rules, then
 * compare the two results bit by bit. Several tests are driven by small tables of cases, and the
 * clip time test needs no fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>

#include "Runtime/Animation/Evaluation/ClipTime.h"
#include "Runtime/Animation/Evaluation/ValueArray.h"

using namespace kolvex;

namespace
{
// Owns the records a test asks for. The helpers return references into heap records while the
// fixture keeps the pointers, so a test must not destroy an array or a mask itself. The weights
// have a single slot: a test that needs a second set has to destroy the first and clear the
// pointer before it calls Weights() again.
class ValueArrayTest : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so the allocator is still alive when the
    // records go back to it.
    void TearDown() override
    {
        for (ValueArray* values : m_Arrays)
            DestroyValueArray(values, m_Allocator);
        for (ValueArrayMask* mask : m_Masks)
            DestroyValueArrayMask(mask, m_Allocator);
        // The pointer is still null here when a test never asked for weights or has already
        // destroyed them.
        DestroyValueArrayWeights(m_Weights, m_Allocator);
    }
    ValueArray& Values()
    {
        // The vector stores pointers, so its growth moves only those; references handed out
        // earlier stay valid however many arrays follow.
        m_Arrays.push_back(CreateValueArray(m_Counts, m_Allocator));
        return *m_Arrays.back();
    }
    ValueArrayMask& Mask(bool value)
    {
        m_Masks.push_back(CreateValueArrayMask(m_Counts, m_Allocator));
        // The flags are set explicitly, so a test depends on its own argument and not on the state
        // a new mask starts in.
        SetValueMask(*m_Masks.back(), value);
        return *m_Masks.back();
    }
    ValueArrayWeights& Weights()
    {
        m_Weights = CreateValueArrayWeights(m_Counts, m_Allocator);
        return *m_Weights;
    }

    // One value of each of the five kinds unless a test assigns other counts. The helpers read
    // this at creation, so a later change does not resize records that already exist, and records
    // used together must come from the same counts.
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
    // The outer parentheses keep the commas inside the braces from being read as separators of the
    // macro's arguments.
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
    // Nothing is accumulated yet, so the first pass has to clear the sums. A new array holds an
    // identity rotation and unit scales, which would otherwise be counted in the result.
    ValueArrayMask& accumulated = Mask(false);
    ValueArrayWeights& weights = Weights();
    a.floats[0] = 2;
    b.floats[0] = 4;
    // Both integers arrive with weight 0.4. The second does not outweigh the first, so 7 has to
    // survive.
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
    // At 0.9 this input outweighs both earlier ones, so its integer 100 would win if the kernel
    // compared weights before looking at the input's flags. The weight totals must stay at 0.8
    // too.
    AccumulateValues(unwritten, Mask(false), 0.9f, sum, accumulated, weights);
    // 0.4 × 2 + 0.4 × 4 = 2.4, which is the total weight 0.8 times the mean 3.
    EXPECT_FLOAT_EQ(0.8f * 3, sum.floats[0]);
    EXPECT_FLOAT_EQ(0.8f, weights.kinds[kValueFloat][0]);
    EXPECT_EQ(7, sum.integers[0]) << "equal weights keep the first value";
    // The identity gives 0.4 and the turned (0, 0, 0, -1) gives another 0.4. Without the turn the
    // two would cancel to a zero rotation.
    EXPECT_FLOAT_EQ(0.8f, sum.rotations[0].w);
    EXPECT_EQ((float4{1.6f, 1.6f, 1.6f, 0}), sum.positions[0]);
    EXPECT_FLOAT_EQ(0.8f, weights.kinds[kValuePosition][0]);
    ValueArray& defaults = Values();
    defaults.floats[0] = 10;
    // The weights add up to 0.8, so completion owes each written value 0.2 of its default: the
    // float becomes 2.4 + 0.2 × 10 = 4.4.
    CompleteValues(defaults, accumulated, weights, sum);
    EXPECT_FLOAT_EQ(0.8f * 3 + 0.2f * 10, sum.floats[0]);
    // 0.8 of the identity plus the missing 0.2 from the default rotation, which is the identity as
    // well, already has length one.
    EXPECT_FLOAT_EQ(1.0f, sum.rotations[0].w);
}

TEST_F(ValueArrayTest, LayerBlendByMode)
{
    // Each row blends a layer of 8 and 5 over a base of 2 and 3, with defaults of 10 and 1. The
    // third row ignores the base: 10 + 0.25 × (8 - 10) = 9.5. In the last row 2 + 0.6 × (8 - 2) =
    // 5.6, and a weight above 0.5 hands the integer to the layer.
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
        // The result holds a base value in every row, even where its mask says unwritten. The row
        // without a base would give 3.5 instead of 9.5 if the kernel read this stale 2.
        result.floats[0] = 2;
        result.integers[0] = 3;
        ValueArrayMask& layerMask = Mask(true);
        ValueArrayMask& resultMask = Mask(c.baseWritten);
        BlendValuesAsLayer(defaults, layer, layerMask, c.additive, c.weight, result, resultMask);
        EXPECT_FLOAT_EQ(c.expectedFloat, result.floats[0]) << c.additive << " " << c.weight;
        EXPECT_EQ(c.expectedInteger, result.integers[0]) << c.additive << " " << c.weight;
        // In the row without a base the flag starts false, so the blend itself has to raise it,
        // although the integer it stores there is the default.
        EXPECT_TRUE(resultMask.kinds[kValueInteger][0]) << "the integer stays written whatever the weight";
    }
}

TEST_F(ValueArrayTest, RootSelectionTouchesOnlyTheRootTrio)
{
    // Three values per vector kind leave neighbours beside the selected index that must stay
    // false. The two floats let the later check look at the last one.
    m_Counts = ValueArrayCounts{{3, 3, 3, 2, 1}};
    ValueArrayMask& mask = Mask(false);
    // The arguments are the position, rotation and scale index. The -1 selects no rotation, so the
    // rotation flags stay false while position 1 and scale 2 are set.
    SetValueMask(mask, true, ValueSelection::Root(1, -1, 2));
    EXPECT_FALSE(mask.kinds[kValuePosition][0]);
    EXPECT_TRUE(mask.kinds[kValuePosition][1]);
    EXPECT_FALSE(mask.kinds[kValueRotation][1]);
    EXPECT_TRUE(mask.kinds[kValueScale][2]);
    EXPECT_FALSE(mask.kinds[kValueFloat][0]);
    // Index 7 lies past the three values of each vector kind, so the selection has to be limited
    // to the count before any flag is written.
    SetValueMask(mask, true, ValueSelection::Root(7, 7, 7));
    SetValueMask(mask, true, ValueSelection::Floats());
    // The float selection covers the whole kind, here up to its second and last value, and ends
    // before the integers.
    EXPECT_TRUE(mask.kinds[kValueFloat][1]);
    EXPECT_FALSE(mask.kinds[kValueInteger][0]);
}

namespace
{
// The accumulation and completion rules written value by value, as the header states
// them, so that the four-lane loops can be held to the same bits.
float4 Scaled(float4 v, float s)
{
    return float4{v.x * s, v.y * s, v.z * s, v.w * s};
}

float4 Added(float4 a, float4 b)
{
    return float4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

float4 Aligned(float4 rotation, float4 reference)
{
    // A dot product of zero or NaN is not below zero, so the rotation then keeps its sign. That is
    // the case for the first contribution, which meets a sum of all zeros.
    const float dot = rotation.x * reference.x + rotation.y * reference.y + rotation.z * reference.z + rotation.w * reference.w;
    return dot < 0 ? Scaled(rotation, -1.0f) : rotation;
}

void ReferenceAccumulate(int kind, const float4& value, bool inputWritten, float weight, float4& sum, bool& written, float& total)
{
    if (!inputWritten)
        return;
    // The first contribution to an unwritten value discards whatever sum and weight were stored
    // there. A value already marked written keeps both and is added to.
    if (!written)
    {
        written = true;
        total = 0;
        // Starting from +0 and adding, rather than storing the first product, decides the sign of
        // zeros: +0 plus -0 is +0, while a stored product would stay -0.
        sum = float4{0, 0, 0, 0};
    }
    total += weight;
    // Rotations are aligned to the running sum and not to the first input, so the order of the
    // inputs is part of the result.
    sum = Added(sum, Scaled(kind == kValueRotation ? Aligned(value, sum) : value, weight));
}

void ReferenceComplete(int kind, const float4& fallback, bool written, float total, float4& value)
{
    if (!written)
        return;
    // Weights above one give a negative remainder, for example 1 - 1.2 = -0.2. Nothing is added
    // then, and positions and scales keep their oversized sum.
    const float missing = 1.0f - total;
    if (missing > 0)
        value = Added(value, Scaled(kind == kValueRotation ? Aligned(fallback, value) : fallback, missing));
    // Rotations are normalised even when no weight is missing, because a weighted sum of unit
    // quaternions is in general not of unit length.
    if (kind == kValueRotation)
        value = QuatNormalize(value);
}

bool SameBits(const float4& a, const float4& b)
{
    // Comparing bytes tells -0 from +0 and accepts a NaN with the same bits, where the float4
    // equality does neither. The four floats fill the 16 bytes, so no padding takes part.
    return std::memcmp(&a, &b, sizeof(float4)) == 0;
}
} // namespace

// Mixer-like passes over vectors whose input masks are full, empty or mixed and whose sums
// start unwritten, written or mixed: every value, weight and flag has the reference's bits,
// signed zeros, opposite hemispheres, zero-length rotations and NaN included.
TEST_F(ValueArrayTest, AccumulatedVectorsMatchTheValueByValueRules)
{
    // An odd count is no multiple of two, four or eight, so a loop that takes values or flags in
    // groups has to treat a remainder. Index 36, the last one, is also picked by the root case
    // below.
    constexpr uint32_t kCount = 37;
    m_Counts = ValueArrayCounts{{kCount, kCount, kCount, 0, 0}};
    enum Pattern
    {
        kNone,
        kEvery,
        kMixed,
    };
    // The three inputs go in one after the other, each with its own pattern and weight, and before
    // is the state of the accumulated flags when the first arrives. The totals reach exactly one
    // (0.25 + 0.5 + 0.25), stay below it, or pass it (3 × 0.4), so completion is tried with and
    // without a remainder.
    const struct
    {
        Pattern inputs[3];
        Pattern before;
        float weights[3];
        ValueSelection selection;
    } cases[] = {
        {{kEvery, kEvery, kEvery}, kNone, {0.25f, 0.5f, 0.25f}, ValueSelection::All()},
        {{kEvery, kEvery, kEvery}, kNone, {0.2f, 0.3f, 0.1f}, ValueSelection::All()}, // defaults fill the rest
        {{kEvery, kMixed, kEvery}, kNone, {0.4f, 0.4f, 0.4f}, ValueSelection::All()},
        {{kMixed, kEvery, kNone}, kNone, {0.6f, -0.0f, 0.3f}, ValueSelection::All()},
        {{kEvery, kEvery, kEvery}, kMixed, {0.3f, 0.3f, 0.3f}, ValueSelection::All()},
        {{kEvery, kEvery, kEvery}, kEvery, {0.1f, 0.2f, 1.5f}, ValueSelection::All()},
        {{kNone, kNone, kNone}, kNone, {1, 1, 1}, ValueSelection::All()},
        {{kEvery, kNone, kNone}, kNone, {-0.0f, 1, 1}, ValueSelection::All()}, // the sums start from +0
        {{kEvery, kNone, kNone}, kNone, {0.5f, 1, 1}, ValueSelection::All()},
        {{kEvery, kEvery, kEvery}, kNone, {0.5f, 0.5f, 0.5f}, ValueSelection::Root(3, 36, 0)},
        {{kEvery, kEvery, kEvery}, kNone, {0.5f, 0.5f, 0.5f}, ValueSelection::Floats()},
    };
    // The mixed pattern drops every third index, and the salt shifts which one: salt 0 drops 0, 3,
    // 6 and salt 1 drops 2, 5, 8. The inputs therefore have their gaps at different values.
    auto flag = [](Pattern pattern, uint32_t i, uint32_t salt) { return pattern == kEvery || (pattern == kMixed && (i * 7 + salt) % 3 != 0); };
    auto sample = [](uint32_t input, uint32_t kind, uint32_t i) {
        // The multipliers move the special samples to other indices for each input and kind. Input
        // 0, kind 0 has its signed zeros at index 0, while input 1 has them at index 1, where n is
        // 132 = 12 × 11.
        const uint32_t n = input * 131 + kind * 17 + i;
        switch (n % 11)
        {
            case 0:
                return float4{-0.0f, 0.0f, -0.0f, -0.0f};
            case 1:
                return float4{0, 0, 0, -1};
            case 2:
                // The NaN stays in a position or scale, but makes the length of a rotation NaN,
                // for which normalising returns the identity.
                return float4{std::nanf(""), 1, 2, 3};
            default:
                // The first component runs from -2.5 to 1.5 in steps of one and is never zero, so
                // these samples always have a length.
                return float4{float(n % 5) - 2.5f, float(n % 7) * 0.3f - 1, 0.125f * float(n % 3), float(n % 13) * -0.2f + 1};
        }
    };
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        ValueArray& defaults = Values();
        ValueArray& sum = Values();
        ValueArrayMask& accumulated = Mask(false);
        ValueArrayWeights& weights = Weights();
        float4 expected[3][kCount];
        bool expectedWritten[3][kCount];
        float expectedWeights[3][kCount];
        for (int kind = 0; kind < 3; ++kind)
        {
            for (uint32_t i = 0; i < kCount; ++i)
            {
                defaults.Vectors(kind)[i] = sample(9, uint32_t(kind), i);
                // The sums start with arbitrary samples instead of neutral values, so a kernel
                // that forgets to clear an unwritten value shows up in the comparison.
                sum.Vectors(kind)[i] = expected[kind][i] = sample(7, uint32_t(kind), i);
                accumulated.kinds[kind][i] = expectedWritten[kind][i] = flag(cases[c].before, i, 5);
                // Old weights of 0 to 0.3 are present even where the flag is false. They must
                // count for written values and be dropped for unwritten ones.
                weights.kinds[kind][i] = expectedWeights[kind][i] = 0.1f * float(i % 4);
            }
        }
        uint32_t begin[3], end[3];
        // The ranges are half open, with end excluded. The reference takes them from the selection
        // itself, so it works on the same values as the kernel.
        for (int kind = 0; kind < 3; ++kind)
            cases[c].selection.Range(kind, kCount, begin[kind], end[kind]);
        for (uint32_t input = 0; input < 3; ++input)
        {
            ValueArray& values = Values();
            ValueArrayMask& mask = Mask(false);
            for (int kind = 0; kind < 3; ++kind)
            {
                for (uint32_t i = 0; i < kCount; ++i)
                {
                    values.Vectors(kind)[i] = sample(input, uint32_t(kind), i);
                    mask.kinds[kind][i] = flag(cases[c].inputs[input], i, input);
                    // Values outside the selection keep their starting bits in the expectation,
                    // which makes any stray write by the kernel a failure.
                    if (i >= begin[kind] && i < end[kind])
                        ReferenceAccumulate(kind, values.Vectors(kind)[i], mask.kinds[kind][i], cases[c].weights[input], expected[kind][i],
                                            expectedWritten[kind][i], expectedWeights[kind][i]);
                }
            }
            // The reference has just taken the same input. Both sides must add the inputs in the
            // same order, since float addition rounds differently in another order.
            AccumulateValues(values, mask, cases[c].weights[input], sum, accumulated, weights, cases[c].selection);
        }
        for (int kind = 0; kind < 3; ++kind)
        {
            for (uint32_t i = begin[kind]; i < end[kind]; ++i)
                ReferenceComplete(kind, defaults.Vectors(kind)[i], expectedWritten[kind][i], expectedWeights[kind][i], expected[kind][i]);
        }
        CompleteValues(defaults, accumulated, weights, sum, cases[c].selection);
        for (int kind = 0; kind < 3; ++kind)
        {
            // The loop covers all values and not just the selected range, so untouched neighbours
            // are checked as well.
            for (uint32_t i = 0; i < kCount; ++i)
            {
                const float4 got = sum.Vectors(kind)[i];
                EXPECT_TRUE(SameBits(expected[kind][i], got))
                    << "case " << c << " kind " << kind << " value " << i << ": " << got.x << " " << got.y << " " << got.z << " " << got.w;
                EXPECT_EQ(expectedWritten[kind][i], accumulated.kinds[kind][i]) << "case " << c << " kind " << kind << " value " << i;
                EXPECT_EQ(0, std::memcmp(&expectedWeights[kind][i], &weights.kinds[kind][i], sizeof(float)))
                    << "case " << c << " kind " << kind << " value " << i;
            }
        }
        // The fixture holds one weights pointer and the next case overwrites it. Clearing it also
        // stops TearDown from destroying the last set twice.
        DestroyValueArrayWeights(m_Weights, m_Allocator);
        m_Weights = nullptr;
    }
}

// Vector layers in every mode over bases written everywhere, nowhere or in part and layers
// written everywhere or with gaps: every value and flag has the bits of the value-by-value
// rules, and a masked copy moves only the written values.
TEST_F(ValueArrayTest, LayeredVectorsMatchTheValueByValueRules)
{
    constexpr uint32_t kCount = 23;
    m_Counts = ValueArrayCounts{{kCount, kCount, kCount, 0, 0}};
    // An override weight of 2 must act like 1 and copy the layer. Additive weights have no such
    // limit, and a negative one subtracts.
    const struct
    {
        bool additive;
        float weight;
    } cases[] = {{false, 1.0f}, {false, 2.0f}, {false, 0.5f}, {false, 0.0f}, {true, 0.5f}, {true, 1.0f}, {true, -0.25f}};
    auto sample = [](uint32_t salt, uint32_t kind, uint32_t i) {
        const uint32_t n = salt * 131 + kind * 17 + i;
        switch (n % 9)
        {
            case 0:
                return float4{-0.0f, 0.0f, -0.0f, -0.0f};
            case 1:
                return float4{0.1f, 0, 0, -1};
            default:
                return float4{float(n % 5) - 2.5f, float(n % 7) * 0.3f - 1, 0.125f * float(n % 3), float(n % 13) * -0.2f + 1};
        }
    };
    // The masks are function pointers, which works because the lambdas capture nothing; kCount is
    // a constant and can be read without a capture.
    const struct
    {
        const char* name;
        bool (*layerWritten)(uint32_t);
        bool (*baseWritten)(uint32_t);
    } masks[] = {
        {"gaps over a partial base", [](uint32_t i) { return i % 4 != 1; }, [](uint32_t i) { return i % 3 != 0; }},
        {"full over a full base", [](uint32_t) { return true; }, [](uint32_t) { return true; }},
        {"full over an empty base", [](uint32_t) { return true; }, [](uint32_t) { return false; }},
        {"full over a partial base", [](uint32_t) { return true; }, [](uint32_t i) { return i % 3 != 0; }},
        {"full over a base missing its last", [](uint32_t) { return true; }, [](uint32_t i) { return i + 1 != kCount; }},
        {"gaps over a full base", [](uint32_t i) { return i % 4 != 1; }, [](uint32_t) { return true; }},
        {"empty over a partial base", [](uint32_t) { return false; }, [](uint32_t i) { return i % 3 != 0; }},
    };
    for (size_t m = 0; m < std::size(masks); ++m)
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        SCOPED_TRACE(masks[m].name);
        const float weight = cases[c].weight;
        ValueArray& defaults = Values();
        ValueArray& layer = Values();
        ValueArray& result = Values();
        ValueArrayMask& layerMask = Mask(false);
        ValueArrayMask& resultMask = Mask(false);
        float4 expected[3][kCount];
        for (int kind = 0; kind < 3; ++kind)
        {
            for (uint32_t i = 0; i < kCount; ++i)
            {
                defaults.Vectors(kind)[i] = sample(1, uint32_t(kind), i);
                layer.Vectors(kind)[i] = sample(2, uint32_t(kind), i);
                result.Vectors(kind)[i] = expected[kind][i] = sample(3, uint32_t(kind), i);
                layerMask.kinds[kind][i] = masks[m].layerWritten(i);
                resultMask.kinds[kind][i] = masks[m].baseWritten(i);
                // Where the layer wrote nothing, the result keeps its bits and its flag. The
                // default is not filled in, even if the base is unwritten too.
                if (!layerMask.kinds[kind][i])
                    continue;
                // The result is both base and output, so the expectation has to be worked out
                // here, before the blend overwrites it.
                const float4 base = resultMask.kinds[kind][i] ? result.Vectors(kind)[i] : defaults.Vectors(kind)[i];
                const float4 value = layer.Vectors(kind)[i];
                // A full override copies the layer, because base + (value - base) × 1 can round to
                // other bits. An additive rotation scales x, y and z by the weight, keeps w,
                // normalises that and multiplies it on the right of the base.
                if (kind != kValueRotation)
                    expected[kind][i] = cases[c].additive ? Added(base, Scaled(value, weight)) : weight >= 1 ? value : Added(base, Scaled(Added(value, Scaled(base, -1.0f)), weight));
                else if (cases[c].additive)
                    expected[kind][i] = QuatNormalize(QuatMultiply(base, QuatNormalize(float4{value.x * weight, value.y * weight, value.z * weight, value.w})));
                else if (weight >= 1)
                    expected[kind][i] = value;
                else
                {
                    const float4 aligned = Aligned(value, base);
                    const float4 difference{aligned.x - base.x, aligned.y - base.y, aligned.z - base.z, aligned.w - base.w};
                    // A partial override of a rotation is a straight blend towards the aligned
                    // layer, brought back to unit length at the end.
                    expected[kind][i] = QuatNormalize(Added(base, Scaled(difference, weight)));
                }
            }
        }
        BlendValuesAsLayer(defaults, layer, layerMask, cases[c].additive, weight, result, resultMask);
        for (int kind = 0; kind < 3; ++kind)
        {
            for (uint32_t i = 0; i < kCount; ++i)
            {
                EXPECT_TRUE(SameBits(expected[kind][i], result.Vectors(kind)[i])) << "case " << c << " kind " << kind << " value " << i;
                // A value counts as written afterwards if either side had written it; blending
                // never lowers a flag.
                EXPECT_EQ(masks[m].layerWritten(i) || masks[m].baseWritten(i), resultMask.kinds[kind][i]) << "case " << c << " kind " << kind << " value " << i;
            }
        }
        ValueArray& copy = Values();
        CopyValueArray(result, copy, layerMask);
        for (int kind = 0; kind < 3; ++kind)
        {
            // The copy starts as a new array, so values the mask leaves out must still have the
            // neutral value of their kind.
            const float4 untouched = kind == kValueRotation ? kIdentityQuaternion : kind == kValueScale ? float4{1, 1, 1, 1} : float4{0, 0, 0, 0};
            for (uint32_t i = 0; i < kCount; ++i)
                EXPECT_TRUE(SameBits(layerMask.kinds[kind][i] ? result.Vectors(kind)[i] : untouched, copy.Vectors(kind)[i])) << "kind " << kind << " value " << i;
        }
    }
}

// A masked copy over full, empty and mixed masks of every kind moves exactly the written
// values, also when source and destination are the same record.
TEST_F(ValueArrayTest, MaskedCopyMovesOnlyWrittenValues)
{
    constexpr uint32_t kCount = 9;
    m_Counts = ValueArrayCounts{{kCount, kCount, kCount, kCount, kCount}};
    // The last-only case sets just index 8, the one left over after two groups of four.
    const struct
    {
        const char* name;
        bool (*written)(uint32_t);
    } cases[] = {
        {"full", [](uint32_t) { return true; }},
        {"empty", [](uint32_t) { return false; }},
        {"mixed", [](uint32_t i) { return i % 3 == 1; }},
        {"last only", [](uint32_t i) { return i == kCount - 1; }},
    };
    for (const auto& c : cases)
    {
        ValueArray& source = Values();
        ValueArray& destination = Values();
        ValueArrayMask& mask = Mask(false);
        for (uint32_t i = 0; i < kCount; ++i)
        {
            for (int kind = 0; kind < 3; ++kind)
                source.Vectors(kind)[i] = float4{float(i), float(kind), 0.5f, -1};
            // The offsets keep the source at index 0 apart from the neutral zero, so a value that
            // was not copied cannot pass as copied.
            source.floats[i] = float(i) + 0.25f;
            source.integers[i] = int32_t(i) + 100;
            for (int kind = 0; kind < kValueKindCount; ++kind)
                mask.kinds[kind][i] = c.written(i);
        }
        CopyValueArray(source, destination, mask);
        // Copying the record onto itself must change nothing; the checks below see the state after
        // both copies.
        CopyValueArray(destination, destination, mask);
        for (uint32_t i = 0; i < kCount; ++i)
        {
            const bool written = c.written(i);
            EXPECT_EQ(written ? source.positions[i] : (float4{0, 0, 0, 0}), destination.positions[i]) << c.name << " " << i;
            EXPECT_EQ(written ? source.rotations[i] : kIdentityQuaternion, destination.rotations[i]) << c.name << " " << i;
            EXPECT_EQ(written ? source.scales[i] : (float4{1, 1, 1, 1}), destination.scales[i]) << c.name << " " << i;
            EXPECT_EQ(written ? source.floats[i] : 0.0f, destination.floats[i]) << c.name << " " << i;
            EXPECT_EQ(written ? source.integers[i] : 0, destination.integers[i]) << c.name << " " << i;
        }
    }
}

TEST(ClipTime, LoopingClampingAndReversedPlayback)
{
    // The clip runs from 0 to 2, so a normalized time of 2.25 while looping is two full cycles
    // plus 0.25 of the third, at time 0.5. With a cycle offset, 0.5 + 0.25 = 0.75 gives 1.5.
    // Without looping the time is held between 0 and 1 first, and the cycle count stays 0.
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
    // Start and stop keep their defaults here, so the expected 0.75 also depends on those
    // defaults.
    ClipTimeInput negative;
    negative.loop = true;
    negative.negativeTime = true;
    negative.normalizedTime = -0.25f;
    EXPECT_FLOAT_EQ(0.75f, ComputeClipTime(negative).time) << "a negative local time wraps into the cycle";
}
