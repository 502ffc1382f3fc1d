/*
 * Declares the free functions through which native code calls up into script, grouped in
 * namespaces that follow the script class each method belongs to. Arguments go in as plain
 * numbers, bools, script object pointers or untyped addresses of structs, and most functions hand
 * back a ScriptingObjectPtr. GetGUITargetAttrValue and EndGUIFromException turn the result into a
 * native value instead, so a caller that must tell a real 0 or false from a failed call has to
 * pass an exception slot and look at it afterwards. Since the slot is defaulted, leaving it out
 * compiles silently and chooses logging.
 */
#pragma once
// Native calls of the feature modules' cached script methods. Each takes, last, an
// optional exception slot: given, nothing is logged and a raised exception lands there;
// omitted, the exception is logged. Instance invokers take the target script object first.

#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"

namespace Scripting::NuvroEngine::Experimental::TerrainAPI::TerrainUtilityProxy
{
ScriptingObjectPtr AutoConnect(ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::AudioSettingsProxy
{
ScriptingObjectPtr InvokeOnAudioManagerUpdate(ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr InvokeOnAudioSourcePlay(ScriptingObjectPtr source, ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::EventProxy
{
ScriptingObjectPtr Internal_MakeMasterEventCurrent(int32_t displayIndex, ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::GUIProxy
{
// forceRect is an int32_t here, not a bool, and sits next to the floats, so implicit conversions
// let misplaced numbers compile. Check the order of id, instanceID, forceRect, width and height at
// each call.
ScriptingObjectPtr CallWindowDelegate(ScriptingObjectPtr function, int32_t id, int32_t instanceID, ScriptingObjectPtr skin, int32_t forceRect, float width, float height, ScriptingObjectPtr style, ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::GUITargetAttributeProxy
{
// 0 also when the script raised an exception.
int32_t GetGUITargetAttrValue(ScriptingObjectPtr type, const char* methodName, ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::GUIUtilityProxy
{
// False also when the script raised an exception.
bool EndGUIFromException(ScriptingObjectPtr thrown, ScriptingExceptionPtr* exception = nullptr);
// All three arguments are int32_t, with instanceID between the two settings, so the compiler
// cannot catch a swap.
ScriptingObjectPtr BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout, ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr EndGUI(int32_t layoutType, ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr MarkGUIChanged(ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr RemoveCapture(ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr TakeCapture(ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::Experimental::VFX::VFXManagerProxy
{
ScriptingObjectPtr RegisterPerCameraCallback(ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::Analytics::AnalyticsSessionInfoProxy
{
// sessionID and elapsed are neighbours of the same 64-bit type: a swap compiles, and holding
// either in an int32_t on the way here would cut off its upper half.
ScriptingObjectPtr CallSessionStateChanged(int32_t state, int64_t sessionID, int64_t elapsed, bool changed, ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::RemoteSettingsProxy
{
ScriptingObjectPtr RemoteSettingsBeforeFetchFromServer(ScriptingExceptionPtr* exception = nullptr);
// A bool converts to int32_t without a warning, so serverResponse will accept a flag passed in the
// wrong place.
ScriptingObjectPtr RemoteSettingsUpdateCompleted(bool wasUpdatedFromServer, bool settingsChanged, int32_t serverResponse, ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr RemoteSettingsUpdated(bool wasLastUpdatedFromServer, ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::Experimental::Internal_SubsystemDescriptorsProxy
{
ScriptingObjectPtr Internal_ClearManagedDescriptors(ScriptingExceptionPtr* exception = nullptr);
// The descriptor crosses as an integer of pointer width, so a native address survives the trip in
// 32-bit and 64-bit builds alike. The type says nothing about ownership or about what it points
// to.
ScriptingObjectPtr Internal_InitializeManagedDescriptor(intptr_t descriptor, ScriptingObjectPtr instance, ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::Experimental::Internal_SubsystemInstancesProxy
{
ScriptingObjectPtr Internal_ClearManagedInstances(ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr Internal_InitializeManagedInstance(intptr_t subsystem, ScriptingObjectPtr instance, ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::Experimental::XR::XRCameraSubsystemProxy
{
ScriptingObjectPtr InvokeFrameReceivedEvent(ScriptingObjectPtr target, ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::Experimental::XR::XRDepthSubsystemProxy
{
ScriptingObjectPtr InvokePointCloudUpdatedEvent(ScriptingObjectPtr target, ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::Experimental::XR::XRPlaneSubsystemProxy
{
// plane is an untyped address, so nothing checks what is passed. The caller must point at a struct
// laid out as the script method's parameter expects and keep it alive until the call returns; the
// same holds for the two functions below.
ScriptingObjectPtr InvokePlaneAddedEvent(ScriptingObjectPtr target, const void* plane, ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr InvokePlaneRemovedEvent(ScriptingObjectPtr target, const void* plane, ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr InvokePlaneUpdatedEvent(ScriptingObjectPtr target, const void* plane, ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::Experimental::XR::XRReferencePointSubsystemProxy
{
// Both referencePoint and previousPose are untyped addresses, so exchanging them compiles; only
// the integer between them marks their places.
ScriptingObjectPtr InvokeReferencePointUpdatedEvent(ScriptingObjectPtr target, const void* referencePoint, int32_t previousTrackingState, const void* previousPose, ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::Experimental::XR::XRSessionSubsystemProxy
{
ScriptingObjectPtr InvokeTrackingStateChangedEvent(ScriptingObjectPtr target, int32_t trackingState, ScriptingExceptionPtr* exception = nullptr);
}
