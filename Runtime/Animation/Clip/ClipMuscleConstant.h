#pragma once
// ClipMuscleConstant: the runtime form of an animation clip. The sampled curves (Clip),
// the humanoid pose difference between stop and start, the root and foot transforms at
// the clip's start and stop, the loop and keep-original settings, and per-value start,
// stop and additive reference values. The record is laid out as its block form: every
// field at its natural place, xform and float4 at 16 bytes, offset pointers at 8, so
// the constant is 2,400 bytes and its arrays follow it in the owning clip's chained
// allocator.

#include <cstdint>

#include "Runtime/Animation/Evaluation/Clip.h"
#include "Runtime/Animation/Evaluation/HumanPose.h"
#include "Runtime/Animation/Evaluation/Xform.h"
#include "Runtime/Animation/RuntimeMemory.h"

namespace kolvex
{
inline constexpr int kBuiltinBindingCount = 200;

struct ValueDelta
{
    float m_Start = 0;
    float m_Stop = 0;
};

struct alignas(16) ClipMuscleConstant
{
    ClipMuscleConstant();

    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_StopX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    float4 m_AverageSpeed{0, 0, 0, 0};
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0;
    float m_StopTime = 1;
    float m_OrientationOffsetY = 0;
    float m_Level = 0;
    float m_CycleOffset = 0;
    float m_AverageAngularSpeed = 0;
    int32_t m_IndexArray[kBuiltinBindingCount];
    CountedArray<ValueDelta> m_ValueArrayDelta;
    CountedArray<float> m_ValueArrayReferencePose;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_StartAtOrigin = true;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    template<typename V>
    void VisitBlobPointers(V& v) const
    {
        v.Pointer(m_Clip);
        v.Array(m_ValueArrayDelta);
        v.Array(m_ValueArrayReferencePose);
    }
};

static_assert(sizeof(Clip) == 72 && sizeof(ValueDelta) == 8, "clip records keep their block sizes");
static_assert(sizeof(ClipMuscleConstant) == 2400, "the constant keeps its block size");

// A default constant from the allocator (16-byte aligned); null when it is out of memory.
ClipMuscleConstant* CreateClipMuscleConstant(memory::RuntimeBaseAllocator& allocator);

// Bytes of the block form: the constant, then its Clip (8-aligned) and the Clip's
// streamed words, dense samples and constant values, then the value deltas and the
// reference-pose floats.
uint32_t GetClipMuscleConstantBlockSize(const ClipMuscleConstant& constant);
} // namespace kolvex
