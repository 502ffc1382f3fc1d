/*
 * Turns graph objects into the handles and weights an animator keeps, so a playable destroyed
 * later shows up when its handle is resolved and not as a dangling pointer.
 */
#include "Runtime/Animation/Director/AnimatorInputs.h"

#include <algorithm>

#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayableOutput.h"

AnimationOutputRecord MakeAnimationOutputRecord(AnimationPlayableOutput& output)
{
    AnimationOutputRecord record;
    record.output = output.GetHandle();
    if (Playable* source = output.GetSourcePlayable())
        record.source = source->GetHandle();
    // A port of -1 is recorded as 0; 2 stays 2.
    record.sourceInputPort = std::max(output.GetSourceOutputPort(), 0);
    return record;
}

AnimationPlayable* GetAnimationPlayable(const HPlayable& handle)
{
    Playable* playable = handle.Resolve();
    // The data type check is what makes the downcast below valid.
    if (playable == nullptr || playable->GetDataType() != kPlayableDataAnimation)
        return nullptr;
    return static_cast<AnimationPlayable*>(playable);
}

void AnimatorInputList::Add(const Animator& animator, Playable& playable, float weight)
{
    const AnimatorInput input{weight, playable.GetHandle()};
    // Inserting at the front keeps the other inputs in order.
    if (&playable == animator.GetOwnControllerPlayable())
        m_Inputs.insert(m_Inputs.begin(), input);
    else
        m_Inputs.push_back(input);
}
