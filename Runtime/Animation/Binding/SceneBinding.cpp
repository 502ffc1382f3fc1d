/*
 * Connects the bindings of a clip set to the objects below an animator by matching CRC32 hashes of
 * their hierarchy paths. CollectTransformPaths walks the hierarchy once and yields the entry list
 * that the skeleton binders and the two scene set builders search. A builder decides which
 * constant transform bindings to keep, allocates the records, binds properties, then fills a store
 * of default values. Bound objects report their destruction through event callbacks that clear the
 * matching pointers. Bindings and sets must be released by their Destroy function with the
 * allocator that made them, which also unregisters those callbacks.
 */
#include "Runtime/Animation/Binding/SceneBinding.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

namespace kolvex
{
namespace
{
// An absolute tolerance applied to each component in the unit the constant is stored in, so it
// means degrees for Euler bindings and raw quaternion components for rotations.
constexpr float kConstantTrimTolerance = 1e-5f;
constexpr float kRadiansToDegrees = 57.295776f;
constexpr int kEulerCompareOrder = 4;

int32_t FindNameTableEntry(const AvatarConstant& avatar, uint32_t hash)
{
    for (uint32_t i = 0; i < avatar.m_SkeletonNameIDArray.size(); ++i)
        if (avatar.m_SkeletonNameIDArray[i] == hash)
            return int32_t(i);
    return -1;
}

// A null avatar or one without a skeleton gives -1, which callers read as "no node".
int32_t FindNodeOfHash(const AvatarConstant* avatar, uint32_t hash)
{
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    return skeleton != nullptr ? FindSkeletonNode(*skeleton, hash) : -1;
}

uint32_t SkeletonNodeCount(const AvatarConstant& avatar)
{
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    return skeleton != nullptr ? skeleton->m_Count : 0;
}

// The first match wins. Entries are in depth-first order, so two siblings of the same name share a
// hash and the earlier one is found. The result points into the array, which must not grow while
// the pointer is in use.
const TransformPathEntry* FindPathEntry(const dynamic_array<TransformPathEntry>& entries, uint32_t hash)
{
    for (const TransformPathEntry& entry : entries)
        if (entry.pathHash == hash)
            return &entry;
    return nullptr;
}

const TransformPathEntry* FindPathEntryOfNode(const dynamic_array<TransformPathEntry>& entries, int32_t node)
{
    for (const TransformPathEntry& entry : entries)
        if (entry.skeletonNode == node)
            return &entry;
    return nullptr;
}

// Registered with the binding itself as user data. Clearing the pointers keeps the binding usable
// after a transform dies, and lets the later teardown skip that transform, since StopListening
// ignores null.
void OnSkeletonBindingObjectEvent(void* userData, Object* object, int eventCode)
{
    if (eventCode != kWillDestroyEvent)
        return;
    SkeletonTransformBinding& binding = *static_cast<SkeletonTransformBinding*>(userData);
    for (uint32_t i = 0; i < binding.nodeCount; ++i)
        if (binding.nodeTransforms[i] == object)
            binding.nodeTransforms[i] = nullptr;
    for (uint32_t i = 0; i < binding.exposedCount; ++i)
        if (binding.exposed[i].transform == object)
            binding.exposed[i].transform = nullptr;
}

// Goes through all records without stopping at the first match, because several bindings can
// animate properties of one object. The address and custom binding are dropped together with the
// target they were resolved for.
void NullTargetsOf(BoundCurve* records, uint32_t count, Object* object)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (records[i].target == object)
        {
            records[i].target = nullptr;
            records[i].address = nullptr;
            records[i].customBinding = nullptr;
            records[i].kind = kUnbound;
        }
    }
}

// Transform records lose only their target and keep their kind, whereas property records are
// turned back into unbound ones.
void OnSceneBindingObjectEvent(void* userData, Object* object, int eventCode)
{
    if (eventCode != kWillDestroyEvent)
        return;
    SceneBindingSet& set = *static_cast<SceneBindingSet*>(userData);
    for (uint32_t i = 0; i < set.transformBindingCount; ++i)
        if (set.transformBindings[i].target == object)
            set.transformBindings[i].target = nullptr;
    NullTargetsOf(set.floatBindings, set.floatBindingCount, object);
    NullTargetsOf(set.integerBindings, set.integerBindingCount, object);
    NullTargetsOf(set.objectBindings, set.objectBindingCount, object);
}

// The HasEvent test keeps one registration per object and table. When position, rotation and scale
// records share a transform, the first call registers and the other two do nothing.
void Listen(Object* object, ObjectEventCallback callback, void* table)
{
    if (object != nullptr && !object->HasEvent(callback, table))
        object->AddEvent(callback, table);
}

// Counterpart of Listen that may be called once per record: the first call for a shared object
// removes the registration and the rest find none. It is also harmless for objects that were never
// registered, which the failure paths of the builders depend on.
void StopListening(Object* object, ObjectEventCallback callback, void* table)
{
    if (object != nullptr && object->HasEvent(callback, table))
        object->RemoveEvent(callback, table);
}

// The running state of a child's path: its parent's, a separator below the animator's
// own transform, then its name.
uint32_t ContinuePath(uint32_t parentState, bool parentIsAnimatorTransform, const char* name)
{
    // Children of the animator's transform hash as bare names. With "Hips" below it and "Spine"
    // below that, the hashed strings are "Hips" and "Hips/Spine"; a leading separator would change
    // each hash and nothing would match.
    uint32_t state = parentState;
    if (!parentIsAnimatorTransform)
        state = CRC32::Update(state, "/", 1);
    return CRC32::Update(state, name, std::strlen(name));
}
} // namespace

// Adds the transform itself before its children, so the first entry is the starting transform with
// the hash of an empty path. The state passed down is the unfinished CRC, which lets each child
// extend its parent's path without hashing it again; only the stored hash is finished.
void CollectTransformPaths(Transform& transform, uint32_t crcState, dynamic_array<TransformPathEntry>& entries, const AvatarConstant* avatar,
                           SkeletonNodeLookup lookup, bool isAnimatorTransform)
{
    // This reference is valid only until the recursion below adds more entries and may move the
    // array, so the entry is filled completely first.
    TransformPathEntry& entry = entries.emplace_back();
    entry.pathHash = CRC32::Finish(crcState);
    entry.transform = &transform;
    // The lookup decides what the stored index refers to: a node found by its ID in the avatar's
    // skeleton, or a position in the avatar's name table. Both use -1 for a path the avatar
    // doesn't know.
    if (avatar != nullptr)
        entry.skeletonNode = lookup == SkeletonNodeLookup::kNodeID ? FindNodeOfHash(avatar, entry.pathHash) : FindNameTableEntry(*avatar, entry.pathHash);
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
    {
        Transform* child = transform.GetChild(int(i));
        if (child != nullptr)
            CollectTransformPaths(*child, ContinuePath(crcState, isAnimatorTransform, child->GetName()), entries, avatar, lookup, false);
    }
}

// Skeleton binding ------------------------------------------------------------------

namespace
{
SkeletonTransformBinding* NewSkeletonBinding(memory::RuntimeBaseAllocator& allocator)
{
    // Constructed in allocator memory, so it has to end with an explicit destructor call and
    // Deallocate, as DestroySkeletonTransformBinding does, and never with delete.
    void* memory = allocator.Allocate(sizeof(SkeletonTransformBinding), alignof(SkeletonTransformBinding));
    return memory != nullptr ? new (memory) SkeletonTransformBinding() : nullptr;
}
} // namespace

// Returns null only when an allocation fails, after releasing what was already built. An avatar
// without skeleton nodes still gives a valid binding, just one with no transforms and no pose.
SkeletonTransformBinding* BindSkeletonToTransforms(Transform& animatorTransform, const AvatarConstant& avatar, memory::RuntimeBaseAllocator& allocator)
{
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    CollectTransformPaths(animatorTransform, CRC32::Start(), entries, &avatar, SkeletonNodeLookup::kNodeID);

    SkeletonTransformBinding* binding = NewSkeletonBinding(allocator);
    if (binding == nullptr)
        return nullptr;
    GameObject* root = animatorTransform.GetGameObject();
    binding->rootObjectID = root != nullptr ? root->GetInstanceID() : 0;
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    binding->nodeCount = SkeletonNodeCount(avatar);
    if (binding->nodeCount == 0)
        return binding;

    binding->nodeTransforms = static_cast<Transform**>(allocator.Allocate(sizeof(Transform*) * binding->nodeCount, alignof(Transform*)));
    dynamic_array<uint8_t> marked(binding->nodeCount, uint8_t(0), kMemTempAlloc);
    if (binding->nodeTransforms == nullptr)
    {
        DestroySkeletonTransformBinding(binding, allocator);
        return nullptr;
    }
    // Null marks a node without a transform. The matching loop below fills only null slots, and
    // teardown reads all of them, so the array has to be cleared before either can run.
    std::memset(binding->nodeTransforms, 0, sizeof(Transform*) * binding->nodeCount);

    // Only the human bones and the chain above the first of them are driven by the pose.
    const CountedArray<int32_t>& humanNodes = avatar.m_HumanSkeletonIndexArray;
    if (!humanNodes.empty())
    {
        // Climbs from the first human bone to the root. If the human nodes are 3 and 5 and the
        // parents run 3, 1, 0, -1, this marks 3, 1 and 0, and the next loop adds 5. The ancestors
        // of 5 are not marked unless they lie on the first chain.
        for (int32_t node = humanNodes[0]; node >= 0 && uint32_t(node) < binding->nodeCount; node = skeleton->m_Node[node].m_ParentId)
        {
            // Nothing is marked before this walk, so meeting a marked node means the parent links
            // form a loop; stopping here keeps it finite.
            if (marked[node] != 0)
                break;
            marked[node] = 1;
        }
        for (int32_t node : humanNodes)
            if (node >= 0 && uint32_t(node) < binding->nodeCount)
                marked[node] = 1;
    }
    for (const TransformPathEntry& entry : entries)
    {
        const int32_t node = entry.skeletonNode;
        // Among transforms that share a path, the first in hierarchy order takes the node and
        // later ones are ignored.
        if (node >= 0 && uint32_t(node) < binding->nodeCount && marked[node] != 0 && binding->nodeTransforms[node] == nullptr)
            binding->nodeTransforms[node] = entry.transform;
    }

    binding->pose = CreateSkeletonPose(*skeleton, allocator);
    if (binding->pose == nullptr)
    {
        // No event has been registered yet at this point. Teardown still visits the filled
        // transforms, but StopListening finds nothing to remove.
        DestroySkeletonTransformBinding(binding, allocator);
        return nullptr;
    }
    // Seeds the pose with the scene's current local position and rotation. Scale, and nodes that
    // have no transform, keep what CreateSkeletonPose gave them.
    for (uint32_t node = 0; node < binding->nodeCount; ++node)
    {
        Transform* transform = binding->nodeTransforms[node];
        if (transform == nullptr)
            continue;
        const Vector3f position = transform->GetLocalPosition();
        const Quaternionf rotation = transform->GetLocalRotation();
        xform& x = binding->pose->m_X[node];
        x.t = float4{position.x, position.y, position.z, 0};
        x.q = float4{rotation.x, rotation.y, rotation.z, rotation.w};
        Listen(transform, &OnSkeletonBindingObjectEvent, binding);
    }
    return binding;
}

// Finds the direct children of the animator that carry a skinned mesh whose root bone is a node of
// the avatar's skeleton, and records which node each one follows. As with the skeleton binding,
// null means a failed allocation; finding no such child gives an empty binding.
SkeletonTransformBinding* BindExposedTransforms(Transform& animatorTransform, const AvatarConstant& avatar, memory::RuntimeBaseAllocator& allocator)
{
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    CollectTransformPaths(animatorTransform, CRC32::Start(), entries, &avatar, SkeletonNodeLookup::kNameTable);

    dynamic_array<ExposedTransform> exposed(kMemTempAlloc);
    for (const TransformPathEntry& entry : entries)
    {
        // Drops deeper descendants and also the animator's own transform, which is in the list as
        // its first entry.
        if (entry.transform->GetParent() != &animatorTransform)
            continue;
        ExposedTransform candidate{entry.transform, entry.skeletonNode, entry.skeletonNode};
        candidate.followedNode = -1;
        GameObject* gameObject = entry.transform->GetGameObject();
        SkinnedMeshRenderer* renderer = gameObject != nullptr ? gameObject->QueryComponent<SkinnedMeshRenderer>() : nullptr;
        Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
        if (mesh != nullptr)
            candidate.followedNode = FindNodeOfHash(&avatar, mesh->GetRootBoneNameHash());
        // Only a missing root bone node rules a candidate out. Its own node may well be -1, which
        // BuildSceneBindingSetWithoutHierarchy handles when it reads the scale flags.
        if (candidate.followedNode != -1)
            exposed.push_back(candidate);
    }

    SkeletonTransformBinding* binding = NewSkeletonBinding(allocator);
    if (binding == nullptr)
        return nullptr;
    if (!exposed.empty())
    {
        binding->exposed = static_cast<ExposedTransform*>(allocator.Allocate(sizeof(ExposedTransform) * exposed.size(), alignof(ExposedTransform)));
        if (binding->exposed == nullptr)
        {
            DestroySkeletonTransformBinding(binding, allocator);
            return nullptr;
        }
        // Set only once the array exists, because teardown loops up to this count without testing
        // the pointer.
        binding->exposedCount = uint32_t(exposed.size());
        for (uint32_t i = 0; i < binding->exposedCount; ++i)
        {
            binding->exposed[i] = exposed[i];
            Listen(exposed[i].transform, &OnSkeletonBindingObjectEvent, binding);
        }
    }
    return binding;
}

// Accepts null and half-built bindings, which is how the binders clean up after a failed
// allocation.
void DestroySkeletonTransformBinding(SkeletonTransformBinding* binding, memory::RuntimeBaseAllocator& allocator)
{
    if (binding == nullptr)
        return;
    // Unregistering comes before any memory is released. A callback left behind would later run
    // with a freed binding as its user data and write through its arrays.
    if (binding->nodeTransforms != nullptr)
        for (uint32_t i = 0; i < binding->nodeCount; ++i)
            StopListening(binding->nodeTransforms[i], &OnSkeletonBindingObjectEvent, binding);
    for (uint32_t i = 0; i < binding->exposedCount; ++i)
        StopListening(binding->exposed[i].transform, &OnSkeletonBindingObjectEvent, binding);
    memory::DeallocateIfNotNull(allocator, binding->nodeTransforms);
    memory::DeallocateIfNotNull(allocator, binding->exposed);
    if (binding->pose != nullptr)
        DestroySkeletonPose(binding->pose, allocator);
    binding->~SkeletonTransformBinding();
    allocator.Deallocate(binding);
}

// Scene binding set -----------------------------------------------------------------

int TransformBindingValueKind(uint32_t kind)
{
    // The result indexes three-element counters and the three slots each node has in nodeSlots, so
    // it must stay within 0 to 2. Callers skip a binding that gives -1 without counting it.
    switch (kind)
    {
        case kTransformPosition:
            return kValuePosition;
        // Both rotation forms share one kind, and so one run of value slots, because the value
        // store holds rotations as quaternions either way.
        case kTransformRotation:
        case kTransformEulerRotation:
            return kValueRotation;
        case kTransformScale:
            return kValueScale;
        default:
            return -1;
    }
}

namespace
{
int ConstantValueCount(uint32_t kind)
{
    // This is the stride through the packed constant values, so it has to match how they were
    // stored. A position, a quaternion and an Euler binding in that order start at offsets 0, 3
    // and 7 and end at 10.
    return kind == kTransformRotation ? 4 : 3;
}

// The current value of a constant binding in the unit its constant is stored in.
void ValueOfKind(uint32_t kind, const float4& position, const float4& rotation, const float4& scale, float out[4])
{
    switch (kind)
    {
        case kTransformPosition:
            out[0] = position.x, out[1] = position.y, out[2] = position.z;
            break;
        case kTransformRotation:
            out[0] = rotation.x, out[1] = rotation.y, out[2] = rotation.z, out[3] = rotation.w;
            break;
        case kTransformScale:
            out[0] = scale.x, out[1] = scale.y, out[2] = scale.z;
            break;
        case kTransformEulerRotation:
        {
            // Angles are compared as numbers, not as rotations. A stored 360 degrees against a
            // current 0 counts as different, which merely keeps the binding.
            const Vector3f euler = QuaternionToEuler(Quaternionf(rotation.x, rotation.y, rotation.z, rotation.w), RotationOrder(kEulerCompareOrder));
            out[0] = euler.x * kRadiansToDegrees, out[1] = euler.y * kRadiansToDegrees, out[2] = euler.z * kRadiansToDegrees;
            break;
        }
        // Leaves the output untouched, so an unknown kind is compared with the zeros the caller
        // put there.
        default:
            break;
    }
}

bool DiffersFromConstant(const float* current, const float* constant, int count)
{
    // The test is written as a negated "less or equal" so that NaN on either side counts as
    // different. Quaternions are compared by component too: q and -q differ here although they
    // describe the same rotation.
    for (int i = 0; i < count; ++i)
        if (!(std::fabs(current[i] - constant[i]) <= kConstantTrimTolerance))
            return true;
    return false;
}

float4 ToFloat4(const Vector3f& v)
{
    return float4{v.x, v.y, v.z, 0};
}

// Where the scene's current value of a constant binding comes from.
struct ConstantSource
{
    // Returns false when there is no current value to compare with; such a binding then doesn't
    // count as differing from its constant. The output needs room for four floats.
    virtual bool Current(uint32_t bindingIndex, uint32_t kind, float out[4]) const = 0;

protected:
    // Not virtual but protected, so a source can't be deleted through this base. The sources here
    // are temporaries that live for one ChooseLayout call.
    ~ConstantSource() = default;
};

// K: the number of transform bindings to keep. The varying ones always stay; a constant
// one that differs from the scene keeps itself and every constant before it.
uint32_t KeptTransformBindings(const ClipBindingSet& bindings, const ConstantSource& source)
{
    // Relies on varying bindings being stored ahead of the constant ones. With 2 varying bindings
    // of 5, a difference at index 3 alone gives 4: index 2 stays because it comes before it and
    // index 4 is dropped. With no difference the result is 2.
    uint32_t kept = bindings.varyingTransformCount;
    uint32_t offset = 0;
    for (uint32_t i = bindings.varyingTransformCount; i < bindings.transformBindingCount; ++i)
    {
        const uint32_t kind = bindings.transformBindings[i].attribute;
        const int count = ConstantValueCount(kind);
        float current[4] = {};
        // A constant that would reach past the end of the stored values is not read and counts as
        // unchanged.
        if (offset + uint32_t(count) <= bindings.constantValueCount && source.Current(i, kind, current) &&
            DiffersFromConstant(current, bindings.constantValues + offset, count))
            kept = i + 1;
        // Moves on even when the binding was not compared; otherwise every later constant would be
        // read from the wrong place.
        offset += uint32_t(count);
    }
    return kept;
}

// How much of the clip set's bindings a scene set covers. The trimmed flag is set only when all
// the constant bindings have been dropped, not when some of them have.
struct SceneBindingLayout
{
    uint32_t transformCount = 0;
    uint32_t valueCount = 0;
    bool trimmed = false;
};

// With 5 transform bindings, 2 of them varying, and 8 values, no difference from the scene gives 2
// bindings, 5 values and the trimmed flag. If one constant differs, only the transform count
// shrinks, and all 8 values stay.
SceneBindingLayout ChooseLayout(const ClipBindingSet& bindings, bool allowTrimming, const ConstantSource& source)
{
    SceneBindingLayout layout;
    const uint32_t allValues = bindings.clipSet != nullptr && bindings.clipSet->valueConstant != nullptr ? bindings.clipSet->valueConstant->m_ValueArray.size() : 0;
    layout.transformCount = bindings.transformBindingCount;
    layout.valueCount = allValues;
    if (!allowTrimming)
        return layout;
    const uint32_t kept = KeptTransformBindings(bindings, source);
    if (kept == bindings.varyingTransformCount)
    {
        const uint32_t constants = bindings.transformBindingCount - bindings.varyingTransformCount;
        layout.transformCount = kept;
        // Each dropped binding takes one value with it. The default store copies values from the
        // front, so the cut falls on the end of the value array. The test prevents the unsigned
        // subtraction from wrapping.
        layout.valueCount = allValues >= constants ? allValues - constants : 0;
        layout.trimmed = true;
    }
    else
        layout.transformCount = kept;
    return layout;
}

size_t AlignUp(size_t value, size_t alignment)
{
    // Works only for a power of two: 100 aligned to 8 becomes 107 with the low three bits cleared,
    // which is 104.
    return (value + alignment - 1) & ~(alignment - 1);
}

// The set and its arrays in one block: the set, then the four record arrays, then the
// scale flags.
SceneBindingSet* AllocateSceneBindingSet(uint32_t transforms, const ClipBindingSet& bindings, uint32_t scaleFlags, memory::RuntimeBaseAllocator& allocator)
{
    const uint32_t counts[4] = {transforms, bindings.floatBindingCount, bindings.integerBindingCount, bindings.objectBindingCount};
    size_t offsets[5];
    // Only the first record array needs aligning, since arrays of the same type can follow each
    // other without gaps, and the flags at the end are single bytes. Counts of 2, 1, 0 and 3 place
    // the arrays 0, 2, 3 and 3 records after the start and the flags after 6.
    size_t size = AlignUp(sizeof(SceneBindingSet), alignof(BoundCurve));
    for (int i = 0; i < 4; ++i)
    {
        offsets[i] = size;
        size += sizeof(BoundCurve) * counts[i];
    }
    offsets[4] = size;
    size += scaleFlags;
    char* block = static_cast<char*>(allocator.Allocate(size, 64));
    if (block == nullptr)
        return nullptr;
    SceneBindingSet* set = new (block) SceneBindingSet();
    BoundCurve* arrays[4];
    for (int i = 0; i < 4; ++i)
    {
        // Empty arrays get a null pointer rather than an address they share with the next array.
        // The others are raw memory, so each record is constructed in place and destroyed one by
        // one in DestroySceneBindingSet.
        arrays[i] = counts[i] != 0 ? reinterpret_cast<BoundCurve*>(block + offsets[i]) : nullptr;
        for (uint32_t k = 0; k < counts[i]; ++k)
            new (arrays[i] + k) BoundCurve();
    }
    set->transformBindingCount = transforms;
    set->transformBindings = arrays[0];
    set->floatBindingCount = counts[1];
    set->floatBindings = arrays[1];
    set->integerBindingCount = counts[2];
    set->integerBindings = arrays[2];
    set->objectBindingCount = counts[3];
    set->objectBindings = arrays[3];
    set->scaleFlagCount = scaleFlags;
    set->scaleFlags = scaleFlags != 0 ? reinterpret_cast<uint8_t*>(block + offsets[4]) : nullptr;
    if (set->scaleFlags != nullptr)
        std::memset(set->scaleFlags, 0, scaleFlags);
    return set;
}

ValueArrayCounts CountsOfLayout(const animation::ValueArrayConstant& constant)
{
    ValueArrayCounts counts;
    for (const animation::ValueConstant& value : constant.m_ValueArray)
    {
        // Types not listed here get no storage. Bools are kept with the integers.
        switch (value.m_Type)
        {
            case animation::kPositionType:
                ++counts.count[kValuePosition];
                break;
            case animation::kQuaternionType:
                ++counts.count[kValueRotation];
                break;
            case animation::kScaleType:
                ++counts.count[kValueScale];
                break;
            case animation::kFloatType:
                ++counts.count[kValueFloat];
                break;
            case animation::kIntType:
            case animation::kBoolType:
                ++counts.count[kValueInteger];
                break;
            default:
                break;
        }
    }
    return counts;
}

// On failure this returns false and leaves a partly filled store. Each allocation is put into the
// store at once, so destroying the set that owns it releases whatever exists.
bool CreateDefaultValueStore(DefaultValueStore& store, const ClipBindingSet& bindings, uint32_t valueCount, uint32_t nodeCount,
                             memory::RuntimeBaseAllocator& allocator)
{
    store.clipSet = bindings.clipSet;
    store.constant = NewRecord<animation::ValueArrayConstant>(allocator);
    if (store.constant == nullptr)
        return false;
    if (valueCount != 0)
    {
        if (!AllocateCountedArray(store.constant->m_ValueArray, valueCount, allocator))
            return false;
        // No null test is needed, because ChooseLayout gives a non-zero value count only when the
        // clip set and its value constant both exist.
        const animation::ValueConstant* source = bindings.clipSet->valueConstant->m_ValueArray.begin();
        for (uint32_t i = 0; i < valueCount; ++i)
            store.constant->m_ValueArray[i] = source[i];
    }
    // Counted from the shortened copy and not from the clip set, so trimmed values get no storage.
    store.values = CreateValueArray(CountsOfLayout(*store.constant), allocator);
    if (store.values == nullptr)
        return false;
    if (nodeCount != 0)
    {
        // Three slots per node, indexed by value kind: node 4 owns entries 12 to 14. Each holds a
        // position in the value array of that kind, or -1 when no binding animates it.
        store.nodeSlots = static_cast<int32_t*>(allocator.Allocate(sizeof(int32_t) * 3 * nodeCount, alignof(int32_t)));
        if (store.nodeSlots == nullptr)
            return false;
        store.nodeCount = nodeCount;
        for (uint32_t i = 0; i < 3 * nodeCount; ++i)
            store.nodeSlots[i] = -1;
    }
    return true;
}

void DestroyDefaultValueStore(DefaultValueStore& store, memory::RuntimeBaseAllocator& allocator)
{
    // Each part is tested on its own because creation may have stopped after any of them. The
    // reset at the end leaves no pointers to freed memory.
    if (store.constant != nullptr)
    {
        DeallocateCountedArray(store.constant->m_ValueArray, allocator);
        allocator.Deallocate(store.constant);
    }
    if (store.values != nullptr)
        DestroyValueArray(store.values, allocator);
    memory::DeallocateIfNotNull(allocator, store.nodeSlots);
    store = DefaultValueStore();
}

// Binds the float, int and object-reference records against the transform `targetOf`
// gives for a path hash (null: left unbound).
template<typename TargetOf>
void BindPropertyRecords(const ClipBindingSet& bindings, SceneBindingSet& set, TargetOf targetOf)
{
    GenericBindingRegistry& registry = GetGenericBindingRegistry();
    struct Kind
    {
        const GenericBinding* bindings;
        BoundCurve* records;
        uint32_t count;
        bool objectReference;
    } kinds[] = {
        {bindings.floatBindings, set.floatBindings, set.floatBindingCount, false},
        {bindings.integerBindings, set.integerBindings, set.integerBindingCount, false},
        {bindings.objectBindings, set.objectBindings, set.objectBindingCount, true},
    };
    // Record i belongs to binding i of its kind. A binding whose transform isn't found leaves its
    // record unbound but in place, since CapturePropertyDefaults uses the same index as the value
    // slot.
    for (const Kind& kind : kinds)
    {
        for (uint32_t i = 0; i < kind.count; ++i)
        {
            Transform* transform = targetOf(kind.bindings[i].path);
            if (transform == nullptr)
                continue;
            BoundCurve& record = kind.records[i];
            registry.Bind(kind.bindings[i], *transform, record);
            // An object reference is held only by a script field or a custom handler.
            if (kind.objectReference && record.kind != kBindScriptObjectReference && record.customBinding == nullptr)
                record = BoundCurve();
        }
    }
}

// Runs once the records have their final targets. The set's address becomes the user data, so the
// set must not move afterwards.
void ListenToTargets(SceneBindingSet& set)
{
    const struct
    {
        BoundCurve* records;
        uint32_t count;
    } kinds[] = {{set.transformBindings, set.transformBindingCount},
                 {set.floatBindings, set.floatBindingCount},
                 {set.integerBindings, set.integerBindingCount},
                 {set.objectBindings, set.objectBindingCount}};
    for (const auto& kind : kinds)
        for (uint32_t i = 0; i < kind.count; ++i)
            Listen(kind.records[i].target, &OnSceneBindingObjectEvent, &set);
}

void CapturePropertyDefaults(SceneBindingSet& set)
{
    GenericBindingRegistry& registry = GetGenericBindingRegistry();
    ValueArray& values = *set.defaults.values;
    // The second limit is needed because the number of values comes from the clip set's value
    // array, not from the bindings. Unbound records leave the value as CreateValueArray made it.
    for (uint32_t i = 0; i < set.floatBindingCount && i < values.counts.count[kValueFloat]; ++i)
        if (set.floatBindings[i].target != nullptr)
            values.floats[i] = registry.GetFloat(set.floatBindings[i]);
    // Integers are read through the float getter and converted.
    for (uint32_t i = 0; i < set.integerBindingCount && i < values.counts.count[kValueInteger]; ++i)
        if (set.integerBindings[i].target != nullptr)
            values.integers[i] = FloatToIntegerValue(registry.GetFloat(set.integerBindings[i]));
    for (uint32_t i = 0; i < set.objectBindingCount; ++i)
    {
        // Object references share the integer array and follow the integers: with 3 integer
        // bindings, the first two references use slots 3 and 4.
        const uint32_t slot = set.integerBindingCount + i;
        if (set.objectBindings[i].target != nullptr && slot < values.counts.count[kValueInteger])
            values.integers[slot] = registry.GetPPtr(set.objectBindings[i]);
    }
}

// The index is the binding's place among those of the same value kind. If several bindings of one
// kind target the animator's transform, the last one is recorded.
void RecordRootIndex(SceneBindingSet& set, int kind, int32_t index)
{
    if (kind == kValuePosition)
        set.rootPositionIndex = index;
    else if (kind == kValueRotation)
        set.rootRotationIndex = index;
    else if (kind == kValueScale)
        set.rootScaleIndex = index;
}

// Reads current values from the live transforms. It keeps a reference to the target list, which
// must outlive it. Bindings without a target, including those left to the human pose, report no
// value and so never keep a constant alive.
class SceneConstantSource final : public ConstantSource
{
public:
    explicit SceneConstantSource(const dynamic_array<const TransformPathEntry*>& targets) : m_Targets(targets) {}
    bool Current(uint32_t bindingIndex, uint32_t kind, float out[4]) const override
    {
        const TransformPathEntry* entry = m_Targets[bindingIndex];
        if (entry == nullptr)
            return false;
        const Quaternionf q = entry->transform->GetLocalRotation();
        ValueOfKind(kind, ToFloat4(entry->transform->GetLocalPosition()), float4{q.x, q.y, q.z, q.w}, ToFloat4(entry->transform->GetLocalScale()), out);
        return true;
    }

private:
    const dynamic_array<const TransformPathEntry*>& m_Targets;
};

// Takes the avatar's stored skeleton pose as the current value, finding the node by the binding's
// path hash, so no scene transform is needed.
class PoseConstantSource final : public ConstantSource
{
public:
    PoseConstantSource(const ClipBindingSet& bindings, const AvatarConstant& avatar) : m_Bindings(bindings), m_Avatar(avatar) {}
    bool Current(uint32_t bindingIndex, uint32_t kind, float out[4]) const override
    {
        const SkeletonPose* pose = m_Avatar.m_AvatarSkeletonPose.Get();
        const int32_t node = FindNodeOfHash(&m_Avatar, m_Bindings.transformBindings[bindingIndex].path);
        if (pose == nullptr || node < 0 || uint32_t(node) >= pose->m_X.size())
            return false;
        // The stored constants of Euler bindings are degrees in rotation order 4, as the
        // build with a hierarchy compares them.
        const xform& x = pose->m_X[node];
        ValueOfKind(kind, x.t, x.q, x.s, out);
        return true;
    }

private:
    const ClipBindingSet& m_Bindings;
    const AvatarConstant& m_Avatar;
};

// True only when the avatar has a non-empty human skeleton and its reverse index maps the entry's
// node to a human bone. The animator's own transform is excluded even if it is mapped, so root
// bindings keep their target.
bool IsDrivenByHumanPose(const AvatarConstant& avatar, const TransformPathEntry& entry, const Transform& animatorTransform)
{
    const Human* human = avatar.m_Human.Get();
    if (human == nullptr || human->m_Skeleton.Get() == nullptr || human->m_Skeleton.Get()->m_Count == 0)
        return false;
    if (entry.transform == &animatorTransform || entry.skeletonNode < 0)
        return false;
    const CountedArray<int32_t>& reverse = avatar.m_HumanSkeletonReverseIndexArray;
    return uint32_t(entry.skeletonNode) < reverse.size() && reverse[entry.skeletonNode] != -1;
}
} // namespace

// Builds a set whose transform records point straight at scene transforms. Returns null if an
// allocation fails, with everything released; otherwise the caller owns the set.
SceneBindingSet* BuildSceneBindingSetWithHierarchy(const ClipBindingSet& bindings, Transform& animatorTransform, const AvatarConstant& avatar,
                                                   bool allowConstantTrimming, memory::RuntimeBaseAllocator& allocator)
{
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    // The target list below points into this array, so nothing may be added to it after this call.
    CollectTransformPaths(animatorTransform, CRC32::Start(), entries, &avatar, SkeletonNodeLookup::kNodeID);

    // The target of each transform binding; human bones follow the human pose instead.
    dynamic_array<const TransformPathEntry*> targets(bindings.transformBindingCount, nullptr, kMemTempAlloc);
    for (uint32_t i = 0; i < bindings.transformBindingCount; ++i)
    {
        const TransformPathEntry* entry = FindPathEntry(entries, bindings.transformBindings[i].path);
        if (entry != nullptr && !IsDrivenByHumanPose(avatar, *entry, animatorTransform))
            targets[i] = entry;
    }

    const SceneBindingLayout layout = ChooseLayout(bindings, allowConstantTrimming, SceneConstantSource(targets));
    SceneBindingSet* set = AllocateSceneBindingSet(layout.transformCount, bindings, 0, allocator);
    if (set == nullptr)
        return nullptr;
    set->constantsTrimmed = layout.trimmed;

    // Counts the bindings seen of each value kind, including those without a target, so the
    // numbers match the value slots. For position A, rotation A, position B, with B the animator's
    // transform, the recorded root position index is 1.
    int32_t perKind[3] = {};
    for (uint32_t i = 0; i < layout.transformCount; ++i)
    {
        const uint32_t kind = bindings.transformBindings[i].attribute;
        BoundCurve& record = set->transformBindings[i];
        record.kind = int32_t(kind);
        record.target = targets[i] != nullptr ? targets[i]->transform : nullptr;
        record.targetInstanceID = record.target != nullptr ? record.target->GetInstanceID() : 0;
        const int valueKind = TransformBindingValueKind(kind);
        if (valueKind < 0)
            continue;
        if (record.target == &animatorTransform)
            RecordRootIndex(*set, valueKind, perKind[valueKind]);
        ++perKind[valueKind];
    }

    // Searches all entries instead of the filtered targets, so a property on a human bone still
    // binds even though its transform bindings were left to the human pose.
    BindPropertyRecords(bindings, *set, [&](uint32_t path) -> Transform* {
        const TransformPathEntry* entry = FindPathEntry(entries, path);
        return entry != nullptr ? entry->transform : nullptr;
    });

    if (!CreateDefaultValueStore(set->defaults, bindings, layout.valueCount, SkeletonNodeCount(avatar), allocator))
    {
        DestroySceneBindingSet(set, allocator);
        return nullptr;
    }
    // Repeats the numbering of the loop above, over the same bindings and with the same skips, to
    // map each skeleton node and value kind to its value slot.
    int32_t slots[3] = {};
    for (uint32_t i = 0; i < layout.transformCount; ++i)
    {
        const int valueKind = TransformBindingValueKind(bindings.transformBindings[i].attribute);
        if (valueKind < 0)
            continue;
        const int32_t slot = slots[valueKind]++;
        const int32_t node = targets[i] != nullptr ? targets[i]->skeletonNode : -1;
        if (node >= 0 && uint32_t(node) < set->defaults.nodeCount)
            set->defaults.nodeSlots[3 * node + valueKind] = slot;
    }

    ListenToTargets(*set);

    // Defaults: the scene's current values.
    ValueArray& values = *set->defaults.values;
    int32_t captured[3] = {};
    for (uint32_t i = 0; i < layout.transformCount; ++i)
    {
        const int valueKind = TransformBindingValueKind(bindings.transformBindings[i].attribute);
        if (valueKind < 0)
            continue;
        // Advances before the target test, so that a binding without a transform still uses up its
        // slot and later values stay in line.
        const uint32_t slot = uint32_t(captured[valueKind]++);
        // The cast holds because only Transform pointers are ever stored in the transform records.
        Transform* transform = static_cast<Transform*>(set->transformBindings[i].target);
        if (transform == nullptr || slot >= values.counts.count[valueKind])
            continue;
        if (valueKind == kValuePosition)
            values.positions[slot] = ToFloat4(transform->GetLocalPosition());
        else if (valueKind == kValueRotation)
        {
            const Quaternionf q = transform->GetLocalRotation();
            values.rotations[slot] = float4{q.x, q.y, q.z, q.w};
        }
        else
            values.scales[slot] = ToFloat4(transform->GetLocalScale());
    }
    CapturePropertyDefaults(*set);
    return set;
}

// Builds a set for an animator whose transforms are driven by skeleton node rather than one by
// one. It has no transform records; scene objects serve only the root indices and the property
// records, and the scale flags line up with the exposed transforms of the given skeleton binding.
SceneBindingSet* BuildSceneBindingSetWithoutHierarchy(const ClipBindingSet& bindings, Transform& animatorTransform, const AvatarConstant& avatar,
                                                      const SkeletonTransformBinding& skeleton, bool allowConstantTrimming,
                                                      memory::RuntimeBaseAllocator& allocator)
{
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    CollectTransformPaths(animatorTransform, CRC32::Start(), entries, &avatar, SkeletonNodeLookup::kNameTable);

    const SceneBindingLayout layout = ChooseLayout(bindings, allowConstantTrimming, PoseConstantSource(bindings, avatar));
    SceneBindingSet* set = AllocateSceneBindingSet(0, bindings, skeleton.exposedCount, allocator);
    if (set == nullptr)
        return nullptr;
    set->constantsTrimmed = layout.trimmed;

    int32_t perKind[3] = {};
    for (uint32_t i = 0; i < layout.transformCount; ++i)
    {
        const int valueKind = TransformBindingValueKind(bindings.transformBindings[i].attribute);
        if (valueKind < 0)
            continue;
        const TransformPathEntry* entry = FindPathEntry(entries, bindings.transformBindings[i].path);
        if (entry != nullptr && entry->transform == &animatorTransform)
            RecordRootIndex(*set, valueKind, perKind[valueKind]);
        ++perKind[valueKind];
    }

    // Scale flags: the nodes a scale binding animates and every node below them, except
    // the human bones, which take their scale from the human pose.
    const uint32_t nodeCount = SkeletonNodeCount(avatar);
    const Skeleton* avatarSkeleton = avatar.m_AvatarSkeleton.Get();
    if (set->scaleFlagCount != 0 && nodeCount != 0)
    {
        dynamic_array<uint8_t> flags(nodeCount, uint8_t(0), kMemTempAlloc);
        // Looks at all transform bindings, not just those the layout kept, so a trimmed constant
        // scale still sets its flag.
        for (uint32_t i = 0; i < bindings.transformBindingCount; ++i)
        {
            if (bindings.transformBindings[i].attribute != kTransformScale)
                continue;
            for (uint32_t node = 0; node < nodeCount; ++node)
                if (avatarSkeleton->m_ID[node] == bindings.transformBindings[i].path)
                    flags[node] = 1;
        }
        const Human* human = avatar.m_Human.Get();
        const bool hasHumanSkeleton = human != nullptr && human->m_Skeleton.Get() != nullptr && human->m_Skeleton.Get()->m_Count != 0;
        const CountedArray<int32_t>& reverse = avatar.m_HumanSkeletonReverseIndexArray;
        // One pass reaches all descendants only if parents have lower indices than their children.
        // With a scale binding on node 1 and node 2 below it, both are flagged. If node 2 is a
        // human bone it is cleared instead, and its children no longer inherit the flag through
        // it.
        for (uint32_t node = 1; node < nodeCount; ++node)
        {
            const int32_t parent = avatarSkeleton->m_Node[node].m_ParentId;
            if (hasHumanSkeleton && node < reverse.size() && reverse[node] != -1)
                flags[node] = 0;
            else if (parent >= 0 && uint32_t(parent) < nodeCount && flags[parent] != 0)
                flags[node] = 1;
        }
        for (uint32_t i = 0; i < skeleton.exposedCount; ++i)
        {
            const int32_t node = skeleton.exposed[i].node;
            // An exposed transform whose node lies outside the skeleton gets 0.
            set->scaleFlags[i] = node >= 0 && uint32_t(node) < nodeCount ? flags[node] : 0;
        }
    }

    BindPropertyRecords(bindings, *set, [&](uint32_t path) -> Transform* {
        const TransformPathEntry* entry = FindPathEntryOfNode(entries, FindNodeOfHash(&avatar, path));
        return entry != nullptr ? entry->transform : nullptr;
    });

    if (!CreateDefaultValueStore(set->defaults, bindings, layout.valueCount, nodeCount, allocator))
    {
        DestroySceneBindingSet(set, allocator);
        return nullptr;
    }
    int32_t slots[3] = {};
    for (uint32_t i = 0; i < layout.transformCount; ++i)
    {
        const int valueKind = TransformBindingValueKind(bindings.transformBindings[i].attribute);
        if (valueKind < 0)
            continue;
        const int32_t slot = slots[valueKind]++;
        // The node comes from the avatar by path hash, so a binding gets its slot even when no
        // scene transform has that path.
        const int32_t node = FindNodeOfHash(&avatar, bindings.transformBindings[i].path);
        if (node >= 0 && uint32_t(node) < set->defaults.nodeCount)
            set->defaults.nodeSlots[3 * node + valueKind] = slot;
    }

    ListenToTargets(*set);

    // Transform defaults come from the avatar's skeleton pose.
    ValueArray& values = *set->defaults.values;
    const SkeletonPose* pose = avatar.m_AvatarSkeletonPose.Get();
    // The loop ends at the shorter of the slot table and the pose, and a missing pose skips it,
    // leaving the values from CreateValueArray. Each slot is also checked against the storage that
    // was really allocated.
    for (uint32_t node = 0; pose != nullptr && node < set->defaults.nodeCount && node < pose->m_X.size(); ++node)
    {
        const int32_t* nodeSlots = set->defaults.nodeSlots + 3 * node;
        const xform& x = pose->m_X[node];
        if (nodeSlots[kValuePosition] >= 0 && uint32_t(nodeSlots[kValuePosition]) < values.counts.count[kValuePosition])
            values.positions[nodeSlots[kValuePosition]] = x.t;
        if (nodeSlots[kValueRotation] >= 0 && uint32_t(nodeSlots[kValueRotation]) < values.counts.count[kValueRotation])
            values.rotations[nodeSlots[kValueRotation]] = x.q;
        if (nodeSlots[kValueScale] >= 0 && uint32_t(nodeSlots[kValueScale]) < values.counts.count[kValueScale])
            values.scales[nodeSlots[kValueScale]] = x.s;
    }
    // Property defaults still come from the live objects, even though the transform defaults above
    // don't.
    CapturePropertyDefaults(*set);
    return set;
}

// Also used on sets whose build stopped halfway. Callbacks go first, while the records still name
// their targets; objects destroyed earlier were already nulled by the callback and are skipped.
void DestroySceneBindingSet(SceneBindingSet* set, memory::RuntimeBaseAllocator& allocator)
{
    if (set == nullptr)
        return;
    const struct
    {
        BoundCurve* records;
        uint32_t count;
    } kinds[] = {{set->transformBindings, set->transformBindingCount},
                 {set->floatBindings, set->floatBindingCount},
                 {set->integerBindings, set->integerBindingCount},
                 {set->objectBindings, set->objectBindingCount}};
    for (const auto& kind : kinds)
        for (uint32_t i = 0; i < kind.count; ++i)
            StopListening(kind.records[i].target, &OnSceneBindingObjectEvent, set);
    // The store is a member of the set but owns separate allocations, so it is released before the
    // set's destructor runs.
    DestroyDefaultValueStore(set->defaults, allocator);
    for (const auto& kind : kinds)
        for (uint32_t i = 0; i < kind.count; ++i)
            kind.records[i].~BoundCurve();
    set->~SceneBindingSet();
    // This one call also frees the record arrays and the scale flags, which lie in the same block
    // as the set.
    allocator.Deallocate(set);
}
} // namespace kolvex
