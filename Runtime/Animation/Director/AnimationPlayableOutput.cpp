/*
 * Links graph outputs to animators and turns the trees behind them into one result for each
 * animator. An output finds the animation playable behind its source and keeps itself registered
 * with its target by detaching before a change and attaching after it. In each update the graph
 * calls PrepareOutputs and then EvaluateOutputs, which run every target once or hand the whole
 * batch to an installed processor. For evaluation, trees are first reallocated where needed, then
 * the outputs are blended in list order, once for root motion and once for animation.
 */
#include "Runtime/Animation/Director/AnimationPlayableOutput.h"

#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Memory/MemoryManager.h"

AnimationPlayableOutput* AnimationPlayableOutput::Create(PlayableGraph& graph, const char* name)
{
    AnimationPlayableOutput* output = NuvroNew<AnimationPlayableOutput>(kMemDirector, &graph, name);
    graph.AddOutput(*output);
    return output;
}

void AnimationPlayableOutput::OnDestroy()
{
    // Must come first, because it needs m_Target to know which animator to leave.
    DetachFromTarget();
    m_Target = nullptr;
    m_ResolvedSource = HPlayable();
}

ScriptingClassPtr AnimationPlayableOutput::GetScriptType() const
{
    return GetAnimationScriptClasses().playableOutput;
}

void AnimationPlayableOutput::GetProcessors(dynamic_array<OutputProcessor>& processors)
{
    // The phases are picked when this is called and stored in the processors. An animator in
    // physics mode is prepared in the fixed update and evaluated after physics; with another mode,
    // or without a target, the two animation phases are used.
    const bool physics = m_Target != nullptr && m_Target->GetUpdateMode() == Animator::kUpdateAnimatePhysics;
    processors.push_back(OutputProcessor{&PrepareOutputs, physics ? kDirectorPhaseFixedUpdate : kDirectorPhaseAnimationBegin});
    processors.push_back(OutputProcessor{&EvaluateOutputs, physics ? kDirectorPhaseFixedUpdatePostPhysics : kDirectorPhaseAnimationEnd});
}

void AnimationPlayableOutput::DetachFromTarget()
{
    if (m_Target != nullptr)
        m_Target->RemoveOutput(*this);
}

bool AnimationPlayableOutput::SetSourcePlayable(Playable* playable)
{
    // Leaving the target has to happen while the old source is still set, since
    // AnimatorOutputList::Remove compares the source with the animator's own controller. The
    // output is attached again even if the new source is refused.
    DetachFromTarget();
    const bool accepted = PlayableOutput::SetSourcePlayable(playable);
    AttachToTarget();
    return accepted;
}

void AnimationPlayableOutput::SetSourceOutputPort(int port)
{
    DetachFromTarget();
    PlayableOutput::SetSourceOutputPort(port);
    AttachToTarget();
}

// Passing null only detaches: the source is still resolved, so it is ready for a later target.
// Setting the same target again removes and adds the output, which can change its place in the
// animator's list.
void AnimationPlayableOutput::SetTarget(Animator* target)
{
    DetachFromTarget();
    m_Target = target;
    AttachToTarget();
}

void AnimationPlayableOutput::OnObjectDestroyed(const void* object)
{
    // Without the null test, a null object would match an output that has no target. SetTarget
    // still calls RemoveOutput on the old target, so the notice has to arrive while the animator
    // can still take that call.
    if (object != nullptr && object == m_Target)
        SetTarget(nullptr);
}

void AnimationPlayableOutput::AttachToTarget()
{
    // Resolving comes before adding because the animator's list collects controllers from the
    // resolved source as soon as an output is added.
    ResolveSource();
    if (m_Target != nullptr)
        m_Target->AddOutput(*this);
}

void AnimationPlayableOutput::ResolveSource()
{
    // Emptied first, so every early return below leaves no source instead of an outdated one.
    m_ResolvedSource = HPlayable();
    Playable* source = GetSourcePlayable();
    if (source == nullptr)
        return;
    // A source that is itself an animation playable is taken directly, whatever the output port
    // is.
    if (source->GetDataType() == kPlayableDataAnimation)
    {
        m_ResolvedSource = source->GetHandle();
        return;
    }
    // A negative port counts as 0. With port 1, for example, the search starts at the source's
    // input 1 and then follows the port of each connection it passes.
    int index = GetSourceOutputPort() > 0 ? GetSourceOutputPort() : 0;
    Playable* current = source;
    // A cycle of playables of other types would never end the search.
    for (int step = 0; step < 4096; ++step)
    {
        if (index >= current->GetInputCount())
            return;
        const PlayableInput& record = current->GetInputRecord(index);
        if (record.playable == nullptr)
            return;
        if (record.playable->GetDataType() == kPlayableDataAnimation)
        {
            m_ResolvedSource = record.playable->GetHandle();
            return;
        }
        current = record.playable;
        index = record.sourceOutputPort;
    }
}

// Looks the source up again without detaching, for when the connections behind the output changed
// but its target did not.
void AnimationPlayableOutput::Rebind()
{
    ResolveSource();
    if (m_Target != nullptr)
        m_Target->OnOutputRebind(*this);
}

namespace
{
// Calls the work once for each target, in order of first appearance: outputs aimed at A, B, A run
// A and then B. Without this an animator with two outputs would be prepared or evaluated twice in
// one phase. The casts require that the list holds only animation outputs.
template<typename Work>
void RunOncePerTarget(const dynamic_array<PlayableOutput*>& outputs, Work work)
{
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        Animator* target = static_cast<AnimationPlayableOutput*>(outputs[i])->GetTarget();
        if (target == nullptr)
            continue;
        bool seen = false;
        for (size_t j = 0; j < i && !seen; ++j)
            seen = static_cast<AnimationPlayableOutput*>(outputs[j])->GetTarget() == target;
        if (!seen)
            work(*target);
    }
}
} // namespace

// While set, it takes over both phases for all animation outputs; null selects the built-in path
// through the animators.
AnimationOutputsProcessor s_AnimationOutputsProcessor = nullptr;

// The caller must have checked that a processor is set. Exactly one of the two flags is true: the
// first when preparing, the second when evaluating. Outputs without a target and several outputs
// with one target are passed on unfiltered.
void RunOutputsProcessor(const dynamic_array<PlayableOutput*>& outputs, bool statePass)
{
    dynamic_array<AnimationPlayableOutput*> animationOutputs(kMemTempAlloc);
    animationOutputs.reserve(outputs.size());
    for (PlayableOutput* output : outputs)
        animationOutputs.push_back(static_cast<AnimationPlayableOutput*>(output));
    s_AnimationOutputsProcessor(animationOutputs, statePass, !statePass);
}

void AnimationPlayableOutput::PrepareOutputs(const dynamic_array<PlayableOutput*>& outputs, int updatePhase)
{
    if (s_AnimationOutputsProcessor != nullptr)
        return RunOutputsProcessor(outputs, true);
    RunOncePerTarget(outputs, [updatePhase](Animator& animator) { animator.PrepareAnimation(updatePhase); });
}

void AnimationPlayableOutput::EvaluateOutputs(const dynamic_array<PlayableOutput*>& outputs, int updatePhase)
{
    if (s_AnimationOutputsProcessor != nullptr)
        return RunOutputsProcessor(outputs, false);
    RunOncePerTarget(outputs, [updatePhase](Animator& animator) { animator.EvaluateAnimation(updatePhase); });
}

void SetAnimationOutputsProcessor(AnimationOutputsProcessor processor)
{
    s_AnimationOutputsProcessor = processor;
}

// The animator's list.

bool AnimatorOutputList::Add(AnimationPlayableOutput& output)
{
    // An output is listed at most once, which lets Remove stop at its first match.
    for (AnimationPlayableOutput* listed : m_Outputs)
    {
        if (listed == &output)
            return false;
    }
    // The output of the animator's own controller goes to the front. Outputs are blended in list
    // order, so the others are then laid over the controller's result.
    if (m_OwnController != nullptr && output.GetSourcePlayable() == m_OwnController)
        m_Outputs.insert(m_Outputs.begin(), &output);
    else
        m_Outputs.push_back(&output);
    CollectControllers();
    return true;
}

void AnimatorOutputList::Remove(AnimationPlayableOutput& output)
{
    for (size_t i = 0; i < m_Outputs.size(); ++i)
    {
        if (m_Outputs[i] != &output)
            continue;
        // With its output gone the list forgets the controller, so an output added later gets no
        // place at the front until a controller is set again.
        if (m_OwnController != nullptr && output.GetSourcePlayable() == m_OwnController)
            m_OwnController = nullptr;
        m_Outputs.erase(m_Outputs.begin() + i);
        break;
    }
    CollectControllers();
}

// Rebuilds the list from nothing, in the order of the outputs. It shows the trees as they were at
// this call, so a controller connected deeper down later on appears only after the next one.
void AnimatorOutputList::CollectControllers()
{
    m_Controllers.clear();
    for (AnimationPlayableOutput* output : m_Outputs)
    {
        if (AnimationPlayable* source = output->GetResolvedSource())
            source->CollectControllerPlayables(m_Controllers);
    }
}

// Evaluation of an animator's outputs.

void PrepareAnimatorOutputTree(AnimationPlayable& root, const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalOutput& lastResult)
{
    // Three cheap checks stand in for a walk of the tree: the root's own flag, the flag that
    // descendants set on it, and whether it was ever allocated.
    if (root.NeedsReallocation() || root.SubtreeNeedsReallocation() || !root.IsAllocated())
        ReallocateAnimationTree(root, constant);
    // Capturing follows reallocation because poses are stored in buffers that may just have been
    // replaced. It must also run before the new evaluation, while lastResult still holds the
    // previous one.
    if (root.PoseCaptureRequested())
    {
        root.CapturePoses(constant, lastResult);
        root.SetPoseCaptureRequested(false);
    }
}

void EvaluateAnimatorOutputs(const dynamic_array<AnimationPlayableOutput*>& outputs, bool rootMotionPass, const kolvex::PlayableEvalConstant& constant,
                             const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& scratch, kolvex::PlayableEvalOutput& result)
{
    dynamic_array<WeightedAnimationSource> sources(kMemTempAlloc);
    sources.reserve(outputs.size());
    // Outputs without a resolved source are kept with a null source. They add nothing to the blend
    // but still count, so a full-weight output beside one does not take the single-source
    // shortcut.
    for (AnimationPlayableOutput* output : outputs)
        sources.push_back(WeightedAnimationSource{output->GetWeight(), output->GetResolvedSource()});
    EvaluateWeightedAnimationSources(sources.data(), sources.size(), rootMotionPass, constant, input, scratch, result);
}

void EvaluateWeightedAnimationSources(const WeightedAnimationSource* sources, size_t count, bool rootMotionPass, const kolvex::PlayableEvalConstant& constant,
                                      const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& scratch, kolvex::PlayableEvalOutput& result)
{
    // Picks the pass, so the shortcut and the blend loop below serve both.
    auto evaluate = [&](AnimationPlayable& source, kolvex::PlayableEvalOutput& target) {
        if (rootMotionPass)
            source.EvaluateRootMotion(constant, input, target);
        else
            source.EvaluateAnimation(constant, input, target);
    };
    // One source at exactly full weight writes straight into the result, with no clearing and no
    // scratch. If that source is null, the result stays as it was. A weight of 0.999 goes through
    // the blend below.
    if (count == 1 && sources[0].weight == 1.0f)
    {
        if (sources[0].source != nullptr)
            evaluate(*sources[0].source, result);
        return;
    }
    // Starts the blend with nothing written. Motion is reset only in the root motion pass and the
    // human pose only in the animation pass, so the second pass does not wipe the motion found by
    // the first.
    kolvex::SetValueMask(*result.mask, false);
    if (rootMotionPass)
    {
        kolvex::InitMotionTransforms(result.motion);
        result.hasRootMotion = false;
    }
    else if (result.humanPose != nullptr)
    {
        kolvex::InitHumanPose(*result.humanPose);
        result.hasHumanPose = false;
    }
    const kolvex::ValueArray& defaults = input.Defaults(constant);
    for (size_t i = 0; i < count; ++i)
    {
        AnimationPlayable* source = sources[i].source;
        if (source == nullptr)
            continue;
        const float weight = sources[i].weight;
        // The scratch output is shared by all sources, so the marks of the previous one have to
        // go, or its values would be blended again with this source's weight.
        kolvex::SetValueMask(*scratch.mask, false);
        // The playables add their requests to what the scratch output holds.
        scratch.footIK = false;
        scratch.playableIK = false;
        evaluate(*source, scratch);
        if (rootMotionPass)
        {
            // This pass blends just the root values and the floats; the rest waits for the
            // animation pass, which clears the mask and blends everything.
            kolvex::BlendValuesAsLayer(defaults, *scratch.values, *scratch.mask, false, weight, *result.values, *result.mask, constant.RootSelection());
            kolvex::BlendValuesAsLayer(defaults, *scratch.values, *scratch.mask, false, weight, *result.values, *result.mask, kolvex::ValueSelection::Floats());
            // Sources without root motion are left out, so they do not pull the motion of the
            // others towards the reset state.
            if (scratch.hasRootMotion)
            {
                kolvex::BlendMotionTransforms(result.motion, scratch.motion, constant.humanoid, kolvex::kAllMotionMaskBits, weight);
                result.hasRootMotion = true;
            }
        }
        else
        {
            kolvex::BlendValuesAsLayer(defaults, *scratch.values, *scratch.mask, false, weight, *result.values, *result.mask);
            // Any output asking for its feet held at their goals, or for an IK pass, asks for the animator.
            if (constant.humanoid)
            {
                // Weight plays no part here: a request from a source at weight 0.1 counts in full,
                // and a request already held by the result is kept.
                result.footIK = result.footIK || scratch.footIK;
                result.playableIK = result.playableIK || scratch.playableIK;
            }
            // Either output may lack a human pose buffer, so both pointers are checked as well as
            // the flag that the source really wrote one.
            if (scratch.hasHumanPose && scratch.humanPose != nullptr && result.humanPose != nullptr)
            {
                kolvex::BlendHumanPose(*result.humanPose, *scratch.humanPose, kolvex::FullHumanPoseMask(), weight);
                result.hasHumanPose = true;
            }
        }
    }
}
