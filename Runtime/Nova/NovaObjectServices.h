#pragma once
// The native side of the object services of the script API: messages by name to the
// scripts of a game object (and its children), destroying objects now or after a delay,
// unloading single assets, finding the objects of a script type, and delayed method
// invocation on a behaviour. Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"

class GameObject;
class NovaBehaviour;
class Object;

namespace Scripting
{
// Calls the method of that name (any parameter count) on every live script of the game
// object, in component order; stops once a receiver destroyed the game object. True
// when a receiver was called. An inactive game object has none. Installed as the
// scripting layer's message sender (SendScriptingMessage) while the NovaBehaviour
// class is registered.
bool SendMessageToGameObject(GameObject& gameObject, const char* name, ScriptingObjectPtr argument);
// The message to the game object, then to each child's game object (children first
// taken by instance ID, so ones destroyed meanwhile are skipped), recursively.
bool BroadcastMessageToHierarchy(GameObject& gameObject, const char* name, ScriptingObjectPtr argument);
bool BroadcastScriptingMessage(GameObject& gameObject, const char* name, ScriptingObjectPtr argument);

// Destroys the object when the delayed-call manager next runs after the delay; with a
// delay of 0 or less its Behaviours (a game object's, and its direct children's) are
// disabled at once.
void DestroyObjectFromScripting(int32_t instanceID, float delay);
void DestroyObjectFromScriptingImmediate(Object* object, bool allowDestroyingAssets, ScriptingExceptionPtr* exception);
// Frees a loaded asset from memory; it loads again on its next use.
void UnloadAssetFromScripting(Object* object);

enum FindObjectsMode : int
{
    kFindActiveSceneObjects = 1,
    kFindAllObjects = 2,
};
// An array of the type's class with the wrappers of its live objects; null (logged)
// for a type that is none or no engine object type.
ScriptingArrayPtr FindObjectsOfTypeInternal(ScriptingSystemTypeObjectPtr type, int mode);

// Invoke, InvokeRepeating (rate above 0), CancelInvoke and IsInvoking of a behaviour.
// A null name matches no call and calls nothing.
void InvokeDelayed(NovaBehaviour& behaviour, const char* name, float delay, float repeatRate);
void CancelInvoke(NovaBehaviour& behaviour, const char* name);
void CancelInvokeAll(NovaBehaviour& behaviour);
bool IsInvoking(NovaBehaviour& behaviour, const char* name);
bool IsInvokingAll(NovaBehaviour& behaviour);
int DelayedInvokeCallback(Object* behaviour, void* name);
} // namespace Scripting
