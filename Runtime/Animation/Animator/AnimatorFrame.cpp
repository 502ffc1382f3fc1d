#include "Runtime/Animation/Animator/AnimatorFrame.h"

#include <cmath>

#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"

bool AnimatorTakesPart(AnimatorComponent& animator, AnimatorPassKind pass, bool forced)
{
    if (!forced && !animator.GetEnabled())
        return false;
    if (!animator.IsInitialized())
        animator.Rebind();
    if (AnimatorControllerPlayable* controller = animator.GetControllerPlayable(); controller != nullptr && animator.m_Controller.Get() != nullptr)
        controller->SetSpeed(animator.m_Speed);
    if (!animator.IsInitialized())
        return false;
    if (pass == kAnimatorStateMachinePass)
        return animator.m_CullingMode != kCullingCullCompletely || animator.IsVisible() || animator.IsFirstEvaluation();
    return animator.IsVisible();
}

void CollectAnimatorRecords(const dynamic_array<AnimationPlayableOutput*>& outputs, AnimatorPassKind pass, bool forced,
                            std::vector<AnimatorJobRecord>& records)
{
    for (AnimationPlayableOutput* output : outputs)
    {
        Playable* source = output != nullptr ? output->GetSourcePlayable() : nullptr;
        AnimatorComponent* animator = output != nullptr ? dynamic_cast<AnimatorComponent*>(output->GetTarget()) : nullptr;
        if (source == nullptr || animator == nullptr)
            continue;
        if (!AnimatorTakesPart(*animator, pass, forced))
            continue;
        const AnimatorPlayableEntry entry{output->GetWeight(), source->GetHandle()};
        const bool own = source == animator->GetOwnControllerPlayable();
        AnimatorJobRecord* record = nullptr;
        if (animator->GetOutputs().GetOutputs().size() >= 2)
        {
            for (AnimatorJobRecord& existing : records)
                if (existing.animator == animator)
                    record = &existing;
        }
        if (record != nullptr)
        {
            if (own)
                record->entries.insert(record->entries.begin(), entry);
            else
                record->entries.push_back(entry);
            continue;
        }
        AnimatorJobRecord created;
        created.animator = animator;
        created.entries.push_back(entry);
        if (pass == kAnimatorStateMachinePass)
        {
            created.eventsPending = animator->HasAnimationEvents();
            created.behavioursPending = animator->HasStateMachineBehaviours();
        }
        records.push_back(std::move(created));
    }
}

int SplitAnimatorRecords(int count, int workers, JobRange* ranges)
{
    if (count <= 0)
        return 0;
    const int minimum = int(std::ceil(std::sqrt(double(count))));
    return ConfigureBlockRanges(ranges, count, CalculateJobCountForWorkers(count, minimum, workers));
}
