#pragma once
// AnimationClipPlayable: plays one AnimationClip. Its local time is the graph's; the
// clip-local time follows from looping, speed and cycle offset. Each frame it reports
// the stretch of clip time that passed (its event window) for the animator to fire the
// clip's events over.

#include "Runtime/Animation/Clip/ClipMuscleEvaluation.h"
#include "Runtime/Animation/DependantList.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Evaluation/ClipSampling.h"
#include "Runtime/Animation/Evaluation/ClipTime.h"

namespace kolvex
{
struct ClipMuscleConstant;
}

class AnimationClipPlayable final : public AnimationPlayable
{
public:
    // Runtime buffers, bound to one constant and clip binding.
    struct Memory
    {
        virtual ~Memory() = default;
        const kolvex::ClipMuscleConstant* constant = nullptr;
        const kolvex::ClipBindingRecord* binding = nullptr;
        kolvex::ClipMemory* current = nullptr;
        kolvex::ClipOutput* currentOutput = nullptr;
        kolvex::ClipMemory* previous = nullptr;
        kolvex::ClipOutput* previousOutput = nullptr;
        void* workspace = nullptr;
        float lastSampleTime = 0;
        bool rootMotionPassDone = false;
    };

    explicit AnimationClipPlayable(AnimationClip* clip = nullptr);
    ~AnimationClipPlayable() override;

    Object* GetAsset() const override;
    ScriptingClassPtr GetPlayableType() const override;
    void SetTime(double time) override;
    void AdvanceTime(double deltaTime) override;

    void EvaluateRootMotion(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& output) override;
    void EvaluateAnimation(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& output) override;
    void CollectAnimationClips(dynamic_array<AnimationClip*>& clips) override;
    void CollectClipPlayables(dynamic_array<AnimationClipPlayable*>& clips) override;
    void CollectClipEvents(dynamic_array<ClipEventRecord>& events, float weight) override;
    void AllocateMemory(const kolvex::PlayableEvalConstant& constant) override;
    void DeallocateMemory() override;
    void SetEventWeight(float weight) override { m_LastEventWeight = weight; }

    AnimationClip* GetClip() const { return m_Clip; }
    // A different clip flags the playable for reallocation.
    void SetClip(AnimationClip* clip);
    float GetClipLength() const;
    // Normalized playback time: local time over the clip length (0 for an empty clip).
    float GetNormalizedTime() const;
    // The clip-local time of a normalized time, with its whole cycles.
    kolvex::ClipTimeResult ComputeClipTime(float normalizedTime, bool negativeTime) const;

    double GetPreviousLocalTime() const { return m_PreviousTime; }
    void SetPreviousLocalTime(double time) { m_PreviousTime = float(time); }
    float GetSpeedFactor() const { return m_SpeedFactor; }
    void SetSpeedFactor(float speed) { m_SpeedFactor = speed; }
    bool GetMirror() const { return m_Mirror; }
    void SetMirror(bool mirror) { m_Mirror = mirror; }
    float GetCycleOffset() const { return m_CycleOffset; }
    void SetCycleOffset(float offset) { m_CycleOffset = offset; }
    bool GetWriteDefaultValues() const { return m_WriteDefaultValues; }
    void SetWriteDefaultValues(bool write) { m_WriteDefaultValues = write; }
    void SetEventWindow(float start, float end)
    {
        m_EventWindowStart = start;
        m_EventWindowEnd = end;
    }
    float GetEventWindowStart() const { return m_EventWindowStart; }
    float GetEventWindowEnd() const { return m_EventWindowEnd; }
    void SetOwningStateMachine(const ClipTransitionTiming* timing) { m_OwningStateMachine = timing; }
    AnimatorStateInfo& GetStateInfo() { return m_StateInfo; }
    bool GetApplyFootIK() const { return m_ApplyFootIK; }
    void SetApplyFootIK(bool apply) { m_ApplyFootIK = apply; }
    void SetApplyPlayableIK(bool apply) { m_ApplyPlayableIK = apply; }
    void SetRemoveStartOffset(bool remove) { m_RemoveStartOffset = remove; }
    float GetLastEventWeight() const { return m_LastEventWeight; }
    const Memory& GetMemory() const { return m_Memory; }

private:
    void Sample(float normalizedTime, kolvex::ClipMemory& memory, kolvex::ClipOutput& output, float* clipTime = nullptr) const;
    // Writes the selected bound values from the sample, or from the source where the clip
    // does not animate them.
    void WriteValues(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input, const kolvex::ValueArray& source,
                     kolvex::ValueSelection selection, kolvex::PlayableEvalOutput& output) const;
    // An additive input's values are relative to the clip's reference pose: positions,
    // scales and floats less the reference, rotations turned by its inverse.
    void SubtractReferencePose(const kolvex::PlayableEvalConstant& constant, kolvex::ValueSelection selection, kolvex::PlayableEvalOutput& output) const;
    // An additive clip's pose relative to the clip's reference pose (its start pose when it
    // has none); the goals carry no additive part.
    void SubtractReferenceHumanPose(kolvex::HumanPose& pose) const;
    const kolvex::ValueArray& UnanimatedSource(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input) const;
    kolvex::ClipEvaluationInput ClipInput() const;
    void FollowClip();
    static void OnClipDataChanged(void* playable, int reason);

    Memory m_Memory;
    // The root-motion step's state; the pose step takes its body transform as the root.
    kolvex::ClipMotionState m_MotionState;
    float m_PreviousTime = 0;
    float m_LastEventWeight = 0;
    float m_SpeedFactor = 1.0f;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
    bool m_WriteDefaultValues = true;
    float m_EventWindowStart = -1.0f;
    float m_EventWindowEnd = -1.0f;
    const ClipTransitionTiming* m_OwningStateMachine = nullptr;
    AnimatorStateInfo m_StateInfo;
    AnimationClip* m_Clip = nullptr;
    // Registered with the clip: its runtime data being cleared drops the buffers bound to
    // it, and its destruction also drops the clip.
    kolvex::DependantLink m_ClipDependency;
    bool m_ApplyFootIK = true;
    bool m_RemoveStartOffset = false;
    bool m_ClipHasHumanCurves = false;
    bool m_ClipHasRootOrMotionCurves = false;
    bool m_ClipAnimatesRootTransform = false;
    bool m_ApplyPlayableIK = false;
};
