/*
 * Implements the links shared by all controllers and registers the class with its two change
 * messages. Clip links are rebuilt from the list a derived class supplies, and destruction takes
 * down all links in a fixed order. The messages exist only after registration, which must
 * therefore run before either message getter is called.
 */
#include "Runtime/Animation/Assets/RuntimeAnimatorController.h"

#include "Runtime/Animation/Clip/Motion.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Memory/MemoryManager.h"

TypeRecord RuntimeAnimatorController::s_Type;

namespace
{
struct ControllerMessages
{
    EngineMessage didModifyController{"OnDidModifyAnimatorController", 0};
    EngineMessage didModifyOverrideClip{"OnDidModifyOverrideClip", 0};
};
// Null until the class is registered. The getters dereference it unchecked, while DetachDependents
// tests it first.
ControllerMessages* s_ControllerMessages = nullptr;
} // namespace

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelId label, int creationMode)
    : NamedObject(label, creationMode), m_Users(this), m_ClipLinks(this)
{
}

const dynamic_array<PPtr<AnimationClip>>& RuntimeAnimatorController::GetAnimationClips()
{
    // One empty list serves every controller without clips; it is static because callers receive a
    // reference.
    static const dynamic_array<PPtr<AnimationClip>> s_NoClips(kMemAnimation);
    return s_NoClips;
}

void RuntimeAnimatorController::RegisterClipUsers()
{
    const dynamic_array<int32_t> clips = GetAnimationClipsCopy();
    // Clearing first makes a repeated call replace the links. A clip listed twice gets two links.
    m_ClipLinks.Clear();
    for (int32_t instanceID : clips)
    {
        Object* object = Object::IDToPointer(instanceID);
        // Unloaded clips and objects of other kinds are skipped without an error.
        if (object != nullptr && object->IsDerivedFrom(Motion::GetTypeStatic()))
            static_cast<Motion*>(object)->AddObjectUser(m_ClipLinks);
    }
}

void RuntimeAnimatorController::DetachDependents()
{
    // Sent while the user links still exist; after the clear below nobody would receive it.
    if (s_ControllerMessages != nullptr)
        NotifyUsers(s_ControllerMessages->didModifyController);
    m_ClipLinks.Clear();
    m_Users.Clear();
    m_Dependants.DetachAll();
}

void RuntimeAnimatorController::CleanupBeforeDestroy()
{
    // The links go before the base class cleans up, while the controller is still intact for its
    // listeners.
    DetachDependents();
    NamedObject::CleanupBeforeDestroy();
}

const EngineMessage& GetDidModifyAnimatorControllerMessage()
{
    return s_ControllerMessages->didModifyController;
}

const EngineMessage& GetDidModifyOverrideClipMessage()
{
    return s_ControllerMessages->didModifyOverrideClip;
}

void RegisterRuntimeAnimatorControllerClass()
{
    // A repeated call ends here, so the class is registered once.
    if (FindTypeByPersistentID(93) == &RuntimeAnimatorController::s_Type)
        return;
    if (s_ControllerMessages == nullptr)
        s_ControllerMessages = NuvroNew<ControllerMessages>(kMemAnimation);
    RegisterObjectClass({&RuntimeAnimatorController::s_Type, NamedObject::GetTypeStatic(), "RuntimeAnimatorController", "", "Animation", 93,
                         sizeof(RuntimeAnimatorController), nullptr});
}
