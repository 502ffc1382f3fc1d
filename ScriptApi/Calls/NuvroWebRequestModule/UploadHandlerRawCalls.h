#pragma once
// The internal calls of the script class NuvroEngine.Networking.UploadHandlerRaw.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_UPLOAD_HANDLER_RAW_CALLS(X) \
    X(Create, "(NuvroEngine.Networking.UploadHandlerRaw,System.Byte[])", System::IntPtr(ScriptRuntime::Object*, ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>>), UploadHandlerRaw_Create)

NUVRO_SCRIPT_CALLS(UploadHandlerRawCalls, "NuvroEngine.Networking.UploadHandlerRaw", NUVRO_UPLOAD_HANDLER_RAW_CALLS)
