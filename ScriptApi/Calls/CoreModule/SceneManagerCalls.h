/*
 * Connects script scene management to engine functions that handle a scene as an int32_t behind a
 * pointer. Lookups return void and write the scene through that pointer, while
 * SetActiveScene_Injected takes one and returns a bool.
 */
#pragma once
// The internal calls of the script class NuvroEngine.SceneManagement.SceneManager.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_SCENE_MANAGER_CALLS(X) \
    X(get_sceneCount, "", int32_t(), SceneManager_CUSTOM_get_sceneCount) \
    X(get_sceneCountInBuildSettings, "", int32_t(), SceneManager_CUSTOM_get_sceneCountInBuildSettings) \
    X(GetActiveScene_Injected, "", void(int32_t*), SceneManager_CUSTOM_GetActiveScene_Injected) \
    X(SetActiveScene_Injected, "", bool(int32_t*), SceneManager_CUSTOM_SetActiveScene_Injected) \
    X(GetSceneByName_Injected, "", void(ScriptRuntime::Object*, int32_t*), SceneManager_CUSTOM_GetSceneByName_Injected) \
    X(GetSceneAt_Injected, "", void(int32_t, int32_t*), SceneManager_CUSTOM_GetSceneAt_Injected) \
    X(LoadSceneAsyncNameIndexInternal_Injected, "", ScriptRuntime::Object*(ScriptRuntime::Object*, int32_t, int32_t*, bool), SceneManager_CUSTOM_LoadSceneAsyncNameIndexInternal_Injected) \
    X(MoveGameObjectToScene_Injected, "", void(ScriptRuntime::Object*, int32_t*), SceneManager_CUSTOM_MoveGameObjectToScene_Injected)

// The pointer is non-const even in SetActiveScene_Injected and MoveGameObjectToScene_Injected, so
// constness does not tell input from output here as it does in the quaternion calls.
NUVRO_SCRIPT_CALLS(SceneManagerCalls, "NuvroEngine.SceneManagement.SceneManager", NUVRO_SCENE_MANAGER_CALLS)
