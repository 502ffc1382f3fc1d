/*
 * Keeps one captured evaluation result and writes it back in later passes. CapturePoses fills
 * m_Pose when a capture was requested; the two evaluate methods then copy its values, or the
 * defaults, for the entries that the captured mask marks. The root transform is written in the
 * root motion pass and left out of the animation pass. m_Pose has storage between AllocateMemory
 * and DeallocateMemory, so capture and evaluation check its values pointer first.
 */
#include "Runtime/Animation/Director/AnimationPosePlayable.h"

using kolvex::PlayableEvalConstant;
using kolvex::PlayableEvalInput;
using kolvex::PlayableEvalOutput;
using kolvex::ValueSelection;

AnimationPosePlayable::~AnimationPosePlayable()
{
    AnimationPosePlayable::DeallocateMemory();
}

ScriptingClassPtr AnimationPosePlayable::GetPlayableType() const
{
    return GetAnimationScriptClasses().posePlayable;
}

void AnimationPosePlayable::AllocateMemory(const PlayableEvalConstant& constant)
{
    if (!m_Allocated)
    {
        if (!kolvex::CreateEvalOutput(constant, m_Pose, m_Allocator))
            return;
        // Until the first capture the pose holds the default values.
        kolvex::CopyValueArray(*constant.defaultValues, *m_Pose.values);
    }
    AnimationPlayable::AllocateMemory(constant);
}

void AnimationPosePlayable::DeallocateMemory()
{
    kolvex::DestroyEvalOutput(m_Pose, m_Allocator);
    AnimationPlayable::DeallocateMemory();
}

void AnimationPosePlayable::CapturePoses(const PlayableEvalConstant& constant, const PlayableEvalOutput& source)
{
    // The request stays set when storage, values or mask are missing, so a later call can still
    // serve it.
    if (m_CaptureRequested && m_Pose.values != nullptr && source.values != nullptr && source.mask != nullptr)
    {
        kolvex::CopyEvalOutput(source, m_Pose);
        // Marks the root entries as captured even where the source's mask left them out;
        // EvaluateRootMotion copies the root through this mask and would otherwise skip them.
        if (constant.rootTransformBound)
            kolvex::SetValueMask(*m_Pose.mask, true, constant.RootSelection());
        m_CaptureRequested = false;
    }
    AnimationPlayable::CapturePoses(constant, source);
}

const kolvex::ValueArray& AnimationPosePlayable::ValueSource(const PlayableEvalConstant& constant, const PlayableEvalInput& input) const
{
    // Callers check m_Pose.values for null before coming here. With defaults in use the mask still
    // comes from the captured pose, so the same entries are written, with other values.
    return m_UseDefaults ? input.Defaults(constant) : *m_Pose.values;
}

void AnimationPosePlayable::EvaluateRootMotion(const PlayableEvalConstant& constant, const PlayableEvalInput& input, PlayableEvalOutput& output)
{
    output.hasRootMotion = input.rootMotionRequested;
    if (m_Pose.values == nullptr)
        return;
    if (input.rootMotionRequested)
        output.motion = m_Pose.motion;
    const kolvex::ValueArray& source = ValueSource(constant, input);
    const ValueSelection root = constant.RootSelection();
    if (constant.rootTransformBound)
    {
        // The root part of the mask is replaced by the pose's, whereas the floats below are added
        // to what the output already has.
        kolvex::CopyValueMask(*m_Pose.mask, *output.mask, root);
        kolvex::CopyValueArray(source, *output.values, *m_Pose.mask, root);
    }
    if (input.valuesRequested)
    {
        kolvex::OrValueMask(*m_Pose.mask, *output.mask, ValueSelection::Floats());
        kolvex::CopyValueArray(source, *output.values, *m_Pose.mask, ValueSelection::Floats());
    }
}

void AnimationPosePlayable::EvaluateAnimation(const PlayableEvalConstant& constant, const PlayableEvalInput& input, PlayableEvalOutput& output)
{
    if (m_Pose.values == nullptr)
        return;
    kolvex::OrValueMask(*m_Pose.mask, *output.mask);
    // The root bits are taken out before the copy, because the copy goes by this mask and the root
    // belongs to EvaluateRootMotion.
    if (constant.rootTransformBound)
        kolvex::SetValueMask(*output.mask, false, constant.RootSelection());
    kolvex::CopyValueArray(ValueSource(constant, input), *output.values, *output.mask);
    if (constant.humanoid)
    {
        output.hasHumanPose = true;
        output.footIK = m_ApplyFootIK;
    }
}
