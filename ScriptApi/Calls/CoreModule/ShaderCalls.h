#pragma once
// The internal calls of the script class NuvroEngine.Shader.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_SHADER_CALLS(X) \
    X(Find, "(System.String)", ScriptRuntime::Object*(ScriptRuntime::Ref<System::String>), Shader_Find) \
    X(EnableKeyword, "(System.String)", int32_t(ScriptRuntime::Ref<System::String>), Shader_EnableKeyword) \
    X(DisableKeyword, "(System.String)", int32_t(ScriptRuntime::Ref<System::String>), Shader_DisableKeyword) \
    X(PropertyToID, "(System.String)", int32_t(ScriptRuntime::Ref<System::String>), Shader_PropertyToID)

NUVRO_SCRIPT_CALLS(ShaderCalls, "NuvroEngine.Shader", NUVRO_SHADER_CALLS)
