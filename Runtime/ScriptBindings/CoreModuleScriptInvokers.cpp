#include "Runtime/ScriptBindings/CoreModuleScriptInvokers.h"

#include "Runtime/ScriptBindings/CoreModuleScriptClasses.h"
#include "Runtime/ScriptBindings/ScriptingClassCache.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

namespace
{
const CoreModuleScriptClasses& Classes()
{
    return GetCoreModuleScriptClasses();
}

// The script host calls these entries itself (domain start, exception texts). The
// cache is only built for a running script domain.
CoreModuleHostEntries HostEntries()
{
    if (GetNovaManagerPtr() == nullptr || Scripting::GetDomain() == nullptr)
        return CoreModuleHostEntries();
    const CoreModuleScriptClasses& classes = Classes();
    CoreModuleHostEntries entries;
    entries.objectClass = classes.object;
    entries.initializeSynchronizationContext = classes.nuvroSynchronizationContext_InitializeSynchronizationContext;
    entries.extractStringFromExceptionInternal = classes.stackTraceUtility_ExtractStringFromExceptionInternal;
    entries.setProjectFolder = classes.stackTraceUtility_SetProjectFolder;
    entries.novaBehaviourClass = classes.novaBehaviour;
    entries.scriptableObjectClass = classes.scriptableObject;
    entries.getDefaultExecutionOrderFor = classes.attributeHelperEngine_GetDefaultExecutionOrderFor;
    entries.coroutineClass = classes.coroutine;
    entries.waitForSecondsClass = classes.waitForSeconds;
    entries.waitForFixedUpdateClass = classes.waitForFixedUpdate;
    entries.waitForEndOfFrameClass = classes.waitForEndOfFrame;
    entries.asyncOperationClass = classes.asyncOperation;
    entries.setupCoroutineInvokeMember = classes.setupCoroutine_InvokeMember;
    entries.setupCoroutineInvokeMoveNext = classes.setupCoroutine_InvokeMoveNext;
    entries.serializeFieldClass = classes.serializeField;
    entries.serializePrivateVariablesClass = classes.serializePrivateVariables;
    entries.formerlySerializedAsClass = classes.formerlySerializedAsAttribute;
    entries.serializationCallbackReceiverClass = classes.iSerializationCallbackReceiver;
    entries.onBeforeSerializeMethod = classes.iSerializationCallbackReceiver_OnBeforeSerialize;
    entries.onAfterDeserializeMethod = classes.iSerializationCallbackReceiver_OnAfterDeserialize;
    entries.exposedReferenceClass = classes.exposedReference_1;
    entries.vector2Class = classes.vector2;
    entries.vector3Class = classes.vector3;
    entries.vector4Class = classes.vector4;
    entries.vector2IntClass = classes.vector2Int;
    entries.vector3IntClass = classes.vector3Int;
    entries.quaternionClass = classes.quaternion;
    entries.colorClass = classes.color;
    entries.color32Class = classes.color32;
    entries.boundsClass = classes.bounds;
    entries.boundsIntClass = classes.boundsInt;
    entries.rectClass = classes.rect;
    entries.rectIntClass = classes.rectInt;
    entries.matrix4x4Class = classes.matrix4x4;
    entries.layerMaskClass = classes.layerMask;
    entries.propertyNameClass = classes.propertyName;
    entries.animationCurveClass = classes.animationCurve;
    entries.gradientClass = classes.gradient;
    entries.rectOffsetClass = classes.rectOffset;
    // Style fields are serialized only while the immediate-mode GUI is loaded.
    if (IIMGUI* gui = GetIIMGUI())
        entries.guiStyleClass = gui->GetGUIStyleClass();
    return entries;
}

struct HostEntriesInstaller
{
    HostEntriesInstaller() { SetCoreModuleHostEntriesGetter(&HostEntries); }
} s_HostEntriesInstaller;

// The runtime scene manager tells the scripts about scenes while a script domain runs
// whose core module has the method; a missing one was reported when the table was built.
bool HasScriptMethod(ScriptingMethodPtr CoreModuleScriptClasses::*method)
{
    return GetNovaManagerPtr() != nullptr && Scripting::GetDomain() != nullptr && Classes().*method != nullptr;
}
void NotifySceneLoaded(int32_t handle, int32_t mode)
{
    if (HasScriptMethod(&CoreModuleScriptClasses::sceneManager_Internal_SceneLoaded))
        Scripting::NuvroEngine::SceneManagement::SceneManagerProxy::Internal_SceneLoaded(handle, mode);
}
void NotifySceneUnloaded(int32_t handle)
{
    if (HasScriptMethod(&CoreModuleScriptClasses::sceneManager_Internal_SceneUnloaded))
        Scripting::NuvroEngine::SceneManagement::SceneManagerProxy::Internal_SceneUnloaded(handle);
}
void NotifyActiveSceneChanged(int32_t previous, int32_t next)
{
    if (HasScriptMethod(&CoreModuleScriptClasses::sceneManager_Internal_ActiveSceneChanged))
        Scripting::NuvroEngine::SceneManagement::SceneManagerProxy::Internal_ActiveSceneChanged(previous, next);
}
struct SceneNotificationsInstaller
{
    SceneNotificationsInstaller() { SetSceneScriptNotifications(&NotifySceneLoaded, &NotifySceneUnloaded, &NotifyActiveSceneChanged); }
} s_SceneNotificationsInstaller;
}

namespace Scripting::NuvroEngine::SceneManagement::SceneManagerProxy
{
ScriptingObjectPtr Internal_SceneLoaded(int32_t sceneHandle, int32_t loadMode, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(Classes().sceneManager_Internal_SceneLoaded);
    call.AddStruct(&sceneHandle);
    call.AddInt(loadMode);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr Internal_SceneUnloaded(int32_t sceneHandle, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(Classes().sceneManager_Internal_SceneUnloaded);
    call.AddStruct(&sceneHandle);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr Internal_ActiveSceneChanged(int32_t previousHandle, int32_t newHandle, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(Classes().sceneManager_Internal_ActiveSceneChanged);
    call.AddStruct(&previousHandle);
    call.AddStruct(&newHandle);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::ApplicationProxy
{
bool Internal_ApplicationWantsToQuit(ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(Classes().application_Internal_ApplicationWantsToQuit);
    return InvokeCachedMethodReturningBool(call, exception);
}

ScriptingObjectPtr Internal_ApplicationQuit(ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(Classes().application_Internal_ApplicationQuit);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr InvokeFocusChanged(bool focus, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(Classes().application_InvokeFocusChanged);
    call.AddBool(focus);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::ReflectionProbeProxy
{
ScriptingObjectPtr CallReflectionProbeEvent(ScriptingObjectPtr probe, int32_t probeEvent, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(Classes().reflectionProbe_CallReflectionProbeEvent);
    call.AddObject(probe);
    call.AddEnum(probeEvent);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::Experimental::Rendering
{
ScriptingObjectPtr BuiltinRuntimeReflectionSystemProxy::Internal_BuiltinRuntimeReflectionSystem_New(ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(Classes().builtinRuntimeReflectionSystem_Internal_BuiltinRuntimeReflectionSystem_New);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr ScriptableRuntimeReflectionSystemSettingsProxy::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(
    ScriptingObjectPtr system, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(Classes().scriptableRuntimeReflectionSystemSettings_set_Internal_ScriptableRuntimeReflectionSystemSettings_system);
    call.AddObject(system);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr ScriptableRuntimeReflectionSystemSettingsProxy::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance(
    ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(Classes().scriptableRuntimeReflectionSystemSettings_get_Internal_ScriptableRuntimeReflectionSystemSettings_instance);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr ScriptableRuntimeReflectionSystemWrapperProxy::Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(
    ScriptingObjectPtr wrapper, intptr_t result, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(wrapper, Classes().scriptableRuntimeReflectionSystemWrapper_Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes);
    call.AddIntPtr(result);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr SupportedRenderingFeaturesProxy::IsLightmapBakeTypeSupportedByRef(int32_t bakeType, intptr_t result, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(Classes().supportedRenderingFeatures_IsLightmapBakeTypeSupportedByRef);
    call.AddEnum(bakeType);
    call.AddIntPtr(result);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::SendMouseEventsProxy
{
ScriptingObjectPtr SetMouseMoved(ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(Classes().sendMouseEvents_SetMouseMoved);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::NuvroSynchronizationContextProxy
{
ScriptingObjectPtr ExecuteTasks(ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(Classes().nuvroSynchronizationContext_ExecuteTasks);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr InitializeSynchronizationContext(ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(Classes().nuvroSynchronizationContext_InitializeSynchronizationContext);
    return InvokeCachedMethod(call, exception);
}
}
