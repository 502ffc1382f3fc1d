#pragma once
// AnimationPlayableOutput: connects a tree of animation playables to an Animator. It
// finds the animation playable under its source that the animator evaluates (the
// resolved source), keeps the animator's output list in step with the graph, and
// hands the graph the animator's prepare and evaluate work for its update phases.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Director/Core/PlayableOutput.h"

class AnimationPlayableOutput : public PlayableOutput
{
public:
    // The name an animator gives its own output, in a graph named "<animator>.Animator".
    static constexpr const char* kAnimatorOutputName = "AnimatorOuput";
    static constexpr const char* kAnimatorGraphNameFormat = "%s.Animator";

    // Appended to the graph's output list; the name hash is the CRC-32 of the name.
    static AnimationPlayableOutput* Create(PlayableGraph& graph, const char* name);

    AnimationPlayableOutput(PlayableGraph* graph, const char* name) : PlayableOutput(graph, name) {}

    void OnDestroy() override;
    ScriptingClassPtr GetScriptType() const override;
    PlayableDataType GetDataType() const override { return kPlayableDataAnimation; }
    void GetProcessors(dynamic_array<OutputProcessor>& processors) override;
    bool SetSourcePlayable(Playable* playable) override;
    void SetSourceOutputPort(int port) override;
    void Rebind() override;
    // The target going away clears it.
    void OnObjectDestroyed(const void* object);

    Animator* GetTarget() const { return m_Target; }
    void SetTarget(Animator* target);
    void AttachToTarget();
    void ResolveSource();
    // Null once the playable is destroyed or waits for destruction.
    AnimationPlayable* GetResolvedSource() const
    {
        Playable* source = m_ResolvedSource.Resolve();
        return source != nullptr && !source->IsMarkedDestroyed() ? static_cast<AnimationPlayable*>(source) : nullptr;
    }

    // The processing functions: with a batch processor installed the whole list goes to it
    // in one call per pass; without one each distinct target runs its work once.
    static void PrepareOutputs(const dynamic_array<PlayableOutput*>& outputs, int updatePhase);
    static void EvaluateOutputs(const dynamic_array<PlayableOutput*>& outputs, int updatePhase);

private:
    void DetachFromTarget();

    Animator* m_Target = nullptr;
    HPlayable m_ResolvedSource;
};

// Before an output's passes: the tree is reallocated when its bindings changed, and its
// poses are captured from the animator's last result when a capture was requested.
void PrepareAnimatorOutputTree(AnimationPlayable& root, const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalOutput& lastResult);

// One pass over an animator's outputs, in list order: a single output of weight exactly 1
// is evaluated straight into the result; otherwise each output's tree is evaluated into
// the scratch output and blended into the result as an override layer with the output's
// weight, the first against the defaults and each later one against the outputs before it.
// Outputs without a resolved source are skipped.
void EvaluateAnimatorOutputs(const dynamic_array<AnimationPlayableOutput*>& outputs, bool rootMotionPass, const kolvex::PlayableEvalConstant& constant,
                             const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& scratch, kolvex::PlayableEvalOutput& result);

// The same pass over source playables with their weights (null sources are skipped).
struct WeightedAnimationSource
{
    float weight = 1.0f;
    AnimationPlayable* source = nullptr;
};
void EvaluateWeightedAnimationSources(const WeightedAnimationSource* sources, size_t count, bool rootMotionPass, const kolvex::PlayableEvalConstant& constant,
                                      const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& scratch, kolvex::PlayableEvalOutput& result);

// What runs the animator passes over all outputs of a phase at once (the animator
// component installs its frame); null falls back to each target's own work.
typedef void (*AnimationOutputsProcessor)(const dynamic_array<AnimationPlayableOutput*>& outputs, bool statePass, bool evaluatePass);
void SetAnimationOutputsProcessor(AnimationOutputsProcessor processor);

// An animator's outputs in evaluation order: the output fed by the animator's own
// controller playable first, the others in the order they were attached.
class AnimatorOutputList
{
public:
    explicit AnimatorOutputList(MemLabelId label = kMemAnimation) : m_Outputs(label), m_Controllers(label) {}

    // False when the output was listed already.
    bool Add(AnimationPlayableOutput& output);
    void Remove(AnimationPlayableOutput& output);
    // Collects the controller playables below every output's resolved source.
    void CollectControllers();

    void SetOwnControllerPlayable(Playable* playable) { m_OwnController = playable; }
    Playable* GetOwnControllerPlayable() const { return m_OwnController; }
    const dynamic_array<AnimationPlayableOutput*>& GetOutputs() const { return m_Outputs; }
    const dynamic_array<AnimatorControllerPlayable*>& GetControllers() const { return m_Controllers; }

private:
    dynamic_array<AnimationPlayableOutput*> m_Outputs;
    dynamic_array<AnimatorControllerPlayable*> m_Controllers;
    Playable* m_OwnController = nullptr;
};
