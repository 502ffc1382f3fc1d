#pragma once
// The internal calls of the script class NuvroEngine.NuvroLogWriter.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_NUVRO_LOG_WRITER_CALLS(X) \
    X(WriteStringToNuvroLogImpl, "", void(ScriptRuntime::Object*), NuvroLogWriter_WriteStringToNuvroLogImpl)

NUVRO_SCRIPT_CALLS(NuvroLogWriterCalls, "NuvroEngine.NuvroLogWriter", NUVRO_NUVRO_LOG_WRITER_CALLS)
