/*
 * Keeps the nodes of a transform tree in parallel arrays indexed by slot, with header and arrays
 * in one allocation. The next and prev links chain the nodes in pre-order, so a subtree is a run
 * of deepChildCount nodes starting at its root, while unused slots hang on a chain that starts at
 * firstFree. The functions that link, unlink and free ranges change these chains alone, and
 * parents and subtree counts are updated separately. The pose writers compare, store and then mark
 * the changed bits of interested systems across the subtree, leaving it to the caller to queue the
 * storage.
 */
#include "Runtime/Transform/TransformHierarchy.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/SerializedValues/ContiguousArraysAllocator.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
// Registers an array whose pointer is the header field at fieldOffset, so the field is filled in
// when the block is allocated.
template<typename T>
void AddNodeArray(ContiguousArraysAllocator& allocator, size_t fieldOffset, uint32_t count, size_t alignment = alignof(T))
{
    allocator.AddArray(fieldOffset, 0, sizeof(T), count, alignment);
}

// Equal compares false for NaN, so a NaN component always counts as a change.
bool SameComponents(const float* stored, const float* written, int count)
{
    // The comparison is exact, with no tolerance. Since 0.0 equals -0.0, swapping one for the
    // other does not count as a change.
    for (int i = 0; i < count; ++i)
        if (!(stored[i] == written[i]))
            return false;
    return true;
}

// A node index names one of the storage's slots.
[[maybe_unused]] bool IsHierarchySlot(const TransformHierarchy& h, int32_t node)
{
    // A value of -1, the end mark of the chains, is not a slot.
    return node >= 0 && static_cast<uint32_t>(node) < h.capacity;
}
} // namespace

// Adding or reordering fields ahead of localTRS shifts its offset and stops the build here.
static_assert(offsetof(TransformHierarchy, localTRS) == 64, "the fields a gathering reads fill the first 64 bytes of the header");

TransformHierarchy* TransformHierarchy::Create(uint32_t count, MemLabelId label)
{
    Assert(count > 0);
    TransformHierarchy* hierarchy = nullptr;
    ContiguousArraysAllocator allocator;
    // The pointer becomes valid in AllocateAndRelocate, so nothing may be read or written through
    // it while arrays are still being added.
    allocator.AddArray(&hierarchy, 1);
    // The arrays a change gathering and a change sync read come first, so that those of a
    // small storage lie together just after the header.
    AddNodeArray<uint64_t>(allocator, offsetof(TransformHierarchy, changed), count);
    AddNodeArray<Transform*>(allocator, offsetof(TransformHierarchy, transforms), count);
    AddNodeArray<int32_t>(allocator, offsetof(TransformHierarchy, next), count);
    AddNodeArray<int32_t>(allocator, offsetof(TransformHierarchy, deepChildCount), count);
    AddNodeArray<uint64_t>(allocator, offsetof(TransformHierarchy, interested), count);
    AddNodeArray<int32_t>(allocator, offsetof(TransformHierarchy, parentIndex), count);
    AddNodeArray<int32_t>(allocator, offsetof(TransformHierarchy, transformType), count);
    AddNodeArray<uint32_t>(allocator, offsetof(TransformHierarchy, hierarchyInterested), count);
    AddNodeArray<int32_t>(allocator, offsetof(TransformHierarchy, prev), count);
    AddNodeArray<TransformTRS>(allocator, offsetof(TransformHierarchy, localTRS), count, 16);
    // This array is reached through KeptComponents() and checked below against the allocator's
    // result, so it has to stay the last one added, right after localTRS.
    Nuvro::Component** keptComponents = nullptr;
    allocator.AddArray(&keptComponents, count);
    allocator.AllocateAndRelocate(label);

    hierarchy->fence = JobFence();
    hierarchy->capacity = count;
    AssertMsg(keptComponents == hierarchy->KeptComponents(), "the kept components lie just after the local poses");
    hierarchy->firstFree = 0;
    hierarchy->queueIndex = -1;
    hierarchy->changedUnion = 0;
    hierarchy->interestUnion = 0;
    hierarchy->localChangeMask = 0;
    hierarchy->positionMask = 0;
    hierarchy->rotationMask = 0;
    hierarchy->scaleMask = 0;
    hierarchy->label = label;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Chains all slots as free in slot order: a count of 3 gives next {1, 2, -1} and prev {-1,
        // 0, 1}, the last -1 being set after the loop. CopySubtreeCompact depends on this order.
        hierarchy->next[i] = static_cast<int32_t>(i) + 1;
        hierarchy->prev[i] = static_cast<int32_t>(i) - 1;
        hierarchy->parentIndex[i] = -1;
        hierarchy->deepChildCount[i] = 0;
        hierarchy->EmptyNode(static_cast<int32_t>(i));
        hierarchy->changed[i] = 0;
        hierarchy->interested[i] = 0;
        hierarchy->hierarchyInterested[i] = 0;
        hierarchy->transformType[i] = kNoScaleTransform;
        std::memset(&hierarchy->localTRS[i], 0, sizeof(TransformTRS));
    }
    hierarchy->next[count - 1] = -1;
    // The storage carries its own copy of the kind masks, which the pose writers read. Without a
    // dispatch they stay 0 and a write marks nothing.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->CopyKindMasks(*hierarchy);
    return hierarchy;
}

void TransformHierarchy::Destroy(TransformHierarchy* hierarchy)
{
    if (hierarchy == nullptr)
        return;
    // A job may still be using the arrays, so it has to finish before they are freed.
    hierarchy->fence.Sync();
    // The queue refers to this storage, so it must be taken out before its memory goes.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->DequeueHierarchy(*hierarchy);
    // The label lies inside the block being freed, so it is copied out first.
    MemLabelId label = hierarchy->label;
    FreeLabeled(hierarchy, label);
}

// Cuts the run first..last out of its chain and joins its neighbours: taking 1..2 out of 0, 1, 2,
// 3 leaves 0 linked to 3. Links inside the run stay intact so it can be linked elsewhere or freed
// as a whole. Parents and subtree counts are not touched.
void TransformHierarchy::UnlinkRange(TransformHierarchy& h, int32_t first, int32_t last)
{
    DebugAssert(IsHierarchySlot(h, first) && IsHierarchySlot(h, last));
    int32_t before = h.prev[first];
    int32_t after = h.next[last];
    if (before != -1)
        h.next[before] = after;
    if (after != -1)
        h.prev[after] = before;
    h.prev[first] = -1;
    h.next[last] = -1;
}

// Inserts an unlinked run directly behind `after`. To keep the chain in pre-order, `after` must be
// the node that the run's first node is to follow in a walk of the tree, either its parent or the
// last node of the preceding sibling's subtree.
void TransformHierarchy::LinkRangeAfter(TransformHierarchy& h, int32_t after, int32_t first, int32_t last)
{
    DebugAssert(IsHierarchySlot(h, after) && IsHierarchySlot(h, first) && IsHierarchySlot(h, last));
    // The range is unlinked: linked after itself it would close the chain into a cycle.
    DebugAssertMsg(after != first && after != last && h.prev[first] == -1, "a transform range linked while still in a chain");
    int32_t oldNext = h.next[after];
    h.next[last] = oldNext;
    if (oldNext != -1)
        h.prev[oldNext] = last;
    h.next[after] = first;
    h.prev[first] = after;
}

// Puts a whole run at the front of the free chain in constant time. The run must already be
// unlinked, because its outer links are overwritten here and tree neighbours would go on pointing
// at free slots. The nodes' other data is left as it is.
void TransformHierarchy::FreeRange(TransformHierarchy& h, int32_t first, int32_t last)
{
    DebugAssert(IsHierarchySlot(h, first) && IsHierarchySlot(h, last));
    h.next[last] = h.firstFree;
    if (h.firstFree != -1)
        h.prev[h.firstFree] = last;
    h.prev[first] = -1;
    h.firstFree = first;
}

// Adds delta to the node and to each of its ancestors. Hanging a subtree of 2 nodes under a node
// with count 3 raises that node to 5 and everything above it by 2; removal passes a negative
// delta. The walk goes by parentIndex, so those links must be valid when this is called.
void TransformHierarchy::AddToDeepChildCounts(TransformHierarchy& h, int32_t node, int32_t delta)
{
    for (int32_t k = node; k != -1; k = h.parentIndex[k])
    {
        DebugAssert(IsHierarchySlot(h, k));
        h.deepChildCount[k] += delta;
        // A node in the tree counts itself.
        DebugAssertMsg(h.deepChildCount[k] >= 1, "a transform's subtree count fell below one");
    }
}

// Stores a pose without comparing it or marking any change, unlike the WriteLocal functions. The
// unused fourth components are set to 0 so that they hold a defined value.
void TransformHierarchy::SetLocalTRS(TransformHierarchy& h, int32_t node, const float position[3], const float rotation[4], const float scale[3])
{
    DebugAssert(IsHierarchySlot(h, node));
    TransformTRS& trs = h.localTRS[node];
    for (int i = 0; i < 3; ++i)
    {
        trs.position[i] = position[i];
        trs.scale[i] = scale[i];
    }
    trs.position[3] = 0.0f;
    trs.scale[3] = 0.0f;
    for (int i = 0; i < 4; ++i)
        trs.rotation[i] = rotation[i];
    UpdateTransformType(h, node);
}

void TransformHierarchy::UpdateTransformType(TransformHierarchy& h, int32_t node)
{
    h.transformType[node] = ComputeTransformType(h.localTRS[node].scale);
}

int32_t TransformHierarchy::ComputeTransformType(const float scale[3])
{
    const float kEpsilon = 1e-4f;
    float x = scale[0], y = scale[1], z = scale[2];
    // True for an odd number of negative axes: (-1, 1, 1) and (-1, -1, -1) qualify, while (-1, -1,
    // 1) does not and is then classed as non-uniform.
    bool negative = std::signbit(x) ^ std::signbit(y) ^ std::signbit(z);
    bool nonUniform = std::fabs(x - y) > kEpsilon || std::fabs(y - z) > kEpsilon || std::fabs(z - x) > kEpsilon;
    if (negative)
        return kNonUniformScaleTransform | kOddNegativeScaleTransform;
    if (nonUniform)
        return kNonUniformScaleTransform;
    // By now the axes are within the tolerance of each other, so (2, 2, 2) is uniform. One axis
    // within the tolerance of 1 is enough for the scale to count as none.
    bool notOne = std::fabs(x - 1.0f) > kEpsilon && std::fabs(y - 1.0f) > kEpsilon && std::fabs(z - 1.0f) > kEpsilon;
    return notOne ? kUniformScaleTransform : kNoScaleTransform;
}

// Combines the node's type with those of all its ancestors. Two odd negative scales on the way up
// cancel, as a mirror of a mirror is not mirrored.
int32_t TransformHierarchy::GetAccumulatedTransformType(const TransformHierarchy& h, int32_t node)
{
    int32_t bits = h.transformType[node];
    for (int32_t k = h.parentIndex[node]; k != -1; k = h.parentIndex[k])
    {
        int32_t b = h.transformType[k];
        // Uniform and non-uniform accumulate; the negative bit is the parity of the chain.
        bits = ((bits | b) & ~kOddNegativeScaleTransform) | ((bits ^ b) & kOddNegativeScaleTransform);
    }
    // Non-uniform outranks uniform, so a uniform node under a non-uniform parent reports just the
    // non-uniform bit.
    if (bits & kNonUniformScaleTransform)
        bits &= ~kUniformScaleTransform;
    return bits;
}

void TransformHierarchy::SetChangedBits(TransformHierarchy& h, int32_t node, uint64_t bits, bool on)
{
    if (on)
    {
        h.changed[node] |= bits;
        h.changedUnion |= bits;
    }
    else
    {
        // The union keeps the bits, since other nodes may still have them. It can therefore hold
        // more than the nodes do, and a set bit there does not prove a pending change.
        h.changed[node] &= ~bits;
    }
}

void TransformHierarchy::MarkChanged(TransformHierarchy& h, int32_t node, uint64_t selfMask, uint64_t childMask)
{
    // Locals for the arrays: the stores into `changed` would otherwise make the
    // compiler reload every array pointer from the storage at each node.
    uint64_t* const changed = h.changed;
    const uint64_t* const interested = h.interested;
    const int32_t* const next = h.next;
    DebugAssert(IsHierarchySlot(h, node));
    uint64_t bits = interested[node] & selfMask;
    changed[node] |= bits;
    uint64_t unionBits = bits;
    intptr_t d = node;
    // The count includes the node itself, which was handled above with selfMask. A leaf gives 0
    // and skips the loop.
    int32_t remaining = h.deepChildCount[node] - 1;
    for (; remaining > 0 && StepAlongChain(next, d); --remaining)
    {
        bits = interested[d] & childMask;
        changed[d] |= bits;
        unionBits |= bits;
    }
    // The union is gathered in a local and stored once, after the last node.
    h.changedUnion |= unionBits;
    // A chain shorter than the subtree's count is a broken storage; the walk stops at
    // its end instead of reading before the arrays.
    AssertMsg(remaining <= 0, "Transform subtree count exceeds its chain of nodes");
}

bool TransformHierarchy::WriteLocalPosition(TransformHierarchy& h, int32_t node, const float position[3])
{
    DebugAssert(IsHierarchySlot(h, node));
    float* stored = h.localTRS[node].position;
    if (SameComponents(stored, position, 3))
        return false;
    std::memcpy(stored, position, 3 * sizeof(float));
    // Moving a node shifts its descendants in the world but does not turn or scale them, so they
    // get the position mask alone. Systems watching local changes are marked on the written node
    // only.
    MarkChanged(h, node, h.localChangeMask | h.positionMask, h.positionMask);
    return true;
}

bool TransformHierarchy::WriteLocalRotation(TransformHierarchy& h, int32_t node, const float rotation[4])
{
    DebugAssert(IsHierarchySlot(h, node));
    float* stored = h.localTRS[node].rotation;
    if (SameComponents(stored, rotation, 4))
        return false;
    std::memcpy(stored, rotation, 4 * sizeof(float));
    // Descendants swing around the turned node, so both their positions and their rotations
    // change, while the node itself stays in place.
    MarkChanged(h, node, h.localChangeMask | h.rotationMask, h.positionMask | h.rotationMask);
    return true;
}

bool TransformHierarchy::WriteLocalScale(TransformHierarchy& h, int32_t node, const float scale[3])
{
    DebugAssert(IsHierarchySlot(h, node));
    float* stored = h.localTRS[node].scale;
    if (SameComponents(stored, scale, 3))
        return false;
    std::memcpy(stored, scale, 3 * sizeof(float));
    // The cached type depends on the scale and has to be refreshed with each scale write.
    UpdateTransformType(h, node);
    MarkChanged(h, node, h.localChangeMask | h.scaleMask, h.positionMask | h.rotationMask | h.scaleMask);
    return true;
}

namespace
{
// Copies one node's data into another slot, leaving out parentIndex and the chain links, since
// slot numbers differ between storages. The caller has to set the parents. The subtree count
// carries over unchanged because whole subtrees are copied.
void CopyNode(const TransformHierarchy& source, int32_t from, TransformHierarchy& destination, int32_t to,
              uint64_t keepChangeInterest, uint64_t extraChanged, uint32_t keepHierarchyInterest, bool filter)
{
    destination.localTRS[to] = source.localTRS[from];
    destination.transformType[to] = source.transformType[from];
    destination.deepChildCount[to] = source.deepChildCount[from];
    destination.transforms[to] = source.transforms[from];
    destination.KeptComponents()[to] = source.KeptComponents()[from];
    uint64_t interested = source.interested[from];
    uint32_t hierarchyInterested = source.hierarchyInterested[from];
    if (filter)
    {
        interested &= keepChangeInterest;
        hierarchyInterested &= keepHierarchyInterest;
    }
    // Masked by the interests that remain, so a system filtered out above gets neither old changes
    // nor extraChanged.
    uint64_t changed = interested & (extraChanged | source.changed[from]);
    destination.interested[to] = interested;
    destination.changed[to] = changed;
    destination.hierarchyInterested[to] = hierarchyInterested;
    destination.changedUnion |= changed;
    destination.interestUnion |= interested;
}
} // namespace

// Copies a subtree into the first free slots of the destination by walking the source's chain and
// the free chain side by side. The slots already follow one another on the free chain, so those
// links become the pre-order chain of the copy. The returned run is unattached, and the caller
// links it in.
TransformHierarchy::SlotRange TransformHierarchy::CopySubtreeInto(const TransformHierarchy& source, int32_t sourceNode, TransformHierarchy& destination,
                                                                  uint64_t keepChangeInterest, uint64_t extraChanged, uint32_t keepHierarchyInterest, bool filter)
{
    DebugAssert(IsHierarchySlot(source, sourceNode));
    int32_t count = source.deepChildCount[sourceNode];
    int32_t first = destination.firstFree;
    int32_t slot = first;
    int32_t last = -1;
    int32_t from = sourceNode;
    for (int32_t i = 0; i < count; ++i)
    {
        // Callers ensure the capacity first; running out here would corrupt the tree.
        AssertMsg(slot != -1, "Transform hierarchy has too few free slots for the copied subtree");
        if (slot == -1)
            return SlotRange{first, last};
        CopyNode(source, from, destination, slot, keepChangeInterest, extraChanged, keepHierarchyInterest, filter);
        last = slot;
        slot = destination.next[slot];
        from = source.next[from];
    }
    // Splits the used slots off the free chain, whose new head gets no predecessor. A subtree
    // contains at least its own root, so `last` names a slot here.
    destination.firstFree = destination.next[last];
    if (destination.firstFree != -1)
        destination.prev[destination.firstFree] = -1;
    destination.next[last] = -1;
    destination.prev[first] = -1;
    return SlotRange{first, last};
}

// Variant for a destination with all slots free and chained in slot order, as Create leaves it:
// the i-th node of the pre-order walk lands in slot i. A source subtree with the chain 4, 5 ends
// up in slots 0 and 1.
TransformHierarchy::SlotRange TransformHierarchy::CopySubtreeCompact(const TransformHierarchy& source, int32_t sourceNode, TransformHierarchy& destination,
                                                                     uint64_t keepChangeInterest, uint64_t extraChanged, uint32_t keepHierarchyInterest, bool filter)
{
    int32_t count = source.deepChildCount[sourceNode];
    Assert(destination.firstFree == 0 && static_cast<uint32_t>(count) <= destination.capacity);
    int32_t from = sourceNode;
    for (int32_t i = 0; i < count; ++i)
    {
        CopyNode(source, from, destination, i, keepChangeInterest, extraChanged, keepHierarchyInterest, filter);
        from = source.next[from];
    }
    // With 5 nodes in 6 slots the free chain now starts at 5. When the subtree fills the storage,
    // next of the last slot is -1 and the free chain becomes empty.
    destination.firstFree = destination.next[count - 1];
    if (destination.firstFree != -1)
        destination.prev[destination.firstFree] = -1;
    destination.next[count - 1] = -1;
    return SlotRange{0, count - 1};
}
