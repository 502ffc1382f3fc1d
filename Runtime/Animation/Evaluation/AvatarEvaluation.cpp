/*
 * Creates and destroys the records that one animator evaluates its avatar with, copies root motion
 * between records and saves the memory kept between steps. Creation is all or nothing: nested
 * pointers start null, and when an allocation fails the half-built record goes to its own destroy
 * function, which accepts the null members. A record must be destroyed with the allocator that
 * created it. One field list serves both saving and loading, so the two directions cannot drift
 * apart.
 */
#include "Runtime/Animation/Evaluation/AvatarEvaluation.h"

#include "Runtime/Animation/Evaluation/XformFieldTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace kolvex
{
namespace
{
// Ends the record's lifetime and returns its memory. Pointers inside the record are not followed,
// so callers release what it owns first.
template<typename T>
void DestroyRecord(T* record, memory::RuntimeBaseAllocator& allocator)
{
    if (record == nullptr)
        return;
    record->~T();
    allocator.Deallocate(record);
}

// The order of these calls is the stored layout. Moving, adding or removing one makes state saved
// earlier unreadable.
template<typename Fields>
void TransferEvalMemory(Fields& fields, AvatarEvalMemory& evalMemory)
{
    TransferXform(fields, "m_AvatarX", evalMemory.m_AvatarX);
    TransferXform(fields, "m_LeftFootX", evalMemory.m_LeftFootX);
    TransferXform(fields, "m_RightFootX", evalMemory.m_RightFootX);
    TransferFloat3(fields, "m_Pivot", evalMemory.m_Pivot);
    fields.Basic("m_PivotWeight", evalMemory.m_PivotWeight);
    fields.Basic("", evalMemory.m_FirstEvaluation);
    fields.Basic("", evalMemory.m_PoseWritten);
}

void CopyFoot(const xform& footX, const xform& deltaX, float speed, float angularSpeed, xform& toFootX, xform& toDeltaX, float& toSpeed, float& toAngularSpeed)
{
    toFootX = footX;
    toDeltaX = deltaX;
    toSpeed = speed;
    toAngularSpeed = angularSpeed;
}
} // namespace

void CopyMotionTransforms(const MotionTransforms& source, MotionTransforms& destination, bool maskGiven, uint64_t mask)
{
    // With a mask of bits 0 and 56 the root part, the left foot and the horizontal weight are
    // copied, and the right foot keeps its old values. Without a mask the root part is copied and
    // the function returns before the feet.
    if (!maskGiven || (mask & kMotionRootMaskBit) != 0)
    {
        destination.m_DeltaT = source.m_DeltaT;
        destination.m_DeltaQ = source.m_DeltaQ;
        destination.m_GravityWeight = source.m_GravityWeight;
        destination.m_MotionX = source.m_MotionX;
    }
    if (!maskGiven)
        return;
    if ((mask & kMotionLeftFootMaskBit) != 0)
        CopyFoot(source.m_LeftFootX, source.m_LeftFootDeltaX, source.m_LeftFootSpeed, source.m_LeftFootAngularSpeed, destination.m_LeftFootX,
                 destination.m_LeftFootDeltaX, destination.m_LeftFootSpeed, destination.m_LeftFootAngularSpeed);
    if ((mask & kMotionRightFootMaskBit) != 0)
        CopyFoot(source.m_RightFootX, source.m_RightFootDeltaX, source.m_RightFootSpeed, source.m_RightFootAngularSpeed, destination.m_RightFootX,
                 destination.m_RightFootDeltaX, destination.m_RightFootSpeed, destination.m_RightFootAngularSpeed);
    // Reached under any given mask, even 0, in which case it is the one value copied.
    destination.m_HorizontalWeight = source.m_HorizontalWeight;
}

AvatarEvalInput* CreateAvatarEvalInput(memory::RuntimeBaseAllocator& allocator)
{
    return NewRecord<AvatarEvalInput>(allocator);
}

void DestroyAvatarEvalInput(AvatarEvalInput* input, memory::RuntimeBaseAllocator& allocator)
{
    DestroyRecord(input, allocator);
}

AvatarEvalMemory* CreateAvatarEvalMemory(memory::RuntimeBaseAllocator& allocator)
{
    return NewRecord<AvatarEvalMemory>(allocator);
}

void DestroyAvatarEvalMemory(AvatarEvalMemory* evalMemory, memory::RuntimeBaseAllocator& allocator)
{
    DestroyRecord(evalMemory, allocator);
}

void WriteAvatarEvalMemory(StreamWriteTransfer& transfer, const AvatarEvalMemory& evalMemory)
{
    StreamWriteFields fields(transfer);
    // The shared field list takes a mutable reference because reading fills the record, so writing
    // has to cast the const away.
    TransferEvalMemory(fields, const_cast<AvatarEvalMemory&>(evalMemory));
}

bool ReadAvatarEvalMemory(StreamReadTransfer& transfer, AvatarEvalMemory& evalMemory)
{
    StreamReadFields fields(transfer);
    TransferEvalMemory(fields, evalMemory);
    // Failure is checked once, after the last field. The record is filled in place, so after false
    // its contents must not be relied on.
    return !transfer.HasFailed();
}

AvatarEvalWorkspace* CreateAvatarEvalWorkspace(const AvatarConstant& avatar, bool poseOnly, memory::RuntimeBaseAllocator& allocator)
{
    AvatarEvalWorkspace* workspace = NewRecord<AvatarEvalWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    bool complete = true;
    const bool human = !avatar.m_Human.IsNull();
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    // A pose-only workspace of a generic avatar gets no pose at all, while that of a human avatar
    // gets the pose without the matrices.
    if (skeleton != nullptr && skeleton->m_Count != 0 && (!poseOnly || human))
    {
        workspace->m_AvatarPose = CreateSkeletonPose(*skeleton, allocator);
        complete = workspace->m_AvatarPose != nullptr;
        if (complete && !poseOnly)
            complete = (workspace->m_AvatarGlobalMatrices = CreateSkeletonMatrixPose(*skeleton, allocator)) != nullptr;
    }
    // The loop variable refers to the array slot itself, so the assignment fills the workspace.
    // After one failure the remaining slots stay null, which the destroy function relies on.
    for (HumanPose*& pose : workspace->m_HumanPoses)
    {
        if (complete && human)
            complete = (pose = NewRecord<HumanPose>(allocator)) != nullptr;
    }
    if (!complete)
    {
        DestroyAvatarEvalWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyAvatarEvalWorkspace(AvatarEvalWorkspace* workspace, memory::RuntimeBaseAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    // Frees what the create function made. The animator data and the motion transforms are
    // pointers set from elsewhere and are left alone.
    DestroySkeletonPose(workspace->m_AvatarPose, allocator);
    DestroySkeletonMatrixPose(workspace->m_AvatarGlobalMatrices, allocator);
    for (HumanPose* pose : workspace->m_HumanPoses)
        DestroyRecord(pose, allocator);
    DestroyRecord(workspace, allocator);
}

AvatarEvalOutput* CreateAvatarEvalOutput(const AvatarConstant& avatar, memory::RuntimeBaseAllocator& allocator)
{
    AvatarEvalOutput* output = NewRecord<AvatarEvalOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    const Skeleton* humanSkeleton = avatar.m_Human.IsNull() ? nullptr : avatar.m_Human->m_Skeleton.Get();
    // The avatar skeleton just has to exist here, even with no nodes, whereas the workspace above
    // also asks for a node count other than 0.
    if (humanSkeleton != nullptr && humanSkeleton->m_Count != 0 && !avatar.m_AvatarSkeleton.IsNull())
    {
        output->m_HumanLocalPose = CreateSkeletonPose(*humanSkeleton, allocator);
        output->m_HumanGlobalPose = CreateSkeletonPose(*humanSkeleton, allocator);
        output->m_HumanWorkPose = CreateSkeletonPose(*humanSkeleton, allocator);
        // All three poses are attempted before the check, so any of them may be null when the
        // output is destroyed.
        if (output->m_HumanLocalPose == nullptr || output->m_HumanGlobalPose == nullptr || output->m_HumanWorkPose == nullptr)
        {
            DestroyAvatarEvalOutput(output, allocator);
            return nullptr;
        }
    }
    return output;
}

void DestroyAvatarEvalOutput(AvatarEvalOutput* output, memory::RuntimeBaseAllocator& allocator)
{
    if (output == nullptr)
        return;
    DestroySkeletonPose(output->m_HumanLocalPose, allocator);
    DestroySkeletonPose(output->m_HumanGlobalPose, allocator);
    DestroySkeletonPose(output->m_HumanWorkPose, allocator);
    DestroyRecord(output, allocator);
}

MotionOutput* CreateMotionOutput(const ValueArrayCounts& counts, bool humanData, uint32_t options, memory::RuntimeBaseAllocator& allocator)
{
    MotionOutput* output = NewRecord<MotionOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    // The mask is not attempted once the values have failed; its pointer then stays null for the
    // cleanup.
    bool complete = (output->m_Values = CreateValueArray(counts, allocator)) != nullptr
        && (output->m_Mask = CreateValueArrayMask(counts, allocator)) != nullptr;
    if (complete && humanData)
    {
        complete = (output->m_HumanPose = NewRecord<HumanPose>(allocator)) != nullptr;
        // With human data, options of 0 give two human poses and options of 1 give one, leaving
        // the second null. Without human data both stay null whatever the options are.
        if (complete && (options & kMotionOutputSingleHumanPose) == 0)
            complete = (output->m_SecondHumanPose = NewRecord<HumanPose>(allocator)) != nullptr;
    }
    if (!complete)
    {
        DestroyMotionOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyMotionOutput(MotionOutput* output, memory::RuntimeBaseAllocator& allocator)
{
    if (output == nullptr)
        return;
    // The members go before the record because their pointers are stored in it. The motion
    // transforms are held by value and go with the record.
    DestroyValueArray(output->m_Values, allocator);
    DestroyValueArrayMask(output->m_Mask, allocator);
    DestroyRecord(output->m_HumanPose, allocator);
    DestroyRecord(output->m_SecondHumanPose, allocator);
    DestroyRecord(output, allocator);
}
} // namespace kolvex
