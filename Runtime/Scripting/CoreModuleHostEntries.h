#pragma once
// The entries of the core script module's class cache that the script host itself
// calls. The cache lives with the script bindings, above this layer; the bindings
// install the getter (reading the cache builds it on first use). Without a getter all
// entries are null and the host does without them.

#include "Runtime/BaseClasses/ScriptingTypes.h"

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
    // What the script field serialization selects fields by and the value types of its
    // rows (the style class is the immediate-mode GUI's, null without it).
    ScriptingClassPtr serializeFieldClass = nullptr;
    ScriptingClassPtr serializePrivateVariablesClass = nullptr;
    // Its instances on a field name the field's former names (field "m_oldName").
    ScriptingClassPtr formerlySerializedAsClass = nullptr;
    ScriptingClassPtr serializationCallbackReceiverClass = nullptr;
    ScriptingMethodPtr onBeforeSerializeMethod = nullptr;
    ScriptingMethodPtr onAfterDeserializeMethod = nullptr;
    ScriptingClassPtr exposedReferenceClass = nullptr;
    ScriptingClassPtr vector2Class = nullptr;
    ScriptingClassPtr vector3Class = nullptr;
    ScriptingClassPtr vector4Class = nullptr;
    ScriptingClassPtr vector2IntClass = nullptr;
    ScriptingClassPtr vector3IntClass = nullptr;
    ScriptingClassPtr quaternionClass = nullptr;
    ScriptingClassPtr colorClass = nullptr;
    ScriptingClassPtr color32Class = nullptr;
    ScriptingClassPtr boundsClass = nullptr;
    ScriptingClassPtr boundsIntClass = nullptr;
    ScriptingClassPtr rectClass = nullptr;
    ScriptingClassPtr rectIntClass = nullptr;
    ScriptingClassPtr matrix4x4Class = nullptr;
    ScriptingClassPtr layerMaskClass = nullptr;
    ScriptingClassPtr propertyNameClass = nullptr;
    ScriptingClassPtr animationCurveClass = nullptr;
    ScriptingClassPtr gradientClass = nullptr;
    ScriptingClassPtr rectOffsetClass = nullptr;
    ScriptingClassPtr guiStyleClass = nullptr;
};

typedef CoreModuleHostEntries (*CoreModuleHostEntriesGetter)();
void SetCoreModuleHostEntriesGetter(CoreModuleHostEntriesGetter getter);
CoreModuleHostEntriesGetter GetCoreModuleHostEntriesGetter();
CoreModuleHostEntries GetCoreModuleHostEntries();
