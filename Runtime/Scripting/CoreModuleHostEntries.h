#pragma once
// The entries of the core script module's class cache that the script host itself
// calls. The cache lives with the script bindings, above this layer; the bindings
// install the getter (reading the cache builds it on first use). Without a getter all
// entries are null and the host does without them.

#include "Runtime/Scripting/ScriptingTypes.h"

struct CoreModuleHostEntries
{
    ScriptingClassPtr objectClass = nullptr;                          // NuvroEngine.Object
    ScriptingMethodPtr initializeSynchronizationContext = nullptr;   // NuvroSynchronizationContext
    ScriptingMethodPtr extractStringFromExceptionInternal = nullptr;  // StackTraceUtility
    ScriptingMethodPtr setProjectFolder = nullptr;                    // StackTraceUtility
    ScriptingClassPtr novaBehaviourClass = nullptr;                   // NuvroEngine.NovaBehaviour
    ScriptingClassPtr scriptableObjectClass = nullptr;                // NuvroEngine.ScriptableObject
    ScriptingMethodPtr getDefaultExecutionOrderFor = nullptr;         // AttributeHelperEngine
    // What coroutines yield and how behaviours call by reflection.
    ScriptingClassPtr coroutineClass = nullptr;                       // NuvroEngine.Coroutine
    ScriptingClassPtr waitForSecondsClass = nullptr;                  // NuvroEngine.WaitForSeconds
    ScriptingClassPtr waitForFixedUpdateClass = nullptr;              // NuvroEngine.WaitForFixedUpdate
    ScriptingClassPtr waitForEndOfFrameClass = nullptr;               // NuvroEngine.WaitForEndOfFrame
    ScriptingClassPtr asyncOperationClass = nullptr;                  // NuvroEngine.AsyncOperation
    ScriptingMethodPtr setupCoroutineInvokeMember = nullptr;          // SetupCoroutine
    ScriptingMethodPtr setupCoroutineInvokeMoveNext = nullptr;        // SetupCoroutine
};

typedef CoreModuleHostEntries (*CoreModuleHostEntriesGetter)();
void SetCoreModuleHostEntriesGetter(CoreModuleHostEntriesGetter getter);
CoreModuleHostEntriesGetter GetCoreModuleHostEntriesGetter();
CoreModuleHostEntries GetCoreModuleHostEntries();
