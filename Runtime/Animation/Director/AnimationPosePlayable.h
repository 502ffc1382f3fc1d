#pragma once
// AnimationPosePlayable: replays a captured pose. The controller's state machines ask
// for a capture when a transition is interrupted or a state holds the layers' last
// result; the capture copies the result of the level above, and later passes write
// it back (or the defaults, when asked to).

#include "Runtime/Animation/Director/AnimationPlayable.h"

class AnimationPosePlayable final : public AnimationPlayable
{
public:
    ~AnimationPosePlayable() override;

    ScriptingClassPtr GetPlayableType() const override;
    void EvaluateRootMotion(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& output) override;
    void EvaluateAnimation(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& output) override;
    void CapturePoses(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalOutput& source) override;
    void AllocateMemory(const kolvex::PlayableEvalConstant& constant) override;
    void DeallocateMemory() override;

    bool IsCaptureRequested() const { return m_CaptureRequested; }
    void SetCaptureRequested(bool requested) { m_CaptureRequested = requested; }
    bool GetUseDefaults() const { return m_UseDefaults; }
    void SetUseDefaults(bool useDefaults) { m_UseDefaults = useDefaults; }
    bool GetApplyFootIK() const { return m_ApplyFootIK; }
    void SetApplyFootIK(bool apply) { m_ApplyFootIK = apply; }
    const kolvex::PlayableEvalOutput& GetPose() const { return m_Pose; }

private:
    const kolvex::ValueArray& ValueSource(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input) const;

    kolvex::PlayableEvalOutput m_Pose;
    bool m_CaptureRequested = false;
    bool m_UseDefaults = false;
    bool m_ApplyFootIK = false;
};
