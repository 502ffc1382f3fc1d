#pragma once
// The tables that tie an animator's avatar skeleton and its controller's clip bindings to
// the transforms and properties of the hierarchy below it.
//
// Every transform below the animator is named by the CRC-32 of its path: the names from
// the animator's child down, joined with "/"; the animator's own transform hashes to 0.
// A skeleton binding holds one transform per skeleton node (or, without a transform
// hierarchy, the animator's direct children that follow a skeleton node) with their
// captured pose. A scene binding set holds one bound record per transform, float, int
// and object-reference binding of a clip binding set, where the animator's own transform
// is animated, and the defaults captured from the scene. Both tables null every
// reference to an object when it is destroyed, so that writing skips it.

#include <cstdint>

#include "Runtime/Animation/Binding/ClipBindingSet.h"
#include "Runtime/Animation/Binding/GenericBindingRegistry.h"
#include "Runtime/Animation/Evaluation/HumanData.h"
#include "Runtime/Animation/Evaluation/ValueArray.h"
#include "Runtime/Animation/RuntimeMemory.h"
#include "Runtime/Utilities/dynamic_array.h"

class Transform;

namespace kolvex
{
// Transform binding kinds: the attribute of a transform binding.
enum TransformBindingKind : int32_t
{
    kTransformPosition = 1,
    kTransformRotation = 2,
    kTransformScale = 3,
    kTransformEulerRotation = 4,
};

struct TransformPathEntry
{
    uint32_t pathHash = 0;
    Transform* transform = nullptr;
    int32_t skeletonNode = -1;
};

// How a path finds its skeleton node: among the skeleton's node IDs, or among the
// avatar's name table.
enum class SkeletonNodeLookup
{
    kNodeID,
    kNameTable,
};

// Appends the entries of the transform and everything below it, depth first and a parent
// before its children. `crcState` is the running CRC state of the transform's path:
// CRC32::Start() for the animator's own transform, whose children's paths start without
// a separator (the walk is started there unless `isAnimatorTransform` says otherwise).
void CollectTransformPaths(Transform& transform, uint32_t crcState, dynamic_array<TransformPathEntry>& entries, const AvatarConstant* avatar,
                           SkeletonNodeLookup lookup, bool isAnimatorTransform = true);

struct ExposedTransform
{
    Transform* transform = nullptr;
    int32_t node = -1;
    int32_t followedNode = -1;
};

struct SkeletonTransformBinding
{
    uint32_t nodeCount = 0;
    Transform** nodeTransforms = nullptr;
    int32_t rootObjectID = 0;
    uint32_t exposedCount = 0;
    ExposedTransform* exposed = nullptr;
    SkeletonPose* pose = nullptr;
};

// With a transform hierarchy: the human bones and the ancestors of the first human bone
// are bound to their transforms, and their current local pose is captured (scales 1).
SkeletonTransformBinding* BindSkeletonToTransforms(Transform& animatorTransform, const AvatarConstant& avatar, memory::RuntimeBaseAllocator& allocator);
// Without one: the animator's direct children whose skinned mesh follows a skeleton node.
SkeletonTransformBinding* BindExposedTransforms(Transform& animatorTransform, const AvatarConstant& avatar, memory::RuntimeBaseAllocator& allocator);
void DestroySkeletonTransformBinding(SkeletonTransformBinding* binding, memory::RuntimeBaseAllocator& allocator);

// The values evaluation starts from: the first `constant->m_ValueArray.m_Count` entries of
// the clip set's value layout, their values, and per skeleton node its position, rotation
// and scale slot (-1 where the node has none).
struct DefaultValueStore
{
    animation::ValueArrayConstant* constant = nullptr;
    ValueArray* values = nullptr;
    uint32_t nodeCount = 0;
    int32_t* nodeSlots = nullptr; // 3 per node
    const ClipSet* clipSet = nullptr;
};

struct SceneBindingSet
{
    uint32_t transformBindingCount = 0;
    BoundCurve* transformBindings = nullptr; // kind: TransformBindingKind; target: the transform
    uint32_t floatBindingCount = 0;
    BoundCurve* floatBindings = nullptr;
    uint32_t integerBindingCount = 0;
    BoundCurve* integerBindings = nullptr;
    uint32_t objectBindingCount = 0;
    BoundCurve* objectBindings = nullptr;
    uint32_t scaleFlagCount = 0;
    uint8_t* scaleFlags = nullptr; // one per exposed transform, without a hierarchy
    DefaultValueStore defaults;
    bool constantsTrimmed = false;
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
};

// The kind of value a transform binding's slot is counted in: 0 position, 1 rotation
// (quaternion and Euler bindings share it), 2 scale, -1 for no transform kind.
int TransformBindingValueKind(uint32_t kind);

SceneBindingSet* BuildSceneBindingSetWithHierarchy(const ClipBindingSet& bindings, Transform& animatorTransform, const AvatarConstant& avatar,
                                                   bool allowConstantTrimming, memory::RuntimeBaseAllocator& allocator);
SceneBindingSet* BuildSceneBindingSetWithoutHierarchy(const ClipBindingSet& bindings, Transform& animatorTransform, const AvatarConstant& avatar,
                                                      const SkeletonTransformBinding& skeleton, bool allowConstantTrimming,
                                                      memory::RuntimeBaseAllocator& allocator);
void DestroySceneBindingSet(SceneBindingSet* set, memory::RuntimeBaseAllocator& allocator);
} // namespace kolvex
