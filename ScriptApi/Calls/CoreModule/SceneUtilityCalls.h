#pragma once
// The internal calls of the script class NuvroEngine.SceneManagement.SceneUtility.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_SCENE_UTILITY_CALLS(X) \
    X(GetBuildIndexByScenePath, "(System.String)", int32_t(ScriptRuntime::Object*), SceneUtility_CUSTOM_GetBuildIndexByScenePath)

NUVRO_SCRIPT_CALLS(SceneUtilityCalls, "NuvroEngine.SceneManagement.SceneUtility", NUVRO_SCENE_UTILITY_CALLS)
