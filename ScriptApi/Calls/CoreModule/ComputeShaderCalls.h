#pragma once
// The internal calls of the script class NuvroEngine.ComputeShader.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_COMPUTE_SHADER_CALLS(X) \
    X(FindKernel, "(System.String)", int32_t(ScriptRuntime::Object*, ScriptRuntime::Ref<System::String>), ComputeShader_FindKernel)

NUVRO_SCRIPT_CALLS(ComputeShaderCalls, "NuvroEngine.ComputeShader", NUVRO_COMPUTE_SHADER_CALLS)
