/*
 * Checks the Euler conversion against composed axis turns, and the reading and writing of one
 * bound transform against hand-written curves. Two fixtures supply a binding and a set of value
 * arrays that hold a single transform, and the tests rebind curves by changing map entries in
 * place between calls. Curve runs past the end, masked entries and indices outside the arrays are
 * exercised next to the ordinary cases. Later steps of a test build on the bindings and values
 * left by earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/Director/PlayableEvaluation.h"

namespace
{
using kolvex::float4;

// The expected value is worked out in double precision and rounded once at the end. Dividing by
// 360 instead of 180 gives the half angle: 90 degrees becomes 0.7854 radians, whose sine and
// cosine are both 0.7071.
float4 AxisTurn(int axis, float degrees)
{
    const double half = double(degrees) * 3.14159265358979 / 360.0;
    float4 q{0, 0, 0, float(std::cos(half))};
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = float(std::sin(half));
    return q;
}

// Compares component by component, so a quaternion and its negation count as different although
// they describe the same rotation. The sign of the result is therefore part of what is tested.
void ExpectNearQuaternion(float4 actual, float4 expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// A binding of one transform: position, rotation and scale value 0. Each map is its own
// allocation of one entry, so that a read past it is caught by the address checker.
struct OneTransformBinding
{
    // Each map starts at -1, unbound, so a test names just the curves it wants.
    std::vector<int32_t> positionCurve{-1};
    std::vector<int32_t> rotationCurve{-1};
    std::vector<int32_t> scaleCurve{-1};
    std::vector<int32_t> eulerCurve{-1};
    std::vector<uint8_t> eulerOrder{kolvex::kEulerZXY};
    kolvex::ClipBindingRecord record;

    // The record holds raw pointers into the vectors. Tests may overwrite an entry, but growing a
    // vector or copying the whole struct would leave the record pointing at the wrong storage.
    OneTransformBinding()
    {
        record.curveIndices[kolvex::kValuePosition] = positionCurve.data();
        record.curveIndices[kolvex::kValueRotation] = rotationCurve.data();
        record.curveIndices[kolvex::kValueScale] = scaleCurve.data();
        record.eulerCurveIndices = eulerCurve.data();
        record.eulerRotationOrders = eulerOrder.data();
    }
};

// Owns the default values, the output values and the mask for one transform, all sized by the same
// counts.
struct OneTransformValues
{
    kolvex::memory::HeapAllocator heap{kMemAnimation};
    kolvex::ValueArrayCounts counts;
    kolvex::ValueArray* defaults = nullptr;
    kolvex::ValueArray* values = nullptr;
    kolvex::ValueArrayMask* mask = nullptr;

    OneTransformValues()
    {
        counts.count[kolvex::kValuePosition] = counts.count[kolvex::kValueRotation] = counts.count[kolvex::kValueScale] = 1;
        defaults = kolvex::CreateValueArray(counts, heap);
        values = kolvex::CreateValueArray(counts, heap);
        mask = kolvex::CreateValueArrayMask(counts, heap);
        // The defaults differ from the curve values used in the tests, so a fallback cannot be
        // mistaken for a sample.
        defaults->positions[0] = {7, 8, 9, 0};
        defaults->rotations[0] = {0, 1, 0, 0};
        defaults->scales[0] = {2, 2, 2, 1};
    }
    // Each array goes back to the heap it was created from, which is a member and so still alive
    // while this body runs.
    ~OneTransformValues()
    {
        kolvex::DestroyValueArray(defaults, heap);
        kolvex::DestroyValueArray(values, heap);
        kolvex::DestroyValueArrayMask(mask, heap);
    }
};
} // namespace

// Compares the closed form with an explicit product of three turns, for six orders and four sets
// of angles.
TEST(EulerToQuaternion, ComposesTheAxisTurnsInTheRotationOrder)
{
    // Each order applies its first axis first: the innermost factor of the product.
    static const int kSequences[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    // The sets cover negative angles, angles beyond half a turn, a 90 degree turn about one axis
    // and angles just short of a full turn.
    const float4 angles[] = {{30, 50, 70, 0}, {-120, 10, 200, 0}, {0, 90, 0, 0}, {359, -359, 45, 0}};
    for (const float4& degrees : angles)
    {
        const float d[3] = {degrees.x, degrees.y, degrees.z};
        for (uint8_t order = 0; order < 6; ++order)
        {
            const int* s = kSequences[order];
            // For order 0 the sequence is x, y, z, so the product is z * (y * x), with x acting
            // first.
            const float4 expected = kolvex::QuatMultiply(AxisTurn(s[2], d[s[2]]), kolvex::QuatMultiply(AxisTurn(s[1], d[s[1]]), AxisTurn(s[0], d[s[0]])));
            SCOPED_TRACE(testing::Message() << "order " << int(order) << " angles " << d[0] << " " << d[1] << " " << d[2]);
            ExpectNearQuaternion(kolvex::EulerToQuaternion(degrees, order), expected, 2e-6f);
        }
    }
    // A whole turn is the negated identity; an unknown order is taken as ZXY.
    ExpectNearQuaternion(kolvex::EulerToQuaternion({360, 0, 0, 0}, kolvex::kEulerXYZ), {0, 0, 0, -1}, 2e-6f);
    const float4 mixed{10, 20, 30, 0};
    // Exact equality holds because order 9 is replaced by ZXY before any arithmetic depends on it.
    EXPECT_EQ(kolvex::EulerToQuaternion(mixed, 9), kolvex::EulerToQuaternion(mixed, kolvex::kEulerZXY));
}

// Reads one constant through changing bindings: first a quaternion, then a reference pose, then
// Euler angles, then cases that must give the defaults.
TEST(RootValueDeltas, StartStopAndReferenceOfABoundTransform)
{
    kolvex::memory::HeapAllocator heap(kMemAnimation);
    kolvex::ClipMuscleConstant* constant = kolvex::CreateClipMuscleConstant(heap);
    ASSERT_NE(constant, nullptr);
    // Curves 0-2 the position, 3-6 a quaternion stored unnormalised, 7-9 Euler angles.
    ASSERT_TRUE(kolvex::AllocateCountedArray(constant->m_ValueArrayDelta, 10, heap, 4));
    // Curves 3-6 hold (0, 0, 0, 2) at the start, and the length of 2 shows whether the read
    // normalises. Curves 7-9 are 90 degrees about y at the start and about z at the stop.
    const float starts[10] = {1, 2, 3, 0, 0, 0, 2, 0, 90, 0};
    const float stops[10] = {4, 5, 6, 0, 2, 0, 0, 0, 0, 90};
    for (uint32_t i = 0; i < 10; ++i)
        constant->m_ValueArrayDelta[i] = {starts[i], stops[i]};
    OneTransformValues v;
    OneTransformBinding binding;
    binding.positionCurve[0] = 0;
    binding.rotationCurve[0] = 3;
    // Both mask entries must be set, or the indices would be dropped before the binding is looked
    // at.
    kolvex::SetValueMask(*v.mask, true);

    kolvex::RootValueDeltas deltas = kolvex::GetRootValueDeltas(0, 0, *constant, binding.record, *v.mask);
    EXPECT_EQ(deltas.m_StartX.t, (float4{1, 2, 3, 0}));
    EXPECT_EQ(deltas.m_StopX.t, (float4{4, 5, 6, 0}));
    EXPECT_EQ(deltas.m_StartX.q, (float4{0, 0, 0, 2})); // as stored
    EXPECT_EQ(deltas.m_StopX.q, (float4{0, 2, 0, 0}));
    // Without a reference pose the reference is the start.
    EXPECT_EQ(deltas.m_ReferenceX.t, deltas.m_StartX.t);
    EXPECT_EQ(deltas.m_ReferenceX.q, deltas.m_StartX.q);

    ASSERT_TRUE(kolvex::AllocateCountedArray(constant->m_ValueArrayReferencePose, 10, heap, 4));
    const float reference[10] = {-1, -2, -3, 0, 0, 1, 0, 0, 0, 0};
    for (uint32_t i = 0; i < 10; ++i)
        constant->m_ValueArrayReferencePose[i] = reference[i];
    // The same call now finds a reference pose with 10 entries, enough for the curves already
    // bound.
    deltas = kolvex::GetRootValueDeltas(0, 0, *constant, binding.record, *v.mask);
    EXPECT_EQ(deltas.m_ReferenceX.t, (float4{-1, -2, -3, 0}));
    EXPECT_EQ(deltas.m_ReferenceX.q, (float4{0, 0, 1, 0}));

    // Euler curves in their rotation order when there is no quaternion curve.
    binding.rotationCurve[0] = -1;
    binding.eulerCurve[0] = 7;
    binding.eulerOrder[0] = kolvex::kEulerXYZ;
    deltas = kolvex::GetRootValueDeltas(0, 0, *constant, binding.record, *v.mask);
    // Half of 90 degrees is 45, so the turned axis and w both come to 0.7071.
    ExpectNearQuaternion(deltas.m_StartX.q, {0, 0.70710678f, 0, 0.70710678f}, 2e-6f);
    ExpectNearQuaternion(deltas.m_StopX.q, {0, 0, 0.70710678f, 0.70710678f}, 2e-6f);

    // A clear mask entry, an unbound curve or curves beyond the stored values read as none.
    struct Case
    {
        // The quaternion curve is still unbound here, so rotation depends on the Euler curve
        // alone. In the last case a run of 3 from curve 8 would need 11 values and there are 10.
        bool positionMasked, rotationMasked;
        int32_t positionCurve, eulerCurve;
    } const cases[] = {{false, false, 0, 7}, {true, true, -1, -1}, {true, true, 8, 8}};
    for (const Case& c : cases)
    {
        v.mask->kinds[kolvex::kValuePosition][0] = c.positionMasked;
        v.mask->kinds[kolvex::kValueRotation][0] = c.rotationMasked;
        binding.positionCurve[0] = c.positionCurve;
        binding.eulerCurve[0] = c.eulerCurve;
        deltas = kolvex::GetRootValueDeltas(0, 0, *constant, binding.record, *v.mask);
        SCOPED_TRACE(testing::Message() << "position curve " << c.positionCurve << " masked " << c.positionMasked);
        for (const kolvex::xform* x : {&deltas.m_StartX, &deltas.m_StopX, &deltas.m_ReferenceX})
        {
            EXPECT_EQ(x->t, (float4{0, 0, 0, 0}));
            EXPECT_EQ(x->q, kolvex::kIdentityQuaternion);
        }
    }
    // No value index at all, or one beyond the values: the binding's maps are not read.
    for (int32_t index : {-1, 5})
    {
        // Index 5 lies past the one-entry mask and is turned into -1 just as a clear entry is. The
        // maps also have one entry, so a lookup with 5 would leave them.
        deltas = kolvex::GetRootValueDeltas(index, index, *constant, binding.record, *v.mask);
        EXPECT_EQ(deltas.m_StopX.q, kolvex::kIdentityQuaternion);
        EXPECT_EQ(deltas.m_StopX.t, (float4{0, 0, 0, 0}));
    }

    // The two arrays are released before the constant, since the constant holds the pointers to
    // them.
    kolvex::DeallocateCountedArray(constant->m_ValueArrayReferencePose, heap);
    kolvex::DeallocateCountedArray(constant->m_ValueArrayDelta, heap);
    heap.Deallocate(constant);
}

// Makes four calls on the same arrays for each flag value, so each call also shows what it
// overwrites and what it leaves alone.
TEST(WriteTransformValues, CurvesWhereBoundElseDefaultsWithTheDefaultFlag)
{
    // Curves: position 0-2, an all-zero quaternion 3-6, Euler angles 7-9, scale 10-12.
    const float curves[13] = {1, 2, 3, 0, 0, 0, 0, 0, 0, 90, 3, 4, 5};
    const kolvex::ClipValues sample{curves, 13};
    for (bool defaultFlag : {false, true})
    {
        SCOPED_TRACE(testing::Message() << "default flag " << defaultFlag);
        // New fixtures for each flag value keep the mask and values of one round out of the next.
        OneTransformValues v;
        OneTransformBinding binding;
        binding.positionCurve[0] = 0;
        binding.rotationCurve[0] = 3;
        kolvex::WriteTransformValues(0, 0, 0, *v.defaults, sample, binding.record, *v.values, *v.mask, defaultFlag);
        EXPECT_EQ(v.values->positions[0], (float4{1, 2, 3, 0}));
        EXPECT_EQ(v.values->rotations[0], kolvex::kIdentityQuaternion); // a zero quaternion reads as none
        EXPECT_EQ(v.values->scales[0], (float4{2, 2, 2, 1}));
        EXPECT_TRUE(v.mask->kinds[kolvex::kValuePosition][0]);
        EXPECT_TRUE(v.mask->kinds[kolvex::kValueRotation][0]);
        // Nothing is bound to scale, so the mask repeats the flag while the value is the default
        // in both rounds.
        EXPECT_EQ(v.mask->kinds[kolvex::kValueScale][0], defaultFlag);

        // Euler curves without a quaternion curve; a scale curve; no position curve.
        binding.positionCurve[0] = -1;
        binding.rotationCurve[0] = -1;
        binding.eulerCurve[0] = 7;
        binding.eulerOrder[0] = kolvex::kEulerXYZ;
        binding.scaleCurve[0] = 10;
        kolvex::WriteTransformValues(0, 0, 0, *v.defaults, sample, binding.record, *v.values, *v.mask, defaultFlag);
        // The previous call left (1, 2, 3) here, so seeing the default proves that an unbound
        // position is written and not skipped.
        EXPECT_EQ(v.values->positions[0], (float4{7, 8, 9, 0}));
        EXPECT_EQ(v.mask->kinds[kolvex::kValuePosition][0], defaultFlag);
        ExpectNearQuaternion(v.values->rotations[0], {0, 0, 0.70710678f, 0.70710678f}, 2e-6f);
        // The curves give three components, and the fourth is set to 1 by the write.
        EXPECT_EQ(v.values->scales[0], (float4{3, 4, 5, 1}));
        EXPECT_TRUE(v.mask->kinds[kolvex::kValueScale][0]);

        // An index beyond the values writes nothing and reads no map entry.
        kolvex::WriteTransformValues(4, 4, 4, *v.defaults, sample, binding.record, *v.values, *v.mask, defaultFlag);
        EXPECT_EQ(v.values->scales[0], (float4{3, 4, 5, 1}));

        // Index -1 skips a kind; curves beyond the sample read as unbound.
        binding.eulerCurve[0] = 11;
        // The entry is set to the opposite of the flag, so a stray write of the flag would show up
        // in the check after the call.
        v.mask->kinds[kolvex::kValuePosition][0] = !defaultFlag;
        // Euler curves from 11 would need 14 values and the sample has 13, so the rotation falls
        // back to its default.
        kolvex::WriteTransformValues(-1, 0, -1, *v.defaults, sample, binding.record, *v.values, *v.mask, defaultFlag);
        EXPECT_EQ(v.mask->kinds[kolvex::kValuePosition][0], !defaultFlag);
        EXPECT_EQ(v.values->rotations[0], (float4{0, 1, 0, 0}));
        EXPECT_EQ(v.mask->kinds[kolvex::kValueRotation][0], defaultFlag);
    }
}
