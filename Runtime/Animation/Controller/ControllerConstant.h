#pragma once
// The compiled animator controller: one blob whose root is a ControllerConstant and
// which holds every layer, state machine, state, transition, condition, blend tree and
// the parameter table. Records are plain data linked by offset pointers; they are only
// ever read from files into an asset's chained allocator (ControllerConstantTransfer.h)
// and checked once (ValidateControllerConstant) before anything indexes with them.
//
// Field initialisers give the defaults a reader starts a fresh record with.

#include <cstdint>

#include "Runtime/Animation/Evaluation/Xform.h"
#include "Runtime/Animation/RuntimeMemory.h"
#include "Runtime/Utilities/CoreString.h"

namespace kolvex
{
namespace animation
{
// A destination below this is a state index; from it on, a selector-state index.
inline constexpr uint32_t kSelectorStateBase = 30000;
inline constexpr uint32_t kNoClip = 0xFFFFFFFF;

enum ValueSlotType : uint32_t
{
    kFloatType = 1,
    kIntType = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,
    kLastType = 10,
};

enum class ConditionMode : uint32_t
{
    IsTrue = 1,
    IsFalse = 2,
    Greater = 3,
    Less = 4,
    Equal = 6,
    NotEqual = 7,
};

enum BlendTreeKind : uint32_t
{
    kBlendSimple1D = 0,
    kBlendSimpleDirectional2D = 1,
    kBlendFreeformDirectional2D = 2,
    kBlendFreeformCartesian2D = 3,
    kBlendDirect = 4,
};

// The 96-bit mask of the human pose, as stored.
struct HumanPoseMask
{
    uint32_t word0 = 0;
    uint32_t word1 = 0;
    uint32_t word2 = 0;
};

struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0;
};

struct SkeletonMask
{
    CountedArray<SkeletonMaskElement> m_Data;
};

struct LayerConstant
{
    uint32_t m_StateMachineIndex = 0;
    uint32_t m_StateMachineSynchronizedLayerIndex = 0;
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = 0;
    float m_DefaultWeight = 0;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;
};

struct ConditionConstant
{
    uint32_t m_ConditionMode = uint32_t(ConditionMode::IsTrue);
    uint32_t m_EventID = 0;
    float m_EventThreshold = 0;
    float m_ExitTime = 0;
};

struct TransitionConstant
{
    CountedArray<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    uint32_t m_DestinationState = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    float m_ExitTime = 0.9f;
    bool m_HasExitTime = false;
    bool m_HasFixedDuration = false;
    int32_t m_InterruptionSource = 0;
    bool m_OrderedInterruption = true;
    bool m_CanTransitionToSelf = false;
};

struct SelectorTransitionConstant
{
    uint32_t m_Destination = 0;
    CountedArray<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
};

struct SelectorStateConstant
{
    CountedArray<OffsetPtr<SelectorTransitionConstant>> m_TransitionConstantArray;
    uint32_t m_FullPathID = 0;
    bool m_IsEntry = false;
};

struct Vector2f
{
    float x = 0;
    float y = 0;
};

struct Blend1dDataConstant
{
    CountedArray<float> m_ChildThresholdArray;
};

struct MotionNeighborList
{
    CountedArray<uint32_t> m_NeighborArray;
};

struct Blend2dDataConstant
{
    CountedArray<Vector2f> m_ChildPositionArray;
    CountedArray<float> m_ChildMagnitudeArray;
    CountedArray<Vector2f> m_ChildPairVectorArray;
    CountedArray<float> m_ChildPairAvgMagInvArray;
    CountedArray<MotionNeighborList> m_ChildNeighborListArray;
};

struct BlendDirectDataConstant
{
    CountedArray<uint32_t> m_ChildBlendEventIDArray;
    bool m_NormalizedBlendValues = false;
};

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = kBlendSimple1D;
    uint32_t m_BlendEventID = 0xFFFFFFFF;
    uint32_t m_BlendEventYID = 0xFFFFFFFF;
    CountedArray<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    OffsetPtr<BlendDirectDataConstant> m_BlendDirectData;
    uint32_t m_ClipID = kNoClip;
    float m_Duration = 0;
    float m_CycleOffset = 0;
    bool m_Mirror = false;
};

struct BlendTreeConstant
{
    CountedArray<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;
};

struct StateConstant
{
    CountedArray<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    CountedArray<int32_t> m_BlendTreeConstantIndexArray;
    CountedArray<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_TagID = 0;
    uint32_t m_SpeedParamID = 0;
    uint32_t m_MirrorParamID = 0;
    uint32_t m_CycleOffsetParamID = 0;
    uint32_t m_TimeParamID = 0;
    float m_Speed = 1.0f;
    float m_CycleOffset = 0;
    bool m_IKOnFeet = true;
    bool m_WriteDefaultValues = true;
    bool m_Loop = false;
    bool m_Mirror = false;
};

struct StateMachineConstant
{
    CountedArray<OffsetPtr<StateConstant>> m_StateConstantArray;
    CountedArray<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    CountedArray<OffsetPtr<SelectorStateConstant>> m_SelectorStateConstantArray;
    uint32_t m_DefaultState = 0;
    uint32_t m_SynchronizedLayerCount = 0;
};

struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_Type = kLastType;
    uint32_t m_Index = 0;
};

struct ValueArrayConstant
{
    CountedArray<ValueConstant> m_ValueArray;
};

// The parameter values, one array per storage kind; positions and scales use the first
// three lanes of a four-float slot.
struct ParameterValueArray
{
    CountedArray<float4> m_PositionValues;
    CountedArray<float4> m_QuaternionValues;
    CountedArray<float4> m_ScaleValues;
    CountedArray<float> m_FloatValues;
    CountedArray<int32_t> m_IntValues;
    CountedArray<bool> m_BoolValues;

    template<typename Visitor>
    void VisitBlobPointers(Visitor& visitor) const
    {
        visitor.Array(m_PositionValues);
        visitor.Array(m_QuaternionValues);
        visitor.Array(m_ScaleValues);
        visitor.Array(m_FloatValues);
        visitor.Array(m_IntValues);
        visitor.Array(m_BoolValues);
    }
};

struct ControllerConstant
{
    CountedArray<OffsetPtr<LayerConstant>> m_LayerArray;
    CountedArray<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ParameterValueArray> m_DefaultValues;
};

// The first parameter whose ID is `id`, or -1.
int32_t FindValueIndex(const ValueArrayConstant& values, uint32_t id);

// The number of elements `type` takes from its storage array of `values`; 0 for a type
// that reserves no slot.
uint32_t ValueSlotCount(const ParameterValueArray& values, uint32_t type);

// Whether the condition holds for the parameter it names. False for a mode without a
// parameter test, a parameter of another type, or an ID not in the table.
bool TestCondition(const ConditionConstant& condition, const ValueArrayConstant& constants, const ParameterValueArray& values);

// Checks every count and index of a blob read from a file before use: references are
// set, layer state machines, default states, destinations, blend-tree indices, child
// indices (and that no blend tree refers back into itself), blend data sized to the
// children, clip indices below `clipCount`, parameter slots inside the value arrays and
// no more motion sets per state machine than there are layers.
// On failure `error` says what is wrong.
bool ValidateControllerConstant(const ControllerConstant& constant, uint32_t clipCount, core::string& error);
} // namespace animation
} // namespace kolvex
