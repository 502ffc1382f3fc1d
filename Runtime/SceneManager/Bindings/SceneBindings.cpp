/*
 * Answers the scripts' scene calls by turning handles into scenes of the runtime scene manager and
 * passing the work on to it or to the build settings. Both are fetched again on each call, so
 * replacing them needs no new registration. Calls that change something check their arguments
 * first and raise a script exception before anything is touched; the lines after a raise rely on
 * it not returning. The functions are local to this file and reach scripts through the tables that
 * RegisterSceneInternalCalls registers.
 */
#include "Runtime/SceneManager/Bindings/SceneBindings.h"

#include <cstdint>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingAsyncOperation.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/Calls/CoreModule/SceneCalls.h"
#include "ScriptApi/Calls/CoreModule/SceneManagerCalls.h"
#include "ScriptApi/Calls/CoreModule/SceneUtilityCalls.h"

namespace
{
// Null covers both a missing manager and a handle without a scene, so callers need one check; a
// non-null answer also proves that the manager exists.
RuntimeScene* FindScene(int32_t handle)
{
    RuntimeSceneManager* manager = GetRuntimeSceneManager();
    return manager != nullptr && handle != 0 ? manager->GetSceneByHandle(handle) : nullptr;
}

int32_t HandleOrZero(const RuntimeScene* scene)
{
    return scene != nullptr ? scene->GetHandle() : 0;
}

ScriptingStringPtr Scene_CUSTOM_GetNameInternal(int32_t handle)
{
    RuntimeScene* scene = FindScene(handle);
    if (scene == nullptr)
        return nullptr;
    return Scripting::NewStringWithLength(scene->GetName().c_str(), static_cast<int>(scene->GetName().size()));
}

int32_t Scene_CUSTOM_GetBuildIndexInternal(int32_t handle)
{
    RuntimeScene* scene = FindScene(handle);
    // 0 is the index of the build's first scene, so "none" has to be -1.
    return scene != nullptr ? scene->GetBuildIndex() : -1;
}

int32_t SceneManager_CUSTOM_get_sceneCount()
{
    RuntimeSceneManager* manager = GetRuntimeSceneManager();
    return manager != nullptr ? static_cast<int32_t>(manager->GetSceneCount()) : 0;
}

int32_t SceneManager_CUSTOM_get_sceneCountInBuildSettings()
{
    BuildSettings* settings = GetBuildSettings();
    return settings != nullptr ? settings->GetSceneCount() : 0;
}

int32_t SceneUtility_CUSTOM_GetBuildIndexByScenePath(ScriptingStringPtr scenePath)
{
    BuildSettings* settings = GetBuildSettings();
    // A null path is answered here, before it is converted; GetSceneByName instead converts a null
    // name and searches with it.
    if (settings == nullptr || scenePath == nullptr)
        return -1;
    ScriptStringArgument path(scenePath);
    return settings->GetSceneIndex(path.GetString());
}

void SceneManager_CUSTOM_GetActiveScene_Injected(int32_t* result)
{
    RuntimeSceneManager* manager = GetRuntimeSceneManager();
    *result = HandleOrZero(manager != nullptr ? manager->GetActiveScene() : nullptr);
}

bool SceneManager_CUSTOM_SetActiveScene_Injected(int32_t* handle)
{
    RuntimeScene* scene = FindScene(*handle);
    if (scene == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentException("SceneManager.SetActiveScene failed; invalid scene"));
    // Needs no null check, because FindScene could not have found a scene without a manager.
    RuntimeSceneManager& manager = *GetRuntimeSceneManager();
    if (scene == &manager.GetDontDestroyOnLoadScene())
        Scripting::RaiseException(Scripting::CreateArgumentException("SceneManager.SetActiveScene failed; the internal DontDestroyOnLoad scene cannot be set active."));
    // A scene that is still loading is refused too, although it can already receive root objects.
    if (scene->GetLoadState() != kSceneLoaded)
        Scripting::RaiseException(
            Scripting::CreateArgumentException("SceneManager.SetActiveScene failed; scene '%s' is not loaded and therefore cannot be set active", scene->GetName().c_str()));
    manager.SetActiveScene(scene);
    // Reads the result back instead of trusting the call, so setting the scene that is already
    // active also answers true.
    return manager.GetActiveScene() == scene;
}

void SceneManager_CUSTOM_GetSceneByName_Injected(ScriptingStringPtr name, int32_t* result)
{
    RuntimeSceneManager* manager = GetRuntimeSceneManager();
    if (manager == nullptr)
    {
        *result = 0;
        return;
    }
    ScriptStringArgument query(name);
    *result = HandleOrZero(manager->GetSceneByName(query.GetString()));
}

void SceneManager_CUSTOM_GetSceneAt_Injected(int32_t index, int32_t* result)
{
    // Without a manager the count is 0 and every index is refused, which is why the manager is
    // used unchecked below. The negative test must come before the cast to size_t, which would
    // turn -1 into a huge position.
    const int32_t count = SceneManager_CUSTOM_get_sceneCount();
    if (index < 0 || index >= count)
        Scripting::RaiseException(Scripting::CreateIndexOutOfRangeException("Scene index \"%d\" is out of range.", index));
    *result = GetRuntimeSceneManager()->GetSceneAt(static_cast<size_t>(index))->GetHandle();
}

ScriptingObjectPtr SceneManager_CUSTOM_LoadSceneAsyncNameIndexInternal_Injected(ScriptingStringPtr sceneName, int32_t sceneBuildIndex, int32_t* parameters,
                                                                               bool mustCompleteNextFrame)
{
    RuntimeSceneManager* manager = GetRuntimeSceneManager();
    if (manager == nullptr)
        return nullptr;
    // Declared outside the inner scope so that the converted name is released before the script
    // object is created.
    AsyncOperation* operation = nullptr;
    {
        ScriptStringArgument name(sceneName);
        operation = manager->LoadScene(name.GetString(), sceneBuildIndex, parameters[0], parameters[1], mustCompleteNextFrame);
    }
    return operation != nullptr ? Scripting::NewScriptAsyncOperation(operation, "AsyncOperation") : nullptr;
}

void SceneManager_CUSTOM_MoveGameObjectToScene_Injected(ScriptingObjectPtr go, int32_t* handle)
{
    ::Object* native = go != nullptr ? static_cast<::Object*>(Scripting::GetCachedPtr(go)) : nullptr;
    // A null argument, a wrapper whose native object is gone and an object of another type all
    // raise the same exception for "go".
    if (native == nullptr || !native->Is<GameObject>())
        Scripting::RaiseException(Scripting::CreateArgumentNullException("go"));
    GameObject& gameObject = *static_cast<GameObject*>(native);
    RuntimeScene* destination = FindScene(*handle);
    if (destination == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentException("Destination scene is not valid"));
    if (destination->GetLoadState() == kSceneNotLoaded)
        Scripting::RaiseException(Scripting::CreateArgumentException("Destination scene is not loaded"));
    Transform* transform = gameObject.QueryComponent<Transform>();
    // Only roots are listed by a scene, so a child is refused, even when the destination is the
    // scene it is already in.
    if (transform == nullptr || transform->GetParent() != nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentException("Gameobject is not a root in a scene"));
    // Read before the move, since afterwards the transform would answer the destination and the
    // announcement needs the old scene.
    RuntimeScene* previous = transform->GetScene();
    if (previous == destination)
        return;
    // The announcement comes last, so listeners already find the object among the destination's
    // roots.
    RemoveRootFromScene(*transform);
    destination->AddRoot(*transform);
    NotifyRootSceneChanged(gameObject, destination, previous);
}

} // namespace

void RegisterSceneInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(SceneManagerCalls, NUVRO_SCENE_MANAGER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(SceneCalls, NUVRO_SCENE_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(SceneUtilityCalls, NUVRO_SCENE_UTILITY_CALLS);
}

void AddSceneBindingsRegistrar()
{
    // Hands over the function itself rather than calling it; the tests skip this step and call
    // RegisterSceneInternalCalls directly.
    AddInternalCallRegistrar(&RegisterSceneInternalCalls);
}
