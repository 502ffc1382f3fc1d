// Transforms read from a clip's curves through a binding's curve map: the root transforms
// of a clip at two sample times and from its stored start and stop values, the start, stop
// and additive reference of a bound transform, a bound transform written into a value
// array, and the quaternion of Euler angles the curves store in degrees.

#include "Runtime/Animation/Director/PlayableEvaluation.h"
#include "Runtime/Animation/Evaluation/FastTrigonometry.h"
#include "Runtime/Animation/Evaluation/Skeleton.h"

namespace kolvex
{
namespace
{
// The sum is taken in 64 bits so that a large first index cannot wrap below count. A negative
// first means no curve is bound. With 10 curves a run of 3 may start at 7 (7 + 3 = 10) but not at
// 8.
bool CurvesInside(int32_t first, uint32_t width, uint32_t count)
{
    return first >= 0 && uint64_t(first) + width <= count;
}

// The source is reached only through read(i), so sampled floats and either member of a ValueDelta
// share this code. A part whose whole run of curves does not fit keeps the value xform starts
// with. A fitting quaternion wins over Euler curves, which are looked at only when it is missing
// or out of range.
template<typename Read>
xform ReadRootTransform(const RootCurves& curves, uint32_t count, Read read, bool normalize)
{
    xform x;
    if (CurvesInside(curves.position, 3, count))
        x.t = {read(curves.position), read(curves.position + 1), read(curves.position + 2), 0};
    if (CurvesInside(curves.quaternion, 4, count))
    {
        const float4 q{read(curves.quaternion), read(curves.quaternion + 1), read(curves.quaternion + 2), read(curves.quaternion + 3)};
        // Callers that want the stored numbers pass false. The flag does not touch the Euler
        // branch, which builds its quaternion from angles either way.
        x.q = normalize ? NormalizePoseQuaternion(q) : q;
    }
    else if (CurvesInside(curves.euler, 3, count))
    {
        x.q = EulerToQuaternion(float4{read(curves.euler), read(curves.euler + 1), read(curves.euler + 2), 0}, curves.rotationOrder);
    }
    return x;
}

// The index is checked before the mask is read, so -1 or an index past the mask counts as a clear
// entry.
bool MaskSet(const ValueArrayMask& mask, int kind, int32_t index)
{
    return index >= 0 && uint32_t(index) < mask.counts.count[kind] && mask.kinds[kind][index];
}
} // namespace

// Turns value indices into the first curve of each part. The maps carry no length here, so a
// caller passes -1 for an index it has not checked against its own counts.
RootCurves BoundTransformCurves(const ClipBindingRecord& binding, int32_t positionIndex, int32_t rotationIndex)
{
    // A binding may lack the map of a kind, which reads the same as an unbound curve.
    auto curveOf = [&binding](int kind, int32_t index) {
        return index >= 0 && binding.curveIndices[kind] != nullptr ? binding.curveIndices[kind][index] : -1;
    };
    RootCurves curves;
    curves.position = curveOf(kValuePosition, positionIndex);
    curves.quaternion = curveOf(kValueRotation, rotationIndex);
    // Euler curves and their orders are looked up by the rotation index, as there is no separate
    // Euler value. Without an order map the order stays as RootCurves initialises it.
    if (rotationIndex >= 0 && binding.eulerCurveIndices != nullptr)
    {
        curves.euler = binding.eulerCurveIndices[rotationIndex];
        if (binding.eulerRotationOrders != nullptr)
            curves.rotationOrder = binding.eulerRotationOrders[rotationIndex];
    }
    return curves;
}

// Multiplies out the three axis turns instead of composing quaternions. The products are the same
// for each order and only the signs differ. For (0, 90, 0) only cx, cz, sy and cy are nonzero,
// leaving y and w with a magnitude of 0.7071.
float4 EulerToQuaternion(float4 degrees, uint8_t order)
{
    // Half angles in turns, so that the polynomial sine and cosine of whole turns apply.
    const float toHalfTurns = 0.017453292f * 0.5f * fastmath::kInverseTwoPi;
    // An angle of 90 degrees becomes 0.125 here: half of it is 45 degrees, an eighth of a turn.
    const float hx = degrees.x * toHalfTurns;
    const float hy = degrees.y * toHalfTurns;
    const float hz = degrees.z * toHalfTurns;
    const float sx = fastmath::SinTurns(hx), cx = fastmath::CosTurns(hx);
    const float sy = fastmath::SinTurns(hy), cy = fastmath::CosTurns(hy);
    const float sz = fastmath::SinTurns(hz), cz = fastmath::CosTurns(hz);
    // The order comes from stored data, so a value of 6 or more is replaced before it selects a
    // sign set.
    const EulerSigns& signs = GetEulerSigns(order < 6 ? order : uint8_t(kEulerZXY));
    const float4 a = signs.s0 * (float4{sx * cz, sx * sz, cx * sz, cx * cz} * cy);
    const float4 b = signs.s1 * (float4{cx * sz, cx * cz, sx * cz, sx * sz} * sy);
    return a + b;
}

// Fills four transforms through the same curve indices. The two sampled ones have their
// quaternions normalised, while the two from the stored deltas keep them as stored.
RootTransforms ExtractRootTransforms(const RootCurves& curves, const ClipMuscleConstant& constant, const ClipValues& startValues, const ClipValues& stopValues)
{
    RootTransforms result;
    const ValueDelta* deltas = constant.m_ValueArrayDelta.begin();
    const uint32_t deltaCount = constant.m_ValueArrayDelta.m_Count;
    result.m_StartX = ReadRootTransform(curves, startValues.count, [&](int32_t i) { return startValues.data[i]; }, true);
    result.m_StopX = ReadRootTransform(curves, stopValues.count, [&](int32_t i) { return stopValues.data[i]; }, true);
    result.m_DeltaStopX = ReadRootTransform(curves, deltaCount, [deltas](int32_t i) { return deltas[i].m_Stop; }, false);
    result.m_DeltaStartX = ReadRootTransform(curves, deltaCount, [deltas](int32_t i) { return deltas[i].m_Start; }, false);
    // The flags follow the binding alone, not the range checks made by the reads above.
    result.m_HasPosition = curves.position >= 0;
    result.m_HasRotation = curves.quaternion >= 0 || curves.euler >= 0;
    return result;
}

RootValueDeltas GetRootValueDeltas(int32_t positionIndex, int32_t rotationIndex, const ClipMuscleConstant& constant, const ClipBindingRecord& binding,
                                   const ValueArrayMask& mask)
{
    // A masked-out part is turned into index -1 before the lookup, so its map is not touched and
    // its transforms keep their defaults.
    const RootCurves curves = BoundTransformCurves(binding, MaskSet(mask, kValuePosition, positionIndex) ? positionIndex : -1,
                                                   MaskSet(mask, kValueRotation, rotationIndex) ? rotationIndex : -1);
    const ValueDelta* deltas = constant.m_ValueArrayDelta.begin();
    const uint32_t deltaCount = constant.m_ValueArrayDelta.m_Count;
    RootValueDeltas result;
    result.m_StartX = ReadRootTransform(curves, deltaCount, [deltas](int32_t i) { return deltas[i].m_Start; }, false);
    result.m_StopX = ReadRootTransform(curves, deltaCount, [deltas](int32_t i) { return deltas[i].m_Stop; }, false);
    const CountedArray<float>& reference = constant.m_ValueArrayReferencePose;
    // Reading an empty reference array would give default values, so the start values stand in for
    // it.
    if (reference.m_Count == 0)
    {
        result.m_ReferenceX = result.m_StartX;
    }
    else
    {
        const float* pose = reference.begin();
        result.m_ReferenceX = ReadRootTransform(curves, reference.m_Count, [pose](int32_t i) { return pose[i]; }, false);
    }
    return result;
}

void WriteTransformValues(int32_t positionIndex, int32_t rotationIndex, int32_t scaleIndex, const ValueArray& defaults, const ClipValues& curves,
                          const ClipBindingRecord& binding, ValueArray& values, ValueArrayMask& mask, bool defaultFlag)
{
    // An index has to fit the values, the mask and the defaults, since a write may touch all
    // three. When it does not, that kind is left as it was, mask included.
    auto inside = [&](int kind, int32_t index) {
        return index >= 0 && uint32_t(index) < values.counts.count[kind] && uint32_t(index) < mask.counts.count[kind] &&
               uint32_t(index) < defaults.counts.count[kind];
    };
    auto read = [&curves](int32_t first) { return float4{curves.data[first], curves.data[first + 1], curves.data[first + 2], 0}; };
    const RootCurves bound = BoundTransformCurves(binding, inside(kValuePosition, positionIndex) ? positionIndex : -1,
                                                  inside(kValueRotation, rotationIndex) ? rotationIndex : -1);
    if (inside(kValuePosition, positionIndex))
    {
        const bool animated = CurvesInside(bound.position, 3, curves.count);
        // The default is copied even when defaultFlag is false; the flag decides only whether the
        // mask counts it as written.
        values.positions[positionIndex] = animated ? read(bound.position) : defaults.positions[positionIndex];
        mask.kinds[kValuePosition][positionIndex] = animated || defaultFlag;
    }
    if (inside(kValueRotation, rotationIndex))
    {
        bool animated = true;
        if (CurvesInside(bound.quaternion, 4, curves.count))
        {
            const float* q = curves.data + bound.quaternion;
            // Sampled quaternions need not have unit length, so they are normalised before they
            // are stored.
            values.rotations[rotationIndex] = NormalizePoseQuaternion(float4{q[0], q[1], q[2], q[3]});
        }
        else if (CurvesInside(bound.euler, 3, curves.count))
            values.rotations[rotationIndex] = EulerToQuaternion(read(bound.euler), bound.rotationOrder);
        else
        {
            values.rotations[rotationIndex] = defaults.rotations[rotationIndex];
            animated = false;
        }
        mask.kinds[kValueRotation][rotationIndex] = animated || defaultFlag;
    }
    if (inside(kValueScale, scaleIndex))
    {
        // Scale is looked up directly because BoundTransformCurves covers position and rotation
        // only.
        const int32_t curve = binding.curveIndices[kValueScale] != nullptr ? binding.curveIndices[kValueScale][scaleIndex] : -1;
        const bool animated = CurvesInside(curve, 3, curves.count);
        values.scales[scaleIndex] = animated ? read(curve) : defaults.scales[scaleIndex];
        // The shared read leaves w at 0, while a scale written from curves carries 1 there.
        if (animated)
            values.scales[scaleIndex].w = 1;
        mask.kinds[kValueScale][scaleIndex] = animated || defaultFlag;
    }
}
} // namespace kolvex
