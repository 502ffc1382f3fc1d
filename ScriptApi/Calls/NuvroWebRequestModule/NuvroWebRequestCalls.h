#pragma once
// The internal calls of the script class NuvroEngine.Networking.NuvroWebRequest.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_NUVRO_WEB_REQUEST_CALLS(X) \
    X(GetWebErrorString, "(NuvroEngine.Networking.NuvroWebRequest/NuvroWebRequestError)", ScriptRuntime::Ref<System::String>(int32_t), NuvroWebRequest_GetWebErrorString) \
    X(GetHTTPStatusString, "(System.Int64)", ScriptRuntime::Ref<System::String>(int64_t), NuvroWebRequest_GetHTTPStatusString) \
    X(Create, "()", System::IntPtr(), NuvroWebRequest_Create) \
    X(Release, "()", void(System::IntPtr), NuvroWebRequest_Release) \
    X(BeginWebRequest, "()", ScriptRuntime::Object*(System::IntPtr), NuvroWebRequest_BeginWebRequest) \
    X(Abort, "()", void(System::IntPtr), NuvroWebRequest_Abort) \
    X(SetMethod, "(NuvroEngine.Networking.NuvroWebRequest/NuvroWebRequestMethod)", int32_t(System::IntPtr, int32_t), NuvroWebRequest_SetMethod) \
    X(SetCustomMethod, "(System.String)", int32_t(System::IntPtr, ScriptRuntime::Ref<System::String>), NuvroWebRequest_SetCustomMethod) \
    X(GetError, "()", int32_t(System::IntPtr), NuvroWebRequest_GetError) \
    X(GetUrl, "()", ScriptRuntime::Ref<System::String>(System::IntPtr), NuvroWebRequest_GetUrl) \
    X(SetUrl, "(System.String)", int32_t(System::IntPtr, ScriptRuntime::Ref<System::String>), NuvroWebRequest_SetUrl) \
    X(get_responseCode, "()", int64_t(System::IntPtr), NuvroWebRequest_get_responseCode) \
    X(get_isModifiable, "()", bool(System::IntPtr), NuvroWebRequest_get_isModifiable) \
    X(get_isDone, "()", bool(System::IntPtr), NuvroWebRequest_get_isDone) \
    X(get_isNetworkError, "()", bool(System::IntPtr), NuvroWebRequest_get_isNetworkError) \
    X(get_isHttpError, "()", bool(System::IntPtr), NuvroWebRequest_get_isHttpError) \
    X(get_downloadedBytes, "()", uint64_t(System::IntPtr), NuvroWebRequest_get_downloadedBytes) \
    X(SetChunked, "(System.Boolean)", int32_t(System::IntPtr, bool), NuvroWebRequest_SetChunked) \
    X(InternalSetRequestHeader, "(System.String,System.String)", int32_t(System::IntPtr, ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::String>), NuvroWebRequest_InternalSetRequestHeader) \
    X(SetUploadHandler, "(NuvroEngine.Networking.UploadHandler)", int32_t(System::IntPtr, System::IntPtr), NuvroWebRequest_SetUploadHandler) \
    X(SetDownloadHandler, "(NuvroEngine.Networking.DownloadHandler)", int32_t(System::IntPtr, System::IntPtr), NuvroWebRequest_SetDownloadHandler)

NUVRO_SCRIPT_CALLS(NuvroWebRequestCalls, "NuvroEngine.Networking.NuvroWebRequest", NUVRO_NUVRO_WEB_REQUEST_CALLS)
