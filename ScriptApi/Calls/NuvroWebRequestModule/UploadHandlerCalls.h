#pragma once
// The internal calls of the script class NuvroEngine.Networking.UploadHandler.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_UPLOAD_HANDLER_CALLS(X) \
    X(Release, "()", void(System::IntPtr), UploadHandler_Release) \
    X(InternalSetContentType, "(System.String)", void(System::IntPtr, ScriptRuntime::Ref<System::String>), UploadHandler_InternalSetContentType)

NUVRO_SCRIPT_CALLS(UploadHandlerCalls, "NuvroEngine.Networking.UploadHandler", NUVRO_UPLOAD_HANDLER_CALLS)
