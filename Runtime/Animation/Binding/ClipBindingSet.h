#pragma once
// The clip binding set: one common list of every distinct value a list of clips
// animates, a slot for each in the typed value array of an evaluation, and per clip the
// position of each slot's first value among the clip's evaluated curve values.
//
// Slot order: varying transform values, then the other varying values, then the
// constant transform values (the same in every clip within 1e-6), whose values are kept
// as defaults instead of being evaluated. Float slots, then integer slots (enumeration
// curves), then object-reference slots (numbered after the integers), then transform
// slots by kind make up the value layout.

#include <cstdint>

#include "Runtime/Animation/Clip/AnimationClipCurves.h"
#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animation/Evaluation/ValueArray.h"
#include "Runtime/Animation/RuntimeMemory.h"

class AnimationClip;

namespace kolvex
{
// Maps are 16-bit: a clip whose values lie beyond this offset takes no part in a set.
inline constexpr int32_t kMaxClipBindingOffset = 32767;

struct ClipSetEntry
{
    const AnimationClip* clip = nullptr;
    int32_t usedValueCount = 0;
    // -1: the clip has no curve for the slot.
    int16_t* positionMap = nullptr;
    int16_t* quaternionMap = nullptr;
    int16_t* eulerMap = nullptr;
    int16_t* eulerOrderMap = nullptr;
    int16_t* scaleMap = nullptr;
    int16_t* floatMap = nullptr;
    int16_t* integerMap = nullptr;
    int16_t* objectFlagMap = nullptr; // 1 where the integer slot holds an object reference
    const int32_t* objectTable = nullptr;
    uint32_t objectTableCount = 0;
};

struct ClipSet
{
    uint32_t clipCount = 0;
    ClipSetEntry* entries = nullptr;
    animation::ValueArrayConstant* valueConstant = nullptr;
    ValueArrayCounts slotCounts;
    int32_t gravityWeightIndex = -1;
    int32_t objectTableStride = 4;
    bool hasRootMotion = false;
};

struct TransformBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
};

struct ClipBindingSet
{
    uint32_t floatBindingCount = 0;
    GenericBinding* floatBindings = nullptr;
    uint32_t integerBindingCount = 0;
    GenericBinding* integerBindings = nullptr;
    uint32_t objectBindingCount = 0;
    GenericBinding* objectBindings = nullptr;
    uint32_t varyingTransformCount = 0;
    uint32_t transformBindingCount = 0;
    TransformBinding* transformBindings = nullptr;
    uint32_t constantValueCount = 0;
    float* constantValues = nullptr;
    ClipSet* clipSet = nullptr;
};

// The script class (the script runtime's class record) of a script asset's instance ID,
// null when it is none; two different script IDs denote the same value when both give the
// same class. Installed by the
// scripting side; without one, only equal IDs match.
typedef const void* (*ScriptClassOfScript)(int32_t scriptInstanceID);
void SetClipBindingScriptResolver(ScriptClassOfScript resolver);
// The installed resolver; the binding registry asks it for a script's enumeration fields.
ScriptClassOfScript GetClipBindingScriptResolver();

// Consecutive curve values one binding occupies: 4 for a quaternion rotation, 3 for a
// position, scale or Euler rotation, 1 for anything else.
int GetBindingValueCount(const GenericBinding& binding);
bool IsTransformBinding(const GenericBinding& binding);
bool BindingsDenoteTheSameValue(const GenericBinding& a, const GenericBinding& b);
uint32_t BindingIdentityHash(const GenericBinding& binding);

// Null clips and clips without a compiled constant take no part.
ClipBindingSet* CreateClipBindingSet(const AnimationClip* const* clips, uint32_t clipCount, memory::RuntimeBaseAllocator& allocator);
// Each ID is looked up among the registered objects and those a load has read and not yet
// registered; an ID of no clip (or of one not read yet) gives a null entry at its position.
ClipBindingSet* CreateClipBindingSetFromIDs(const int32_t* clipInstanceIDs, uint32_t clipCount, memory::RuntimeBaseAllocator& allocator);
void DestroyClipBindingSet(ClipBindingSet* set, memory::RuntimeBaseAllocator& allocator);
ClipSet* CreateClipSet(uint32_t clipCount, memory::RuntimeBaseAllocator& allocator);
void DestroyClipSet(ClipSet* set, memory::RuntimeBaseAllocator& allocator);

// Reads a clip's evaluated curve values into a value array through its maps. Slots the
// clip does not animate take the default and the default mask value; a slot cleared in
// the optional input mask is left untouched (integers are always written). An
// object-reference value outside the clip's object table gives instance ID 0, and a
// value that is not a number or outside the integers' range is clamped.
void ValuesFromClip(const ValueArray& defaults, const float* curveValues, const ClipSet& set, const ClipSetEntry& entry, ValueArray& output,
                    ValueArrayMask& outputMask, bool defaultMaskValue, const ValueArrayMask* inputMask = nullptr);
// The float values alone, with the same rules.
void FloatValuesFromClip(const ValueArray& defaults, const float* curveValues, const ClipSet& set, const ClipSetEntry& entry, ValueArray& output,
                         ValueArrayMask& outputMask, bool defaultMaskValue, const ValueArrayMask* inputMask = nullptr);
} // namespace kolvex
