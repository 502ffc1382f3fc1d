#pragma once
// AnimatorController: the asset carrying a compiled state machine, the names behind its
// hashes, the clips its states and blend trees play and the behaviours attached to its
// states. It loads them, answers queries, builds its clip binding set once after loading
// and passes its clips' change notices on to its users.

#include <cstdint>
#include <map>

#include "Runtime/Animation/Assets/RuntimeAnimatorController.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animation/RuntimeMemory.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/CoreString.h"

namespace kolvex
{
struct ClipBindingSet;
}

class AnimatorController : public RuntimeAnimatorController
{
public:
    typedef RuntimeAnimatorController Super;

    AnimatorController(MemLabelId label, int creationMode);
    ~AnimatorController() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // Dependants hear 0, the loaded data goes, then the users hear the controller changed.
    void CleanupBeforeDestroy() override;
    // Builds the clip binding set once, when a state machine was loaded.
    void OnLoaded(int loadMode) override;
    // The stored form (version 5).
    NUVRO_DECLARE_FIELD_TRANSFERS;

    // The flag does not matter here.
    const kolvex::animation::ControllerConstant* GetControllerConstant(bool forEvaluation = true) override
    {
        (void)forEvaluation;
        return m_Controller;
    }
    kolvex::ClipBindingSet* GetClipBindings() override { return m_ClipBindings; }
    const dynamic_array<PPtr<AnimationClip>>& GetAnimationClips() override { return m_AnimationClips; }
    // "" for an ID the table does not hold.
    core::string StringFromID(uint32_t id) const override;
    const dynamic_array<PPtr<Object>>* GetBehaviours() const override { return &m_StateMachineBehaviours; }
    const StateMachineBehaviourVectorDescription* GetBehaviourRanges() const override { return &m_StateMachineBehaviourVectorDescription; }
    bool IsMultiThreaded() const override { return m_MultiThreadedStateMachine; }
    dynamic_array<int32_t> GetAnimationClipsCopy() const override;

    kolvex::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }

    // Replaces what the controller holds with a copy of the state machine (made through
    // its stored form, so the copy lives in the controller's own memory) and the names
    // behind its hashes; no clips and no state behaviours. A state machine that fails the
    // file check, or one that does not fit in memory, is refused with the reason and
    // leaves the controller empty.
    bool SetStateMachine(const kolvex::animation::ControllerConstant& constant, std::map<uint32_t, core::string> names, core::string& error);
    // The same with the clips its blend trees play, by their index in the list: a tree
    // that plays a clip the list does not hold is refused.
    bool SetStateMachine(const kolvex::animation::ControllerConstant& constant, std::map<uint32_t, core::string> names,
                         const dynamic_array<PPtr<AnimationClip>>& clips, core::string& error);

    std::map<uint32_t, core::string> m_TOS;
    dynamic_array<PPtr<AnimationClip>> m_AnimationClips;
    StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    dynamic_array<PPtr<Object>> m_StateMachineBehaviours; // NovaBehaviour objects
    bool m_MultiThreadedStateMachine = true;

private:
    void ReleaseLoadedData();

    kolvex::memory::ChainedAllocator m_Allocator;
    kolvex::animation::ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    kolvex::ClipBindingSet* m_ClipBindings = nullptr;
};

// The class, and its handlers of its clips' change messages; once at module start-up.
void RegisterAnimatorControllerClass();
void RegisterAnimatorControllerHandlers();
