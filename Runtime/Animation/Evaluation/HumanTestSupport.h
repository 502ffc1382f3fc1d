#pragma once
// A T-posed human of all 25 bones built in code, for the tests of the humanoid solvers:
// node 0 of its skeleton is the root at the origin and node b + 1 human bone b, the hips 1
// unit above the origin, the right side toward +x, the torso along +y and the arms
// straight out. Joint frames are the default ones with each bone's length to its child.

#include <cmath>

#include "Runtime/Animation/Evaluation/HumanData.h"
#include "Runtime/Animation/RuntimeMemory.h"

namespace kolvex
{
struct TPoseHuman
{
    Human* human = nullptr;
    Skeleton* skeleton = nullptr;
    SkeletonPose* referencePose = nullptr;

    // Every bone present except those in `absent` (bit b for bone b).
    explicit TPoseHuman(memory::RuntimeBaseAllocator& allocator, uint32_t absent = 0)
    {
        using namespace human;
        static const int32_t kParents[kBoneCount] = {
            -1, kHips, kHips, kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kHips, kSpine, kChest, kUpperChest, kNeck,
            kUpperChest, kUpperChest, kLeftShoulder, kRightShoulder, kLeftUpperArm, kRightUpperArm, kLeftLowerArm, kRightLowerArm,
            kLeftFoot, kRightFoot, kHead, kHead, kHead,
        };
        static const float kLocal[kBoneCount][3] = {
            {0, 1, 0}, {-0.1f, 0, 0}, {0.1f, 0, 0}, {0, -0.45f, 0}, {0, -0.45f, 0}, {0, -0.45f, 0}, {0, -0.45f, 0},
            {0, 0.1f, 0}, {0, 0.15f, 0}, {0, 0.15f, 0}, {0, 0.1f, 0}, {0, 0.1f, 0}, {-0.05f, 0.05f, 0}, {0.05f, 0.05f, 0},
            {-0.1f, 0, 0}, {0.1f, 0, 0}, {-0.25f, 0, 0}, {0.25f, 0, 0}, {-0.25f, 0, 0}, {0.25f, 0, 0},
            {0, -0.05f, 0.1f}, {0, -0.05f, 0.1f}, {-0.03f, 0.05f, 0.05f}, {0.03f, 0.05f, 0.05f}, {0, 0, 0.05f},
        };
        skeleton = CreateSkeleton(kNodeCount, kNodeCount, allocator);
        referencePose = CreateSkeletonPose(*skeleton, allocator);
        skeleton->m_Node[0].m_ParentId = -1;
        skeleton->m_Node[0].m_AxesId = 0;
        skeleton->m_ID[0] = 100;
        for (int b = 0; b < kBoneCount; ++b)
        {
            skeleton->m_Node[Node(b)].m_ParentId = kParents[b] + 1;
            skeleton->m_Node[Node(b)].m_AxesId = Node(b);
            skeleton->m_ID[Node(b)] = uint32_t(101 + b);
            referencePose->m_X[Node(b)].t = {kLocal[b][0], kLocal[b][1], kLocal[b][2], 0};
        }
        for (int b = 0; b < kBoneCount; ++b)
        {
            float length = 0.1f;
            for (int c = 0; c < kBoneCount; ++c)
            {
                if (kParents[c] == b)
                {
                    const float4 t = referencePose->m_X[Node(c)].t;
                    length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
                    break;
                }
            }
            skeleton->m_AxesArray[Node(b)].m_Length = length;
        }
        human = NewRecord<Human>(allocator);
        InitHuman(*human);
        human->m_Skeleton.Set(skeleton);
        human->m_SkeletonPose.Set(referencePose);
        for (int b = 0; b < kBoneCount; ++b)
            human->m_HumanBoneIndex[b] = (absent >> b) & 1u ? -1 : Node(b);
    }

    static constexpr int kNodeCount = human::kBoneCount + 1;
    static int Node(int bone) { return bone + 1; }
};
} // namespace kolvex
