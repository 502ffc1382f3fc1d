/*
 * Drives the blend trees and the pose that play one controller layer. The motion set receives
 * calls from the state machine, resolves its mixer handle anew on each call and passes the work to
 * a blend tree or to the mixer's rewiring. A state is first activated, which binds clips and
 * zeroes their weights, then its leaves are weighted, and only then are times set, because clips
 * of weight 0 are skipped. The mixer's pose index tells which wiring is in force: at 0 the frozen
 * pose plays in place of the current tree, otherwise input 0 is a tree.
 */
#include "Runtime/Animation/Director/AnimationControllerMixers.h"

#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationPosePlayable.h"

// The clips fill the whole input range here. GetClipInput treats the last input as the pose, so
// the last clip can be reached through it only once another input has been added behind it.
void AnimationBlendTreePlayable::BuildClipInputs(int count)
{
    PlayableGraph* graph = GetGraph();
    if (graph == nullptr || count < 0)
        return;
    SetInputCount(count);
    for (int i = 0; i < count; ++i)
    {
        AnimationClipPlayable* clip = CreateAnimationPlayable<AnimationClipPlayable>(*graph);
        ConnectPlayables(clip, this, 0, i);
        SetInputWeight(i, 0);
    }
}

AnimationClipPlayable* AnimationBlendTreePlayable::GetClipInput(int index) const
{
    // The test on index + 1 keeps the last input out: with 4 inputs, indices 0 to 2 are clips and
    // 3 gives null.
    return index >= 0 && index + 1 < GetInputCount() ? PlayableAs<AnimationClipPlayable>(GetInput(index)) : nullptr;
}

AnimationPosePlayable* AnimationBlendTreePlayable::GetPoseInput() const
{
    return GetInputCount() > 0 ? PlayableAs<AnimationPosePlayable>(GetInput(GetInputCount() - 1)) : nullptr;
}

void AnimationBlendTreePlayable::BindState(const kolvex::animation::BlendTreeConstant& tree, const kolvex::animation::StateConstant& state,
                                           AnimationClip* const* clips, uint32_t clipCount)
{
    // With no inputs this is -1, so the loop below binds nothing and the used count stays 0.
    const int clipInputs = GetInputCount() - 1;
    int bound = 0;
    for (const kolvex::OffsetPtr<kolvex::animation::BlendTreeNodeConstant>& node : tree.m_NodeArray)
    {
        // Only childless nodes that name a clip take an input. Blend nodes and empty leaves are
        // passed over without using one up.
        if (node.IsNull() || !node->m_ChildIndices.empty() || node->m_ClipID == kolvex::animation::kNoClip || bound >= clipInputs)
            continue;
        AnimationClipPlayable* clip = GetClipInput(bound++);
        if (clip == nullptr)
            continue;
        // An id past the controller's clips still uses its input, with no clip in it, so the
        // leaves after it keep their places. With 3 clips, id 5 gives a null clip and the next
        // leaf goes to the next input.
        clip->SetClip(node->m_ClipID < clipCount ? clips[node->m_ClipID] : nullptr);
        AnimatorStateInfo& info = clip->GetStateInfo();
        info.shortNameHash = int32_t(state.m_NameID);
        info.pathHash = int32_t(state.m_PathID);
        info.fullPathHash = int32_t(state.m_FullPathID);
        info.tagHash = int32_t(state.m_TagID);
        info.loop = state.m_Loop ? 1 : 0;
    }
    m_UsedClipCount = bound;
    // Inputs left from a larger tree must let go of their clips, or they would still hold those of
    // the earlier state.
    for (int i = bound; i < clipInputs; ++i)
    {
        if (AnimationClipPlayable* clip = GetClipInput(i))
            clip->SetClip(nullptr);
    }
    m_ApplyFootIK = state.m_IKOnFeet;
    m_WriteDefaultValues = state.m_WriteDefaultValues;
    m_StateSpeed = state.m_Speed;
}

bool AnimationBlendTreePlayable::SetClipTimes(float sampleTime, float stateNormalizedTime, float previousNormalizedTime, float stateDuration,
                                              float speedMultiplier, bool drivenByParameter, const ClipTransitionTiming* owningStateMachine)
{
    bool anyWeight = false;
    for (int i = 0; i + 1 < GetInputCount(); ++i)
    {
        const float weight = GetInputWeight(i);
        AnimationClipPlayable* clip = GetClipInput(i);
        // Clips that don't play keep their old time and state info. Weights therefore have to be
        // in place before this call.
        if (weight == 0 || clip == nullptr || clip->GetClip() == nullptr)
            continue;
        // A negative weight is timed like any other but does not count as playing.
        anyWeight = anyWeight || weight > 0;
        clip->SetApplyFootIK(m_ApplyFootIK);
        clip->SetWriteDefaultValues(m_WriteDefaultValues);
        if (!drivenByParameter)
            clip->SetEventWindow(-1, -1);
        else if (clip->GetEventWindowStart() != sampleTime)
            clip->SetEventWindow(clip->GetEventWindowEnd(), sampleTime);
        const float length = clip->GetClipLength();
        // The sample time is a fraction of each clip's own length, so clips of different lengths
        // stay in step: at 0.25 a 2 second clip is sought to 0.5 and a 4 second clip to 1.0.
        clip->SetTime(double(length) * sampleTime);
        clip->SetPreviousLocalTime(double(length) * previousNormalizedTime);
        clip->SetOwningStateMachine(owningStateMachine);
        AnimatorStateInfo& info = clip->GetStateInfo();
        // The state info describes the state as a whole: it takes the state's normalized time and
        // duration, not the sample time and length of this one clip.
        info.normalizedTime = stateNormalizedTime;
        info.length = stateDuration;
        info.speed = m_StateSpeed;
        info.speedMultiplier = speedMultiplier;
    }
    return anyWeight;
}

void AnimationBlendTreePlayable::SetPoseHold(bool hold)
{
    const int last = GetInputCount() - 1;
    if (last < 0)
        return;
    // Only the pose input changes. The weights of the clip inputs stay as they were.
    SetInputWeight(last, hold ? 1.0f : 0.0f);
    if (hold)
    {
        if (AnimationPosePlayable* pose = GetPoseInput())
            pose->SetCaptureRequested(true);
    }
}

void AnimationStateMachineMixerPlayable::SwapInputs(int first, int second)
{
    if (first >= GetInputCount() || second >= GetInputCount())
        return;
    // Both records are copied before anything is disconnected, since the playables, their output
    // ports and weights are needed again for the reconnection.
    const PlayableInput a = GetInputRecord(first);
    const PlayableInput b = GetInputRecord(second);
    DisconnectInput(this, first);
    DisconnectInput(this, second);
    if (b.playable != nullptr)
        ConnectPlayables(b.playable, this, b.sourceOutputPort, first);
    if (a.playable != nullptr)
        ConnectPlayables(a.playable, this, a.sourceOutputPort, second);
    // Weights travel with their playables, and an empty input hands on its weight too.
    SetInputWeight(first, b.weight);
    SetInputWeight(second, a.weight);
    for (Playable* moved : {a.playable, b.playable})
    {
        // The data type is checked before the cast because an input may hold a playable of another
        // kind. The flags are cleared on the moved playables and on the mixer so that the swap
        // does not read as a topology change.
        if (moved != nullptr && moved->GetDataType() == kPlayableDataAnimation)
            static_cast<AnimationPlayable*>(moved)->ClearInputsChanged();
    }
    ClearInputsChanged();
}

void AnimationStateMachineMixerPlayable::CompleteTransition()
{
    if (m_PoseInputIndex != 0)
    {
        // Usual wiring: current, next, pose becomes next, former current, pose. The pose index
        // stays as it is.
        SwapInputs(0, 1);
        // The tree that was current is now idle at input 1.
        if (AnimationBlendTreePlayable* idle = PlayableAs<AnimationBlendTreePlayable>(GetInputCount() > 1 ? GetInput(1) : nullptr))
        {
            for (int i = 0; i + 1 < idle->GetInputCount(); ++i)
            {
                // The idle tree gives up its weights and clips, and a later BindState fills it
                // again. The loop stops before the last input, which is the tree's own pose.
                idle->SetInputWeight(i, 0);
                if (AnimationClipPlayable* clip = idle->GetClipInput(i))
                    clip->SetClip(nullptr);
            }
        }
    }
    else
    {
        // Pose at 0, current tree at 1, former tree at 2: trees move down, the pose to 2.
        SwapInputs(0, 1);
        // Traced through both swaps: pose, current, former becomes current, pose, former and then
        // current, former, pose.
        SwapInputs(1, 2);
        m_PoseInputIndex = 2;
        if (AnimationPosePlayable* pose = PlayableAs<AnimationPosePlayable>(GetInputCount() > 2 ? GetInput(2) : nullptr))
            pose->SetApplyFootIK(false);
    }
    // Input 0 keeps the weight that came with its tree. Weights 0.25, 0.75, 0 swap to 0.75, 0.25,
    // 0 and end as 0.75, 0, 0.
    SetInputWeight(1, 0);
    SetInputWeight(2, 0);
}

// Must be called only while the pose is at input 2. A second call in a row would swap the pose
// back out, which is why both callers look at the pose index first. The next tree stays at input
// 1.
void AnimationStateMachineMixerPlayable::Interrupt(bool poseFootIK, bool flag)
{
    // The pose (at 2) comes to 0, the former current tree goes to 2.
    SwapInputs(0, 2);
    SetInputWeight(2, 0);
    if (AnimationPosePlayable* pose = PlayableAs<AnimationPosePlayable>(GetInputCount() > 0 ? GetInput(0) : nullptr))
        pose->SetApplyFootIK(poseFootIK);
    m_Interrupted = flag;
    m_PoseInputIndex = 0;
}

void AnimationStateMachineMixerPlayable::UpdateInterruption(bool interrupted, bool poseFootIK)
{
    // Acts only when the wanted state differs from the wiring, so repeating the same value changes
    // nothing.
    if (!interrupted && m_PoseInputIndex == 0)
        CompleteTransition();
    else if (interrupted && m_PoseInputIndex != 0)
        Interrupt(poseFootIK, interrupted);
}

AnimationStateMachineMixerPlayable* StateMachineMixerMotionSet::Mixer() const
{
    // The cast does not check the type, so the handle must have been made from a state-machine
    // mixer. A handle that resolves to null gives null, which callers test for.
    return static_cast<AnimationStateMachineMixerPlayable*>(m_Mixer.Resolve());
}

AnimationBlendTreePlayable* StateMachineMixerMotionSet::Tree(int input) const
{
    AnimationStateMachineMixerPlayable* mixer = Mixer();
    if (mixer == nullptr || input < 0 || input >= mixer->GetInputCount() || (input == 0 && mixer->GetPoseInputIndex() == 0))
        return nullptr;
    return PlayableAs<AnimationBlendTreePlayable>(mixer->GetInput(input));
}

void StateMachineMixerMotionSet::ActivateState(int input, const kolvex::animation::BlendTreeConstant* tree, const kolvex::animation::StateConstant& state,
                                               uint32_t)
{
    AnimationBlendTreePlayable* playable = Tree(input);
    if (playable == nullptr)
        return;
    // An empty tree stands in for a missing one, so that BindState still takes over the state's
    // foot IK, default value and speed settings.
    static const kolvex::animation::BlendTreeConstant kNoTree{};
    playable->BindState(tree != nullptr ? *tree : kNoTree, state, m_Clips, m_ClipCount);
    // The new state stays silent until ApplyLeaves weights its clips.
    for (int i = 0; i + 1 < playable->GetInputCount(); ++i)
        playable->SetInputWeight(i, 0);
}

void StateMachineMixerMotionSet::ApplyLeaves(int input, const kolvex::animation::BlendTreeLeafOutput& leaves, bool mirror, float cycleOffset)
{
    AnimationBlendTreePlayable* playable = Tree(input);
    if (playable == nullptr)
        return;
    const int clipInputs = playable->GetInputCount() - 1;
    // The leaf list need not name every clip, so weights from the previous call are cleared first.
    for (int i = 0; i < clipInputs; ++i)
        playable->SetInputWeight(i, 0);
    for (uint32_t i = 0; i < leaves.m_Count; ++i)
    {
        const kolvex::animation::BlendTreeLeaf& leaf = leaves.m_Leaves[i];
        if (leaf.m_Ordinal >= uint32_t(clipInputs))
            continue;
        playable->SetInputWeight(int(leaf.m_Ordinal), leaf.m_Weight);
        if (AnimationClipPlayable* clip = playable->GetClipInput(int(leaf.m_Ordinal)))
        {
            // Two mirrors cancel out: a mirrored leaf in a mirrored state plays unmirrored.
            clip->SetMirror(mirror != leaf.m_Mirror);
            // Offsets add up, so a state offset of 0.25 and a leaf offset of 0.5 give 0.75.
            clip->SetCycleOffset(cycleOffset + leaf.m_CycleOffset);
        }
    }
}

int32_t StateMachineMixerMotionSet::SetInputTime(int input, const kolvex::animation::MotionSetTiming& timing)
{
    AnimationBlendTreePlayable* playable = Tree(input);
    if (playable == nullptr)
        return 0;
    const bool playing = playable->SetClipTimes(timing.m_Time, timing.m_NormalizedTime, timing.m_PreviousTime, timing.m_Duration, timing.m_SpeedModifier,
                                                timing.m_DrivenByParameter, nullptr);
    return playing ? 1 : 0;
}

void StateMachineMixerMotionSet::SetHoldsValues(int input, bool holds)
{
    if (AnimationBlendTreePlayable* playable = Tree(input))
        playable->SetPoseHold(holds);
}

uint32_t StateMachineMixerMotionSet::CountWeightedClips(int input) const
{
    AnimationStateMachineMixerPlayable* mixer = Mixer();
    // The frozen pose has no clip inputs to count, so it stands for one clip.
    if (mixer != nullptr && input == 0 && mixer->GetPoseInputIndex() == 0)
        return 1;
    AnimationBlendTreePlayable* playable = Tree(input);
    uint32_t count = 0;
    for (int i = 0; playable != nullptr && i + 1 < playable->GetInputCount(); ++i)
        count += playable->GetInputWeight(i) != 0 ? 1 : 0;
    return count;
}

void StateMachineMixerMotionSet::SetInputWeights(float current, float next)
{
    AnimationStateMachineMixerPlayable* mixer = Mixer();
    if (mixer == nullptr || mixer->GetInputCount() < 2)
        return;
    // The weight of input 2 is left alone; the rewiring sets it to 0.
    mixer->SetInputWeight(0, current);
    mixer->SetInputWeight(1, next);
}

void StateMachineMixerMotionSet::Reset()
{
    // Called once a transition has completed: the next tree becomes the current one.
    if (AnimationStateMachineMixerPlayable* mixer = Mixer())
        mixer->CompleteTransition();
}

void StateMachineMixerMotionSet::FreezeInterruption(bool)
{
    AnimationStateMachineMixerPlayable* mixer = Mixer();
    // Once the pose is at input 0 it stays frozen: another call neither swaps again nor asks for a
    // new capture.
    if (mixer == nullptr || mixer->GetPoseInputIndex() == 0)
        return;
    mixer->Interrupt(false, true);
    // The flag belongs to whoever made this motion set and must outlive it. It is only ever raised
    // here, not lowered.
    if (m_PoseCaptureRequest != nullptr)
        *m_PoseCaptureRequest = true;
}

void StateMachineMixerMotionSet::SetInterrupted(bool interrupted)
{
    // Unlike FreezeInterruption, this raises no capture request when it brings in the pose.
    if (AnimationStateMachineMixerPlayable* mixer = Mixer())
        mixer->UpdateInterruption(interrupted, false);
}
