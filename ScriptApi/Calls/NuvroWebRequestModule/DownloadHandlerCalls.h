#pragma once
// The internal calls of the script class NuvroEngine.Networking.DownloadHandler.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_DOWNLOAD_HANDLER_CALLS(X) \
    X(Release, "()", void(System::IntPtr), DownloadHandler_Release) \
    X(GetContentType, "()", ScriptRuntime::Ref<System::String>(System::IntPtr), DownloadHandler_GetContentType) \
    X(InternalGetByteArray, "(NuvroEngine.Networking.DownloadHandler)", ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>>(System::IntPtr), DownloadHandler_InternalGetByteArray)

NUVRO_SCRIPT_CALLS(DownloadHandlerCalls, "NuvroEngine.Networking.DownloadHandler", NUVRO_DOWNLOAD_HANDLER_CALLS)
