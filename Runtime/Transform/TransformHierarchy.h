#pragma once
// The node storage of one transform tree: a header followed by flat per-node arrays in
// one block. Slot 0 is the root. `next`/`prev` chain the used slots in depth-first
// pre-order and, separately, the free slots (headed by firstFree). The subtree of node
// k is k and the next deepChildCount[k] - 1 nodes along `next`.

#include <cstdint>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Memory/MemoryLabels.h"

class Transform;
namespace Nuvro
{
class Component;
}

// Three 16-byte vectors; the fourth component of position and scale is ignored.
struct TransformTRS
{
    alignas(16) float position[4];
    alignas(16) float rotation[4];  // quaternion x, y, z, w
    alignas(16) float scale[4];
};

// Classification of a node's own local scale; a node holds 0, 1, 2 or 6.
struct TransformHierarchy;

// How change systems and jobs address one transform: its storage and slot.
struct TransformAccess
{
    TransformHierarchy* hierarchy;
    uint32_t index;

    bool operator==(const TransformAccess& other) const = default;
};

struct TransformHierarchy
{
    // The first 64 bytes hold what queueing the storage and gathering its changes read: a
    // gathering walks every queued storage twice (to count, then to collect), and a storage
    // of a few nodes then touches those bytes and the start of its node arrays, whose first
    // ones (changed, next, deepChildCount) are the ones it reads, and a change sync reads
    // besides (transforms).
    JobFence fence;
    uint64_t changedUnion;
    uint64_t interestUnion;
    uint64_t* changed;
    int32_t* next;
    int32_t* deepChildCount;
    int32_t queueIndex;
    uint32_t capacity;
    // What pose reads and writes use besides.
    TransformTRS* localTRS;
    int32_t* parentIndex;
    Transform** transforms;
    uint64_t* interested;
    uint64_t localChangeMask;
    uint64_t positionMask;
    uint64_t rotationMask;
    uint64_t scaleMask;
    uint32_t* hierarchyInterested;
    int32_t* transformType;
    int32_t* prev;
    int32_t firstFree;
    MemLabelId label;

    // Per node, the component a change system serves there when the system keeps it here
    // for its sync (see TransformChangeDispatch::SetKeptComponent); null otherwise. It moves
    // with the node into another storage and is null in a new or freed slot. The array ends
    // the block, just after the local poses a sync reads with it, and has no header field of
    // its own: the arrays and header fields a pose write reads stay where they were.
    Nuvro::Component** KeptComponents() const { return reinterpret_cast<Nuvro::Component**>(localTRS + capacity); }
    // Leaves `node`'s slot without its transform and without the component kept there, so
    // that neither is reached through the slot again.
    void EmptyNode(int32_t node)
    {
        transforms[node] = nullptr;
        KeptComponents()[node] = nullptr;
    }

    // Returned by the subtree copies: the first and last destination slot.
    struct SlotRange
    {
        int32_t first;
        int32_t last;
    };

    static TransformHierarchy* Create(uint32_t count, MemLabelId label);
    static void Destroy(TransformHierarchy* hierarchy);

    static void UnlinkRange(TransformHierarchy& hierarchy, int32_t first, int32_t last);
    static void LinkRangeAfter(TransformHierarchy& hierarchy, int32_t after, int32_t first, int32_t last);
    static void FreeRange(TransformHierarchy& hierarchy, int32_t first, int32_t last);
    static void AddToDeepChildCounts(TransformHierarchy& hierarchy, int32_t node, int32_t delta);

    static void SetLocalTRS(TransformHierarchy& hierarchy, int32_t node, const float position[3], const float rotation[4], const float scale[3]);
    static void UpdateTransformType(TransformHierarchy& hierarchy, int32_t node);
    static int32_t ComputeTransformType(const float scale[3]);
    static int32_t GetAccumulatedTransformType(const TransformHierarchy& hierarchy, int32_t node);

    // Moves `slot` to the next one along `next`; false at the chain's end. For walks
    // that visit many nodes: a chain mostly runs in slot order, and when the link names
    // the next slot, the new slot is computed from the old one rather than taken from
    // the load, so that the walk's next loads need not wait for this link. The empty asm
    // keeps the compiler from using the loaded value, which it knows to be equal.
    static bool StepAlongChain(const int32_t* next, intptr_t& slot)
    {
        const intptr_t following = next[slot];
        if (following == slot + 1) [[likely]]
        {
            ++slot;
            __asm__("" : "+r"(slot));
            return true;
        }
        slot = following;
        return following != -1;
    }

    // The hierarchy-change interests of the node and of every node of its subtree, ORed.
    static uint32_t GatherSubtreeInterest(const TransformHierarchy& hierarchy, int32_t node)
    {
        uint32_t interest = hierarchy.hierarchyInterested[node];
        const int32_t count = hierarchy.deepChildCount[node];
        for (int32_t k = hierarchy.next[node], i = 1; i < count; ++i, k = hierarchy.next[k])
            interest |= hierarchy.hierarchyInterested[k];
        return interest;
    }

    static void SetChangedBits(TransformHierarchy& hierarchy, int32_t node, uint64_t bits, bool on);
    // Flags the node with selfMask and its descendants with childMask, restricted to
    // the systems interested in each node. Does not queue the storage.
    static void MarkChanged(TransformHierarchy& hierarchy, int32_t node, uint64_t selfMask, uint64_t childMask);

    // Writes of the local pose: compare with the stored value, store, reclassify the
    // scale and flag the node and its subtree. Return true when something changed;
    // the caller queues the storage. A NaN component always counts as changed.
    static bool WriteLocalPosition(TransformHierarchy& hierarchy, int32_t node, const float position[3]);
    static bool WriteLocalRotation(TransformHierarchy& hierarchy, int32_t node, const float rotation[4]);
    static bool WriteLocalScale(TransformHierarchy& hierarchy, int32_t node, const float scale[3]);

    // Copies the subtree of sourceNode into slots taken from the destination's free
    // list. With `filter`, only the interests in keepChangeInterest and
    // keepHierarchyInterest survive. parentIndex is left for the caller to relink.
    static SlotRange CopySubtreeInto(const TransformHierarchy& source, int32_t sourceNode, TransformHierarchy& destination,
                                     uint64_t keepChangeInterest, uint64_t extraChanged, uint32_t keepHierarchyInterest, bool filter);
    // The same into slots 0..n-1 of a destination whose free list still starts at 0.
    static SlotRange CopySubtreeCompact(const TransformHierarchy& source, int32_t sourceNode, TransformHierarchy& destination,
                                        uint64_t keepChangeInterest, uint64_t extraChanged, uint32_t keepHierarchyInterest, bool filter);
};
