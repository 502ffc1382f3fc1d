// The root motion of an avatar without a human: the root-motion skeleton is the chain from
// the avatar's root (node 0) down to the root-motion bone (its last node). The bone's
// transform is read from the evaluated values, the chain above it is replaced by the step's
// motion and the default pose, and the bone is given the local transform that keeps its
// global transform under that new chain; the chain then goes back into the values.

#include "Runtime/Animation/Evaluation/AvatarEvaluation.h"

namespace kolvex
{
namespace
{
int32_t BoundIndex(const SkeletonNodeValueIndices& bindings, int32_t avatarNode, int kind, uint32_t count)
{
    if (bindings.m_Indices == nullptr || avatarNode < 0 || uint32_t(avatarNode) >= bindings.m_NodeCount)
        return -1;
    const int32_t index = bindings.m_Indices[3 * avatarNode + kind];
    return index >= 0 && uint32_t(index) < count ? index : -1;
}

// The avatar node of a root-motion skeleton node, -1 where it has none.
int32_t AvatarNodeOf(const AvatarConstant& avatar, int32_t node)
{
    const CountedArray<int32_t>& map = avatar.m_RootMotionSkeletonIndexArray;
    return node >= 0 && uint32_t(node) < map.m_Count ? map[node] : -1;
}

xform ReadNodeValues(const SkeletonNodeValueIndices& bindings, int32_t avatarNode, const ValueArray& values, const xform& fallback)
{
    xform x = fallback;
    const int32_t position = BoundIndex(bindings, avatarNode, kValuePosition, values.counts.count[kValuePosition]);
    const int32_t rotation = BoundIndex(bindings, avatarNode, kValueRotation, values.counts.count[kValueRotation]);
    const int32_t scale = BoundIndex(bindings, avatarNode, kValueScale, values.counts.count[kValueScale]);
    if (position >= 0)
        x.t = values.positions[position];
    if (rotation >= 0)
        x.q = values.rotations[rotation];
    if (scale >= 0)
        x.s = values.scales[scale];
    return x;
}

void WriteNodeValues(const SkeletonNodeValueIndices& bindings, int32_t avatarNode, const xform& x, ValueArray& values)
{
    const int32_t position = BoundIndex(bindings, avatarNode, kValuePosition, values.counts.count[kValuePosition]);
    const int32_t rotation = BoundIndex(bindings, avatarNode, kValueRotation, values.counts.count[kValueRotation]);
    const int32_t scale = BoundIndex(bindings, avatarNode, kValueScale, values.counts.count[kValueScale]);
    if (position >= 0)
        values.positions[position] = x.t;
    if (rotation >= 0)
        values.rotations[rotation] = x.q;
    if (scale >= 0)
        values.scales[scale] = x.s;
}

const xform* PoseNode(const SkeletonPose* pose, int32_t node)
{
    return pose != nullptr && node >= 0 && uint32_t(node) < pose->m_X.m_Count ? &pose->m_X[node] : nullptr;
}
} // namespace

void WriteSkeletonPoseValues(const SkeletonNodeValueIndices& bindings, const SkeletonPose& pose, ValueArray& values)
{
    for (uint32_t node = 0; node < pose.m_X.m_Count; ++node)
        WriteNodeValues(bindings, int32_t(node), pose.m_X[node], values);
}

void EvaluateGenericRootMotion(const AvatarConstant& avatar, const SkeletonNodeValueIndices& bindings, const xform& motionX, ValueArray& values,
                               SkeletonPose& rootMotionPose, SkeletonPose& globalPose)
{
    const Skeleton* skeleton = avatar.m_RootMotionSkeleton.Get();
    if (skeleton == nullptr || skeleton->m_Count < 2 || rootMotionPose.m_X.m_Count < skeleton->m_Count || globalPose.m_X.m_Count < skeleton->m_Count)
        return;
    const int32_t bone = int32_t(skeleton->m_Count) - 1;
    xform* local = rootMotionPose.m_X.begin();
    xform* global = globalPose.m_X.begin();

    // The chain from the bone up to node 0 (not included); a chain deeper than any
    // root-motion skeleton is built with leaves the values as they are.
    constexpr int32_t kMaxChain = 64;
    int32_t chain[kMaxChain];
    int32_t length = 0;
    for (int32_t node = bone; node > 0; node = skeleton->m_Node[node].m_ParentId)
    {
        if (length == kMaxChain)
            return;
        chain[length++] = node;
    }
    for (int32_t i = length - 1; i >= 0; --i)
    {
        const int32_t avatarNode = AvatarNodeOf(avatar, chain[i]);
        const xform* reference = PoseNode(avatar.m_AvatarSkeletonPose.Get(), avatarNode);
        local[chain[i]] = ReadNodeValues(bindings, avatarNode, values, reference != nullptr ? *reference : xform());
    }
    SkeletonPoseLocalToGlobal(*skeleton, local, global);

    local[0] = motionX;
    for (int32_t node = 1; node < bone; ++node)
    {
        if (const xform* defaults = PoseNode(avatar.m_DefaultPose.Get(), AvatarNodeOf(avatar, node)))
            local[node] = *defaults;
    }
    if (!AvatarHasHumanSkeleton(avatar) && avatar.m_RootMotionBoneIndex > 0)
        ComputeGlobalChain(*skeleton, local, global, bone - 1, 0);
    ComputeLocalChain(*skeleton, global, local, bone, bone);

    local[0] = xform();
    for (int32_t i = length - 1; i >= 0; --i)
        WriteNodeValues(bindings, AvatarNodeOf(avatar, chain[i]), local[chain[i]], values);
}
} // namespace kolvex
