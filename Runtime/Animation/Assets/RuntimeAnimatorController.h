#pragma once
// RuntimeAnimatorController: the abstract base of every controller an animator plays. It
// owns three sets of links: the objects that use it (animators, override controllers,
// controller playables), which receive its change messages; its registration as a user
// of each of its clips; and the dependants that cache its runtime data.

#include <cstdint>

#include "Runtime/Animation/DependantList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class AnimationClip;
class EngineMessage;
namespace kolvex
{
struct ClipBindingSet;
namespace animation
{
struct ControllerConstant;
}
} // namespace kolvex

struct StateKey
{
    uint32_t m_StateID = 0;
    int32_t m_LayerIndex = -1;
};

struct StateRange
{
    uint32_t m_StartIndex = 0;
    uint32_t m_Count = 0;
};

// Where each state's behaviours are found: the pair whose key is (state, layer) names
// m_StateMachineBehaviourIndices[start .. start + count - 1]. The pairs stay in stored order.
struct StateMachineBehaviourVectorDescription
{
    dynamic_array<std::pair<StateKey, StateRange>> m_StateMachineBehaviourRanges;
    dynamic_array<uint32_t> m_StateMachineBehaviourIndices;
};

class RuntimeAnimatorController : public NamedObject
{
public:
    RuntimeAnimatorController(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // What animators, controller playables and override controllers ask of a controller.
    // The answers here are those of a controller without a state machine.
    // forEvaluation: asked for playing (an override controller passes it on).
    virtual const kolvex::animation::ControllerConstant* GetControllerConstant(bool forEvaluation = true)
    {
        (void)forEvaluation;
        return nullptr;
    }
    virtual kolvex::ClipBindingSet* GetClipBindings() { return nullptr; }
    // The clips the state machine's blend nodes index, repeats included.
    virtual const dynamic_array<PPtr<AnimationClip>>& GetAnimationClips();
    // "" for an unknown ID.
    virtual core::string StringFromID(uint32_t id) const
    {
        (void)id;
        return core::string();
    }
    // Null without state machine behaviours.
    virtual const dynamic_array<PPtr<Object>>* GetBehaviours() const { return nullptr; }
    virtual const StateMachineBehaviourVectorDescription* GetBehaviourRanges() const { return nullptr; }
    virtual bool IsMultiThreaded() const { return false; }
    // The instance IDs of the controller's clips, repeats and unloaded clips included.
    virtual dynamic_array<int32_t> GetAnimationClipsCopy() const = 0;
    // Links the controller as a user of every clip of its list that resolves.
    virtual void RegisterClipUsers();

    void NotifyUsers(const EngineMessage& message) { m_Users.SendMessage(message); }
    void AddObjectUser(UserList& user) { UserList::AddBidirectional(m_Users, user); }
    UserList& GetUsers() { return m_Users; }
    UserList& GetClipLinks() { return m_ClipLinks; }
    kolvex::DependantList& GetDependants() { return m_Dependants; }

    // Before destruction: the users hear that the controller changed, then the clip links
    // and the user links go, and every dependant hears that it is destroyed.
    void DetachDependents();
    void CleanupBeforeDestroy() override;

protected:
    UserList m_Users;
    UserList m_ClipLinks;
    kolvex::DependantList m_Dependants;
};

const EngineMessage& GetDidModifyAnimatorControllerMessage();
const EngineMessage& GetDidModifyOverrideClipMessage();

// Registers the abstract controller class (its factory makes nothing) and its messages.
void RegisterRuntimeAnimatorControllerClass();
