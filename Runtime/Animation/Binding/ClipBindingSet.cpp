/*
 * Merges the curve bindings of several animation clips into one shared set of value slots, and
 * reads a clip's sampled values into those slots. CreateClipBindingSet collects the bindings in a
 * hash set, marks which transform values stay constant over the clips, sorts them, numbers the
 * slots by kind and gives each clip maps from slot to value offset. ValuesFromClip later follows
 * these maps, taking the default where a clip has no curve. Merging, numbering and map filling
 * must run in that order. The script resolver is shared state that decides whether bindings with
 * different script ids are the same.
 */
#include "Runtime/Animation/Binding/ClipBindingSet.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Clip/ClipMuscleEvaluation.h"
#include "Runtime/Animation/Director/PlayableEvaluation.h"
#include "Runtime/Animation/Evaluation/Clip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace kolvex
{
namespace
{
constexpr int32_t kClipBindingAnimatorTypeID = 95;
constexpr int32_t kClipBindingTransformTypeID = 4;
constexpr uint8_t kHumanoidCurveType = 8;

// An entry's state only rises, from unseen to constant to varying, and never returns. The numeric
// order matters: BindingEntryLess sorts higher states first.
enum ConstancyState : int32_t
{
    kNotYetSeen = 0,
    kConstantSoFar = 2,
    kVarying = 3,
};

// One distinct animated value over all merged clips. The slot stays at -1 until the numbering pass
// and remains so for bindings that get none, such as humanoid curves; constant holds up to four
// floats, enough for a quaternion.
struct BindingEntry
{
    GenericBinding binding;
    int32_t slotType = animation::kLastType;
    int32_t slotIndex = -1;
    int32_t state = kNotYetSeen;
    float constant[4] = {};
};

ScriptClassOfScript s_ScriptClassOfScript = nullptr;

bool IsRotationAttribute(uint32_t attribute) { return attribute == 2 || attribute == 4; }
// Attributes 2 (quaternion) and 4 (Euler angles) both drive the rotation of a transform, so they
// compare as one.
uint32_t RotationAsOne(uint32_t attribute) { return attribute == 4 ? 2 : attribute; }

bool IsHumanoidCurve(const GenericBinding& binding) { return binding.typeID == kClipBindingAnimatorTypeID && binding.customType == kHumanoidCurveType; }

// Equal ids match without a resolver, two zeros included. A zero against a nonzero id never
// matches, and two different ids match only if the resolver gives the same non-null class for
// both.
bool ScriptsMatch(int32_t a, int32_t b)
{
    if (a == b)
        return true;
    if (a == 0 || b == 0 || s_ScriptClassOfScript == nullptr)
        return false;
    const void* classOfA = s_ScriptClassOfScript(a);
    return classOfA != nullptr && classOfA == s_ScriptClassOfScript(b);
}

// Open addressing over the entries' identity hashes, doubled at half load.
class BindingEntrySet
{
public:
    BindingEntrySet() : m_Entries(kMemTempAlloc), m_Buckets(kMemTempAlloc) { m_Buckets.resize_initialized(64, -1); }

    // The returned reference lasts only until the next insertion, which may move the entries.
    BindingEntry& FindOrInsert(const GenericBinding& binding)
    {
        const int32_t found = Find(binding);
        if (found >= 0)
            return m_Entries[found];
        // Checked before inserting, so at least half the buckets stay empty and each probe meets
        // an empty one and ends. With 64 buckets the 32nd entry still fits (64 > 64 is false) and
        // the 33rd grows the table.
        if ((m_Entries.size() + 1) * 2 > m_Buckets.size())
            Grow();
        BindingEntry& entry = m_Entries.emplace_back();
        entry.binding = binding;
        Place(int32_t(m_Entries.size() - 1));
        return entry;
    }
    int32_t Find(const GenericBinding& binding) const
    {
        const size_t mask = m_Buckets.size() - 1;
        // Linear probing wraps through the mask, which works only while the bucket count is a
        // power of two. Since entries are never removed, the first empty bucket proves the binding
        // absent.
        for (size_t bucket = BindingIdentityHash(binding) & mask;; bucket = (bucket + 1) & mask)
        {
            const int32_t index = m_Buckets[bucket];
            if (index < 0)
                return -1;
            if (BindingsDenoteTheSameValue(m_Entries[index].binding, binding))
                return index;
        }
    }
    dynamic_array<BindingEntry>& Entries() { return m_Entries; }

private:
    // Assumes the entry is not yet in the table and does not look for a duplicate; FindOrInsert
    // has already searched.
    void Place(int32_t index)
    {
        const size_t mask = m_Buckets.size() - 1;
        size_t bucket = BindingIdentityHash(m_Entries[index].binding) & mask;
        while (m_Buckets[bucket] >= 0)
            bucket = (bucket + 1) & mask;
        m_Buckets[bucket] = index;
    }
    void Grow()
    {
        m_Buckets.clear();
        m_Buckets.resize_initialized(m_Entries.size() * 4 + 64, -1);
        size_t size = 64;
        // Rounds up to a power of two for the mask: 32 entries ask for 32 * 4 + 64 = 192 buckets
        // and get 256. Every entry is then placed again, because its bucket depends on the mask.
        while (size < m_Buckets.size())
            size *= 2;
        m_Buckets.resize_initialized(size, -1);
        for (size_t i = 0; i < m_Entries.size(); ++i)
            Place(int32_t(i));
    }

    dynamic_array<BindingEntry> m_Entries;
    dynamic_array<int32_t> m_Buckets;
};

// Orders varying entries before constant ones, and within a state transforms before everything
// else. All varying transforms therefore come first in the transform list, which lets a single
// count separate them from the constant ones. Transforms then go by attribute and path, other
// bindings by type, object reference flag, custom type, path, script and attribute.
bool BindingEntryLess(const BindingEntry* a, const BindingEntry* b)
{
    if (a->state != b->state)
        return a->state > b->state;
    const bool transformA = IsTransformBinding(a->binding), transformB = IsTransformBinding(b->binding);
    if (transformA != transformB)
        return transformA;
    const GenericBinding& x = a->binding;
    const GenericBinding& y = b->binding;
    if (transformA)
    {
        if (RotationAsOne(x.attribute) != RotationAsOne(y.attribute))
            return RotationAsOne(x.attribute) < RotationAsOne(y.attribute);
        return x.path < y.path;
    }
    if (x.typeID != y.typeID)
        return x.typeID < y.typeID;
    if (x.isPPtrCurve != y.isPPtrCurve)
        return x.isPPtrCurve < y.isPPtrCurve;
    if (x.customType != y.customType)
        return x.customType < y.customType;
    if (x.path != y.path)
        return x.path < y.path;
    if (x.script != y.script)
        return x.script < y.script;
    return RotationAsOne(x.attribute) < RotationAsOne(y.attribute);
}

// Gives null both for a zero count and for a failed allocation. DestroyClipBindingSet frees such
// arrays through void pointers, so T must not need a destructor.
template<typename T>
T* AllocateClipSetArray(memory::RuntimeBaseAllocator& allocator, size_t count)
{
    if (count == 0)
        return nullptr;
    T* elements = static_cast<T*>(allocator.Allocate(count * sizeof(T), alignof(T) < 8 ? 8 : alignof(T)));
    if (elements != nullptr)
        for (size_t i = 0; i < count; ++i)
            new (elements + i) T{};
    return elements;
}

// The fill value is what a slot holds when the clip does not drive it: -1 in the offset maps, 0 in
// the object flag map.
int16_t* AllocateFilledMap(memory::RuntimeBaseAllocator& allocator, uint32_t count, int16_t value)
{
    int16_t* map = AllocateClipSetArray<int16_t>(allocator, count);
    if (map != nullptr)
        std::fill(map, map + count, value);
    return map;
}

template<typename T>
T* CopyToSet(const dynamic_array<T>& list, memory::RuntimeBaseAllocator& allocator)
{
    T* copy = AllocateClipSetArray<T>(allocator, list.size());
    if (copy != nullptr)
        std::copy(list.begin(), list.end(), copy);
    return copy;
}

// A clip takes part when it has a compiled constant with curve data and its values fit
// the 16-bit maps.
const ClipMuscleConstant* TakingPart(const AnimationClip* clip)
{
    if (clip == nullptr)
        return nullptr;
    const ClipMuscleConstant* constant = clip->GetMuscleClip();
    if (constant == nullptr || constant->m_Clip.IsNull())
        return nullptr;
    // The maps hold where each binding's first value starts.
    int64_t offset = 0, lastStart = 0;
    // The sum is kept in 64 bits so that a huge clip is measured rather than wrapped.
    for (const GenericBinding& binding : clip->m_ClipBindingConstant.genericBindings)
    {
        lastStart = offset;
        offset += GetBindingValueCount(binding);
    }
    // Only the last start has to fit: a quaternion starting exactly at the limit is accepted
    // although its other three values lie beyond it.
    if (lastStart > kMaxClipBindingOffset)
    {
        const core::string message = FormatString("The animation clip '%s' animates %lld values, more than an animator can bind (%d); it is left out.",
                                                  clip->GetName(), (long long)offset, kMaxClipBindingOffset + 1);
        ErrorStringObject(message.c_str(), clip->GetInstanceID());
        return nullptr;
    }
    return constant;
}

// Walks the clip's bindings in step with their value offsets and raises the state of each merged
// entry. Only transform values can stay constant; any other binding is marked varying even when
// the clip stores it among its constants.
void MergeClipBindings(const AnimationClip& clip, const ClipMuscleConstant& constant, BindingEntrySet& merged)
{
    const Clip& data = *constant.m_Clip;
    const int64_t total = GetClipCurveCount(data);
    const int64_t constantCount = data.m_ConstantClip.data.m_Count;
    // Constant curves occupy the end of the clip's values. With 10 values of which 4 are constant,
    // the first constant is at 6, so a quaternion at offset 6 reads constants 0 to 3 and a
    // position at offset 3 is varying.
    const int64_t firstConstant = total - constantCount;
    int64_t offset = 0;
    for (const GenericBinding& binding : clip.m_ClipBindingConstant.genericBindings)
    {
        const int count = GetBindingValueCount(binding);
        BindingEntry& entry = merged.FindOrInsert(binding);
        if (offset < firstConstant)
            entry.state = kVarying;
        else if (IsTransformBinding(binding) && offset + count <= total)
        {
            const float* values = data.m_ConstantClip.data.begin() + (offset - firstConstant);
            // The first clip to hold the value constant supplies the reference; each later clip
            // must agree with it within 1e-6 in every component, or the entry becomes varying.
            if (entry.state == kNotYetSeen)
            {
                entry.state = kConstantSoFar;
                std::copy(values, values + count, entry.constant);
            }
            else if (entry.state == kConstantSoFar)
            {
                for (int i = 0; i < count; ++i)
                    if (std::fabs(values[i] - entry.constant[i]) > 1e-6f)
                        entry.state = kVarying;
            }
        }
        else
            entry.state = kVarying;
        offset += count;
    }
}

// An unknown attribute gives kLastType, which keeps its place in the transform list but receives
// no slot.
uint32_t TransformSlotType(uint32_t attribute)
{
    switch (attribute)
    {
        case 1:
            return animation::kPositionType;
        case 2:
        case 4:
            return animation::kQuaternionType;
        case 3:
            return animation::kScaleType;
        default:
            return animation::kLastType;
    }
}

// Records, for each slot of the set, where this clip's values for it begin. It needs the slot
// indices already assigned, and the clip's bindings already merged, because the lookup result is
// used as an index without a test for -1.
void FillClipMaps(const AnimationClip& clip, const ClipMuscleConstant& constant, const ClipSet& set, const BindingEntrySet& merged, ClipSetEntry& entry,
                  memory::RuntimeBaseAllocator& allocator)
{
    const ValueArrayCounts& counts = set.slotCounts;
    entry.positionMap = AllocateFilledMap(allocator, counts.count[kValuePosition], -1);
    entry.quaternionMap = AllocateFilledMap(allocator, counts.count[kValueRotation], -1);
    entry.eulerMap = AllocateFilledMap(allocator, counts.count[kValueRotation], -1);
    entry.eulerOrderMap = AllocateFilledMap(allocator, counts.count[kValueRotation], -1);
    entry.scaleMap = AllocateFilledMap(allocator, counts.count[kValueScale], -1);
    entry.floatMap = AllocateFilledMap(allocator, counts.count[kValueFloat], -1);
    entry.integerMap = AllocateFilledMap(allocator, counts.count[kValueInteger], -1);
    entry.objectFlagMap = AllocateFilledMap(allocator, counts.count[kValueInteger], 0);

    int32_t offset = 0;
    int32_t lastVaryingEnd = 0;
    for (const GenericBinding& binding : clip.m_ClipBindingConstant.genericBindings)
    {
        const BindingEntry& found = const_cast<BindingEntrySet&>(merged).Entries()[merged.Find(binding)];
        // The cast to 16 bits loses nothing, because TakingPart has refused clips whose last
        // binding starts too far along.
        const int16_t at = int16_t(offset);
        const int32_t slot = found.slotIndex;
        switch (found.slotType)
        {
            case animation::kFloatType:
                entry.floatMap[slot] = at;
                break;
            case animation::kIntType:
                entry.integerMap[slot] = at;
                // Marks the value as an index into the clip's object table, so that ValuesFromClip
                // looks it up instead of storing the number itself.
                if (binding.isPPtrCurve)
                    entry.objectFlagMap[slot] = 1;
                break;
            case animation::kPositionType:
                entry.positionMap[slot] = at;
                break;
            case animation::kQuaternionType:
                if (binding.attribute == 4)
                {
                    // Euler angles share the rotation slot with quaternions but get their own map,
                    // since they take three values and need their rotation order when converted.
                    entry.eulerMap[slot] = at;
                    entry.eulerOrderMap[slot] = binding.customType;
                }
                else
                    entry.quaternionMap[slot] = at;
                break;
            case animation::kScaleType:
                entry.scaleMap[slot] = at;
                break;
            default:
                break;
        }
        offset += GetBindingValueCount(binding);
        // The state is the merged one, so a value that is constant in this clip still counts when
        // another clip varies it.
        if (found.state == kVarying)
            lastVaryingEnd = offset;
    }
    int32_t largestIndex = -1;
    for (int32_t index : constant.m_IndexArray)
        largestIndex = std::max(largestIndex, index);
    // Covers the last varying value and the highest index the constant refers to. With a varying
    // position at 0 to 2, a constant rotation at 3 to 6 and a largest index of 4, the count is
    // max(3, 5) = 5.
    entry.usedValueCount = std::max(lastVaryingEnd, largestIndex + 1);
}
} // namespace

// Affects only later comparisons; sets already built keep their slots. The resolver must not
// change while a set is being created, since merging and map filling have to agree on which
// bindings are the same.
void SetClipBindingScriptResolver(ScriptClassOfScript resolver)
{
    s_ScriptClassOfScript = resolver;
}

ScriptClassOfScript GetClipBindingScriptResolver()
{
    return s_ScriptClassOfScript;
}

// Each walk over a clip's bindings adds up these counts to find offsets, so they must follow the
// clip's value layout. A position, a quaternion and a float start at 0, 3 and 7 and end at 8.
int GetBindingValueCount(const GenericBinding& binding)
{
    if (!IsTransformBinding(binding))
        return 1;
    switch (binding.attribute)
    {
        case 2:
            return 4;
        case 1:
        case 3:
        case 4:
            return 3;
        default:
            return 1;
    }
}

bool IsTransformBinding(const GenericBinding& binding)
{
    return binding.typeID == kClipBindingTransformTypeID;
}

// For two rotation attributes the custom type is ignored as well, so a quaternion curve in one
// clip and an Euler curve in another, whatever its rotation order, share a slot.
bool BindingsDenoteTheSameValue(const GenericBinding& a, const GenericBinding& b)
{
    const bool rotations = IsRotationAttribute(a.attribute) && IsRotationAttribute(b.attribute);
    if (a.path != b.path || a.typeID != b.typeID || a.isPPtrCurve != b.isPPtrCurve)
        return false;
    if (!rotations && (a.attribute != b.attribute || a.customType != b.customType))
        return false;
    return ScriptsMatch(a.script, b.script);
}

// Must give equal results for bindings that denote the same value. Both rotation attributes
// therefore use 0x20002, which is 2 * 65537, and the script id is left out because different ids
// can resolve to one class. Bindings that merely collide are told apart by the full comparison.
uint32_t BindingIdentityHash(const GenericBinding& binding)
{
    return binding.path ^ (IsRotationAttribute(binding.attribute) ? 0x20002u : binding.attribute * 65537u);
}

ClipSet* CreateClipSet(uint32_t clipCount, memory::RuntimeBaseAllocator& allocator)
{
    ClipSet* set = NewRecord<ClipSet>(allocator);
    if (set == nullptr)
        return nullptr;
    set->clipCount = clipCount;
    set->entries = AllocateClipSetArray<ClipSetEntry>(allocator, clipCount);
    set->gravityWeightIndex = -1;
    return set;
}

// Frees the maps before the entries that hold them, and the value array before its owner. The
// clips and their object tables are only borrowed and stay untouched. The allocator must be the
// one the set was created with.
void DestroyClipSet(ClipSet* set, memory::RuntimeBaseAllocator& allocator)
{
    if (set == nullptr)
        return;
    for (uint32_t i = 0; i < set->clipCount && set->entries != nullptr; ++i)
    {
        ClipSetEntry& entry = set->entries[i];
        for (int16_t* map : {entry.positionMap, entry.quaternionMap, entry.eulerMap, entry.eulerOrderMap, entry.scaleMap, entry.floatMap, entry.integerMap,
                             entry.objectFlagMap})
            memory::DeallocateIfNotNull(allocator, map);
    }
    memory::DeallocateIfNotNull(allocator, set->entries);
    if (set->valueConstant != nullptr)
    {
        DeallocateCountedArray(set->valueConstant->m_ValueArray, allocator);
        allocator.Deallocate(set->valueConstant);
    }
    allocator.Deallocate(set);
}

// The result keeps one entry per input clip, in input order, so a clip that takes no part leaves
// an entry without maps and the indices still line up. The set holds pointers to the clips and
// into their object tables, so the clips must outlive it.
ClipBindingSet* CreateClipBindingSet(const AnimationClip* const* clips, uint32_t clipCount, memory::RuntimeBaseAllocator& allocator)
{
    ClipBindingSet* result = NewRecord<ClipBindingSet>(allocator);
    if (result == nullptr)
        return nullptr;
    ClipSet* set = result->clipSet = CreateClipSet(clipCount, allocator);

    // Merge every taking part clip's bindings.
    BindingEntrySet merged;
    // Runs parallel to the clips, with null for those left out, so that the map filling pass skips
    // exactly the clips the merge skipped.
    dynamic_array<const ClipMuscleConstant*> constants(clipCount, nullptr, kMemTempAlloc);
    for (uint32_t i = 0; i < clipCount; ++i)
    {
        set->entries[i].clip = clips[i];
        const ClipMuscleConstant* constant = constants[i] = TakingPart(clips[i]);
        if (constant == nullptr)
            continue;
        set->hasRootMotion = set->hasRootMotion || HasMotionCurves(*constant) || HasRootCurves(*constant);
        const dynamic_array<int32_t>& table = clips[i]->m_ClipBindingConstant.pptrCurveMapping;
        set->entries[i].objectTable = table.data();
        set->entries[i].objectTableCount = uint32_t(table.size());
        MergeClipBindings(*clips[i], *constant, merged);
    }

    dynamic_array<BindingEntry*> sorted(kMemTempAlloc);
    // Pointers to the entries are taken only after the last insertion, since a growing array would
    // leave them dangling.
    for (BindingEntry& entry : merged.Entries())
        sorted.push_back(&entry);
    // Stability gives a fixed order to entries that compare equal, such as two transform bindings
    // that differ only in custom type.
    std::stable_sort(sorted.begin(), sorted.end(), BindingEntryLess);

    // Slots, one counter per kind; object references after all integer curves.
    ValueArrayCounts& counts = set->slotCounts;
    // The counters run in sorted order, and the lists built further down use the same order, so a
    // binding's place in its list equals its slot number.
    for (BindingEntry* entry : sorted)
    {
        const GenericBinding& binding = entry->binding;
        if (IsTransformBinding(binding))
        {
            entry->slotType = int32_t(TransformSlotType(binding.attribute));
            const int kind = entry->slotType == animation::kPositionType ? kValuePosition : entry->slotType == animation::kQuaternionType ? kValueRotation : kValueScale;
            if (entry->slotType != animation::kLastType)
                entry->slotIndex = int32_t(counts.count[kind]++);
        }
        else if (binding.isIntCurve)
        {
            entry->slotType = animation::kIntType;
            entry->slotIndex = int32_t(counts.count[kValueInteger]++);
        }
        else if (!binding.isPPtrCurve && !IsHumanoidCurve(binding))
        {
            entry->slotType = animation::kFloatType;
            entry->slotIndex = int32_t(counts.count[kValueFloat]++);
        }
    }
    // A separate pass, so that references continue the integer numbering: with 3 integer curves
    // the first object reference gets slot 3.
    for (BindingEntry* entry : sorted)
    {
        if (!IsTransformBinding(entry->binding) && !entry->binding.isIntCurve && entry->binding.isPPtrCurve)
        {
            entry->slotType = animation::kIntType;
            entry->slotIndex = int32_t(counts.count[kValueInteger]++);
        }
    }

    // Lists in sorted order.
    dynamic_array<TransformBinding> transforms(kMemTempAlloc);
    dynamic_array<float> constantValues(kMemTempAlloc);
    dynamic_array<GenericBinding> floats(kMemTempAlloc), integers(kMemTempAlloc), objects(kMemTempAlloc);
    for (BindingEntry* entry : sorted)
    {
        const GenericBinding& binding = entry->binding;
        if (IsTransformBinding(binding))
        {
            transforms.push_back({binding.path, binding.attribute});
            // Varying transforms sort first, so the last size stored here is the length of the
            // varying prefix. Constant ones append their values in the same order: a varying
            // position followed by a constant quaternion gives a count of 1 and 4 constant values.
            if (entry->state == kVarying)
                result->varyingTransformCount = uint32_t(transforms.size());
            else
                constantValues.insert(constantValues.end(), entry->constant, entry->constant + GetBindingValueCount(binding));
        }
        else if (entry->slotType == animation::kIntType)
            (binding.isPPtrCurve && !binding.isIntCurve ? objects : integers).push_back(binding);
        else if (entry->slotType == animation::kFloatType)
            floats.push_back(binding);
    }

    for (uint32_t i = 0; i < clipCount; ++i)
        if (constants[i] != nullptr)
            FillClipMaps(*clips[i], *constants[i], *set, merged, set->entries[i], allocator);

    // The value layout: floats, integers, object references, then transforms by kind.
    set->valueConstant = NewRecord<animation::ValueArrayConstant>(allocator);
    CountedArray<animation::ValueConstant>& layout = set->valueConstant->m_ValueArray;
    AllocateCountedArray(layout, uint32_t(floats.size() + integers.size() + objects.size() + transforms.size()), allocator);
    uint32_t element = 0;
    // Transform elements are identified by their path, all others by their attribute.
    auto append = [&](uint32_t id, uint32_t type, uint32_t index) { layout[element++] = animation::ValueConstant{id, type, index}; };
    for (size_t i = 0; i < floats.size(); ++i)
        append(floats[i].attribute, animation::kFloatType, uint32_t(i));
    for (size_t i = 0; i < integers.size(); ++i)
        append(integers[i].attribute, animation::kIntType, uint32_t(i));
    // Adding the integer count repeats the slot numbers given to object references above.
    for (size_t i = 0; i < objects.size(); ++i)
        append(objects[i].attribute, animation::kIntType, uint32_t(integers.size() + i));
    // Positions, rotations and scales are numbered separately, as the slots were; a binding of
    // unknown attribute gets index 0 and uses up no number.
    uint32_t perKind[3] = {};
    for (const TransformBinding& binding : transforms)
    {
        const uint32_t type = TransformSlotType(binding.attribute);
        const int kind = type == animation::kPositionType ? 0 : type == animation::kQuaternionType ? 1 : 2;
        append(binding.path, type, type == animation::kLastType ? 0 : perKind[kind]++);
    }

    const uint32_t gravityWeight = CRC32::ComputeText("GravityWeight");
    for (const animation::ValueConstant& value : layout)
    {
        // The type is tested too, since an integer or a transform path could carry the same hash.
        // Without a match the index keeps the -1 from CreateClipSet.
        if (value.m_ID == gravityWeight && value.m_Type == animation::kFloatType)
        {
            set->gravityWeightIndex = int32_t(value.m_Index);
            break;
        }
    }

    result->floatBindingCount = uint32_t(floats.size());
    result->floatBindings = CopyToSet(floats, allocator);
    result->integerBindingCount = uint32_t(integers.size());
    result->integerBindings = CopyToSet(integers, allocator);
    result->objectBindingCount = uint32_t(objects.size());
    result->objectBindings = CopyToSet(objects, allocator);
    result->transformBindingCount = uint32_t(transforms.size());
    result->transformBindings = CopyToSet(transforms, allocator);
    result->constantValueCount = uint32_t(constantValues.size());
    result->constantValues = CopyToSet(constantValues, allocator);
    return result;
}

ClipBindingSet* CreateClipBindingSetFromIDs(const int32_t* clipInstanceIDs, uint32_t clipCount, memory::RuntimeBaseAllocator& allocator)
{
    dynamic_array<const AnimationClip*> clips(clipCount, nullptr, kMemTempAlloc);
    for (uint32_t i = 0; i < clipCount; ++i)
    {
        // A clip read in the same load but not yet registered counts too: a controller woken
        // before the clips it plays still binds them.
        Object* object = Object::IDToPointer(clipInstanceIDs[i]);
        if (object == nullptr && clipInstanceIDs[i] != 0)
            object = GetPersistentManager().FindReadObject(clipInstanceIDs[i]);
        // An id that finds nothing, or an object that is not a clip, becomes null but keeps its
        // position, so the entries still correspond to the ids.
        clips[i] = object != nullptr && object->IsDerivedFrom(AnimationClip::GetTypeStatic()) ? static_cast<const AnimationClip*>(object) : nullptr;
    }
    return CreateClipBindingSet(clips.data(), clipCount, allocator);
}

void DestroyClipBindingSet(ClipBindingSet* set, memory::RuntimeBaseAllocator& allocator)
{
    if (set == nullptr)
        return;
    for (void* array : {static_cast<void*>(set->floatBindings), static_cast<void*>(set->objectBindings), static_cast<void*>(set->integerBindings),
                        static_cast<void*>(set->transformBindings), static_cast<void*>(set->constantValues)})
        memory::DeallocateIfNotNull(allocator, array);
    DestroyClipSet(set->clipSet, allocator);
    allocator.Deallocate(set);
}

namespace
{
// Converting a float outside the int range is undefined in C++, so such values are clamped and NaN
// becomes 0. In range the fraction is dropped: 2.9 gives 2 and -2.9 gives -2.
int32_t TruncatedInteger(float value)
{
    if (std::isnan(value))
        return 0;
    // 2147483520 is the largest float below 2^31, so it too already gives the maximum.
    if (value >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// The input mask's flags of a kind; null when every slot is selected.
const bool* SelectionOf(const ValueArrayMask* mask, int kind)
{
    return mask != nullptr ? mask->kinds[kind] : nullptr;
}

// Writes every slot through `write(slot, map entry)` and its mask flag: the common case of
// a clip with a map, no input mask and an output mask in a loop without tests.
template<typename Write>
void GatherSlots(uint32_t count, const int16_t* map, const bool* selected, bool* written, bool defaultMaskValue, Write write)
{
    if (map != nullptr && selected == nullptr && written != nullptr)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const int k = map[i];
            write(i, k);
            written[i] = k < 0 ? defaultMaskValue : true;
        }
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        // An unselected slot keeps both its previous output value and its previous mask flag.
        if (selected != nullptr && !selected[i])
            continue;
        const int k = map != nullptr ? map[i] : -1;
        write(i, k);
        // A slot the clip drives is flagged true; one filled from the defaults gets the caller's
        // default flag.
        if (written != nullptr)
            written[i] = k < 0 ? defaultMaskValue : true;
    }
}

void SetMask(ValueArrayMask& mask, int kind, uint32_t index, bool value)
{
    if (mask.kinds[kind] != nullptr)
        mask.kinds[kind][index] = value;
}
} // namespace

// V holds the clip's values at the offsets the maps record. A slot mapped to -1, or a kind without
// a map, is copied from the defaults, so a clip left out of the set yields defaults throughout.
void ValuesFromClip(const ValueArray& defaults, const float* V, const ClipSet& set, const ClipSetEntry& entry, ValueArray& output, ValueArrayMask& outputMask,
                    bool defaultMaskValue, const ValueArrayMask* inputMask)
{
    // The maps hold one entry per slot of the set; a value array smaller than the set
    // reads only its own slots. Every loop takes its masks and maps into locals once: the
    // stores into the outputs could otherwise alias them.
    for (int kind : {int(kValuePosition), int(kValueScale)})
    {
        const int16_t* map = kind == kValuePosition ? entry.positionMap : entry.scaleMap;
        const uint32_t count = std::min(output.counts.count[kind], set.slotCounts.count[kind]);
        float4* out = output.Vectors(kind);
        const float4* fallback = defaults.Vectors(kind);
        const bool* selected = SelectionOf(inputMask, kind);
        bool* written = outputMask.kinds[kind];
        GatherSlots(count, map, selected, written, defaultMaskValue, [&](uint32_t i, int k) { out[i] = k < 0 ? fallback[i] : float4{V[k], V[k + 1], V[k + 2], 0}; });
        if (kind == kValuePosition)
        {
            // Rotations between positions and scales, as the reading order asks.
            const uint32_t rotations = std::min(output.counts.count[kValueRotation], set.slotCounts.count[kValueRotation]);
            const int16_t* quaternionMap = entry.quaternionMap;
            const int16_t* eulerMap = entry.eulerMap;
            float4* rotationOut = output.rotations;
            const float4* rotationFallback = defaults.rotations;
            const bool* rotationSelected = SelectionOf(inputMask, kValueRotation);
            bool* rotationWritten = outputMask.kinds[kValueRotation];
            for (uint32_t i = 0; i < rotations; ++i)
            {
                if (rotationSelected != nullptr && !rotationSelected[i])
                    continue;
                const int q = quaternionMap != nullptr ? quaternionMap[i] : -1;
                // Euler angles are looked at only when the clip has no quaternion for the slot, so
                // a quaternion wins if both exist.
                const int e = q < 0 && eulerMap != nullptr ? eulerMap[i] : -1;
                if (q >= 0)
                {
                    const float4 value{V[q], V[q + 1], V[q + 2], V[q + 3]};
                    const float squared = value.x * value.x + value.y * value.y + value.z * value.z + value.w * value.w;
                    // Sampled quaternions need not have unit length and are normalised here. One
                    // that is almost zero cannot be, as the division would blow up, and becomes
                    // the identity; NaN fails the comparison and ends there too.
                    if (squared > 1e-30f)
                    {
                        const float scale = 1.0f / std::sqrt(squared);
                        rotationOut[i] = float4{value.x * scale, value.y * scale, value.z * scale, value.w * scale};
                    }
                    else
                        rotationOut[i] = float4{0, 0, 0, 1};
                }
                else if (e >= 0)
                    rotationOut[i] = EulerToQuaternion(float4{V[e], V[e + 1], V[e + 2], 0}, uint8_t(entry.eulerOrderMap[i]));
                else
                    rotationOut[i] = rotationFallback[i];
                if (rotationWritten != nullptr)
                    rotationWritten[i] = q < 0 && e < 0 ? defaultMaskValue : true;
            }
        }
    }
    const uint32_t integers = std::min(output.counts.count[kValueInteger], set.slotCounts.count[kValueInteger]);
    for (uint32_t i = 0; i < integers; ++i)
    {
        const int k = entry.integerMap != nullptr ? entry.integerMap[i] : -1;
        if (k < 0)
            output.integers[i] = defaults.integers[i];
        else if (entry.objectFlagMap[i] != 0)
        {
            // The curve's value is an index into the clip's object table.
            const float value = V[k];
            // Negative, too large and NaN values all fail this test and give 0, no object.
            // Otherwise the fraction is dropped: 2.7 with a table of 3 reads entry 2.
            const bool inside = value >= 0 && value < float(entry.objectTableCount);
            output.integers[i] = inside ? entry.objectTable[uint32_t(value)] : 0;
        }
        else
            output.integers[i] = TruncatedInteger(V[k]);
        SetMask(outputMask, kValueInteger, i, k < 0 ? defaultMaskValue : true);
    }
    FloatValuesFromClip(defaults, V, set, entry, output, outputMask, defaultMaskValue, inputMask);
}

// Fills only the float slots and depends on nothing ValuesFromClip did before, so it can also be
// called alone when the other kinds are not wanted.
void FloatValuesFromClip(const ValueArray& defaults, const float* V, const ClipSet& set, const ClipSetEntry& entry, ValueArray& output,
                         ValueArrayMask& outputMask, bool defaultMaskValue, const ValueArrayMask* inputMask)
{
    const uint32_t floats = std::min(output.counts.count[kValueFloat], set.slotCounts.count[kValueFloat]);
    const int16_t* map = entry.floatMap;
    float* out = output.floats;
    const float* fallback = defaults.floats;
    const bool* selected = SelectionOf(inputMask, kValueFloat);
    bool* written = outputMask.kinds[kValueFloat];
    GatherSlots(floats, map, selected, written, defaultMaskValue, [&](uint32_t i, int k) { out[i] = k < 0 ? fallback[i] : V[k]; });
}
} // namespace kolvex
