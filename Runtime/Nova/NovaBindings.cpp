// The internal calls of script behaviours, coroutines, the object services and the
// component queries. Instance calls read the native object from the script object and
// throw a NullReferenceException (empty message) when it is gone; services that hand
// back an exception have it thrown into the calling script.

#include "Runtime/Nova/NovaBindings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Nova/ComponentSearch.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/NovaCoroutine.h"
#include "Runtime/Nova/NovaObjectServices.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"
#include "ScriptApi/Calls/CoreModule/ComponentCalls.h"
#include "ScriptApi/Calls/CoreModule/CoroutineCalls.h"
#include "ScriptApi/Calls/CoreModule/GameObjectCalls.h"
#include "ScriptApi/Calls/CoreModule/NovaBehaviourCalls.h"
#include "ScriptApi/Calls/CoreModule/ObjectCalls.h"
#include "ScriptApi/Calls/CoreModule/ResourcesCalls.h"

namespace
{
using ScriptObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;

// A script string as an engine string; null stays null (an empty engine string
// with `isNull` set).
struct NameArgument
{
    // A null text and an empty one both leave `value` empty, so `isNull` is the only thing that
    // tells them apart: null gives "" and true, "" gives "" and false.
    explicit NameArgument(ScriptingStringPtr text) : value(ScriptStrings::ToCoreString(text)), isNull(text == nullptr) {}
    // The pointer leads into `value`, so it lasts only as long as this object. The calls below
    // therefore keep the argument in a named local until the service they call has returned.
    const char* Get() const { return isNull ? nullptr : value.c_str(); }
    core::string value;
    bool isNull;
};

// Finds the game object for the calls made on a component. A live component may still have no game
// object; that raises the same exception as a component that is gone, so callers get a reference
// and need no check of their own.
GameObject& GameObjectOfComponent(ScriptingObjectPtr self)
{
    GameObject* gameObject = Scripting::GetNativeSelf<Nuvro::Component>(self).GetGameObject();
    if (gameObject == nullptr)
        Scripting::RaiseException(Scripting::CreateNullReferenceException());
    return *gameObject;
}

// The calls that compare or queue a method name refuse a null one: a queued null name
// would later be compared and looked up as a text.
const char* RequireMethodName(const NameArgument& method)
{
    // Only null is refused. An empty name passes and is handed on as "".
    if (method.isNull)
        Scripting::RaiseNullReferenceException("%s", "The method name is null.");
    return method.Get();
}

// NovaBehaviour
ScriptObjectRef NovaBehaviour_CUSTOM_StartCoroutineManaged(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr argument)
{
    // The behaviour is resolved before the name is converted, so a call on a destroyed behaviour
    // throws whatever the name is. The other calls that take a name keep this order.
    NovaBehaviour& behaviour = Scripting::GetNativeSelf<NovaBehaviour>(self);
    const NameArgument method(name);
    // A null name is let through here: StartCoroutineByName logs an error for it and returns no
    // record. WrapCoroutine turns a missing record into a null script object, and otherwise marks
    // the record as held by the new object, which keeps its memory until ReleaseCoroutine ends
    // that hold.
    return ScriptObjectRef(Coroutine::WrapCoroutine(behaviour.StartCoroutineByName(method.Get(), argument)));
}

// StartCoroutineFromEnumerator already returns the wrapped script object, so it must not be
// wrapped a second time here. The first step runs inside this call, and a coroutine that finishes
// in that step gives the script null.
ScriptObjectRef NovaBehaviour_CUSTOM_StartCoroutineManaged2(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    return ScriptObjectRef(Scripting::GetNativeSelf<NovaBehaviour>(self).StartCoroutineFromEnumerator(enumerator));
}

void NovaBehaviour_CUSTOM_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    NovaBehaviour& behaviour = Scripting::GetNativeSelf<NovaBehaviour>(self);
    const NameArgument method(name);
    // StopCoroutineByName would quietly ignore a null name; the check turns it into an exception
    // the script can see.
    behaviour.StopCoroutineByName(RequireMethodName(method));
}

// The script object's cached pointer is the record that WrapCoroutine stored. The object's hold
// keeps a finished record readable, so stopping a coroutine that has already ended is harmless. A
// null coroutine becomes a null record, which StopCoroutineByRecord ignores.
void NovaBehaviour_CUSTOM_StopCoroutineManaged(ScriptingObjectPtr self, ScriptingObjectPtr coroutine)
{
    NovaBehaviour& behaviour = Scripting::GetNativeSelf<NovaBehaviour>(self);
    behaviour.StopCoroutineByRecord(coroutine != nullptr ? static_cast<Coroutine*>(Scripting::GetCachedPtr(coroutine)) : nullptr);
}

// Matches by object identity, so the script must pass the very enumerator it started, not a new
// one from the same method. A null enumerator stops nothing.
void NovaBehaviour_CUSTOM_StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    Scripting::GetNativeSelf<NovaBehaviour>(self).StopCoroutineByEnumerator(enumerator);
}

// Pending resumes are cancelled before the records are unlinked one by one. With no coroutine in
// the behaviour's list the call does nothing.
void NovaBehaviour_CUSTOM_StopAllCoroutines(ScriptingObjectPtr self)
{
    Scripting::GetNativeSelf<NovaBehaviour>(self).StopAllCoroutines();
}

void NovaBehaviour_CUSTOM_InvokeDelayed(ScriptingObjectPtr self, ScriptingStringPtr name, float delay, float repeatRate)
{
    NovaBehaviour& behaviour = Scripting::GetNativeSelf<NovaBehaviour>(self);
    const NameArgument method(name);
    // The delay and the repeat rate go on as given, with no range check at this level.
    Scripting::InvokeDelayed(behaviour, RequireMethodName(method), delay, repeatRate);
}

void NovaBehaviour_CUSTOM_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    NovaBehaviour& behaviour = Scripting::GetNativeSelf<NovaBehaviour>(self);
    const NameArgument method(name);
    Scripting::CancelInvoke(behaviour, RequireMethodName(method));
}

// Has a separate entry because a null name is refused by the named call and so cannot stand for
// "all of them".
void NovaBehaviour_CUSTOM_Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    Scripting::CancelInvokeAll(Scripting::GetNativeSelf<NovaBehaviour>(self));
}

bool NovaBehaviour_CUSTOM_IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    NovaBehaviour& behaviour = Scripting::GetNativeSelf<NovaBehaviour>(self);
    const NameArgument method(name);
    return Scripting::IsInvoking(behaviour, RequireMethodName(method));
}

// The counterpart without a name, for the same reason as in cancelling.
bool NovaBehaviour_CUSTOM_Internal_IsInvokingAll(ScriptingObjectPtr self)
{
    return Scripting::IsInvokingAll(Scripting::GetNativeSelf<NovaBehaviour>(self));
}

bool NovaBehaviour_CUSTOM_get_useGUILayout(ScriptingObjectPtr self)
{
    return Scripting::GetNativeSelf<NovaBehaviour>(self).GetUseGUILayout();
}

void NovaBehaviour_CUSTOM_set_useGUILayout(ScriptingObjectPtr self, bool value)
{
    Scripting::GetNativeSelf<NovaBehaviour>(self).SetUseGUILayout(value);
}

ScriptObjectRef NovaBehaviour_CUSTOM_GetScriptClassName(ScriptingObjectPtr self)
{
    return ScriptObjectRef(Scripting::NewString(Scripting::GetNativeSelf<NovaBehaviour>(self).GetManagedReference().GetScriptClassName().c_str()));
}

// Does not throw for a null or destroyed object: both reach the test as a null native pointer.
bool NovaBehaviour_CUSTOM_IsObjectNovaBehaviour(ScriptingObjectPtr object)
{
    return IsObjectNovaBehaviour(object != nullptr ? static_cast<const Object*>(Scripting::GetCachedPtr(object)) : nullptr);
}

// Ends the script object's hold on the record, whose address arrives as an integer. If references
// remain, the record is only marked as no longer held and the last reference frees it later; with
// none left it is freed here. Either way the script side must not use the address afterwards.
void Coroutine_CUSTOM_ReleaseCoroutine(intptr_t record)
{
    Coroutine::ReleaseCoroutine(reinterpret_cast<Coroutine*>(record));
}

// Object, Resources, GameObject and Component services
void Object_CUSTOM_Destroy(ScriptingObjectPtr object, float delay)
{
    // Hands over the instance ID rather than the native pointer, together with the delay.
    Scripting::DestroyObjectFromScripting(Scripting::GetInstanceIDFromScriptingWrapper(object), delay);
}

void Object_CUSTOM_DestroyImmediate(ScriptingObjectPtr object, bool allowDestroyingAssets)
{
    // Must start as null, because it is tested after the call whether or not the service wrote to
    // it. The throw waits until the service has returned.
    ScriptingExceptionPtr exception = nullptr;
    Scripting::DestroyObjectFromScriptingImmediate(static_cast<Object*>(Scripting::GetCachedPtr(object)), allowDestroyingAssets, &exception);
    if (exception != nullptr)
        Scripting::RaiseException(exception);
}

// Shares its search with Resources_CUSTOM_FindObjectsOfTypeAll; only the scope differs, active
// scene objects here and all objects there.
ScriptObjectRef Object_CUSTOM_FindObjectsOfType(ScriptingSystemTypeObjectPtr type)
{
    return ScriptObjectRef(Scripting::FindObjectsOfTypeInternal(type, Scripting::kFindActiveSceneObjects));
}

int32_t Object_CUSTOM_get_hideFlags(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(Scripting::RequireNativeObject(self)->GetHideFlags());
}

void Object_CUSTOM_set_hideFlags(ScriptingObjectPtr self, int32_t flags)
{
    // The cast keeps the bit pattern, so a flag in the top bit survives the signed script value:
    // -2147483648 becomes 0x80000000.
    Scripting::RequireNativeObject(self)->SetHideFlags(static_cast<uint32_t>(flags));
}

// The instance ID is the native object's first member, right after its vtable pointer.
int32_t Object_CUSTOM_GetOffsetOfInstanceIDInCPlusPlusObject()
{
    // Gives 8 with 64-bit pointers and 4 with 32-bit ones. The value rests on the layout of
    // Object, so a member placed ahead of the instance ID would make it wrong.
    return static_cast<int32_t>(sizeof(void*));
}

// The script side reads the instance ID through the native object's own accessor
// rather than at an address it computes; 0 once the object is gone.
int32_t Object_CUSTOM_GetInstanceIDOfNative(ScriptingObjectPtr object)
{
    const Object* native = object != nullptr ? static_cast<const Object*>(Scripting::GetCachedPtr(object)) : nullptr;
    return native != nullptr ? native->GetInstanceID() : 0;
}

// Lets the cloning calls pass on a null result as a null script reference instead of asking for
// the wrapper of nothing.
ScriptObjectRef WrapperOf(Object* native)
{
    return ScriptObjectRef(native != nullptr ? Scripting::GetScriptingWrapper(native) : nullptr);
}

ScriptObjectRef Object_CUSTOM_Internal_CloneSingle(ScriptingObjectPtr source)
{
    return WrapperOf(CloneObject(*Scripting::RequireNativeObject(source)));
}

ScriptObjectRef Object_CUSTOM_Internal_CloneSingleWithParent(ScriptingObjectPtr source, ScriptingObjectPtr parent, bool worldPositionStays)
{
    // Source and parent are both resolved before anything is cloned, so a missing parent throws
    // without leaving a stray copy behind.
    Object& original = *Scripting::RequireNativeObject(source);
    Transform& parentTransform = Scripting::RequireNativeObject<Transform>(parent);
    return WrapperOf(CloneObjectWithParent(original, parentTransform, worldPositionStays));
}

// Position (x, y, z) and rotation (x, y, z, w) by the address of the caller's values.
ScriptObjectRef Object_CUSTOM_Internal_InstantiateSingle_Injected(ScriptingObjectPtr source, const float* position, const float* rotation)
{
    Object& original = *Scripting::RequireNativeObject(source);
    const Vector3f at(position[0], position[1], position[2]);
    // The scalar part w comes last, so no rotation is 0, 0, 0, 1. The caller must supply four
    // floats here and three for the position; neither length is checked.
    const Quaternionf turned(rotation[0], rotation[1], rotation[2], rotation[3]);
    return WrapperOf(InstantiateObject(original, at, turned));
}

// Unlike GetName, this does not throw for a missing object: null and destroyed ones both read
// "null".
ScriptObjectRef Object_CUSTOM_ToString(ScriptingObjectPtr object)
{
    Object* native = object != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(object)) : nullptr;
    if (native == nullptr)
        return ScriptObjectRef(Scripting::NewString("null"));
    core::string typeName(kMemString);
    ScriptingClassPtr scriptClass = Scripting::GetObjectClass(object);
    // A script behaviour is described by its script class, as its native type would be the same
    // for every script. An object without a native type has no other name to offer.
    if (native->Is<NovaBehaviour>() || native->GetType() == nullptr)
    {
        const char* nameSpace = Scripting::GetClassNamespace(scriptClass);
        // The dot is added only after a namespace that is not empty: "Game" and "Player" give
        // "Game.Player", while "" and "Player" give just "Player".
        typeName = FormatString("%s%s%s", nameSpace, nameSpace[0] != '\0' ? "." : "", Scripting::GetClassName(scriptClass));
    }
    else
        typeName = FormatString("NuvroEngine.%s", native->GetType()->className);
    // An object named "Door" with the type name "Game.Player" reads "Door (Game.Player)".
    return ScriptObjectRef(Scripting::NewString(FormatString("%s (%s)", native->GetName(), typeName.c_str()).c_str()));
}

ScriptObjectRef Object_CUSTOM_GetName(ScriptingObjectPtr object)
{
    return ScriptObjectRef(Scripting::NewString(Scripting::RequireNativeObject(object)->GetName()));
}

void Object_CUSTOM_SetName(ScriptingObjectPtr object, ScriptingStringPtr name)
{
    Object* native = Scripting::RequireNativeObject(object);
    const NameArgument text(name);
    // Uses `value` rather than Get(), so a null name sets an empty one instead of passing a null
    // pointer to SetName.
    native->SetName(text.value.c_str());
}

ScriptObjectRef Object_CUSTOM_FindObjectFromInstanceID(int32_t instanceID)
{
    return ScriptObjectRef(Scripting::GetScriptingWrapperForInstanceID(instanceID));
}

void Object_CUSTOM_DontDestroyOnLoad(ScriptingObjectPtr object)
{
    // Checked before the scene manager is looked up, so a destroyed object throws even when there
    // is no manager; a live one is then simply left as it is.
    Object* native = Scripting::RequireNativeObject(object);
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager())
        scenes->DontDestroyOnLoad(*native);
}

ScriptObjectRef Resources_CUSTOM_FindObjectsOfTypeAll(ScriptingSystemTypeObjectPtr type)
{
    return ScriptObjectRef(Scripting::FindObjectsOfTypeInternal(type, Scripting::kFindAllObjects));
}

void Resources_CUSTOM_UnloadAsset(ScriptingObjectPtr asset)
{
    Scripting::UnloadAssetFromScripting(static_cast<Object*>(Scripting::GetCachedPtr(asset)));
}

// The options are carried and not acted on: a message without a receiver is silent.
void GameObject_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    GameObject& gameObject = Scripting::GetNativeSelf<GameObject>(self);
    const NameArgument method(name);
    // A null name is not refused here, unlike in the Invoke calls: it goes on as a null pointer.
    Scripting::SendMessageToGameObject(gameObject, method.Get(), value);
}

void GameObject_CUSTOM_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    GameObject& gameObject = Scripting::GetNativeSelf<GameObject>(self);
    const NameArgument method(name);
    Scripting::BroadcastMessageToHierarchy(gameObject, method.Get(), value);
}

void Component_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    // The message is sent to the component's whole game object, not to this component alone.
    GameObject& gameObject = GameObjectOfComponent(self);
    const NameArgument method(name);
    Scripting::SendMessageToGameObject(gameObject, method.Get(), value);
}

void Component_CUSTOM_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    GameObject& gameObject = GameObjectOfComponent(self);
    const NameArgument method(name);
    Scripting::BroadcastMessageToHierarchy(gameObject, method.Get(), value);
}

// Runs a prepared search and is the one place where its exception is thrown. Finding nothing is no
// error in itself: a null result without an exception reaches the script as null.
ScriptObjectRef SearchOrThrow(const ComponentSearchRecord& record)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr found = ComponentSearch::Search(record, &exception);
    if (exception != nullptr)
        Scripting::RaiseException(exception);
    return ScriptObjectRef(found);
}

// Fills in only what every search needs; fields a caller leaves alone keep the record's defaults.
// The record holds a plain pointer to the game object, so it is meant to be used at once.
ComponentSearchRecord SearchOf(GameObject& gameObject, ScriptingSystemTypeObjectPtr type)
{
    ComponentSearchRecord record;
    record.gameObject = &gameObject;
    record.type = type;
    return record;
}

ScriptObjectRef GameObject_CUSTOM_GetComponent(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type)
{
    ComponentSearchRecord record = SearchOf(Scripting::GetNativeSelf<GameObject>(self), type);
    record.firstOnly = true;
    record.includeInactive = true;
    return SearchOrThrow(record);
}

ScriptObjectRef GameObject_CUSTOM_GetComponentInChildren(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type, bool includeInactive)
{
    ComponentSearchRecord record = SearchOf(Scripting::GetNativeSelf<GameObject>(self), type);
    record.recursive = true;
    record.firstOnly = true;
    record.includeInactive = includeInactive;
    return SearchOrThrow(record);
}

ScriptObjectRef GameObject_CUSTOM_GetComponentInParent(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type)
{
    ComponentSearchRecord record = SearchOf(Scripting::GetNativeSelf<GameObject>(self), type);
    record.recursive = true;
    record.firstOnly = true;
    // Direction 1 walks up through the parents, where the search in children leaves the default.
    record.direction = 1;
    return SearchOrThrow(record);
}

ScriptObjectRef GameObject_CUSTOM_GetComponentsInternal(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type, bool useSearchTypeAsArrayReturnType,
                                                        bool recursive, bool includeInactive, bool reverse, ScriptingObjectPtr resultList)
{
    ComponentSearchRecord record = SearchOf(Scripting::GetNativeSelf<GameObject>(self), type);
    record.useTypeAsArrayElement = useSearchTypeAsArrayReturnType;
    record.recursive = recursive;
    record.includeInactive = includeInactive;
    // `reverse` picks the upward direction that GetComponentInParent uses; false sets 0.
    // `firstOnly` is not set, as this call is for collecting several components.
    record.direction = reverse ? 1 : 0;
    record.resultList = resultList;
    return SearchOrThrow(record);
}

void Component_CUSTOM_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type, ScriptingObjectPtr resultList)
{
    ComponentSearchRecord record = SearchOf(GameObjectOfComponent(self), type);
    record.includeInactive = true;
    record.resultList = resultList;
    // The returned object is dropped because this call returns nothing; the caller's list is what
    // carries the results. An exception is still thrown.
    SearchOrThrow(record);
}

// The fast paths write their result into the caller's typed slot.
void GameObject_CUSTOM_GetComponentFastPath(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type, ScriptObjectRef* result)
{
    // Resolved before the slot is written, so a game object that is gone throws and leaves the
    // caller's slot untouched.
    GameObject& gameObject = Scripting::GetNativeSelf<GameObject>(self);
    *result = ScriptObjectRef(ComponentSearch::GetComponentFastPath(gameObject, type));
}

void Component_CUSTOM_GetComponentFastPath(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type, ScriptObjectRef* result)
{
    // Does not go through GameObjectOfComponent, which would throw before the slot could be
    // cleared. Here a component without a game object first sets the slot to null and then throws.
    GameObject* gameObject = Scripting::GetNativeSelf<Nuvro::Component>(self).GetGameObject();
    if (gameObject == nullptr)
    {
        *result = ScriptObjectRef();
        Scripting::RaiseException(Scripting::CreateNullReferenceException());
    }
    *result = ScriptObjectRef(ComponentSearch::GetComponentFastPath(*gameObject, type));
}

struct NovaCallsRegistrar
{
    // Runs during static initialization, so it only hands over a function pointer; the calls
    // themselves are registered later, when the registrars are run.
    NovaCallsRegistrar() { AddInternalCallRegistrar(&RegisterNovaInternalCalls); }
} s_NovaCallsRegistrar;
} // namespace

// Defined outside the unnamed namespace because the header declares it for other files; it can
// still name the functions above, which are visible only within this one.
void RegisterNovaInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(GameObjectCalls, NUVRO_GAME_OBJECT_NOVA_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(ResourcesCalls, NUVRO_RESOURCES_NOVA_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(ComponentCalls, NUVRO_COMPONENT_NOVA_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(ObjectCalls, NUVRO_OBJECT_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(NovaBehaviourCalls, NUVRO_NOVA_BEHAVIOUR_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(CoroutineCalls, NUVRO_COROUTINE_CALLS);
}
