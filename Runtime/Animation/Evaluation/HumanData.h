#pragma once
// The humanoid mapping of an avatar (the Human record and the hands) and the avatar
// constant that ties skeletons, poses and human together with node index maps.

#include <cstdint>

#include "Runtime/Animation/Evaluation/HumanNames.h"
#include "Runtime/Animation/Evaluation/Skeleton.h"

namespace kolvex
{
constexpr uint32_t kHandBoneCount = 15;
constexpr uint32_t kHumanBoneCount = 25;

// Entry 3f + j is phalanx j of finger f; -1 when the node is absent.
struct Hand
{
    int32_t m_HandBoneIndex[kHandBoneCount];
};

void InitHand(Hand& hand);

struct alignas(16) Human
{
    xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    int32_t m_HumanBoneIndex[kHumanBoneCount];
    float m_HumanBoneMass[kHumanBoneCount];
    float m_Scale;
    float m_ArmTwist;
    float m_ForeArmTwist;
    float m_UpperLegTwist;
    float m_LegTwist;
    float m_ArmStretch;
    float m_LegStretch;
    float m_FeetSpacing;
    bool m_HasLeftHand;
    bool m_HasRightHand;
    bool m_HasTDoF;

    template<typename V>
    void VisitBlobPointers(V& v) const
    {
        v.Pointer(m_Skeleton);
        v.Pointer(m_SkeletonPose);
        v.Pointer(m_LeftHand);
        v.Pointer(m_RightHand);
    }
};

// Identity root, null pointers, every bone index -1, the normalised default masses.
void InitHuman(Human& human);

// The number of stored "staticvector" elements a reader keeps: a stored size above the
// capacity keeps the capacity and the surplus elements are skipped.
inline uint32_t StaticVectorKeptSize(uint32_t storedSize, uint32_t capacity)
{
    return storedSize < capacity ? storedSize : capacity;
}

// Bone indices stored before UpperChest existed (version 1, at most 24 entries):
// entries 9-23 move up one place and UpperChest becomes absent.
void UpgradeHumanBoneIndices(Human& human, uint32_t storedVersion, uint32_t storedCount);

struct alignas(16) AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    CountedArray<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<Human> m_Human;
    CountedArray<int32_t> m_HumanSkeletonIndexArray;
    CountedArray<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex;
    xform m_RootMotionBoneX;
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    CountedArray<int32_t> m_RootMotionSkeletonIndexArray;

    template<typename V>
    void VisitBlobPointers(V& v) const
    {
        v.Pointer(m_AvatarSkeleton);
        v.Pointer(m_AvatarSkeletonPose);
        v.Pointer(m_DefaultPose);
        v.Array(m_SkeletonNameIDArray);
        v.Pointer(m_Human);
        v.Array(m_HumanSkeletonIndexArray);
        v.Array(m_HumanSkeletonReverseIndexArray);
        v.Pointer(m_RootMotionSkeleton);
        v.Pointer(m_RootMotionSkeletonPose);
        v.Array(m_RootMotionSkeletonIndexArray);
    }
};

// Keeps the given pointers (null stays null) and builds the index maps: with a human,
// human-to-avatar and avatar-to-human; else, with a root-motion bone, root-motion-to-avatar.
// Null when the allocator is exhausted.
AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose, SkeletonPose* defaultPose, Human* human,
    Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex, const xform& rootMotionBoneX, memory::RuntimeBaseAllocator& allocator);
// Frees the index arrays and the record; the skeletons, poses and human belong to their builder.
void DestroyAvatarConstant(AvatarConstant* avatar, memory::RuntimeBaseAllocator& allocator);
} // namespace kolvex
