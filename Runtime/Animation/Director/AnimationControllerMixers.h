#pragma once
// The mixers of a controller's sub-graph. Each layer has a state-machine mixer whose
// inputs are the current state's blend tree (0), the next state's (1) and a pose
// playable (2); each blend tree has one clip playable per clip of the layer's motion
// set and a pose playable last. The state machines drive them through weights, clip
// times and the rewiring below.

#include <type_traits>
#include <typeinfo>

#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animation/Controller/StateMachine.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"

class AnimationClipPlayable;
class AnimationPosePlayable;

// The playable as the class T, or null. The sub-graph's playables are found at every step,
// and comparing the exact type costs far less than a dynamic_cast; it is the same test
// because T has no subclasses.
template<typename T>
T* PlayableAs(Playable* playable)
{
    static_assert(std::is_final_v<T>);
    return playable != nullptr && typeid(*playable) == typeid(T) ? static_cast<T*>(playable) : nullptr;
}

class AnimationBlendTreePlayable final : public AnimationMixerPlayable
{
public:
    // count clip playables at inputs 0..count-1, each of weight 0.
    void BuildClipInputs(int count);
    // The pose (the last input) takes weight 1 and a capture request, or weight 0.
    void SetPoseHold(bool hold);
    AnimationClipPlayable* GetClipInput(int index) const;
    AnimationPosePlayable* GetPoseInput() const;
    // Gives the tree's leaves, in node order, the controller clips they name, with the
    // state's hashes; the remaining clip inputs get no clip. A clip index outside the
    // controller's clips binds nothing.
    void BindState(const kolvex::animation::BlendTreeConstant& tree, const kolvex::animation::StateConstant& state, AnimationClip* const* clips,
                   uint32_t clipCount);
    // Seeks every weighted clip input to the state's time; true when any input has weight.
    bool SetClipTimes(float sampleTime, float stateNormalizedTime, float previousNormalizedTime, float stateDuration, float speedMultiplier,
                      bool drivenByParameter, const ClipTransitionTiming* owningStateMachine);

    bool m_ApplyFootIK = false;
    bool m_WriteDefaultValues = false;
    float m_StateSpeed = 1.0f;
    int32_t m_UsedClipCount = 0;
};

class AnimationStateMachineMixerPlayable : public AnimationMixerPlayable
{
public:
    void SetPoseInputIndex(int index) { m_PoseInputIndex = ((index % 3) + 3) % 3; }
    int GetPoseInputIndex() const { return m_PoseInputIndex; }
    // The next state's tree becomes the current one.
    void CompleteTransition();
    // The pose replaces the current tree, which waits at input 2.
    void Interrupt(bool poseFootIK, bool flag);
    void UpdateInterruption(bool interrupted, bool poseFootIK);
    bool IsInterrupted() const { return m_Interrupted; }

private:
    // Swaps the playables at two inputs without counting it as a topology change.
    void SwapInputs(int first, int second);

    int32_t m_PoseInputIndex = 2;
    bool m_Interrupted = false;
};

// Plays one motion set of a controller's state machine through a layer's state-machine
// mixer: state slot 0 is the mixer's current tree (or, while an interruption holds it,
// the frozen pose), slot 1 the next tree. A tree's clip inputs follow its leaves in node
// order, so a leaf's ordinal is its clip input.
class StateMachineMixerMotionSet final : public kolvex::animation::StateMachineMotionSet
{
public:
    StateMachineMixerMotionSet(HPlayable mixer, AnimationClip* const* clips, uint32_t clipCount, bool* poseCaptureRequest)
        : m_Mixer(mixer), m_Clips(clips), m_ClipCount(clipCount), m_PoseCaptureRequest(poseCaptureRequest)
    {
    }

    void ActivateState(int input, const kolvex::animation::BlendTreeConstant* tree, const kolvex::animation::StateConstant& state,
                       uint32_t stateIndex) override;
    void ApplyLeaves(int input, const kolvex::animation::BlendTreeLeafOutput& leaves, bool mirror, float cycleOffset) override;
    int32_t SetInputTime(int input, const kolvex::animation::MotionSetTiming& timing) override;
    void SetHoldsValues(int input, bool holds) override;
    uint32_t CountWeightedClips(int input) const override;
    void SetInputWeights(float current, float next) override;
    void Reset() override;
    void FreezeInterruption(bool autoWeightIsZero) override;
    void SetInterrupted(bool interrupted) override;
    bool HasSource() const override { return Mixer() != nullptr; }

private:
    AnimationStateMachineMixerPlayable* Mixer() const;
    // The tree playing a state slot; null for the frozen pose or a missing mixer.
    AnimationBlendTreePlayable* Tree(int input) const;

    HPlayable m_Mixer;
    AnimationClip* const* m_Clips;
    uint32_t m_ClipCount;
    bool* m_PoseCaptureRequest;
};
