#pragma once
// AnimatorOverrideController: a controller that plays another controller's state machine
// with some of its clips replaced. The state machine, its names and behaviours come from
// the base controller (which may itself be an override controller); only the clip list,
// and so the clip bindings, differ. A base chain that comes back on itself counts as no
// base.

#include <cstdint>

#include "Runtime/Animation/Assets/AnimationClipOverride.h"
#include "Runtime/Animation/Assets/RuntimeAnimatorController.h"
#include "Runtime/Animation/RuntimeMemory.h"
#include "Runtime/Serialization/TransferFwd.h"

class AnimatorOverrideController : public RuntimeAnimatorController
{
public:
    typedef RuntimeAnimatorController Super;

    AnimatorOverrideController(MemLabelId label, int creationMode);
    ~AnimatorOverrideController() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void CleanupBeforeDestroy() override;
    // Listens to the base, tells the own users, builds the clip bindings when there are none.
    void OnLoaded(int loadMode) override;
    NUVRO_DECLARE_FIELD_TRANSFERS;

    const kolvex::animation::ControllerConstant* GetControllerConstant(bool forEvaluation = true) override;
    // Built first when missing.
    kolvex::ClipBindingSet* GetClipBindings() override;
    // The effective clip of each clip of the base's list, in its order and with its repeats.
    const dynamic_array<PPtr<AnimationClip>>& GetAnimationClips() override;
    core::string StringFromID(uint32_t id) const override;
    const dynamic_array<PPtr<Object>>* GetBehaviours() const override;
    const StateMachineBehaviourVectorDescription* GetBehaviourRanges() const override;
    bool IsMultiThreaded() const override;
    // For each distinct base clip (by instance ID, ascending): the override stored by the
    // first pair naming it, resolvable or not; 0 when no pair names it.
    dynamic_array<int32_t> GetAnimationClipsCopy() const override;

    // The clip bindings from the effective clips, when the base has a state machine; else
    // the pair list is dropped.
    void BuildOverrideData();
    void ClearOverrideData();

    // The base controller; null when it does not resolve or its chain comes back on itself.
    RuntimeAnimatorController* GetBaseController() const;
    // The clip playing in place of `clip`.
    PPtr<AnimationClip> GetEffectiveClip(PPtr<AnimationClip> clip) const;

    PPtr<RuntimeAnimatorController> m_Controller;
    dynamic_array<AnimationClipOverride> m_Clips;

private:
    const dynamic_array<int32_t>& GetSortedBaseClips() const;

    kolvex::memory::HeapAllocator m_BindingAllocator;
    kolvex::ClipBindingSet* m_OverrideClipBindings = nullptr;
    // Registered in the base's users, so that its change messages reach this controller.
    UserList m_BaseLink;
    mutable dynamic_array<int32_t> m_SortedBaseClips;
    dynamic_array<PPtr<AnimationClip>> m_EffectiveClips;
};

// The class and its handlers of its base's and its clips' change messages; once at module
// start-up.
void RegisterAnimatorOverrideControllerClass();
void RegisterAnimatorOverrideControllerHandlers();
