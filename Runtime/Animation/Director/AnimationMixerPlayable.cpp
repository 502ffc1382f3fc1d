/*
 * Averages the active inputs by weight in three steps: clear the sums, evaluate each input into
 * m_Scratch and accumulate it, then complete or normalize the result. Blend serves both the
 * root-motion and the animation pass and rebuilds the list of active inputs each time. The
 * accumulation buffers exist only between AllocateMemory and DeallocateMemory; without them, only
 * a lone input of weight exactly 1 can still be evaluated.
 */
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"

using kolvex::PlayableEvalConstant;
using kolvex::PlayableEvalInput;
using kolvex::PlayableEvalOutput;
using kolvex::ValueSelection;

AnimationMixerPlayable::AnimationMixerPlayable() : m_ActiveWeights(kMemAnimation), m_ActiveInputs(kMemAnimation)
{
}

// The buffers are freed here because this class's override can no longer be reached from the base
// destructor.
AnimationMixerPlayable::~AnimationMixerPlayable()
{
    AnimationMixerPlayable::DeallocateMemory();
}

ScriptingClassPtr AnimationMixerPlayable::GetPlayableType() const
{
    return GetAnimationScriptClasses().mixerPlayable;
}

bool AnimationMixerPlayable::SetInput(Playable* input, int port, int sourceOutputPort)
{
    const bool connected = AnimationPlayable::SetInput(input, port, sourceOutputPort);
    // Reserving after the base call, when the input count is up to date, lets CollectActiveInputs
    // fill both arrays during evaluation without growing them.
    m_ActiveWeights.reserve(size_t(GetInputCount()));
    m_ActiveInputs.reserve(size_t(GetInputCount()));
    return connected;
}

void AnimationMixerPlayable::AllocateMemory(const PlayableEvalConstant& constant)
{
    if (!m_Allocated)
    {
        m_Weights = kolvex::CreateValueArrayWeights(constant.counts, m_Allocator);
        m_SavedFloatMask = kolvex::CreateValueArrayMask(constant.counts, m_Allocator);
        // The scratch output is created last and only if both pointers are valid. Any failure
        // frees everything, and m_Weights goes back to null, which Blend takes as the sign that it
        // cannot accumulate.
        if (m_Weights == nullptr || m_SavedFloatMask == nullptr || !kolvex::CreateEvalOutput(constant, m_Scratch, m_Allocator))
        {
            DeallocateMemory();
            return;
        }
    }
    AnimationPlayable::AllocateMemory(constant);
}

void AnimationMixerPlayable::DeallocateMemory()
{
    kolvex::DestroyValueArrayWeights(m_Weights, m_Allocator);
    kolvex::DestroyValueArrayMask(m_SavedFloatMask, m_Allocator);
    kolvex::DestroyEvalOutput(m_Scratch, m_Allocator);
    m_Weights = nullptr;
    m_SavedFloatMask = nullptr;
    AnimationPlayable::DeallocateMemory();
}

// Fills two parallel arrays whose positions are not input ports: weights 0.5, 0 and 0.5 give two
// entries, the second being input 2. The pointers are not owned and are collected anew for each
// evaluation.
void AnimationMixerPlayable::CollectActiveInputs()
{
    m_ActiveWeights.clear();
    m_ActiveInputs.clear();
    for (int i = 0; i < GetInputCount(); ++i)
    {
        const float weight = GetInputWeight(i);
        // The negated test also drops a NaN weight, which would otherwise spoil every sum.
        if (!(weight > 0))
            continue;
        AnimationPlayable* input = GetAnimationInput(i);
        if (input == nullptr || GetInput(i)->GetDelay() > 0)
            continue;
        m_ActiveWeights.push_back(weight);
        m_ActiveInputs.push_back(input);
    }
}

template<bool RootMotionPass>
void AnimationMixerPlayable::Blend(const PlayableEvalConstant& constant, const PlayableEvalInput& input, PlayableEvalOutput& output)
{
    CollectActiveInputs();
    const ValueSelection root = constant.RootSelection();
    const bool canAccumulate = m_Weights != nullptr;
    // Nothing can be written when no input is active, or when the buffers are absent and mixing
    // would be needed, as for a single input of weight 0.7.
    if (m_ActiveInputs.empty() || (!canAccumulate && !(m_ActiveInputs.size() == 1 && m_ActiveWeights[0] == 1.0f)))
    {
        if (RootMotionPass)
        {
            // The root pass clears only the marks it is responsible for and leaves other marks in
            // the output alone.
            if (constant.rootTransformBound)
                kolvex::SetValueMask(*output.mask, false, root);
            if (input.valuesRequested)
                kolvex::SetValueMask(*output.mask, false, ValueSelection::Floats());
            kolvex::InitMotionTransforms(output.motion);
            output.hasRootMotion = false;
        }
        else
        {
            kolvex::SetValueMask(*output.mask, false);
        }
        return;
    }
    // Inputs of weight 0 were already dropped, so weights 1 and 0 take this shortcut too. A lone
    // weight of 0.9 does not, because its remaining 0.1 has to come from the defaults.
    if (m_ActiveInputs.size() == 1 && m_ActiveWeights[0] == 1.0f)
    {
        if (RootMotionPass)
            m_ActiveInputs[0]->EvaluateRootMotion(constant, input, output);
        else
            m_ActiveInputs[0]->EvaluateAnimation(constant, input, output);
        return;
    }

    // Begin.
    if (RootMotionPass)
    {
        // A motion sum starts from nothing, not from the identity.
        if (input.rootMotionRequested)
            kolvex::ClearMotionTransformsForBlend(output.motion, constant.humanoid);
        output.hasRootMotion = false;
        kolvex::SetValueMask(*output.mask, false, root);
        kolvex::SetValueMask(*output.mask, false, ValueSelection::Floats());
    }
    else
    {
        // Float marks already in the output are saved before the mask is cleared, since
        // accumulation must start from an empty mask; they are merged back at the end under the
        // same condition.
        if (input.valuesRequested)
            kolvex::CopyValueMask(*output.mask, *m_SavedFloatMask, ValueSelection::Floats());
        kolvex::SetValueMask(*output.mask, false);
    }
    // The weights belong to the playable and still hold the last evaluation's sums, so they must
    // be zeroed before each accumulation.
    kolvex::FillValueWeights(*m_Weights, 0);
    kolvex::SetValueMask(*m_Scratch.mask, false);
    // Poses are mixed only in the animation pass and only when both outputs carry one; the later
    // pose steps rely on this test for their dereferences.
    const bool mixPoses = !RootMotionPass && output.humanPose != nullptr && m_Scratch.humanPose != nullptr;
    if (mixPoses)
        kolvex::ClearHumanPoseForBlend(*output.humanPose);

    // Two sums are kept because an input may have no human pose: with 0.6 from an input with a
    // pose and 0.4 from one without, totalWeight is 1 and poseWeight 0.6.
    float totalWeight = 0;
    float poseWeight = 0;
    for (size_t i = 0; i < m_ActiveInputs.size(); ++i)
    {
        const float weight = m_ActiveWeights[i];
        totalWeight += weight;
        if (RootMotionPass)
        {
            // m_Scratch is shared by all inputs, so its result must be accumulated before the next
            // input overwrites it.
            m_ActiveInputs[i]->EvaluateRootMotion(constant, input, m_Scratch);
            output.hasRootMotion = output.hasRootMotion || m_Scratch.hasRootMotion;
            if (input.rootMotionRequested)
                kolvex::AddMotionTransforms(output.motion, m_Scratch.motion, constant.humanoid, kolvex::kAllMotionMaskBits, weight);
            kolvex::AccumulateValues(*m_Scratch.values, *m_Scratch.mask, weight, *output.values, *output.mask, *m_Weights, root);
            kolvex::AccumulateValues(*m_Scratch.values, *m_Scratch.mask, weight, *output.values, *output.mask, *m_Weights, ValueSelection::Floats());
        }
        else
        {
            m_ActiveInputs[i]->EvaluateAnimation(constant, input, m_Scratch);
            kolvex::AccumulateValues(*m_Scratch.values, *m_Scratch.mask, weight, *output.values, *output.mask, *m_Weights);
            if (constant.humanoid)
            {
                output.footIK = output.footIK || m_Scratch.footIK;
                output.playableIK = output.playableIK || m_Scratch.playableIK;
                output.hasHumanPose = output.hasHumanPose || m_Scratch.hasHumanPose;
            }
            if (mixPoses && m_Scratch.hasHumanPose)
            {
                kolvex::AccumulateHumanPose(*output.humanPose, *m_Scratch.humanPose, weight);
                poseWeight += weight;
            }
        }
    }

    // Finish: an additive sum has no defaults to complete with.
    if (RootMotionPass)
    {
        if (input.additive)
        {
            // A weighted sum of unit quaternions is generally not of unit length, so the written
            // rotations are normalized. Floats need no such step.
            kolvex::NormalizeWrittenRotations(*output.mask, *output.values, root);
        }
        else
        {
            // Completion goes by the weight summed for each value, as inputs may write different
            // values. With 10 at weight 0.3, 20 at 0.5 and a default of 5, the result is 3 + 10 +
            // 0.2 * 5 = 14.
            kolvex::CompleteValues(input.Defaults(constant), *output.mask, *m_Weights, *output.values, root);
            kolvex::CompleteValues(input.Defaults(constant), *output.mask, *m_Weights, *output.values, ValueSelection::Floats());
        }
        if (input.rootMotionRequested)
            kolvex::NormalizeMotionTransforms(output.motion, constant.humanoid, kolvex::kAllMotionMaskBits, totalWeight);
    }
    else
    {
        if (input.additive)
            kolvex::NormalizeWrittenRotations(*output.mask, *output.values);
        else
            kolvex::CompleteValues(input.Defaults(constant), *output.mask, *m_Weights, *output.values);
        // Uses poseWeight rather than totalWeight, so that inputs without a pose do not count
        // towards the pose's sum.
        if (mixPoses)
            kolvex::FinishHumanPoseBlend(*output.humanPose, poseWeight);
        // Must follow completion, so that floats marked only before this pass are not treated as
        // written by it.
        if (input.valuesRequested)
            kolvex::OrValueMask(*m_SavedFloatMask, *output.mask, ValueSelection::Floats());
    }
}

void AnimationMixerPlayable::EvaluateRootMotion(const PlayableEvalConstant& constant, const PlayableEvalInput& input, PlayableEvalOutput& output)
{
    Blend<true>(constant, input, output);
}

void AnimationMixerPlayable::EvaluateAnimation(const PlayableEvalConstant& constant, const PlayableEvalInput& input, PlayableEvalOutput& output)
{
    Blend<false>(constant, input, output);
}
