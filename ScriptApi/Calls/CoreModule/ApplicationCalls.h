#pragma once
// The internal calls of the script class NuvroEngine.Application.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function); each part is registered by the
// file that defines its functions.
// PlatformBindings/Device/SystemInfoBindings.cpp
#define NUVRO_APPLICATION_SYSTEM_INFO_CALLS(X) \
    X(get_systemLanguage, "()", int32_t(), Application_get_systemLanguage) \
    X(get_internetReachability, "()", int32_t(), Application_get_internetReachability)
// PlatformBindings/Core/ApplicationCallBindings.cpp
#define NUVRO_APPLICATION_APPLICATION_CALL_CALLS(X) \
    X(Quit, "(System.Int32)", void(int32_t), Application_CUSTOM_Quit) \
    X(get_isPlaying, "()", bool(), Application_Get_Custom_PropIsPlaying) \
    X(get_platform, "()", int32_t(), Application_Get_Custom_PropPlatform) \
    X(set_runInBackground, "(System.Boolean)", void(bool), Application_Set_Custom_PropRunInBackground) \
    X(get_nuvroVersion, "()", ScriptRuntime::Ref<System::String>(), Application_Get_Custom_PropNuvroVersion) \
    X(get_version, "()", ScriptRuntime::Ref<System::String>(), Application_Get_Custom_PropVersion) \
    X(get_identifier, "()", ScriptRuntime::Ref<System::String>(), Application_Get_Custom_PropIdentifier) \
    X(get_cloudProjectId, "()", ScriptRuntime::Ref<System::String>(), Application_Get_Custom_PropCloudProjectId) \
    X(OpenURL, "(System.String)", void(ScriptRuntime::Object*), Application_CUSTOM_OpenURL) \
    X(set_targetFrameRate, "(System.Int32)", void(int32_t), Application_Set_Custom_PropTargetFrameRate) \
    X(set_backgroundLoadingPriority, "(NuvroEngine.ThreadPriority)", void(int32_t), Application_Set_Custom_PropBackgroundLoadingPriority)
// PlatformBindings/Core/DebugBindings.cpp
#define NUVRO_APPLICATION_DEBUG_CALLS(X) \
    X(SetLogCallbackDefined, "(System.Boolean)", void(bool), Application_CUSTOM_SetLogCallbackDefined)
// Application/Player/PlayerBindings.cpp
#define NUVRO_APPLICATION_PLAYER_CALLS(X) \
    X(get_isFocused, "()", bool(), Application_Get_Custom_PropIsFocused)
// Runtime/Application/Bindings/ApplicationBindings.cpp
#define NUVRO_APPLICATION_APPLICATION_CALLS(X) \
    X(get_dataPath, "()", ScriptRuntime::Ref<System::String>(), Application_Get_Custom_PropDataPath) \
    X(get_streamingAssetsPath, "()", ScriptRuntime::Ref<System::String>(), Application_Get_Custom_PropStreamingAssetsPath) \
    X(get_persistentDataPath, "()", ScriptRuntime::Ref<System::String>(), Application_Get_Custom_PropPersistentDataPath) \
    X(get_temporaryCachePath, "", ScriptRuntime::Ref<System::String>(), Application_Get_Custom_PropTemporaryCachePath)
#define NUVRO_APPLICATION_CALLS(X) NUVRO_APPLICATION_SYSTEM_INFO_CALLS(X) NUVRO_APPLICATION_APPLICATION_CALL_CALLS(X) NUVRO_APPLICATION_DEBUG_CALLS(X) NUVRO_APPLICATION_PLAYER_CALLS(X) NUVRO_APPLICATION_APPLICATION_CALLS(X)

NUVRO_SCRIPT_CALLS(ApplicationCalls, "NuvroEngine.Application", NUVRO_APPLICATION_CALLS)
