/*
 * Creates default clip constants in allocator memory and computes the bytes a constant needs
 * together with its Clip and arrays.
 */
#include "Runtime/Animation/Clip/ClipMuscleConstant.h"

#include <new>

namespace kolvex
{
ClipMuscleConstant::ClipMuscleConstant()
{
    for (int32_t& index : m_IndexArray)
        index = -1;
}

ClipMuscleConstant* CreateClipMuscleConstant(memory::RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(ClipMuscleConstant), alignof(ClipMuscleConstant));
    return memory != nullptr ? new (memory) ClipMuscleConstant() : nullptr;
}

namespace
{
// Works only for powers of two: 2401 aligned to 8 gives 2408, and 2400 stays as it is.
uint64_t AlignUp(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}
} // namespace

uint32_t GetClipMuscleConstantBlockSize(const ClipMuscleConstant& constant)
{
    uint64_t size = sizeof(ClipMuscleConstant);
    // An empty array adds nothing, not even padding. Three reference-pose floats after a Clip
    // without data give 2400 + 72 + 12 = 2484.
    auto appendArray = [&size](uint32_t count, uint64_t elementSize) {
        if (count != 0)
            size = AlignUp(size, 4) + uint64_t(count) * elementSize;
    };
    if (const Clip* clip = constant.m_Clip.Get())
    {
        size = AlignUp(size, 8) + sizeof(Clip);
        appendArray(clip->m_StreamedClip.data.m_Count, sizeof(uint32_t));
        appendArray(clip->m_DenseClip.m_SampleArray.m_Count, sizeof(float));
        appendArray(clip->m_ConstantClip.data.m_Count, sizeof(float));
    }
    appendArray(constant.m_ValueArrayDelta.m_Count, sizeof(ValueDelta));
    appendArray(constant.m_ValueArrayReferencePose.m_Count, sizeof(float));
    return uint32_t(size);
}
} // namespace kolvex
