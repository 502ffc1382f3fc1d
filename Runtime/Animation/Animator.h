#pragma once
// What the animation playables and their output need of the animator that owns them:
// its update mode, its state, the list of outputs that target it and its per-frame
// work. The animator component implements it; tests use a recording implementation.

#include <cstdint>

class AnimationPlayableOutput;
class ISkinnedMeshAnimation;
class Playable;

class Animator
{
public:
    enum UpdateMode : int32_t
    {
        kUpdateNormal = 0,
        kUpdateAnimatePhysics = 1,
        kUpdateUnscaledTime = 2,
    };

    virtual ~Animator() = default;

    virtual UpdateMode GetUpdateMode() const = 0;
    // Listing: an output already listed is not added again.
    virtual void AddOutput(AnimationPlayableOutput& output) = 0;
    virtual void RemoveOutput(AnimationPlayableOutput& output) = 0;
    // After the graph resolved an output again (its source or topology changed).
    virtual void OnOutputRebind(AnimationPlayableOutput& output) = 0;
    // The prepare work (state machines, root-motion pass, events) and the evaluate work
    // (animation pass, writing to the scene) of one update phase.
    virtual void PrepareAnimation(int updatePhase) = 0;
    virtual void EvaluateAnimation(int updatePhase) = 0;
    // The controller playable the animator made for its own controller; null while it has
    // none. Its input goes first among the animator's inputs.
    virtual Playable* GetOwnControllerPlayable() const { return nullptr; }
};

// The animator component's skinning service: skeleton lookups for skinned meshes and the
// job that writes their animated skin matrices. The animator component sets it when its
// classes register; the animation module installs it as the skinned-mesh renderers' hook
// while the module runs. Null until set.
void SetAnimatorSkinning(ISkinnedMeshAnimation* skinning);
ISkinnedMeshAnimation* GetAnimatorSkinning();
