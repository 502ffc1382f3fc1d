#pragma once
// The shared record of one script class: whether instances can be made of it (its
// status), the methods of the lifecycle and engine messages found once, and its
// execution order. Script assets and script references hold counted references to
// it; the script manager's cache map holds the reference taken at creation.
//
// Method table: 28 fixed message slots (ScriptMessageSlot), then one slot per
// registered engine message (slot 28 + message index). A null slot is a message the
// class does not implement or whose method was refused.

#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
struct ScriptFieldOpListSet;

enum ScriptCacheStatus : int32_t
{
    kScriptCacheClassMissing = -7,
    kScriptCacheGeneric = -6,
    kScriptCacheInterface = -5,
    kScriptCacheAbstract = -4,
    kScriptCacheClassDoesNotExist = -3,
    kScriptCacheNotDerived = -2,
    kScriptCacheNotInitialized = -1,
    kScriptCacheNovaBehaviour = 0,
    kScriptCacheScriptableObject = 1,
};

enum ScriptMessageSlot : int
{
    kSlotUpdate = 0,
    kSlotLateUpdate = 1,
    kSlotFixedUpdate = 2,
    kSlotAwake = 3,
    kSlotInternalAwake = 4,
    kSlotStart = 5,
    kSlotMain = 6,
    kSlotOnRenderObject = 7,
    kSlotOnEnable = 8,
    kSlotOnEnableInternal = 9,
    kSlotOnDisable = 10,
    kSlotOnDisableInternal = 11,
    kSlotCoroutineStart = 12,
    kSlotCoroutineMain = 13,
    kSlotOnRenderImage = 14,
    kSlotOnDrawGizmos = 15,
    kSlotOnGUI = 16,
    kSlotOnValidate = 17,
    kSlotOnDestroy = 18,
    kSlotOnAudioFilterRead = 19,
    kSlotOnDidApplyAnimationProperties = 20,
    kFirstModuleMessageSlot = 21,
    kFixedMessageSlotCount = 28,
    kScriptMessageTableSize = 29,
};

// Answers the method when its signature suits the message, else null (after logging).
typedef ScriptingMethodPtr (*ScriptMessageChecker)(ScriptingMethodPtr method, ScriptingClassPtr klass, const Object* context);

struct NovaScriptCache
{
    std::atomic<uint32_t> referenceCount{1};
    ScriptingClassPtr klass = nullptr;
    dynamic_array<ScriptingMethodPtr> methods;
    int32_t status = kScriptCacheNotInitialized;
    uint64_t key = 0;
    bool isStateMachineBehaviour = false;
    bool sharedBetweenAnimators = false;
    int32_t executionOrder = 0;
    // The field transfer op lists, built by the first transfer of an instance and
    // published by compare-and-swap.
    std::atomic<ScriptFieldOpListSet*> fieldOpLists{nullptr};

    NovaScriptCache();

    // A new cache of the class (null: a missing class), classified and with its
    // methods found; reference count 1. Messages name the context object.
    static NovaScriptCache* Create(ScriptingClassPtr klass, const Object* context, int32_t executionOrder);
    // Another reference, known to the script manager's map.
    void Retain();
    // Drops a reference; the map's own is dropped once it is the last but one, and the
    // record is freed at 0.
    void Release();

    ScriptingMethodPtr GetMethod(int slot) const { return slot >= 0 && static_cast<size_t>(slot) < methods.size() ? methods[slot] : nullptr; }
    bool IsScriptableObject() const { return status == kScriptCacheScriptableObject || status == 2; }
};

// The cache of the class known to the script manager, its order replaced when the
// requested one is not 0, else a new one (reference count 1, for the map).
NovaScriptCache* GetOrCreateScriptCache(ScriptingClassPtr klass, const Object* context, int32_t executionOrder);
// GetOrCreateScriptCache plus the caller's own reference, registered with the script
// manager. Without a script manager the creation reference is the caller's.
NovaScriptCache* AcquireScriptCache(ScriptingClassPtr klass, const Object* context, int32_t executionOrder);

// The execution order the script side gives a class without one of its own (0 without
// a script side).
int32_t QueryDefaultExecutionOrder(ScriptingClassPtr klass);

// The message a host reports for a status (%s for the script's full class name); empty
// for the statuses that make instances.
const char* GetScriptCacheStatusMessage(int32_t status);

// The fixed message table: entries 21-28 are set by modules at start-up.
void RegisterScriptMessage(int index, ScriptMessageChecker checker, const char* name);
const char* GetScriptMessageName(int index);
void ResetModuleScriptMessages();

// Listeners told of every new cache of an instantiable class (the animation module
// marks its state-machine classes).
typedef void (*ScriptCacheCreatedCallback)(NovaScriptCache& cache);
void AddScriptCacheCreatedCallback(ScriptCacheCreatedCallback callback);
void RemoveScriptCacheCreatedCallback(ScriptCacheCreatedCallback callback);

// Signature checks behind the message checkers. A parameter matches when its class is
// the core library's Object or the expected class derives from it.
bool CheckMessageParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, const ScriptingClassPtr* expected, int count, const Object* context);
ScriptingMethodPtr CheckOnRenderImageSignature(ScriptingMethodPtr method, ScriptingClassPtr klass, const Object* context);
ScriptingMethodPtr CheckOnAudioFilterReadSignature(ScriptingMethodPtr method, ScriptingClassPtr klass, const Object* context);
bool CheckTwoParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr first, ScriptingClassPtr second, const Object* context);
bool CheckThreeParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr first, ScriptingClassPtr second, ScriptingClassPtr third,
                          const Object* context);
bool CheckFourParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr first, ScriptingClassPtr second, ScriptingClassPtr third,
                         ScriptingClassPtr fourth, const Object* context);
// The method's return type is exactly the class.
bool MethodReturnsClass(ScriptingMethodPtr method, ScriptingClassPtr klass);
