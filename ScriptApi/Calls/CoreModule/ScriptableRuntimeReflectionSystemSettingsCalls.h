#pragma once
// The internal calls of the script class NuvroEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_SCRIPTABLE_RUNTIME_REFLECTION_SYSTEM_SETTINGS_CALLS(X) \
    X(ScriptingDirtyReflectionSystemInstance, "()", void(), ScriptableRuntimeReflectionSystemSettings_ScriptingDirtyReflectionSystemInstance)

NUVRO_SCRIPT_CALLS(ScriptableRuntimeReflectionSystemSettingsCalls, "NuvroEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings", NUVRO_SCRIPTABLE_RUNTIME_REFLECTION_SYSTEM_SETTINGS_CALLS)
