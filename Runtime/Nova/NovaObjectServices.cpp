/*
 * Turns script API calls into direct calls on NovaBehaviour components or into entries queued with
 * the DelayedCallManager. Calling or disabling a script can destroy the very objects being worked
 * on, so messages and destruction hold on to instance IDs and look the object up again afterwards.
 * Delayed destruction and delayed invocation share the one manager and are told apart by callback,
 * DestroyDelayedCallback or DelayedInvokeCallback. Cancelling and querying pass the latter, and
 * single out one call by comparing the queued copy of its method name.
 */
#include "Runtime/Nova/NovaObjectServices.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/NovaScriptCache.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Invoke runs in the fixed-rate and dynamic-rate passes.
constexpr uint32_t kInvokeMode = kRunFixedFrameRate | kRunDynamicFrameRate;

// The copy lets a queued call outlive the caller's string. It comes from malloc, so it has to be
// released through FreeName and not with delete. Null stays null, which later matches no name and
// calls nothing.
char* CopyName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t size = std::strlen(name) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    std::memcpy(copy, name, size);
    return copy;
}

void FreeName(void* name)
{
    std::free(name);
}

// Compares the text and not the pointers, because the queued name is a private copy and never has
// the address the caller passes in. A null on either side is no match.
bool InvokeNameMatches(void* userData, void* matchData)
{
    return userData != nullptr && matchData != nullptr && std::strcmp(static_cast<const char*>(userData), static_cast<const char*>(matchData)) == 0;
}

int DestroyDelayedCallback(Object* object, void*)
{
    DestroyObjectImmediate(object);
    return 0;
}

void DisableBehaviours(GameObject& gameObject)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Nuvro::Component* component = gameObject.GetComponentAt(i); component->Is<Behaviour>())
            static_cast<Behaviour*>(component)->SetEnabled(false);
}

// A NovaBehaviour can stand for a ScriptableObject as well as for a script on a game object, so
// the native type alone does not decide it and the script cache is asked. Without a cache the
// answer is false.
bool HostsScriptableObject(const Object& object)
{
    if (!object.Is<NovaBehaviour>())
        return false;
    const NovaScriptCache* cache = static_cast<const NovaBehaviour&>(object).GetCache();
    return cache != nullptr && cache->IsScriptableObject();
}

// Filter for the searches other than kFindAllObjects: persistent objects are dropped, game objects
// and components must be active in the hierarchy, and objects that are neither are kept.
bool KeptByActiveSceneSearch(Object& object)
{
    if (object.HasHideFlagValue4() || object.IsPersistent())
        return false;
    if (object.Is<GameObject>())
        return static_cast<GameObject&>(object).IsActiveInHierarchy();
    if (object.Is<Nuvro::Component>())
    {
        // A ScriptableObject is a component by native type but need not have a game object, so it
        // has to be accepted before the game object test below, which would reject it.
        if (object.Is<NovaBehaviour>() && static_cast<const NovaBehaviour&>(object).GetCache() != nullptr &&
            static_cast<const NovaBehaviour&>(object).GetCache()->status == kScriptCacheScriptableObject)
            return true;
        GameObject* gameObject = static_cast<Nuvro::Component&>(object).GetGameObject();
        return gameObject != nullptr && gameObject->IsActiveInHierarchy();
    }
    return true;
}
} // namespace

namespace Scripting
{
bool SendMessageToGameObject(GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    if (!gameObject.IsActiveInHierarchy())
        return false;
    // The restriction only logs a warning against the game object; the message is still delivered.
    if (GetExecutionRestrictions() & kDisableSendMessage)
        DebugStringToFile("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.", __FILE__, __LINE__, kLogModeScriptingWarning,
                          gameObject.GetInstanceID());
    const int32_t gameObjectID = gameObject.GetInstanceID();
    bool received = false;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Nuvro::Component* component = gameObject.GetComponentAt(i);
        // Compares for the exact type, unlike the Is checks elsewhere, so the cast below always
        // gets a plain NovaBehaviour.
        if (component->GetType() != NovaBehaviour::GetTypeStatic())
            continue;
        NovaBehaviour& behaviour = *static_cast<NovaBehaviour*>(component);
        if (!behaviour.HasLiveInstance())
            continue;
        ScriptingMethodPtr method = FindMethodCached(behaviour.GetClass(), name);
        if (method == nullptr)
            continue;
        behaviour.CallMethod(method, argument);
        received = true;
        // The method just called may have destroyed the game object, and the loop condition would
        // then read a dead reference. With three scripts of which the second destroys the object,
        // two are called and the result is true.
        if (Object::IDToPointer(gameObjectID) == nullptr)
            return true;
    }
    return received;
}

bool BroadcastMessageToHierarchy(GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    // Taken before the message, since the reference may no longer be valid once the receivers have
    // run.
    const int32_t gameObjectID = gameObject.GetInstanceID();
    // A false result does not end the walk: the children are still visited when the object itself
    // has no receiver.
    bool received = SendMessageToGameObject(gameObject, name, argument);
    Object* self = Object::IDToPointer(gameObjectID);
    if (self == nullptr)
        return received;
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
        return received;
    // Filled after the object's own scripts ran, so it reflects what they did to the children.
    // Grandchildren are listed only when the recursion reaches their parent.
    dynamic_array<int32_t> children(kMemTempAlloc);
    for (Transform* child : transform->GetChildrenInternal())
        if (GameObject* childObject = child->GetGameObject())
            children.push_back(childObject->GetInstanceID());
    for (int32_t childID : children)
    {
        Object* child = Object::IDToPointer(childID);
        // The compound assignment evaluates its right side even when received is already true, so
        // every remaining child gets the message; a short-circuiting || would stop at the first
        // success.
        if (child != nullptr && child->Is<GameObject>())
            received |= BroadcastMessageToHierarchy(*static_cast<GameObject*>(child), name, argument);
    }
    return received;
}

bool BroadcastScriptingMessage(GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    return BroadcastMessageToHierarchy(gameObject, name, argument);
}

void DestroyObjectFromScripting(int32_t instanceID, float delay)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        return;
    // A refused destruction changes nothing, so the refusal is tested before any
    // behaviour is disabled.
    if (!CheckDestroyAllowedFromScripts(object))
        return;
    // Written as a negation so that a NaN delay also counts as no delay; the same comparison below
    // then queues it with 0.
    if (!(delay > 0.0f))
    {
        if (object->Is<Behaviour>())
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->Is<GameObject>())
        {
            GameObject& gameObject = *static_cast<GameObject*>(object);
            DisableBehaviours(gameObject);
            if (Transform* transform = gameObject.QueryComponent<Transform>())
                for (Transform* child : transform->GetChildrenInternal())
                    if (GameObject* childObject = child->GetGameObject())
                        DisableBehaviours(*childObject);
        }
        // Disabling may run scripts that destroy the object themselves.
        object = Object::IDToPointer(instanceID);
        // The pointer was looked up afresh, and permission is asked again because the scripts that
        // ran in between may have changed the answer.
        if (object == nullptr || !CheckDestroyAllowedFromScripts(object))
            return;
    }
    // Even a delay of 0 goes through the queue, so the object still exists when this returns.
    // Queuing the ID instead of the pointer allows for the object being destroyed earlier by other
    // means.
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CallDelayed(&DestroyDelayedCallback, instanceID, nullptr, nullptr, kInvokeMode, delay > 0.0f ? delay : 0.0f, 0.0f);
}

void DestroyObjectFromScriptingImmediate(Object* object, bool, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (object != nullptr && CheckDestroyAllowedFromScripts(object))
        DestroyObjectImmediate(object);
}

void UnloadAssetFromScripting(Object* object)
{
    if (object == nullptr)
        return;
    if (!object->IsPersistent())
    {
        ErrorStringObject("UnloadAsset can only be used on assets;", object->GetInstanceID());
        return;
    }
    IAssetBundle* bundles = GetIAssetBundle();
    // Being persistent is not enough: a prefab's game object passes the test above and is refused
    // here. A component is refused too, unless it is a NovaBehaviour that hosts a
    // ScriptableObject.
    const bool refused = object->Is<GameObject>() || (bundles != nullptr && bundles->IsAssetBundleType(object->GetType())) ||
                         (object->Is<Nuvro::Component>() && !HostsScriptableObject(*object));
    if (refused)
    {
        ErrorStringObject("UnloadAsset may only be used on individual assets and can not be used on GameObject's / Components or AssetBundles",
                          object->GetInstanceID());
        return;
    }
    // Has to come before the destruction, because the managed reference belongs to the host and is
    // handed the object while it is still alive.
    if (IManagedObjectHost* host = dynamic_cast<IManagedObjectHost*>(object))
        host->GetManagedReference().DisableBeforeRelease(*object);
    Object::DestroyLocked(object);
}

ScriptingArrayPtr FindObjectsOfTypeInternal(ScriptingSystemTypeObjectPtr type, int mode)
{
    ScriptingClassPtr klass = ClassFromSystemType(type);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const TypeRecord* nativeType = GetNativeTypeForScriptClass(klass);
    if (nativeType == nullptr)
    {
        ErrorString(FormatString("FindAllObjectsOfType: The type has to be derived from NuvroEngine.Object. Type is %s.", GetClassName(klass)).c_str());
        return nullptr;
    }
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjects(nativeType, objects, true);
    dynamic_array<ScriptingObjectPtr> wrappers(kMemTempAlloc);
    wrappers.reserve(objects.size());
    for (Object* object : objects)
    {
        if (mode != kFindAllObjects && !KeptByActiveSceneSearch(*object))
            continue;
        ScriptingObjectPtr wrapper = GetScriptingWrapper(object);
        // Many script classes share the native type NovaBehaviour, so the native search can return
        // scripts of unrelated classes. Only the class of the wrapper tells whether an object
        // really is of the requested type or derived from it.
        if (wrapper != nullptr && ScriptClasses::IsSubclassOf(GetObjectClass(wrapper), klass))
            wrappers.push_back(wrapper);
    }
    return NewObjectArrayFromList(wrappers.data(), int(wrappers.size()), klass);
}

void InvokeDelayed(NovaBehaviour& behaviour, const char* name, float delay, float repeatRate)
{
    DelayedCallManager* delayed = GetDelayedCallManagerPtr();
    if (delayed == nullptr)
        return;
    // The name copy is handed to the manager together with FreeName, the function that releases
    // it. A repeat rate of 0 makes the call run once.
    delayed->CallDelayed(&DelayedInvokeCallback, behaviour.GetInstanceID(), CopyName(name), &FreeName, kInvokeMode, delay, repeatRate);
}

void CancelInvoke(NovaBehaviour& behaviour, const char* name)
{
    // The cast only satisfies the callback's signature; InvokeNameMatches does not write to the
    // name. A null name cancels nothing, and cancelling every call is left to CancelInvokeAll,
    // which passes no match function.
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelCallDelayed(behaviour.GetInstanceID(), &DelayedInvokeCallback, &InvokeNameMatches, const_cast<char*>(name));
}

void CancelInvokeAll(NovaBehaviour& behaviour)
{
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelCallDelayed(behaviour.GetInstanceID(), &DelayedInvokeCallback, nullptr, nullptr);
}

bool IsInvoking(NovaBehaviour& behaviour, const char* name)
{
    const DelayedCallManager* delayed = GetDelayedCallManagerPtr();
    return delayed != nullptr && delayed->HasDelayedCall(behaviour.GetInstanceID(), &DelayedInvokeCallback, &InvokeNameMatches, const_cast<char*>(name));
}

bool IsInvokingAll(NovaBehaviour& behaviour)
{
    const DelayedCallManager* delayed = GetDelayedCallManagerPtr();
    return delayed != nullptr && delayed->HasDelayedCall(behaviour.GetInstanceID(), &DelayedInvokeCallback, nullptr, nullptr);
}

int DelayedInvokeCallback(Object* object, void* name)
{
    NovaBehaviour& behaviour = *static_cast<NovaBehaviour*>(object);
    // Looks for a live script instance but not at the enabled state, so queued calls keep running
    // on a disabled behaviour.
    if (name != nullptr && behaviour.HasLiveInstance())
        behaviour.CallMethodByName(static_cast<const char*>(name));
    return 1;
}
} // namespace Scripting
