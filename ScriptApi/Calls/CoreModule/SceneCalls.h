#pragma once
// The internal calls of the script class NuvroEngine.SceneManagement.Scene.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_SCENE_CALLS(X) \
    X(GetNameInternal, "", ScriptRuntime::Object*(int32_t), Scene_CUSTOM_GetNameInternal) \
    X(GetBuildIndexInternal, "", int32_t(int32_t), Scene_CUSTOM_GetBuildIndexInternal)

NUVRO_SCRIPT_CALLS(SceneCalls, "NuvroEngine.SceneManagement.Scene", NUVRO_SCENE_CALLS)
