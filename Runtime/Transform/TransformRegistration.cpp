// Registers the Transform class and defines the messages transforms send.

#include "Runtime/Transform/TransformRegistration.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Transform/RectTransformRegistration.h"
#include "Runtime/Transform/Transform.h"

// Puts the Transform class into the type registry and owns the three messages that tell scripts
// about parent and children changes. RegisterTransformClasses creates the message set and hands
// the registry two callbacks. The initialiser routes component added and removed messages to the
// receiving transform and installs the table of functions through which game objects walk and edit
// the hierarchy; the cleanup withdraws that table. The message getters read a shared pointer
// without testing it.
const EngineMessage& GetDidAddComponentMessage();
const EngineMessage& GetDidRemoveComponentMessage();

namespace
{
struct TransformMessages
{
    EngineMessage beforeParentChanged{"OnBeforeTransformParentChanged", EngineMessage::kSendToScripts};
    EngineMessage parentChanged{"OnTransformParentChanged", EngineMessage::kSendToScripts};
    EngineMessage childrenChanged{"OnTransformChildrenChanged", EngineMessage::kSendToScripts};
};
TransformMessages* s_TransformMessages = nullptr;

void OnDidAddComponent(Object* receiver, int32_t, const void* data)
{
    // The casts are unchecked. They hold because the handler is registered for Transform receivers
    // with Component as the data type.
    static_cast<Transform*>(receiver)->OnComponentAdded(static_cast<const Nuvro::Component*>(data));
}

void OnDidRemoveComponent(Object* receiver, int32_t, const void* data)
{
    static_cast<Transform*>(receiver)->OnComponentRemoved(static_cast<const Nuvro::Component*>(data));
}

void InitializeTransformClass()
{
    MessageDispatchTable& table = GetMessageDispatchTable();
    table.RegisterHandler(Transform::GetTypeStatic(), GetDidAddComponentMessage(), &OnDidAddComponent, Nuvro::Component::GetTypeStatic());
    table.RegisterHandler(Transform::GetTypeStatic(), GetDidRemoveComponentMessage(), &OnDidRemoveComponent, Nuvro::Component::GetTypeStatic());
    Transform::InitializeClass();

    // Each function receives a plain Component and casts it down without a check, so callers may
    // pass only components of transformType.
    GameObjectHierarchyAccess access;
    access.transformType = Transform::GetTypeStatic();
    access.getParent = [](Nuvro::Component* transform) -> Nuvro::Component* { return static_cast<Transform*>(transform)->GetParent(); };
    access.getChildCount = [](Nuvro::Component* transform) { return static_cast<Transform*>(transform)->GetChildrenInternal().size(); };
    // The index is not checked here; it must be below what getChildCount returns.
    access.getChild = [](Nuvro::Component* transform, size_t index) -> Nuvro::Component* {
        return static_cast<Transform*>(transform)->GetChildrenInternal()[index];
    };
    access.getScene = [](Nuvro::Component* transform) { return static_cast<Transform*>(transform)->GetScene(); };
    // The new transform is the receiver and the old one the argument, the reverse of the parameter
    // order.
    access.takeOverTransform = [](Nuvro::Component* oldTransform, Nuvro::Component* newTransform) {
        static_cast<Transform*>(newTransform)->TakeOverPlaceOf(*static_cast<Transform*>(oldTransform));
    };
    access.finishTransformReplacement = [](Nuvro::Component* newTransform) { static_cast<Transform*>(newTransform)->FinishTakingOverPlace(); };
    access.prefetchWalkAhead = [](Nuvro::Component* transform) { static_cast<const Transform*>(transform)->PrefetchDepthFirstSuccessors(); };
    SetGameObjectHierarchyAccess(access);
}

void CleanupTransformClass()
{
    Transform::CleanupClass();
    // A table that names another transform type was installed by someone else and stays.
    if (GetGameObjectHierarchyAccess().transformType == Transform::GetTypeStatic())
        SetGameObjectHierarchyAccess(GameObjectHierarchyAccess());
}
} // namespace

void RegisterTransformClasses()
{
    // A second call for the same registry changes nothing.
    if (FindTypeByPersistentID(4) == &Transform::s_Type)
        return;
    // A set left from an earlier registration is used again, so references already handed out stay
    // valid.
    if (s_TransformMessages == nullptr)
        s_TransformMessages = NuvroNew<TransformMessages>(kMemBaseObject);
    // The persistent ID 4 must match the one looked up above, or a repeated call would no longer
    // be recognised.
    RegisterObjectClass({&Transform::s_Type, Nuvro::Component::GetTypeStatic(), "Transform", "", "Core", 4, sizeof(Transform),
                         &ProduceObjectOfType<Transform>, &InitializeTransformClass, nullptr, &CleanupTransformClass});
    // RectTransform derives from Transform, so its base class is registered first.
    RegisterRectTransformClasses();
}

void UnregisterTransformMessages()
{
    UnregisterRectTransformMessages();
    if (s_TransformMessages == nullptr)
        return;
    NuvroDelete(s_TransformMessages, kMemBaseObject);
    // Clearing the pointer makes a second call harmless and lets a later registration create a new
    // set.
    s_TransformMessages = nullptr;
}

bool TransformMessagesDefined() { return s_TransformMessages != nullptr; }
const EngineMessage& GetBeforeTransformParentChangedMessage() { return s_TransformMessages->beforeParentChanged; }
const EngineMessage& GetTransformParentChangedMessage() { return s_TransformMessages->parentChanged; }
const EngineMessage& GetTransformChildrenChangedMessage() { return s_TransformMessages->childrenChanged; }
