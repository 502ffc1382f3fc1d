/*
 * Supplies the default behaviour of animation playables: walks that hand evaluation, pose capture
 * and collection on to the animation inputs, and the flags that decide when buffers are rebuilt.
 * The walks find their children through GetAnimationInput, which looks through playables of other
 * types. FlagForReallocation marks a playable and its root, and ReallocateAnimationTree later
 * rebuilds what is marked and clears the marks, so it has to run before the tree is evaluated.
 */
#include "Runtime/Animation/Director/AnimationPlayable.h"

AnimationScriptClasses& GetAnimationScriptClasses()
{
    // Created on the first call and shared by all callers, so a class stored through the returned
    // reference is seen by later lookups.
    static AnimationScriptClasses classes;
    return classes;
}

// The data type given here is what the static casts in this code rely on: a playable that reports
// kPlayableDataAnimation must derive from AnimationPlayable.
AnimationPlayable::AnimationPlayable() : Playable(kPlayableDataAnimation), m_Allocator(kMemAnimation)
{
}

// Null means the index is out of range, the input is unconnected or the step limit was reached. If
// input 0 is a playable of another type connected from its output port 2, the search goes on at
// that playable's input 2.
AnimationPlayable* AnimationPlayable::GetAnimationInput(int index) const
{
    const Playable* current = this;
    // A cycle of playables of other types would never end the search.
    for (int step = 0; step < 4096; ++step)
    {
        if (index < 0 || index >= current->GetInputCount())
            return nullptr;
        const PlayableInput& record = current->GetInputRecord(index);
        Playable* input = record.playable;
        if (input == nullptr)
            return nullptr;
        if (input->GetDataType() == kPlayableDataAnimation)
            return static_cast<AnimationPlayable*>(input);
        current = input;
        index = record.sourceOutputPort;
    }
    return nullptr;
}

// Climbs while the one consumer is an animation playable and returns the last one reached. A start
// of another type is accepted too, but if the climb ends on it the result is null.
AnimationPlayable* AnimationPlayable::FindAnimationRoot(Playable* start)
{
    if (start == nullptr)
        return nullptr;
    Playable* current = start;
    for (int step = 0; step < 4096 && current->GetOutputCount() <= 1; ++step)
    {
        Playable* consumer = current->GetOutputCount() == 1 ? current->GetOutput(0) : nullptr;
        if (consumer == nullptr || consumer->GetDataType() != kPlayableDataAnimation)
            return current->GetDataType() == kPlayableDataAnimation ? static_cast<AnimationPlayable*>(current) : nullptr;
        current = consumer;
    }
    return nullptr;
}

void AnimationPlayable::FlagForReallocation()
{
    m_NeedsReallocation = true;
    AnimationPlayable* root = FindAnimationRoot(this);
    // The root's mark saves the animator from searching the tree for flagged playables. The root
    // itself needs no second mark, as its own flag is checked as well.
    if (root != nullptr && root != this)
        root->m_SubtreeNeedsReallocation = true;
}

// Does no blending: the children run in input order and are all handed the same output, and input
// weights are not looked at.
void AnimationPlayable::EvaluateRootMotion(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& output)
{
    for (int i = 0; i < GetInputCount(); ++i)
    {
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->EvaluateRootMotion(constant, input, output);
    }
}

void AnimationPlayable::EvaluateAnimation(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& output)
{
    for (int i = 0; i < GetInputCount(); ++i)
    {
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->EvaluateAnimation(constant, input, output);
    }
}

void AnimationPlayable::CollectAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    for (int i = 0; i < GetInputCount(); ++i)
    {
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->CollectAnimationClips(clips);
    }
}

void AnimationPlayable::CapturePoses(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalOutput& output)
{
    // Besides passing the call on, this ends the state that HasTopologyChanged reports, for every
    // playable the walk reaches.
    m_InputsChanged = false;
    for (int i = 0; i < GetInputCount(); ++i)
    {
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->CapturePoses(constant, output);
    }
}

void AnimationPlayable::CollectClipEvents(dynamic_array<ClipEventRecord>& events, float weight)
{
    for (int i = 0; i < GetInputCount(); ++i)
    {
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->CollectClipEvents(events, weight * GetInputWeight(i));
    }
}

void AnimationPlayable::CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& controllers)
{
    for (int i = 0; i < GetInputCount(); ++i)
    {
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->CollectControllerPlayables(controllers);
    }
}

void AnimationPlayable::CollectClipPlayables(dynamic_array<AnimationClipPlayable*>& clips)
{
    for (int i = 0; i < GetInputCount(); ++i)
    {
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->CollectClipPlayables(clips);
    }
}

void AnimationPlayable::RegisterAssetUsers(UserList& user)
{
    for (int i = 0; i < GetInputCount(); ++i)
    {
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->RegisterAssetUsers(user);
    }
}

// The base owns no buffers and only records the state. The subtree flag stays as it is, because
// the children may still be waiting for the walk to reach them.
void AnimationPlayable::AllocateMemory(const kolvex::PlayableEvalConstant& constant)
{
    (void)constant;
    m_Allocated = true;
    m_NeedsReallocation = false;
}

// Clearing the flag is enough to have the next reallocation walk allocate this playable again,
// even when nobody flagged it.
void AnimationPlayable::DeallocateMemory()
{
    m_Allocated = false;
}

bool AnimationPlayable::HasTopologyChanged() const
{
    if (m_InputsChanged)
        return true;
    for (int i = 0; i < GetInputCount(); ++i)
    {
        if (const AnimationPlayable* child = GetAnimationInput(i); child != nullptr && child->HasTopologyChanged())
            return true;
    }
    return false;
}

bool AnimationPlayable::SetInput(Playable* input, int port, int sourceOutputPort)
{
    const bool connected = Playable::SetInput(input, port, sourceOutputPort);
    // Set even when the connection was refused, so a caller may be told of a change that did not
    // happen but does not miss one that did.
    m_InputsChanged = true;
    return connected;
}

void AnimationPlayable::OnDestroy()
{
    // Done here and not in a destructor so that the virtual call still reaches the derived class,
    // which knows its own buffers.
    DeallocateMemory();
    Playable::OnDestroy();
}

namespace
{
void ReallocateAnimationSubtree(AnimationPlayable& playable, const kolvex::PlayableEvalConstant& constant, int depth)
{
    // A connection cycle would recurse forever; no valid tree is this deep.
    if (depth > 4096)
        return;
    // Old buffers go before new ones are made. A playable that is up to date keeps its buffers,
    // but its children are still visited, since a flag further down does not show here.
    if (playable.NeedsReallocation() || !playable.IsAllocated())
    {
        playable.DeallocateMemory();
        playable.Allocate(constant);
    }
    playable.SetSubtreeNeedsReallocation(false);
    for (int i = 0; i < playable.GetInputCount(); ++i)
    {
        if (AnimationPlayable* child = playable.GetAnimationInput(i))
            ReallocateAnimationSubtree(*child, constant, depth + 1);
    }
}
} // namespace

// Afterwards the playables reached are allocated for the given constant, so the tree has to be
// evaluated with a constant of the same layout.
void ReallocateAnimationTree(AnimationPlayable& root, const kolvex::PlayableEvalConstant& constant)
{
    ReallocateAnimationSubtree(root, constant, 0);
}

namespace
{
void FlagAnimationSubtreeForReallocation(AnimationPlayable& playable, int depth)
{
    if (depth > 4096)
        return;
    // Each call also climbs to the root, so the root ends up knowing about its subtree even if the
    // walk began further down.
    playable.FlagForReallocation();
    for (int i = 0; i < playable.GetInputCount(); ++i)
    {
        if (AnimationPlayable* child = playable.GetAnimationInput(i))
            FlagAnimationSubtreeForReallocation(*child, depth + 1);
    }
}
} // namespace

void FlagAnimationTreeForReallocation(AnimationPlayable& root)
{
    FlagAnimationSubtreeForReallocation(root, 0);
}
