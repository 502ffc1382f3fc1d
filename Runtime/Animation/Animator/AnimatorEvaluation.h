#pragma once
// The animator's evaluation snapshot: what its playables read while they evaluate (the
// value layout and defaults of its scene bindings, each bound clip's curve map) and the
// buffers they write into (the result and a scratch output for blending several
// outputs). Built when the animator binds its controller, destroyed with the bindings;
// the playables are handed it for every pass.
//
// The two traversals over one animator record run here: the state-machine traversal
// (root-motion step of every entry's playable, blended by the entry's weight) and the
// pose traversal (the values of every entry's playable, blended the same way). Both
// only read the scene and write the snapshot, so records of different animators run in
// parallel jobs.

#include <cstdint>
#include <vector>

#include "Runtime/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/Animation/Director/PlayableEvaluation.h"
#include "Runtime/Animation/RuntimeMemory.h"

namespace kolvex
{
struct AvatarConstant;
struct ClipBindingSet;
struct SceneBindingSet;
} // namespace kolvex

struct AnimatorEvaluationData
{
    kolvex::PlayableEvalConstant constant;
    std::vector<kolvex::ClipBindingRecord> clipRecords;
    // One block of curve indices per clip: the five kinds, then the euler curves.
    std::vector<std::vector<int32_t>> curveIndices;
    std::vector<std::vector<uint8_t>> eulerOrders;
    // The float values bound to the animator itself: each drives the controller parameter
    // its attribute names.
    std::vector<kolvex::ParameterCurveBinding> parameterCurves;
    kolvex::PlayableEvalOutput result;
    kolvex::PlayableEvalOutput scratch;
    // The root motion of the last state-machine pass, in the animator's root space.
    kolvex::MotionTransforms rootMotion;
    bool hasRootMotion = false;
    // Without a transform hierarchy: the animated skeleton pose in world space, set by the
    // writer of the exposed transforms (poseWritten) for the skin matrices of the frame.
    std::vector<kolvex::xform> globalPose;
    bool poseWritten = false;
};

// Null when the bindings give no value layout or the buffers cannot be allocated. An avatar
// with a human skeleton makes the playables evaluate a human pose.
AnimatorEvaluationData* CreateAnimatorEvaluationData(const kolvex::ClipBindingSet& clips, const kolvex::SceneBindingSet& scene, const kolvex::AvatarConstant* avatar,
                                                     kolvex::memory::RuntimeBaseAllocator& allocator);
void DestroyAnimatorEvaluationData(AnimatorEvaluationData* data, kolvex::memory::RuntimeBaseAllocator& allocator);

// The entries' playables with their weights: exactly one entry of weight 1 writes straight
// into the result, several (or a weight below 1) are evaluated into the scratch output and
// blended into the result with their weight. Entries whose playable is gone are skipped.
void RunStateMachineTraversal(AnimatorEvaluationData& data, const WeightedAnimationSource* sources, size_t count);
void RunPoseTraversal(AnimatorEvaluationData& data, const WeightedAnimationSource* sources, size_t count);
