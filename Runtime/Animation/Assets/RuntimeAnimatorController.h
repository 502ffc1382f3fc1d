#pragma once
// RuntimeAnimatorController: the abstract base of every controller an animator plays. It
// owns three sets of links: the objects that use it (animators, override controllers,
// controller playables), which receive its change messages; its registration as a user
// of each of its clips; and the dependants that cache its runtime data.

#include <cstdint>

#include "Runtime/Animation/DependantList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Utilities/dynamic_array.h"

class EngineMessage;

class RuntimeAnimatorController : public NamedObject
{
public:
    RuntimeAnimatorController(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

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
