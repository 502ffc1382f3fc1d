#pragma once
// The records of one animation pass over a list of outputs: which animators take part
// (enabled, bound, and visible enough for the pass), one record per animator with an
// entry per output that feeds it (its own controller playable first), and the split
// of the records into job ranges.

#include <cstdint>
#include <vector>

#include "Runtime/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/Animation/Director/AnimatorInfo.h"
#include "Runtime/Animation/Evaluation/Xform.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Director/Core/PlayableHandles.h"
#include "Runtime/Utilities/dynamic_array.h"

class AnimatorComponent;
class Transform;
struct TransformHierarchy;

enum AnimatorPassKind : int32_t
{
    kAnimatorStateMachinePass = 0,
    kAnimatorEvaluationPass = 1,
};

struct AnimatorPlayableEntry
{
    float weight = 1.0f;
    HPlayable playable;
};

struct AnimatorJobRecord
{
    AnimatorComponent* animator = nullptr;
    std::vector<AnimatorPlayableEntry> entries;
    // State-machine pass: events to fire and behaviour messages to send after the jobs.
    bool eventsPending = false;
    bool behavioursPending = false;
    // Filled on the main thread before the jobs: the entries' resolved playables and the
    // root transform with its hierarchy (the writers' bucket).
    std::vector<WeightedAnimationSource> sources;
    Transform* root = nullptr;
    TransformHierarchy* hierarchy = nullptr;
    // The root's world pose (lossy scale), read with the root.
    kolvex::xform rootWorld;
    // State-machine pass: whether root motion is computed (root motion on, or a component
    // of the game object handles "OnAnimatorMove"), and whether a recorded frame is being
    // played back instead of reading the root.
    bool rootMotion = false;
    bool playingBack = false;
    // The systems that follow transforms animated in the fixed step (those interested in
    // animation changes), told of every transform the record writes; 0 for other update modes.
    uint64_t interestMask = 0;
    // The events the playables' clips crossed this frame (state-machine jobs).
    dynamic_array<ClipEventRecord> events{kMemAnimation};
    // Evaluation pass: the record's values are written by its bucket's job.
    bool needsWrite = false;
    bool transformsChanged = false;
    // The pass's time step.
    float step = 0;
    // The time the record's root motion and human pose advance by: the step, or while
    // recorded frames play back, how far the requested time lies past the frame played.
    float evaluationDelta = 0;
};

// Whether the animator takes part in the pass (after making sure it is bound). Disabled
// animators only when forced; the state-machine pass skips an invisible animator that
// culls completely until its first evaluation is due, the evaluation pass skips every
// invisible one.
bool AnimatorTakesPart(AnimatorComponent& animator, AnimatorPassKind pass, bool forced);

// The records of the pass, in the order of the outputs. Outputs without a source
// playable or without an animator component as their target are skipped.
void CollectAnimatorRecords(const dynamic_array<AnimationPlayableOutput*>& outputs, AnimatorPassKind pass, bool forced,
                            std::vector<AnimatorJobRecord>& records);

// Contiguous ranges of at least ceil(sqrt(count)) records; at most 2 x workers + 2 of
// them and never more than 16, one without workers. Returns the number of ranges
// written to `ranges` (room for 16).
constexpr int kMaxAnimatorJobRanges = 16;
int SplitAnimatorRecords(int count, int workers, JobRange* ranges);

// The passes over a list of outputs, as the director runs them in the update mode's
// phases: the state-machine pass (state machines and root motion in jobs, then events,
// behaviour messages and root motion on the main thread) and the evaluation pass (poses
// in jobs, transform writes in one job per transform hierarchy, then the properties on
// the main thread). `forced` takes disabled animators in too.
// The step is the time manager's (its unscaled step for animators in unscaled time); the
// second form takes it from the caller (a manual update).
void ProcessAnimatorOutputs(const dynamic_array<AnimationPlayableOutput*>& outputs, bool statePass, bool evaluatePass, bool forced);
void ProcessAnimatorOutputs(const dynamic_array<AnimationPlayableOutput*>& outputs, bool statePass, bool evaluatePass, bool forced, float step);
