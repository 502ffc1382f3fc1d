/*
 * Carries scene queries, loads and moves from script to the engine's internal calls, and engine
 * scene notifications back to script handlers. Every load, by name or by index, goes through one
 * helper; the synchronous forms then look up the scene that the load has just listed. Scenes
 * travel as bare handles, whose address is passed where a call reads or fills one. The events live
 * in a record shared by all threads under one lock and replaced when the script runtime starts
 * anew; a notification copies its event under that lock and calls the handlers after releasing it.
 */
#include "ScriptApi/CoreModule/SceneManagerScript.h"

#include <mutex>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/SceneCalls.h"
#include "ScriptApi/Calls/CoreModule/SceneManagerCalls.h"
#include "ScriptApi/Calls/CoreModule/SceneUtilityCalls.h"
#include "ScriptApi/CoreModule/EngineCallbacks.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace NuvroEngine::SceneManagement
{
namespace
{
using ScriptRuntime::ScriptCall;

ScriptCall<SceneCalls::GetNameInternal> s_GetName;
ScriptCall<SceneCalls::GetBuildIndexInternal> s_GetBuildIndex;
ScriptCall<SceneManagerCalls::get_sceneCount> s_GetSceneCount;
ScriptCall<SceneManagerCalls::get_sceneCountInBuildSettings> s_GetSceneCountInBuildSettings;
ScriptCall<SceneManagerCalls::GetActiveScene_Injected> s_GetActiveScene;
ScriptCall<SceneManagerCalls::SetActiveScene_Injected> s_SetActiveScene;
ScriptCall<SceneManagerCalls::GetSceneByName_Injected> s_GetSceneByName;
ScriptCall<SceneManagerCalls::GetSceneAt_Injected> s_GetSceneAt;
ScriptCall<SceneManagerCalls::LoadSceneAsyncNameIndexInternal_Injected> s_LoadSceneAsyncNameIndex;
ScriptCall<SceneManagerCalls::MoveGameObjectToScene_Injected> s_MoveGameObjectToScene;
ScriptCall<SceneUtilityCalls::GetBuildIndexByScenePath> s_GetBuildIndexByScenePath;

// The class's events, one record per start of the script runtime: a stop frees every
// script object, so the record of an earlier start still refers to freed handlers and
// is retired untouched (kept reachable, never released) rather than reset.
struct SceneManagerStatics
{
    // The runtime start this record belongs to. SceneStatics() sets it right after construction,
    // so the 0 is not compared with a real start.
    uint64_t generation = 0;
    ScriptRuntime::Event<Scene, LoadSceneMode> sceneLoaded;
    ScriptRuntime::Event<Scene> sceneUnloaded;
    ScriptRuntime::Event<Scene, Scene> activeSceneChanged;
    // The record of the previous start, or null for the first one. The links form a chain that
    // keeps each old record reachable from s_SceneStatics.
    SceneManagerStatics* retired = nullptr;
};

// Guards the pointer below as well as the events in the record it leads to. It is not recursive,
// so no handler may be invoked while it is held.
std::mutex s_SceneStaticsLock;
SceneManagerStatics* s_SceneStatics = nullptr;

// The current start's record; the caller holds the lock.
SceneManagerStatics& SceneStatics()
{
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    // The null test has to come first, as the very first call has no record to compare. With a
    // record of start 1 and a runtime now at start 2, the numbers differ and a fresh record
    // without handlers takes over.
    if (s_SceneStatics == nullptr || s_SceneStatics->generation != generation)
    {
        SceneManagerStatics* fresh = new SceneManagerStatics();
        fresh->generation = generation;
        // Must happen before s_SceneStatics is overwritten, or the old record would be lost.
        fresh->retired = s_SceneStatics;
        s_SceneStatics = fresh;
    }
    return *s_SceneStatics;
}

// The handlers present now; invoked outside the lock so that a handler may subscribe.
template<typename EventType>
EventType SnapshotOf(EventType SceneManagerStatics::*event)
{
    std::lock_guard<std::mutex> lock(s_SceneStaticsLock);
    // The result is returned by value and is built before the guard lets go of the lock, so no
    // other thread can change the handler list during the copy.
    return SceneStatics().*event;
}

// Common path of every load. A load by name passes -1 as the index, and a load by index passes an
// empty name reference. The last argument is true for the synchronous forms and false for the
// asynchronous ones. The result is null when the load could not start.
Ref<NuvroEngine::AsyncOperation> LoadNameOrIndex(Ref<System::String> sceneName, int32_t sceneBuildIndex, LoadSceneParameters parameters,
                                                 bool mustCompleteNextFrame)
{
    // The call takes the parameters as two integers in this order: load mode, then local physics
    // mode. An additive load with the default physics mode becomes {1, 0}.
    int32_t values[2] = {static_cast<int32_t>(parameters.m_LoadSceneMode), parameters.m_LocalPhysicsMode};
    return Ref<NuvroEngine::AsyncOperation>(
        static_cast<NuvroEngine::AsyncOperation*>(s_LoadSceneAsyncNameIndex(sceneName.Get(), sceneBuildIndex, values, mustCompleteNextFrame)));
}

// A started load lists its scene last at once; a load that could not start lists
// nothing, and answers the invalid scene rather than whichever scene is last.
Scene LoadAndTakeLastScene(Ref<System::String> sceneName, int32_t sceneBuildIndex, LoadSceneParameters parameters)
{
    if (LoadNameOrIndex(std::move(sceneName), sceneBuildIndex, parameters, true).Get() == nullptr)
        return Scene();
    // The count must be read after the load has started. With one scene listed before, an additive
    // load raises the count to 2 and the new scene is at index 1.
    return SceneManager::GetSceneAt(SceneManager::sceneCount() - 1);
}
} // namespace

Ref<System::String> Scene::name() const
{
    return Ref<System::String>(static_cast<System::String*>(s_GetName(m_Handle)));
}

int32_t Scene::buildIndex() const
{
    return s_GetBuildIndex(m_Handle);
}

bool Scene::Equals(ScriptRuntime::Object* other) const
{
    // The class must be checked before unboxing, because the cast below would read any boxed value
    // as a scene. A boxed integer 0 could otherwise pass for the scene with handle 0.
    if (other == nullptr || ScriptRuntime::GetObjectClass(other) != ScriptRuntime::ClassOf<Scene>())
        return false;
    return static_cast<const Scene*>(ScriptRuntime::Unbox(other))->m_Handle == m_Handle;
}

int32_t SceneManager::sceneCount()
{
    return s_GetSceneCount();
}

int32_t SceneManager::sceneCountInBuildSettings()
{
    return s_GetSceneCountInBuildSettings();
}

int32_t SceneUtility::GetBuildIndexByScenePath(Ref<System::String> scenePath)
{
    return s_GetBuildIndexByScenePath(scenePath.Get());
}

Scene SceneManager::GetActiveScene()
{
    // The handle starts at 0, the invalid scene, and the call writes its answer straight into it.
    // The lookups by name and by index below work the same way.
    Scene scene;
    s_GetActiveScene(&scene.m_Handle);
    return scene;
}

bool SceneManager::SetActiveScene(Scene scene)
{
    // The address is that of this function's own copy, so the caller's scene value stays as it
    // was.
    return s_SetActiveScene(&scene.m_Handle);
}

Scene SceneManager::GetSceneByName(Ref<System::String> name)
{
    Scene scene;
    s_GetSceneByName(name.Get(), &scene.m_Handle);
    return scene;
}

Scene SceneManager::GetSceneAt(int32_t index)
{
    Scene scene;
    s_GetSceneAt(index, &scene.m_Handle);
    return scene;
}

void SceneManager::LoadScene(Ref<System::String> sceneName)
{
    // The scene is dropped here, so a caller of this form cannot tell a failed load from a started
    // one. The parameters default to a single load with physics mode 0.
    LoadAndTakeLastScene(std::move(sceneName), -1, LoadSceneParameters());
}

Scene SceneManager::LoadScene(Ref<System::String> sceneName, LoadSceneParameters parameters)
{
    return LoadAndTakeLastScene(std::move(sceneName), -1, parameters);
}

void SceneManager::LoadScene(int32_t sceneBuildIndex, LoadSceneMode mode)
{
    LoadAndTakeLastScene(Ref<System::String>(), sceneBuildIndex, LoadSceneParameters(mode));
}

Scene SceneManager::LoadScene(int32_t sceneBuildIndex, LoadSceneParameters parameters)
{
    return LoadAndTakeLastScene(Ref<System::String>(), sceneBuildIndex, parameters);
}

Ref<NuvroEngine::AsyncOperation> SceneManager::LoadSceneAsync(Ref<System::String> sceneName)
{
    // With false as the last argument the load need not complete in the next frame; the caller
    // follows it through the returned operation.
    return LoadNameOrIndex(std::move(sceneName), -1, LoadSceneParameters(), false);
}

Ref<NuvroEngine::AsyncOperation> SceneManager::LoadSceneAsync(Ref<System::String> sceneName, LoadSceneMode mode)
{
    return LoadNameOrIndex(std::move(sceneName), -1, LoadSceneParameters(mode), false);
}

Ref<NuvroEngine::AsyncOperation> SceneManager::LoadSceneAsync(Ref<System::String> sceneName, LoadSceneParameters parameters)
{
    return LoadNameOrIndex(std::move(sceneName), -1, parameters, false);
}

Ref<NuvroEngine::AsyncOperation> SceneManager::LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneMode mode)
{
    return LoadNameOrIndex(Ref<System::String>(), sceneBuildIndex, LoadSceneParameters(mode), false);
}

Ref<NuvroEngine::AsyncOperation> SceneManager::LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneParameters parameters)
{
    return LoadNameOrIndex(Ref<System::String>(), sceneBuildIndex, parameters, false);
}

void SceneManager::MoveGameObjectToScene(Ref<NuvroEngine::GameObject> go, Scene scene)
{
    s_MoveGameObjectToScene(go.Get(), &scene.m_Handle);
}

void SceneManager::add_sceneLoaded(const SceneLoadedHandler& handler)
{
    std::lock_guard<std::mutex> lock(s_SceneStaticsLock);
    // The handler joins the record of the current runtime start only. After a restart it is not
    // carried over and has to be added again.
    SceneStatics().sceneLoaded.Add(handler);
}

void SceneManager::remove_sceneLoaded(const SceneLoadedHandler& handler)
{
    std::lock_guard<std::mutex> lock(s_SceneStaticsLock);
    // Searches the current record only; handlers left in retired records are not touched.
    SceneStatics().sceneLoaded.Remove(handler);
}

void SceneManager::add_activeSceneChanged(const ActiveSceneChangedHandler& handler)
{
    std::lock_guard<std::mutex> lock(s_SceneStaticsLock);
    SceneStatics().activeSceneChanged.Add(handler);
}

void SceneManager::remove_activeSceneChanged(const ActiveSceneChangedHandler& handler)
{
    std::lock_guard<std::mutex> lock(s_SceneStaticsLock);
    SceneStatics().activeSceneChanged.Remove(handler);
}

void SceneManager::Internal_SceneLoaded(Scene scene, int32_t mode)
{
    // The mode arrives as a plain integer and is cast without a range check: 0 becomes Single and
    // 1 Additive.
    SnapshotOf(&SceneManagerStatics::sceneLoaded).Invoke(scene, static_cast<LoadSceneMode>(mode));
}

void SceneManager::Internal_SceneUnloaded(Scene scene)
{
    SnapshotOf(&SceneManagerStatics::sceneUnloaded).Invoke(scene);
}

void SceneManager::Internal_ActiveSceneChanged(Scene previous, Scene next)
{
    SnapshotOf(&SceneManagerStatics::activeSceneChanged).Invoke(previous, next);
}
} // namespace NuvroEngine::SceneManagement

using NuvroEngine::SceneManagement::LoadSceneMode;
using NuvroEngine::SceneManagement::LoadSceneParameters;
using NuvroEngine::SceneManagement::Scene;
using NuvroEngine::SceneManagement::SceneManager;

// The body is empty because an enumeration has no fields to register.
NUVRO_SCRIPT_STRUCT(LoadSceneMode, "NuvroEngine.CoreModule.dll", "NuvroEngine.SceneManagement", "LoadSceneMode") {}
NUVRO_SCRIPT_STRUCT(LoadSceneParameters, "NuvroEngine.CoreModule.dll", "NuvroEngine.SceneManagement", "LoadSceneParameters")
{
    c.Field("m_LoadSceneMode", &LoadSceneParameters::m_LoadSceneMode);
    c.Field("m_LocalPhysicsMode", &LoadSceneParameters::m_LocalPhysicsMode);
}

NUVRO_SCRIPT_STRUCT(Scene, "NuvroEngine.CoreModule.dll", "NuvroEngine.SceneManagement", "Scene")
{
    // The handle is the whole state of a scene, so it is the only field registered.
    c.Field("m_Handle", &Scene::m_Handle);
}

NUVRO_SCRIPT_CLASS(SceneManager, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.SceneManagement", "SceneManager")
{
    // Registered by name with the signatures the engine's notifications use, so the load mode
    // stays an integer here. A change to a name or parameter list must be matched on the engine's
    // side.
    c.Method("Internal_SceneLoaded", &SceneManager::Internal_SceneLoaded);
    c.Method("Internal_SceneUnloaded", &SceneManager::Internal_SceneUnloaded);
    c.Method("Internal_ActiveSceneChanged", &SceneManager::Internal_ActiveSceneChanged);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::SceneManagement::SceneUtility, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.SceneManagement", "SceneUtility")
{
    c.Method("GetBuildIndexByScenePath", &NuvroEngine::SceneManagement::SceneUtility::GetBuildIndexByScenePath);
}
