#include "Runtime/ScriptBindings/FeatureModuleScriptInvokers.h"

#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/ScriptBindings/ScriptingClassCache.h"
#include "Runtime/Scripting/ScriptMethodCall.h"

namespace Scripting::NuvroEngine::Experimental::TerrainAPI::TerrainUtilityProxy
{
ScriptingObjectPtr AutoConnect(ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetTerrainScriptingClasses().terrainUtility_AutoConnect);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::AudioSettingsProxy
{
ScriptingObjectPtr InvokeOnAudioManagerUpdate(ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetAudioScriptingClasses().audioSettings_InvokeOnAudioManagerUpdate);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr InvokeOnAudioSourcePlay(ScriptingObjectPtr source, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetAudioScriptingClasses().audioSettings_InvokeOnAudioSourcePlay);
    call.AddObject(source);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::EventProxy
{
ScriptingObjectPtr Internal_MakeMasterEventCurrent(int32_t displayIndex, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetIMGUIScriptingClasses().event_Internal_MakeMasterEventCurrent);
    call.AddInt(displayIndex);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::GUIProxy
{
ScriptingObjectPtr CallWindowDelegate(ScriptingObjectPtr function, int32_t id, int32_t instanceID, ScriptingObjectPtr skin, int32_t forceRect, float width, float height, ScriptingObjectPtr style, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetIMGUIScriptingClasses().gui_CallWindowDelegate);
    call.AddObject(function);
    call.AddInt(id);
    call.AddInt(instanceID);
    call.AddObject(skin);
    call.AddInt(forceRect);
    call.AddFloat(width);
    call.AddFloat(height);
    call.AddObject(style);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::GUITargetAttributeProxy
{
int32_t GetGUITargetAttrValue(ScriptingObjectPtr type, const char* methodName, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetIMGUIScriptingClasses().guiTargetAttribute_GetGUITargetAttrValue);
    call.AddObject(type);
    call.AddString(methodName);
    return InvokeCachedMethodReturningInt(call, exception);
}
}

namespace Scripting::NuvroEngine::GUIUtilityProxy
{
bool EndGUIFromException(ScriptingObjectPtr thrown, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetIMGUIScriptingClasses().guiUtility_EndGUIFromException);
    call.AddObject(thrown);
    return InvokeCachedMethodReturningBool(call, exception);
}

ScriptingObjectPtr BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetIMGUIScriptingClasses().guiUtility_BeginGUI);
    call.AddInt(skinMode);
    call.AddInt(instanceID);
    call.AddInt(useGUILayout);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr EndGUI(int32_t layoutType, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetIMGUIScriptingClasses().guiUtility_EndGUI);
    call.AddInt(layoutType);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr MarkGUIChanged(ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetIMGUIScriptingClasses().guiUtility_MarkGUIChanged);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr RemoveCapture(ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetIMGUIScriptingClasses().guiUtility_RemoveCapture);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr TakeCapture(ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetIMGUIScriptingClasses().guiUtility_TakeCapture);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::Experimental::VFX::VFXManagerProxy
{
ScriptingObjectPtr RegisterPerCameraCallback(ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetVFXScriptingClasses().vfxManager_RegisterPerCameraCallback);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::Analytics::AnalyticsSessionInfoProxy
{
ScriptingObjectPtr CallSessionStateChanged(int32_t state, int64_t sessionID, int64_t elapsed, bool changed, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetNuvroAnalyticsScriptingClasses().analyticsSessionInfo_CallSessionStateChanged);
    call.AddEnum(state);
    call.AddInt64(sessionID);
    call.AddInt64(elapsed);
    call.AddBool(changed);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::RemoteSettingsProxy
{
ScriptingObjectPtr RemoteSettingsBeforeFetchFromServer(ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetNuvroAnalyticsScriptingClasses().remoteSettings_RemoteSettingsBeforeFetchFromServer);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr RemoteSettingsUpdateCompleted(bool wasUpdatedFromServer, bool settingsChanged, int32_t serverResponse, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetNuvroAnalyticsScriptingClasses().remoteSettings_RemoteSettingsUpdateCompleted);
    call.AddBool(wasUpdatedFromServer);
    call.AddBool(settingsChanged);
    call.AddInt(serverResponse);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr RemoteSettingsUpdated(bool wasLastUpdatedFromServer, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetNuvroAnalyticsScriptingClasses().remoteSettings_RemoteSettingsUpdated);
    call.AddBool(wasLastUpdatedFromServer);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::Experimental::Internal_SubsystemDescriptorsProxy
{
ScriptingObjectPtr Internal_ClearManagedDescriptors(ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetXRScriptingClasses().internal_SubsystemDescriptors_Internal_ClearManagedDescriptors);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr Internal_InitializeManagedDescriptor(intptr_t descriptor, ScriptingObjectPtr instance, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetXRScriptingClasses().internal_SubsystemDescriptors_Internal_InitializeManagedDescriptor);
    call.AddIntPtr(descriptor);
    call.AddObject(instance);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::Experimental::Internal_SubsystemInstancesProxy
{
ScriptingObjectPtr Internal_ClearManagedInstances(ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetXRScriptingClasses().internal_SubsystemInstances_Internal_ClearManagedInstances);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr Internal_InitializeManagedInstance(intptr_t subsystem, ScriptingObjectPtr instance, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(GetXRScriptingClasses().internal_SubsystemInstances_Internal_InitializeManagedInstance);
    call.AddIntPtr(subsystem);
    call.AddObject(instance);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::Experimental::XR::XRCameraSubsystemProxy
{
ScriptingObjectPtr InvokeFrameReceivedEvent(ScriptingObjectPtr target, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(target, GetXRScriptingClasses().xrCameraSubsystem_InvokeFrameReceivedEvent);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::Experimental::XR::XRDepthSubsystemProxy
{
ScriptingObjectPtr InvokePointCloudUpdatedEvent(ScriptingObjectPtr target, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(target, GetXRScriptingClasses().xrDepthSubsystem_InvokePointCloudUpdatedEvent);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::Experimental::XR::XRPlaneSubsystemProxy
{
ScriptingObjectPtr InvokePlaneAddedEvent(ScriptingObjectPtr target, const void* plane, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(target, GetXRScriptingClasses().xrPlaneSubsystem_InvokePlaneAddedEvent);
    call.AddStruct(plane);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr InvokePlaneRemovedEvent(ScriptingObjectPtr target, const void* plane, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(target, GetXRScriptingClasses().xrPlaneSubsystem_InvokePlaneRemovedEvent);
    call.AddStruct(plane);
    return InvokeCachedMethod(call, exception);
}

ScriptingObjectPtr InvokePlaneUpdatedEvent(ScriptingObjectPtr target, const void* plane, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(target, GetXRScriptingClasses().xrPlaneSubsystem_InvokePlaneUpdatedEvent);
    call.AddStruct(plane);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::Experimental::XR::XRReferencePointSubsystemProxy
{
ScriptingObjectPtr InvokeReferencePointUpdatedEvent(ScriptingObjectPtr target, const void* referencePoint, int32_t previousTrackingState, const void* previousPose, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(target, GetXRScriptingClasses().xrReferencePointSubsystem_InvokeReferencePointUpdatedEvent);
    call.AddStruct(referencePoint);
    call.AddEnum(previousTrackingState);
    call.AddStruct(previousPose);
    return InvokeCachedMethod(call, exception);
}
}

namespace Scripting::NuvroEngine::Experimental::XR::XRSessionSubsystemProxy
{
ScriptingObjectPtr InvokeTrackingStateChangedEvent(ScriptingObjectPtr target, int32_t trackingState, ScriptingExceptionPtr* exception)
{
    ScriptMethodCall call(target, GetXRScriptingClasses().xrSessionSubsystem_InvokeTrackingStateChangedEvent);
    call.AddEnum(trackingState);
    return InvokeCachedMethod(call, exception);
}
}
