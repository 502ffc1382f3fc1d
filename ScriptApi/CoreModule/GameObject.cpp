/*
 * Carries the script-side members of GameObject, Component and Behaviour into the engine and binds
 * the GameObject members to their script names. A typical member unwraps its Ref arguments to raw
 * pointers, turns enums into int32_t, calls through one ScriptCall object and casts the returned
 * object to the type in its own signature. Some Component members have no call of their own: they
 * fetch the game object first and repeat the request on it. Members that pass `this` count on a
 * constructor, or the engine, having bound the handle beforehand. The registration block at the
 * end picks overloads by exact signature, so it has to change together with the declarations.
 */
#include "ScriptApi/CoreModule/GameObject.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/BehaviourCalls.h"
#include "ScriptApi/Calls/CoreModule/ComponentCalls.h"
#include "ScriptApi/Calls/CoreModule/GameObjectCalls.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using ObjectPointer = ScriptRuntime::Object*;
using ObjectResult = Ref<ScriptRuntime::Object>;

// One call object per engine entry point, shared by every handle, so no per-object state lives
// here. The object is passed on each call as the first argument, except for the static calls such
// as CreatePrimitive and Find.
ScriptCall<GameObjectCalls::Internal_CreateGameObject> s_CreateGameObject;
ScriptCall<GameObjectCalls::CreatePrimitive> s_CreatePrimitive;
ScriptCall<GameObjectCalls::Find> s_Find;
ScriptCall<GameObjectCalls::FindGameObjectWithTag> s_FindWithTag;
ScriptCall<GameObjectCalls::get_transform> s_GetTransform;
ScriptCall<GameObjectCalls::get_layer> s_GetLayer;
ScriptCall<GameObjectCalls::set_layer> s_SetLayer;
ScriptCall<GameObjectCalls::SetActive> s_SetActive;
ScriptCall<GameObjectCalls::get_activeSelf> s_GetActiveSelf;
ScriptCall<GameObjectCalls::get_activeInHierarchy> s_GetActiveInHierarchy;
ScriptCall<GameObjectCalls::Internal_GetStructureChangeCount> s_GetStructureChangeCount;
ScriptCall<GameObjectCalls::get_tag> s_GetTag;
ScriptCall<GameObjectCalls::CompareTag> s_CompareTag;
ScriptCall<GameObjectCalls::GetComponent> s_GetComponent;
ScriptCall<GameObjectCalls::GetComponentInChildren> s_GetComponentInChildren;
ScriptCall<GameObjectCalls::GetComponentInParent> s_GetComponentInParent;
// Both GameObject and Component have a call of this name. The class is spelled out in the variable
// so that a GameObject handle is not sent through the Component entry point, or the reverse.
ScriptCall<GameObjectCalls::GetComponentFastPath> s_GameObjectFastPath;
ScriptCall<GameObjectCalls::GetComponentsInternal> s_GetComponentsInternal;
ScriptCall<GameObjectCalls::Internal_AddComponentWithType> s_AddComponent;
ScriptCall<GameObjectCalls::SendMessage> s_GameObjectSendMessage;
ScriptCall<GameObjectCalls::BroadcastMessage> s_GameObjectBroadcastMessage;

ScriptCall<ComponentCalls::get_transform> s_ComponentTransform;
ScriptCall<ComponentCalls::get_gameObject> s_ComponentGameObject;
ScriptCall<ComponentCalls::GetComponentFastPath> s_ComponentFastPath;
ScriptCall<ComponentCalls::GetComponentsForListInternal> s_ComponentsForList;
ScriptCall<ComponentCalls::SendMessage> s_ComponentSendMessage;
ScriptCall<ComponentCalls::BroadcastMessage> s_ComponentBroadcastMessage;

ScriptCall<BehaviourCalls::get_enabled> s_GetEnabled;
ScriptCall<BehaviourCalls::set_enabled> s_SetEnabled;
ScriptCall<BehaviourCalls::get_isActiveAndEnabled> s_IsActiveAndEnabled;

// Takes the call's result by value and moves it into the cast, so the reference the call returned
// is passed on to the caller instead of being counted a second time here.
template<typename T>
Ref<T> As(ObjectResult object)
{
    return ScriptRuntime::StaticRefCast<T>(std::move(object));
}
} // namespace

void GameObject::ctor()
{
    // The handle already exists at this point and is passed in so that the engine can bind its new
    // game object to it. The null name leaves the naming to the engine.
    s_CreateGameObject(this, nullptr);
}

void GameObject::ctor(Ref<System::String> name)
{
    // A null name arrives as a null pointer, the same as in the constructor without arguments.
    s_CreateGameObject(this, name.Get());
}

// The game object must be created before the loop, because AddComponent passes this same handle to
// the engine. Nothing is undone on the way out: if a step raises, the game object and the
// components added so far remain.
void GameObject::ctor(Ref<System::String> name, Ref<ScriptRuntime::Array<Ref<System::Type>>> components)
{
    s_CreateGameObject(this, name.Get());
    // `->` on the null list raises NullReferenceException after the object exists.
    const int32_t count = components->Length();
    // The result of AddComponent is dropped, so a refused type does not stop the list. With
    // {Transform, null, NovaBehaviour} the engine is asked three times, the second time with a
    // null type. An empty list adds nothing.
    for (int32_t i = 0; i < count; ++i)
        AddComponent((*components)[i]);
}

Ref<GameObject> GameObject::CreatePrimitive(PrimitiveType type)
{
    // The engine receives the bare number, Cube as 3 for example, so the enumerator values are
    // part of the contract with it and cannot be renumbered on this side alone.
    return As<GameObject>(s_CreatePrimitive(static_cast<int32_t>(type)));
}

Ref<GameObject> GameObject::Find(Ref<System::String> name)
{
    return As<GameObject>(s_Find(name.Get()));
}

Ref<GameObject> GameObject::FindGameObjectWithTag(Ref<System::String> tag)
{
    return As<GameObject>(s_FindWithTag(tag.Get()));
}

Ref<Transform> GameObject::transform()
{
    return As<Transform>(s_GetTransform(this));
}

int32_t GameObject::layer()
{
    return s_GetLayer(this);
}

void GameObject::set_layer(int32_t value)
{
    s_SetLayer(this, value);
}

void GameObject::SetActive(bool value)
{
    s_SetActive(this, value);
}

bool GameObject::activeSelf()
{
    return s_GetActiveSelf(this);
}

bool GameObject::activeInHierarchy()
{
    return s_GetActiveInHierarchy(this);
}

// Takes no handle, since there is one count for the whole engine. A change on any object moves it,
// so a cached look-up may have to be repeated although its own object did not change.
uint64_t GameObject::Internal_GetStructureChangeCount()
{
    return s_GetStructureChangeCount();
}

Ref<System::String> GameObject::tag()
{
    return As<System::String>(s_GetTag(this));
}

bool GameObject::CompareTag(Ref<System::String> tag)
{
    return s_CompareTag(this, tag.Get());
}

Ref<Component> GameObject::GetComponent(Ref<System::Type> type)
{
    return As<Component>(s_GetComponent(this, type.Get()));
}

Ref<Component> GameObject::GetComponentInChildren(Ref<System::Type> type, bool includeInactive)
{
    return As<Component>(s_GetComponentInChildren(this, type.Get(), includeInactive));
}

Ref<Component> GameObject::GetComponentInParent(Ref<System::Type> type)
{
    return As<Component>(s_GetComponentInParent(this, type.Get()));
}

// The result comes back through the pointer, not as a return value, so the caller's Ref has to
// stay in place until the call returns. The type is held by the parameter for that time.
void GameObject::GetComponentFastPath(Ref<System::Type> type, Ref<ScriptRuntime::Object>* result)
{
    s_GameObjectFastPath(this, type.Get(), result);
}

// GetComponent<T>() comes through here with the type object of T's class, which spares it a Ref on
// each look-up. Nothing here keeps the type alive, so the caller must. The template then detaches
// the result and adopts it, moving the reference instead of counting it up and down.
void GameObject::FastPathByTypeObject(ScriptRuntime::Object* type, Ref<ScriptRuntime::Object>* result)
{
    s_GameObjectFastPath(this, type, result);
}

// The one entry behind the generic GetComponents family, which differs only in its flags.
// GetComponentsInChildren<T> sets recursive, GetComponentsInParent<T> sets recursive and reverse,
// and plain GetComponents<T> sets neither but includes inactive ones. The result stays a plain
// Object because the array's element type depends on a flag; the generic forms that return an
// array convert it with ToTypedArray.
Ref<ScriptRuntime::Object> GameObject::GetComponentsInternal(Ref<System::Type> type, bool useSearchTypeAsArrayReturnType, bool recursive, bool includeInactive,
                                                             bool reverse, Ref<ScriptRuntime::Object> resultList)
{
    return s_GetComponentsInternal(this, type.Get(), useSearchTypeAsArrayReturnType, recursive, includeInactive, reverse, resultList.Get());
}

// The constructor's type list and AddComponent<T>() both end here, so a change in how a refusal is
// reported reaches them too. Both expect null for a refusal and not an exception.
Ref<Component> GameObject::AddComponent(Ref<System::Type> componentType)
{
    return As<Component>(s_AddComponent(this, componentType.Get()));
}

void GameObject::SendMessage(Ref<System::String> methodName, Ref<ScriptRuntime::Object> value, SendMessageOptions options)
{
    // The value may be null: the overloads without one pass nullptr, and those without options
    // pass RequireReceiver.
    s_GameObjectSendMessage(this, methodName.Get(), value.Get(), static_cast<int32_t>(options));
}

void GameObject::BroadcastMessage(Ref<System::String> methodName, Ref<ScriptRuntime::Object> parameter, SendMessageOptions options)
{
    s_GameObjectBroadcastMessage(this, methodName.Get(), parameter.Get(), static_cast<int32_t>(options));
}

Ref<Transform> Component::transform()
{
    return As<Transform>(s_ComponentTransform(this));
}

// The forwarding members below call straight through the Ref returned here. That temporary lives
// until the end of the full expression, so the game object's handle is held during the forwarded
// call.
Ref<GameObject> Component::gameObject()
{
    return As<GameObject>(s_ComponentGameObject(this));
}

// The forwarding members raise NullReferenceException through `->` when the component
// has no game object.
Ref<Component> Component::GetComponent(Ref<System::Type> type)
{
    // Two engine calls are made, one for the game object and one for the component. The type is
    // not used again here, so its reference is moved along.
    return gameObject()->GetComponent(std::move(type));
}

Ref<Component> Component::GetComponentInChildren(Ref<System::Type> type, bool includeInactive)
{
    return gameObject()->GetComponentInChildren(std::move(type), includeInactive);
}

Ref<Component> Component::GetComponentInParent(Ref<System::Type> type)
{
    return gameObject()->GetComponentInParent(std::move(type));
}

void Component::GetComponentFastPath(Ref<System::Type> type, Ref<ScriptRuntime::Object>* result)
{
    // Uses the component's own entry point instead of going through gameObject(), which saves a
    // call. A missing game object is therefore not caught by `->` here as it is in GetComponent.
    s_ComponentFastPath(this, type.Get(), result);
}

void Component::FastPathByTypeObject(ScriptRuntime::Object* type, Ref<ScriptRuntime::Object>* result)
{
    s_ComponentFastPath(this, type, result);
}

void Component::GetComponentsForListInternal(Ref<System::Type> searchType, Ref<ScriptRuntime::Object> resultList)
{
    // There is no return value: what was found can only be read from the list.
    s_ComponentsForList(this, searchType.Get(), resultList.Get());
}

Ref<System::String> Component::tag()
{
    // The tag belongs to the game object, so all components on one object report the same one.
    return gameObject()->tag();
}

bool Component::CompareTag(Ref<System::String> tag)
{
    return gameObject()->CompareTag(std::move(tag));
}

void Component::SendMessage(Ref<System::String> methodName, Ref<ScriptRuntime::Object> value, SendMessageOptions options)
{
    // Passes the component itself, not its game object, since the engine has a separate entry
    // point for messages sent from a component.
    s_ComponentSendMessage(this, methodName.Get(), value.Get(), static_cast<int32_t>(options));
}

void Component::BroadcastMessage(Ref<System::String> methodName, Ref<ScriptRuntime::Object> parameter, SendMessageOptions options)
{
    s_ComponentBroadcastMessage(this, methodName.Get(), parameter.Get(), static_cast<int32_t>(options));
}

bool Behaviour::enabled()
{
    return s_GetEnabled(this);
}

void Behaviour::set_enabled(bool value)
{
    s_SetEnabled(this, value);
}

bool Behaviour::isActiveAndEnabled()
{
    // Asks the engine for the combined state in one call instead of joining enabled() with the
    // game object's activity on this side.
    return s_IsActiveAndEnabled(this);
}
} // namespace NuvroEngine

NUVRO_SCRIPT_STRUCT(NuvroEngine::SendMessageOptions, "NuvroEngine.CoreModule.dll", "NuvroEngine", "SendMessageOptions") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::PrimitiveType, "NuvroEngine.CoreModule.dll", "NuvroEngine", "PrimitiveType") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::GameObject, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "GameObject")
{
    using NuvroEngine::GameObject;
    using ScriptRuntime::Ref;
    using Text = Ref<System::String>;
    // ctor is overloaded, so its bare address is ambiguous. The cast selects one overload, and its
    // parameter list has to match the declaration exactly or the line does not compile.
    c.Method(".ctor", static_cast<void (GameObject::*)(Text)>(&GameObject::ctor));
    c.Method(".ctor", static_cast<void (GameObject::*)(Text, Ref<ScriptRuntime::Array<Ref<System::Type>>>)>(&GameObject::ctor));
    c.Method("CreatePrimitive", &GameObject::CreatePrimitive);
    c.Method("Find", &GameObject::Find);
    c.Method("FindGameObjectWithTag", &GameObject::FindGameObjectWithTag);
    // Properties are bound under their accessor names, with the get_ prefix that the C++ getters
    // lack.
    c.Method("get_transform", &GameObject::transform);
    c.Method("get_gameObject", &GameObject::gameObject);
    c.Method("get_layer", &GameObject::layer);
    c.Method("set_layer", &GameObject::set_layer);
    c.Method("SetActive", &GameObject::SetActive);
    c.Method("get_activeSelf", &GameObject::activeSelf);
    c.Method("get_activeInHierarchy", &GameObject::activeInHierarchy);
    c.Method("get_tag", &GameObject::tag);
    c.Method("CompareTag", &GameObject::CompareTag);
    // The header also declares templates under this name, so the cast is needed to pick the form
    // that takes a type object. The same holds for the child, parent and AddComponent entries.
    c.Method("GetComponent", static_cast<Ref<NuvroEngine::Component> (GameObject::*)(Ref<System::Type>)>(&GameObject::GetComponent));
    c.Method("GetComponentInChildren", static_cast<Ref<NuvroEngine::Component> (GameObject::*)(Ref<System::Type>, bool)>(&GameObject::GetComponentInChildren));
    c.Method("GetComponentInParent", static_cast<Ref<NuvroEngine::Component> (GameObject::*)(Ref<System::Type>)>(&GameObject::GetComponentInParent));
    c.Method("GetComponentsInternal", &GameObject::GetComponentsInternal);
    c.Method("AddComponent", static_cast<Ref<NuvroEngine::Component> (GameObject::*)(Ref<System::Type>)>(&GameObject::AddComponent));
    // Two of the SendMessage overloads are bound under one name and differ by their parameters.
    // BroadcastMessage below follows the same pattern.
    c.Method("SendMessage", static_cast<void (GameObject::*)(Text, Ref<ScriptRuntime::Object>, NuvroEngine::SendMessageOptions)>(&GameObject::SendMessage));
    c.Method("SendMessage", static_cast<void (GameObject::*)(Text)>(&GameObject::SendMessage));
    c.Method("BroadcastMessage", static_cast<void (GameObject::*)(Text, Ref<ScriptRuntime::Object>, NuvroEngine::SendMessageOptions)>(&GameObject::BroadcastMessage));
    c.Method("BroadcastMessage", static_cast<void (GameObject::*)(Text)>(&GameObject::BroadcastMessage));
}
