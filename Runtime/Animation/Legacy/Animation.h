#pragma once
// Animation: the legacy animation component. It owns a list of legacy clips and one
// AnimationState per clip (plus queued clones), advances the states every frame (wrap
// modes, fades, the play queue, animation events) and hands the enabled ones to the
// sampler, which blends the clips' curves into transforms and properties.
//
// Components that animate physics are updated in "FixedUpdate/LegacyFixedAnimationUpdate",
// all others in "PreLateUpdate/LegacyAnimationUpdate".
//
// Play modes: bit 4 set affects every layer, otherwise only the state's own layer.

#include <cstdint>
#include <vector>

#include "Runtime/Animation/Binding/GenericBindingRegistry.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/RendererVisibilityListener.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/dynamic_array.h"

class AnimationClip;
class Renderer;
class Transform;

namespace legacy
{
enum PlayMode : int32_t
{
    kStopSameLayer = 0,
    kQueue = 1,
    kStopAll = 4,
};

enum CullingType : int32_t
{
    kAlwaysAnimate = 0,
    kBasedOnRenderers = 1,
};

// With culling by renderers the component, while registered, watches the renderers on
// its game object and below it (as they were when it registered) and animates while any
// of them is visible.
class Animation : public Behaviour, public RendererVisibilityListener
{
public:
    typedef Behaviour Super;
    static constexpr int kActiveCacheSize = 32;
    enum DirtyBits : uint32_t
    {
        kRebindCurves = 1,
        kResortStates = 2,
    };

    Animation(MemLabelId label, int creationMode);
    ~Animation() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    void OnLoaded(int loadMode) override;
    void CleanupBeforeDestroy() override;
    void OnDeactivate(int deactivateOperation) override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    void RendererBecameVisible(Renderer& renderer) override;
    void RendererBecameInvisible(Renderer& renderer) override;
    void RendererGone(Renderer& renderer) override;
    const std::vector<Renderer*>& GetWatchedRenderers() const { return m_WatchedRenderers; }

    // States, built from the clip list when there are none.
    void BuildStates();
    size_t GetStateCount();
    // Null for an index outside the states.
    AnimationState* GetStateAtIndex(int index);
    AnimationState* FindState(const AnimationClip* clip);

    // Plays the default clip; false without one or when no state plays it.
    bool PlayDefaultAnimation(int32_t mode);
    void Play(AnimationState& state, int32_t mode);
    void CrossFade(AnimationState& state, float fadeLength, int32_t mode, bool stopQueued);
    // The clone that plays now or waits in the queue; null for a state of another component.
    AnimationState* QueueCrossFade(AnimationState& state, bool playNow, int32_t mode, float fadeLength);
    void Stop();

    // One update at the time manager's time (or the given time).
    void UpdateAnimation(double time);
    // Updates every registered component of the list the current step runs.
    static void UpdateAll();

    // The sampler: binds the clips' curves when needed, picks and weighs the enabled
    // states and writes the blended values.
    void Sample();

    // Fields.
    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    bool m_Visible = false;
    int32_t m_CullingType = kAlwaysAnimate;
    PPtr<AnimationClip> m_Animation;
    dynamic_array<PPtr<AnimationClip>> m_Animations;

    // The sampler's data.
    dynamic_array<kolvex::BoundCurve> m_BoundCurves;
    dynamic_array<Transform*> m_AffectedTransforms;
    std::vector<AnimationState*> m_States;
    AnimationState* m_ActiveStates[kActiveCacheSize] = {};
    int32_t m_ActiveCount = -1; // -1: the cache is dropped
    uint32_t m_Dirty = 0;

    struct QueuedState
    {
        int32_t mode;
        float fadeLength;
        AnimationState* state;
    };
    std::vector<QueuedState> m_Queue;

    bool IsInUpdateList() const { return m_UpdateNode.IsInList(); }
    void DropActiveCache() { m_ActiveCount = -1; }

private:
    void DeleteAllStates();
    void StopAllStates();
    void DropBoundCurves();
    void Reregister();
    void JoinUpdateList();
    void WatchRenderers();
    void StopWatchingRenderers();
    void RefreshVisibility();
    // True when a queued state started.
    bool UpdateQueue();
    bool HasState(const AnimationState& state) const;
    AnimationState* CloneState(AnimationState& state);
    void LogNotAttached(const AnimationState& state) const;

    ListNode<Animation> m_UpdateNode;
    std::vector<Renderer*> m_WatchedRenderers;
};

// The class, its update systems, its clip change hook and the network provider.
void RegisterLegacyAnimationClasses();
} // namespace legacy
