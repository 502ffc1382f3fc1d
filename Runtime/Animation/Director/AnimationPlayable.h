#pragma once
// AnimationPlayable: the base of every playable that produces animation. The graph
// only advances their clocks; the animator evaluates the tree below an animation
// output itself, in two passes (root motion, then animation), into buffers the
// playables allocate lazily from their evaluation allocator when the bindings change.
//
// Animation input i: the playable at input i when it is of the animation data type;
// through a playable of another type, the search goes on at its input whose index is
// the output port of the connection just followed.
// Animation root: going up single outputs while the consumer is an animation
// playable; a playable with two or more outputs has no root.

#include "Runtime/Animation/Director/AnimatorInfo.h"
#include "Runtime/Animation/Director/PlayableEvaluation.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/Utilities/dynamic_array.h"

class AnimationClip;
class AnimationClipPlayable;
class AnimatorControllerPlayable;
class UserList;

// The script classes the animation playables and outputs report; the script layer
// installs them (null until then).
struct AnimationScriptClasses
{
    ScriptingClassPtr clipPlayable = nullptr;
    ScriptingClassPtr mixerPlayable = nullptr;
    ScriptingClassPtr layerMixerPlayable = nullptr;
    ScriptingClassPtr posePlayable = nullptr;
    ScriptingClassPtr controllerPlayable = nullptr;
    ScriptingClassPtr playableOutput = nullptr;
};
AnimationScriptClasses& GetAnimationScriptClasses();

class AnimationPlayable : public Playable
{
public:
    AnimationPlayable();

    virtual void Allocate(const kolvex::PlayableEvalConstant& constant) { AllocateMemory(constant); }
    virtual void EvaluateRootMotion(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& output);
    virtual void EvaluateAnimation(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& output);
    virtual void CollectAnimationClips(dynamic_array<AnimationClip*>& clips);
    virtual void CapturePoses(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalOutput& output);
    virtual void CollectClipEvents(dynamic_array<ClipEventRecord>& events, float weight);
    virtual void CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& controllers);
    virtual void CollectClipPlayables(dynamic_array<AnimationClipPlayable*>& clips);
    virtual void RegisterAssetUsers(UserList& user);
    virtual void AllocateMemory(const kolvex::PlayableEvalConstant& constant);
    virtual void DeallocateMemory();
    virtual bool HasTopologyChanged() const;
    virtual void SetEventWeight(float weight) { (void)weight; }

    // No script callback and no native hook run for animation playables; the walk skips
    // the call for a class that keeps this one.
    using NoPrepareFrameClass = AnimationPlayable;
    void PrepareFrame(const PlayableTraversalNode& node) override { (void)node; }
    bool SetInput(Playable* input, int port, int sourceOutputPort) override;
    void OnDestroy() override;

    AnimationPlayable* GetAnimationInput(int index) const;
    // Null when the playable is not under an animation tree of one root.
    static AnimationPlayable* FindAnimationRoot(Playable* start);
    // Marks the playable's buffers out of date and tells its animation root.
    void FlagForReallocation();

    bool InputsChanged() const { return m_InputsChanged; }
    void ClearInputsChanged() { m_InputsChanged = false; }
    bool PoseCaptureRequested() const { return m_PoseCaptureRequested; }
    void SetPoseCaptureRequested(bool requested) { m_PoseCaptureRequested = requested; }
    bool NeedsReallocation() const { return m_NeedsReallocation; }
    bool SubtreeNeedsReallocation() const { return m_SubtreeNeedsReallocation; }
    void SetSubtreeNeedsReallocation(bool needed) { m_SubtreeNeedsReallocation = needed; }
    bool IsAllocated() const { return m_Allocated; }
    kolvex::memory::HeapAllocator& GetEvaluationAllocator() { return m_Allocator; }

protected:
    kolvex::memory::HeapAllocator m_Allocator;
    bool m_InputsChanged = false;
    bool m_PoseCaptureRequested = false;
    bool m_NeedsReallocation = false;
    bool m_SubtreeNeedsReallocation = false;
    bool m_Allocated = false;
};

// Creates an animation playable in the graph; a playable that is not job-safe takes
// the graph out of job preparation.
template<typename T, typename... Args>
T* CreateAnimationPlayable(PlayableGraph& graph, Args&&... args)
{
    T* playable = CreatePlayable<T>(graph, std::forward<Args>(args)...);
    if (!playable->IsJobSafe())
        graph.DemoteFromJobs();
    return playable;
}

// The animator's walk before evaluating a tree: every playable that needs reallocation
// or is not allocated is deallocated and allocated again; the subtree flags are cleared.
void ReallocateAnimationTree(AnimationPlayable& root, const kolvex::PlayableEvalConstant& constant);
// Every playable of the tree is allocated again before its next evaluation (the evaluation
// constant it was allocated for is gone).
void FlagAnimationTreeForReallocation(AnimationPlayable& root);
