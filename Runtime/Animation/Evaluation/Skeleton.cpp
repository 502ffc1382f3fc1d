/*
 * Builds, copies and frees skeletons, poses and masks, and converts poses between parent-relative
 * and global space. Creation takes a record and then its arrays from the caller's allocator, and
 * the matching destroy function must be given that same allocator. Whole-pose conversion runs once
 * through the nodes in index order, which works because parents precede their children. The chain
 * functions instead touch the path from a node up to a stopping ancestor, and trust that the
 * global transform above that path is already valid.
 */
#include "Runtime/Animation/Evaluation/Skeleton.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kolvex
{
namespace
{
// The field is cleared first, so a failed allocation leaves a null that DestroySkeleton can skip.
// A zero count succeeds with a null field, and the size is computed in size_t so that a large
// 32-bit count is widened before the multiplication.
template<typename T>
bool AllocateElements(OffsetPtr<T>& field, uint32_t count, memory::RuntimeBaseAllocator& allocator, size_t alignment)
{
    field.Set(nullptr);
    if (count == 0)
        return true;
    void* memory = allocator.Allocate(size_t(count) * sizeof(T), alignment);
    if (memory == nullptr)
        return false;
    std::memset(memory, 0, size_t(count) * sizeof(T));
    field.Set(static_cast<T*>(memory));
    return true;
}

bool HasParent(const Skeleton& skeleton, int32_t node)
{
    return skeleton.m_Node[node].m_ParentId >= 0;
}
} // namespace

// The nodes come back unlinked and their identifiers zero; the caller fills in both. Should an
// array fail to allocate, whatever was obtained is released and null is returned.
Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::RuntimeBaseAllocator& allocator)
{
    Skeleton* skeleton = NewRecord<Skeleton>(allocator);
    if (skeleton == nullptr)
        return nullptr;
    skeleton->m_Count = nodeCount;
    if (!AllocateElements(skeleton->m_Node, nodeCount, allocator, 4) || !AllocateElements(skeleton->m_ID, nodeCount, allocator, 4)
        || !AllocateCountedArray(skeleton->m_AxesArray, axesCount, allocator, 16))
    {
        DestroySkeleton(skeleton, allocator);
        return nullptr;
    }
    // All bits set reads as -1 in both fields of a node: no parent and no joint frame.
    if (nodeCount != 0)
        std::memset(static_cast<void*>(skeleton->m_Node.Get()), 0xFF, size_t(nodeCount) * sizeof(Node));
    // Raw array memory does not run the member initializers, so the defaults, such as identity
    // quaternions and type 3, are assigned here.
    for (Axes& axes : skeleton->m_AxesArray)
        axes = Axes{};
    return skeleton;
}

// Frees the arrays before the record, because the record holds the pointers to them. This suits a
// skeleton whose arrays are separate allocations, as CreateSkeleton makes them.
void DestroySkeleton(Skeleton* skeleton, memory::RuntimeBaseAllocator& allocator)
{
    if (skeleton == nullptr)
        return;
    memory::DeallocateIfNotNull(allocator, skeleton->m_Node.Get());
    memory::DeallocateIfNotNull(allocator, skeleton->m_ID.Get());
    DeallocateCountedArray(skeleton->m_AxesArray, allocator);
    allocator.Deallocate(skeleton);
}

// One transform per skeleton node, each set to its default value. The pose keeps no link to the
// skeleton, so its size does not follow later changes.
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::RuntimeBaseAllocator& allocator)
{
    SkeletonPose* pose = NewRecord<SkeletonPose>(allocator);
    if (pose == nullptr)
        return nullptr;
    if (!AllocateCountedArray(pose->m_X, skeleton.m_Count, allocator, 16))
    {
        allocator.Deallocate(pose);
        return nullptr;
    }
    for (xform& x : pose->m_X)
        x = xform{};
    return pose;
}

void DestroySkeletonPose(SkeletonPose* pose, memory::RuntimeBaseAllocator& allocator)
{
    if (pose == nullptr)
        return;
    DeallocateCountedArray(pose->m_X, allocator);
    allocator.Deallocate(pose);
}

SkeletonMatrixPose* CreateSkeletonMatrixPose(const Skeleton& skeleton, memory::RuntimeBaseAllocator& allocator)
{
    SkeletonMatrixPose* pose = NewRecord<SkeletonMatrixPose>(allocator);
    if (pose == nullptr)
        return nullptr;
    if (!AllocateCountedArray(pose->m_X, skeleton.m_Count, allocator, 16))
    {
        allocator.Deallocate(pose);
        return nullptr;
    }
    // The identity. The translation column has w = 0, and the composition code adds the parent's
    // translation explicitly instead of relying on a 1 there.
    for (AffineX& m : pose->m_X)
        m = AffineX{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}}};
    return pose;
}

void DestroySkeletonMatrixPose(SkeletonMatrixPose* pose, memory::RuntimeBaseAllocator& allocator)
{
    if (pose == nullptr)
        return;
    DeallocateCountedArray(pose->m_X, allocator);
    allocator.Deallocate(pose);
}

SkeletonMask* CloneSkeletonMask(uint32_t count, const SkeletonMaskElement* elements, memory::RuntimeBaseAllocator& allocator)
{
    SkeletonMask* mask = NewRecord<SkeletonMask>(allocator);
    if (mask == nullptr)
        return nullptr;
    if (!AllocateCountedArray(mask->m_Data, count, allocator, 4))
    {
        allocator.Deallocate(mask);
        return nullptr;
    }
    // The guard lets an empty mask be cloned from a null pointer, which memcpy does not permit
    // even for zero bytes.
    if (count != 0)
        std::memcpy(mask->m_Data.begin(), elements, size_t(count) * sizeof(SkeletonMaskElement));
    return mask;
}

void DestroySkeletonMask(SkeletonMask* mask, memory::RuntimeBaseAllocator& allocator)
{
    if (mask == nullptr)
        return;
    DeallocateCountedArray(mask->m_Data, allocator);
    allocator.Deallocate(mask);
}

// Copies element by element into the arrays the destination already has; nothing is allocated. The
// counts are overwritten, so a larger destination reports the source's size afterwards.
void CopySkeleton(const Skeleton& source, Skeleton& destination)
{
    destination.m_Count = source.m_Count;
    for (uint32_t i = 0; i < source.m_Count; ++i)
    {
        destination.m_Node[i] = source.m_Node[i];
        destination.m_ID[i] = source.m_ID[i];
    }
    destination.m_AxesArray.m_Count = source.m_AxesArray.m_Count;
    for (uint32_t i = 0; i < source.m_AxesArray.m_Count; ++i)
        destination.m_AxesArray[i] = source.m_AxesArray[i];
}

// Copies the nodes both poses have; further destination nodes keep their values.
void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination)
{
    const uint32_t count = std::min(source.m_X.m_Count, destination.m_X.m_Count);
    for (uint32_t i = 0; i < count; ++i)
        destination.m_X[i] = source.m_X[i];
}

// The map is indexed by source node and must cover the smaller of count and the source size. If
// two entries name one target, the later source node wins.
void CopySkeletonPoseMapped(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* map)
{
    count = std::min(count, source.m_X.m_Count);
    for (uint32_t i = 0; i < count; ++i)
        if (map[i] >= 0 && uint32_t(map[i]) < destination.m_X.m_Count)
            destination.m_X[map[i]] = source.m_X[i];
}

// A linear search that returns the lowest matching index, or -1 when the identifier is absent.
int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t identifier)
{
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        if (skeleton.m_ID[i] == identifier)
            return int32_t(i);
    return -1;
}

// Writes from.m_Count entries, each the index in `to` of the node with the same identifier or -1.
// Every entry costs a full search, so the work grows with the product of both sizes.
void BuildSkeletonIndexArray(int32_t* out, const Skeleton& from, const Skeleton& to)
{
    for (uint32_t i = 0; i < from.m_Count; ++i)
        out[i] = FindSkeletonNode(to, from.m_ID[i]);
}

// Inverts a map made by BuildSkeletonIndexArray and writes target.m_Count entries. Filling with -1
// first marks targets that nothing maps to; of several nodes mapped to one target, the highest
// index remains.
void BuildReverseIndexArray(int32_t* out, const int32_t* map, const Skeleton& mapped, const Skeleton& target)
{
    std::fill(out, out + target.m_Count, -1);
    for (uint32_t i = 0; i < mapped.m_Count; ++i)
        if (map[i] >= 0 && uint32_t(map[i]) < target.m_Count)
            out[map[i]] = int32_t(i);
}

// Parents must precede children, since each step reads a global transform finished earlier in the
// same loop. Node 0 is taken as the root whatever its parent index, and every later node needs a
// valid parent because the index is not checked.
void SkeletonPoseLocalToGlobal(const Skeleton& skeleton, const xform* local, xform* global)
{
    if (skeleton.m_Count == 0)
        return;
    global[0] = local[0];
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
        global[i] = XformMul(global[skeleton.m_Node[i].m_ParentId], local[i]);
}

void SkeletonMatrixPoseLocalToGlobal(const Skeleton& skeleton, const AffineX* local, AffineX* global)
{
    if (skeleton.m_Count == 0)
        return;
    global[0] = local[0];
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
    {
        const AffineX& p = global[skeleton.m_Node[i].m_ParentId];
        const AffineX& m = local[i];
        // Built in a temporary because the loop reads all of p and m until the end, and m would be
        // overwritten halfway if `local` and `global` were the same array.
        AffineX result;
        for (int k = 0; k < 3; ++k)
            result.m_Col[k] = p.m_Col[0] * m.m_Col[k].x + p.m_Col[1] * m.m_Col[k].y + p.m_Col[2] * m.m_Col[k].z;
        // A point, unlike the three direction columns, also picks up the parent's translation.
        result.m_Col[3] = p.m_Col[3] + p.m_Col[0] * m.m_Col[3].x + p.m_Col[1] * m.m_Col[3].y + p.m_Col[2] * m.m_Col[3].z;
        global[i] = result;
    }
}

// Converts the nodes both poses have; the quaternions must be of unit length for the columns to be
// a pure rotation times scale.
void SkeletonPoseToMatrices(const SkeletonPose& pose, SkeletonMatrixPose& matrices)
{
    const uint32_t count = std::min(pose.m_X.m_Count, matrices.m_X.m_Count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const xform& x = pose.m_X[i];
        const float qx = x.q.x, qy = x.q.y, qz = x.q.z, qw = x.q.w;
        AffineX& m = matrices.m_X[i];
        // Scaling whole columns applies the scale before the rotation. A 90 degree turn about z
        // with x scale 2 gives the first column {0, 2, 0}.
        m.m_Col[0] = float4{1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy + qw * qz), 2 * (qx * qz - qw * qy), 0} * x.s.x;
        m.m_Col[1] = float4{2 * (qx * qy - qw * qz), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz + qw * qx), 0} * x.s.y;
        m.m_Col[2] = float4{2 * (qx * qz + qw * qy), 2 * (qy * qz - qw * qx), 1 - 2 * (qx * qx + qy * qy), 0} * x.s.z;
        m.m_Col[3] = x.t;
    }
}

namespace
{
// The nodes from `node` up to `stop` or to the root, whichever comes first, child first;
// zero when the chain is deeper than `capacity`.
int32_t CollectChain(const Skeleton& skeleton, int32_t node, int32_t stop, int32_t* chain, int32_t capacity)
{
    int32_t count = 0;
    for (;;)
    {
        // Tested before storing, so a chain of exactly `capacity` nodes still fits. A valid chain
        // has at least one node, which leaves zero free to signal failure.
        if (count == capacity)
            return 0;
        chain[count++] = node;
        if (!HasParent(skeleton, node) || node == stop)
            return count;
        node = skeleton.m_Node[node].m_ParentId;
    }
}

constexpr int32_t kChainCapacity = 128;

// Fallback for chains that do not fit the fixed buffer. It climbs first and multiplies on the way
// back, so each parent's global is ready when its child reads it; at `stop` the parent's stored
// global is used as it is.
void ComputeGlobalChainRecursive(const Skeleton& skeleton, const xform* local, xform* global, int32_t node, int32_t stop)
{
    if (!HasParent(skeleton, node))
    {
        global[node] = local[node];
        return;
    }
    const int32_t parent = skeleton.m_Node[node].m_ParentId;
    if (node != stop)
        ComputeGlobalChainRecursive(skeleton, local, global, parent, stop);
    global[node] = XformMul(global[parent], local[node]);
}

// The same climb for rotations alone; positions and scales in `global` are left untouched.
void ComputeGlobalRotationChainRecursive(const Skeleton& skeleton, const xform* local, xform* global, int32_t node, int32_t stop)
{
    if (!HasParent(skeleton, node))
    {
        global[node].q = local[node].q;
        return;
    }
    const int32_t parent = skeleton.m_Node[node].m_ParentId;
    if (node != stop)
        ComputeGlobalRotationChainRecursive(skeleton, local, global, parent, stop);
    global[node].q = QuatNormalize(QuatMultiply(global[parent].q, local[node].q));
}
} // namespace

// Top down along the chain with the running global kept in registers, so that no step waits
// for the one before it to reach memory. `local` and `global` may be the same pose.
void ComputeGlobalChain(const Skeleton& skeleton, const xform* local, xform* global, int32_t node, int32_t stop)
{
    int32_t chain[kChainCapacity];
    const int32_t count = CollectChain(skeleton, node, stop, chain, kChainCapacity);
    if (count == 0)
    {
        ComputeGlobalChainRecursive(skeleton, local, global, node, stop);
        return;
    }
    const int32_t top = chain[count - 1];
    // The chain is stored child first, so its last entry is the topmost node. For nodes 0, 1, 2 in
    // a line, node 2 with stop 1 gives {2, 1}: the top is 1, and global[0] must already be
    // correct.
    xform running = HasParent(skeleton, top) ? XformMul(global[skeleton.m_Node[top].m_ParentId], local[top]) : local[top];
    global[top] = running;
    for (int32_t i = count - 2; i >= 0; --i)
    {
        running = XformMul(running, local[chain[i]]);
        global[chain[i]] = running;
    }
}

// Works from the child upwards. Each node is written after its last use as a global, so `local`
// and `global` may be the same pose.
void ComputeLocalChain(const Skeleton& skeleton, const xform* global, xform* local, int32_t node, int32_t stop)
{
    for (;;)
    {
        if (!HasParent(skeleton, node))
        {
            local[node] = global[node];
            return;
        }
        const int32_t parent = skeleton.m_Node[node].m_ParentId;
        local[node] = XformInvMul(global[parent], global[node]);
        if (node == stop)
            return;
        node = parent;
    }
}

// Rotation-only counterpart of ComputeGlobalChain. Ancestor scale, including mirroring, is
// ignored; ComputeGlobalRotationSigned takes its sign into account.
void ComputeGlobalRotationChain(const Skeleton& skeleton, const xform* local, xform* global, int32_t node, int32_t stop)
{
    int32_t chain[kChainCapacity];
    const int32_t count = CollectChain(skeleton, node, stop, chain, kChainCapacity);
    if (count == 0)
    {
        ComputeGlobalRotationChainRecursive(skeleton, local, global, node, stop);
        return;
    }
    const int32_t top = chain[count - 1];
    float4 running = HasParent(skeleton, top) ? QuatNormalize(QuatMultiply(global[skeleton.m_Node[top].m_ParentId].q, local[top].q)) : local[top].q;
    global[top].q = running;
    for (int32_t i = count - 2; i >= 0; --i)
    {
        // Normalizing at each link keeps rounding error from building up along a long chain.
        running = QuatNormalize(QuatMultiply(running, local[chain[i]].q));
        global[chain[i]].q = running;
    }
}

void ComputeLocalRotationChain(const Skeleton& skeleton, const xform* global, xform* local, int32_t node, int32_t stop)
{
    for (;;)
    {
        if (!HasParent(skeleton, node))
        {
            local[node].q = global[node].q;
            return;
        }
        const int32_t parent = skeleton.m_Node[node].m_ParentId;
        // The conjugate is the inverse only for a unit quaternion, so the parent's global rotation
        // must be normalized.
        local[node].q = QuatNormalize(QuatMultiply(QuatConjugate(global[parent].q), global[node].q));
        if (node == stop)
            return;
        node = parent;
    }
}

// Climbs from the node to the root, putting each ancestor's rotation in front of the one gathered
// so far. Only the signs of ancestor scales matter: the node's own scale is not read, and a scale
// of zero counts as positive.
float4 ComputeGlobalRotationSigned(const Skeleton& skeleton, const xform* local, int32_t node)
{
    float4 rotation = local[node].q;
    for (int32_t parent = skeleton.m_Node[node].m_ParentId; parent >= 0; parent = skeleton.m_Node[parent].m_ParentId)
    {
        const float4 s = local[parent].s;
        const float sx = s.x < 0 ? -1.0f : 1.0f, sy = s.y < 0 ? -1.0f : 1.0f, sz = s.z < 0 ? -1.0f : 1.0f;
        // Mirroring an axis reverses turns about the other two, so each component flips when the
        // signs of the two other axes differ. A scale of {-1, 1, 1} negates y and z and keeps x.
        if (sy * sz < 0)
            rotation.x = -rotation.x;
        if (sx * sz < 0)
            rotation.y = -rotation.y;
        if (sx * sy < 0)
            rotation.z = -rotation.z;
        rotation = QuatMultiply(local[parent].q, rotation);
    }
    return rotation;
}

const EulerSigns& GetEulerSigns(int rotationOrder)
{
    static const EulerSigns kSigns[6] = {
        {{1, 1, 1, 1}, {-1, 1, -1, 1}},
        {{1, 1, 1, 1}, {1, 1, -1, -1}},
        {{1, -1, 1, 1}, {-1, 1, 1, 1}},
        {{1, 1, 1, 1}, {-1, 1, 1, -1}},
        {{1, -1, 1, 1}, {1, 1, -1, 1}},
        {{1, -1, 1, 1}, {1, 1, 1, -1}},
    };
    // The unsigned cast turns a negative order into a large number, so one comparison rejects both
    // ends; such orders get the first entry.
    return kSigns[unsigned(rotationOrder) < 6u ? rotationOrder : 0];
}
} // namespace kolvex
