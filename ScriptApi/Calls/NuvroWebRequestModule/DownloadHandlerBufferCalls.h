#pragma once
// The internal calls of the script class NuvroEngine.Networking.DownloadHandlerBuffer.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_DOWNLOAD_HANDLER_BUFFER_CALLS(X) \
    X(Create, "(NuvroEngine.Networking.DownloadHandlerBuffer)", System::IntPtr(ScriptRuntime::Object*), DownloadHandlerBuffer_Create)

NUVRO_SCRIPT_CALLS(DownloadHandlerBufferCalls, "NuvroEngine.Networking.DownloadHandlerBuffer", NUVRO_DOWNLOAD_HANDLER_BUFFER_CALLS)
