// Reads arbitrary bytes as a stored avatar, and runs the pose operations over every
// skeleton of an avatar that passes validation; then writes it back.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "Runtime/Animation/Evaluation/AvatarConstantTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"

using namespace kolvex;

namespace
{
void ComposeAvatarPose(const Skeleton& skeleton, const SkeletonPose& pose)
{
    std::vector<xform> global(skeleton.m_Count);
    if (skeleton.m_Count != 0)
        SkeletonPoseLocalToGlobal(skeleton, pose.m_X.begin(), global.data());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    memory::ChainedAllocator allocator;
    auto* avatar = new (allocator.Allocate(sizeof(AvatarConstant), 16)) AvatarConstant{};
    StreamReadTransfer reader(data, size, 0);
    if (!ReadAvatarRecord(reader, *avatar, allocator) || ValidateAvatarConstant(*avatar) != nullptr)
        return 0;
    if (!avatar->m_AvatarSkeleton.IsNull() && !avatar->m_AvatarSkeletonPose.IsNull())
        ComposeAvatarPose(*avatar->m_AvatarSkeleton, *avatar->m_AvatarSkeletonPose);
    if (!avatar->m_Human.IsNull() && !avatar->m_Human->m_Skeleton.IsNull() && !avatar->m_Human->m_SkeletonPose.IsNull())
        ComposeAvatarPose(*avatar->m_Human->m_Skeleton, *avatar->m_Human->m_SkeletonPose);
    StreamWriteTransfer writer(0);
    WriteAvatarRecord(writer, *avatar);
    return 0;
}
