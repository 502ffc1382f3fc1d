/*
 * Builds a small skeleton, pose and human in memory, makes avatars from them and serializes each
 * one as a seed for the AvatarConstantFuzz target. The seeds share those objects and differ in the
 * arguments of CreateAvatarConstant, except the last, which first edits the shared skeleton. A
 * seed is serialized as soon as its avatar is created, so the earlier ones hold the skeleton as it
 * was before that edit.
 */
#include "Runtime/Animation/Evaluation/EvaluationFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/Animation/Evaluation/AvatarConstantTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
void WriteAvatarConstantSeeds(const std::filesystem::path& root)
{
    using namespace kolvex;
    const FuzzSeedFolder seeds(root, "Runtime/Animation/Evaluation", "AvatarConstantFuzz");
    memory::ChainedAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(3, 1, allocator);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // Parents become -1, 0 and 1, a single chain, and the ids 10, 20 and 30.
        skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
        skeleton->m_ID[i] = 10 * (i + 1);
    }
    skeleton->m_Node[1].m_AxesId = 0;
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    Skeleton* humanSkeleton = CreateSkeleton(2, 0, allocator);
    humanSkeleton->m_Node[1].m_ParentId = 0;
    // Ids 20 and 30 repeat those of avatar nodes 1 and 2, so the human's two nodes match the end
    // of the avatar's chain.
    humanSkeleton->m_ID[0] = 20;
    humanSkeleton->m_ID[1] = 30;
    Human* human = NewRecord<Human>(allocator);
    InitHuman(*human);
    human->m_Skeleton.Set(humanSkeleton);
    human->m_SkeletonPose.Set(CreateSkeletonPose(*humanSkeleton, allocator));
    human->m_HumanBoneIndex[human::kHips] = 0;
    human->m_HumanBoneIndex[human::kSpine] = 1;
    auto write = [&](const char* name, const AvatarConstant& avatar) {
        StreamWriteTransfer writer(0);
        WriteAvatarRecord(writer, avatar);
        seeds.Add(name, FuzzSeedBytes(writer.GetData().begin(), writer.GetData().end()));
    };
    write("human", *CreateAvatarConstant(skeleton, pose, pose, human, nullptr, -1, xform{}, allocator));
    write("generic", *CreateAvatarConstant(skeleton, pose, pose, nullptr, skeleton, 1, xform{}, allocator));
    write("empty", *CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform{}, allocator));
    // A skeleton whose last node is a second root: the read refuses it before any pose
    // pass would compose that node from a parent at index -1.
    skeleton->m_Node[2].m_ParentId = -1;
    // This write stays last, since the avatars above were built from the same skeleton object.
    write("second-root", *CreateAvatarConstant(skeleton, pose, pose, nullptr, nullptr, -1, xform{}, allocator));
}
}  // namespace

void WriteEvaluationFuzzSeeds(const std::filesystem::path& root)
{
    WriteAvatarConstantSeeds(root);
}
