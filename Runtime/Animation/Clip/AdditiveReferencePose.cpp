/*
 * Samples the reference clip once at a single time into a flat list of floats, then scatters those
 * values into a new array laid out like the constant's value deltas. Pair bindings drive the
 * scatter: index 0 of their offsets addresses this clip's values and index 1 the reference's. Each
 * write is range-checked on both sides first, so a bad offset leaves its slots at zero instead of
 * failing the build. Rotations stored in different forms are converted on the way.
 */
#include "Runtime/Animation/Clip/AdditiveReferencePose.h"

#include <cstring>
#include <vector>

#include "Runtime/Animation/Evaluation/ClipSampling.h"
#include "Runtime/Math/RotationOrder.h"

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// The reference constant's values at the time, in its curve order; none when it has no
// sampled curves or they do not hold together.
std::vector<float> SampleReference(const kolvex::ClipMuscleConstant& reference, float time)
{
    const kolvex::Clip* clip = reference.m_Clip.Get();
    // Validation comes before sampling because the sampler works from the clip's own layout.
    if (clip == nullptr || kolvex::ValidateClip(*clip) != nullptr)
        return {};
    kolvex::memory::HeapAllocator temporary(kMemTempAlloc);
    kolvex::ClipMemory* memory = kolvex::CreateClipMemory(*clip, temporary);
    kolvex::ClipOutput* output = kolvex::CreateClipOutput(*clip, temporary);
    std::vector<float> values;
    if (memory != nullptr && output != nullptr)
    {
        // The values are copied out before the output is destroyed, since they live in its
        // temporary memory.
        kolvex::SampleClipCurves(*clip, time, *memory, *output);
        values.assign(output->m_Values.begin(), output->m_Values.end());
    }
    kolvex::DestroyClipOutput(output, temporary);
    kolvex::DestroyClipMemory(memory, temporary);
    return values;
}

// The sign is tested first because the cast would wrap: offset -1 with width 1 would sum to 0 and
// pass. With 10 values and width 4, offset 6 fits and 7 does not.
bool Fits(int32_t offset, int32_t width, size_t count)
{
    return offset >= 0 && size_t(offset) + size_t(width) <= count;
}

// An order outside the enum's range becomes the default instead of an invalid enum value.
RotationOrder OrderOf(int32_t order)
{
    return order >= 0 && order < kRotationOrderCount ? RotationOrder(order) : kOrderDefault;
}
} // namespace

bool ComputeAdditiveReferencePose(kolvex::ClipMuscleConstant& constant, const kolvex::ClipMuscleConstant& reference, const dynamic_array<ClipPairBinding>& bindings,
                                  kolvex::memory::RuntimeBaseAllocator& allocator, float referenceTime)
{
    // When this is empty, no source range fits, so the pose stays all zeros and the call still
    // succeeds.
    const std::vector<float> source = SampleReference(reference, referenceTime);
    const uint32_t count = constant.m_ValueArrayDelta.m_Count;
    // Reset before the early return, so a clip without deltas ends with an empty pose and not an
    // earlier one.
    constant.m_ValueArrayReferencePose.m_Count = 0;
    constant.m_ValueArrayReferencePose.m_Data.Set(nullptr);
    if (count == 0)
        return true;
    if (!kolvex::AllocateCountedArray(constant.m_ValueArrayReferencePose, count, allocator, 4))
        return false;
    float* pose = constant.m_ValueArrayReferencePose.begin();
    std::memset(pose, 0, size_t(count) * sizeof(float));
    // Copies the whole width or nothing; a range that only partly fits is not clipped.
    auto copy = [&](int32_t to, int32_t from, int32_t width) {
        if (Fits(to, width, count) && Fits(from, width, source.size()))
            std::memcpy(pose + to, source.data() + from, size_t(width) * sizeof(float));
    };

    for (const ClipPairBinding& binding : bindings)
    {
        if (binding.kind != ClipPairBinding::kRotation)
        {
            copy(binding.offset[0], binding.offset[1], binding.kind == ClipPairBinding::kFloat ? 1 : 3);
            continue;
        }
        // An offset of -1 marks a form that the clip does not hold.
        const bool quaternion = binding.offset[0] != -1, euler = binding.eulerOffset[0] != -1;
        const bool referenceQuaternion = binding.offset[1] != -1, referenceEuler = binding.eulerOffset[1] != -1;
        if (quaternion && euler)
            continue;
        if (quaternion && referenceQuaternion)
            copy(binding.offset[0], binding.offset[1], 4);
        else if (euler && referenceEuler)
            copy(binding.eulerOffset[0], binding.eulerOffset[1], 3);
        else if (euler && referenceQuaternion && Fits(binding.eulerOffset[0], 3, count) && Fits(binding.offset[1], 4, source.size()))
        {
            // Normalized before conversion, as sampled components need not have unit length. The
            // angles are written in this clip's rotation order, since this clip will read them.
            const float* q = source.data() + binding.offset[1];
            const kolvex::float4 unit = kolvex::QuatNormalize(kolvex::float4{q[0], q[1], q[2], q[3]});
            const Vector3f angles = QuaternionToEuler(Quaternionf(unit.x, unit.y, unit.z, unit.w), OrderOf(binding.rotationOrder[0]));
            for (int i = 0; i < 3; ++i)
                pose[binding.eulerOffset[0] + i] = angles[i] * kRadiansToDegrees;
        }
        else if (quaternion && referenceEuler && Fits(binding.offset[0], 4, count) && Fits(binding.eulerOffset[1], 3, source.size()))
        {
            const float* e = source.data() + binding.eulerOffset[1];
            // Here the order is the reference's, because its angles are the input. They are stored
            // in degrees: 90 becomes about 1.5708 radians.
            const Quaternionf q = EulerToQuaternion(Vector3f(e[0] * kDegreesToRadians, e[1] * kDegreesToRadians, e[2] * kDegreesToRadians),
                                                    OrderOf(binding.rotationOrder[1]));
            const float values[4] = {q.x, q.y, q.z, q.w};
            std::memcpy(pose + binding.offset[0], values, sizeof(values));
        }
    }
    // Both index arrays share the built-in numbering but point into their own clip's values. An
    // index of -1 on either side fails the range check and is skipped.
    for (int i = 0; i < kolvex::kBuiltinBindingCount; ++i)
        copy(constant.m_IndexArray[i], reference.m_IndexArray[i], 1);
    return true;
}
