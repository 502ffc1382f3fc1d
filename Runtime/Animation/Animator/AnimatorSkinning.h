#pragma once
// The animator's skinning service for skinned meshes whose bones are not scene
// transforms (animators without a transform hierarchy): the animator over a game
// object, skeleton indices by bone-name hash, and the job that writes skin matrices or
// bone world matrices from the animator's skeleton pose.
//
// The skeleton pose is the one the animator wrote this frame (its exposed-transform writer),
// else the avatar's default pose placed at the animator root's world pose; both taken on
// the main thread when the job is scheduled. A skeleton without nodes
// gives identity matrices and "no animated pose. thread failure."; an output that is not
// 16-byte aligned is still written, after "Skin matrices must be 16-byte aligned".

#include <vector>

#include "Runtime/Animation/Evaluation/Xform.h"
#include "Runtime/Interfaces/SkinnedMeshAnimation.h"

class AnimatorComponent;

ISkinnedMeshAnimation& GetAnimatorSkinningService();
// The animator is going away: its destroy callbacks run and are forgotten.
void NotifyAnimatorSkinningDestroyed(AnimatorComponent& animator);
// Runs one skin-matrix job on the calling thread (the job's body) and releases the
// record when it carries a release function. A written pose (global, one per skeleton
// node) is used when it has the skeleton's node count.
void RunAnimatorSkinJob(AnimatorSkinJob* job, const kolvex::xform& rootWorld, const AnimatorComponent& animator,
                        const std::vector<kolvex::xform>* writtenPose = nullptr);
