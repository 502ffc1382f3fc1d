/*
 * Manages the buffers of one evaluation level: creates values, mask and an optional human pose
 * from one allocator, releases them, and copies one level's result into another. Destroy must be
 * given the allocator that Create used.
 */
#include "Runtime/Animation/Director/PlayableEvaluation.h"

namespace kolvex
{
bool CreateEvalOutput(const PlayableEvalConstant& constant, PlayableEvalOutput& output, memory::RuntimeBaseAllocator& allocator)
{
    // Old pointers are overwritten, not released, so the output must hold no buffers on entry.
    output = PlayableEvalOutput();
    output.values = CreateValueArray(constant.counts, allocator);
    output.mask = CreateValueArrayMask(constant.counts, allocator);
    if (constant.humanoid)
        output.humanPose = NewRecord<HumanPose>(allocator);
    // Some allocations may have succeeded, so the partly filled output is torn down as a whole.
    if (output.values == nullptr || output.mask == nullptr || (constant.humanoid && output.humanPose == nullptr))
    {
        DestroyEvalOutput(output, allocator);
        return false;
    }
    return true;
}

void DestroyEvalOutput(PlayableEvalOutput& output, memory::RuntimeBaseAllocator& allocator)
{
    DestroyValueArray(output.values, allocator);
    DestroyValueArrayMask(output.mask, allocator);
    if (output.humanPose != nullptr)
    {
        output.humanPose->~HumanPose();
        allocator.Deallocate(output.humanPose);
    }
    output.values = nullptr;
    output.mask = nullptr;
    output.humanPose = nullptr;
}

void CopyEvalOutput(const PlayableEvalOutput& source, PlayableEvalOutput& destination)
{
    destination.motion = source.motion;
    destination.hasRootMotion = source.hasRootMotion;
    destination.hasHumanPose = source.hasHumanPose;
    destination.footIK = source.footIK;
    destination.playableIK = source.playableIK;
    if (source.humanPose != nullptr && destination.humanPose != nullptr)
        *destination.humanPose = *source.humanPose;
    // Both sides must already have values and mask; only the human pose may be null on either.
    CopyValueMask(*source.mask, *destination.mask);
    CopyValueArray(*source.values, *destination.values, *source.mask);
}

} // namespace kolvex
