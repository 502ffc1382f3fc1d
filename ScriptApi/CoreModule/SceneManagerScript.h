#pragma once
// The script side of scenes: the scene value (a handle, 0 for none) with its name and
// build index, the scene manager's queries, loads and moves over the engine's internal
// calls, and the events the three engine notifications raise: sceneLoaded with the
// scene and its load mode, sceneUnloaded (which offers no subscription and stays
// empty) and activeSceneChanged with the previous and the new active scene.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace NuvroEngine
{
class AsyncOperation;
class GameObject;
} // namespace NuvroEngine

namespace NuvroEngine::SceneManagement
{
using ScriptRuntime::Ref;

enum class LoadSceneMode : int32_t
{
    Single = 0,
    Additive = 1,
};

struct LoadSceneParameters
{
    LoadSceneParameters() = default;
    explicit LoadSceneParameters(LoadSceneMode mode) : m_LoadSceneMode(mode) {}

    LoadSceneMode m_LoadSceneMode = LoadSceneMode::Single;
    int32_t m_LocalPhysicsMode = 0;
};

struct Scene
{
    int32_t handle() const { return m_Handle; }
    // Null for a handle that names no scene.
    Ref<System::String> name() const;
    // -1 for a handle that names no scene.
    int32_t buildIndex() const;
    // True only for a boxed scene with the same handle.
    bool Equals(ScriptRuntime::Object* other) const;

    int32_t m_Handle = 0;
};

class SceneManager : public ScriptRuntime::Object
{
public:
    using SceneLoadedHandler = ScriptRuntime::Delegate<void(Scene, LoadSceneMode)>;
    using SceneUnloadedHandler = ScriptRuntime::Delegate<void(Scene)>;
    using ActiveSceneChangedHandler = ScriptRuntime::Delegate<void(Scene, Scene)>;

    static int32_t sceneCount();
    static int32_t sceneCountInBuildSettings();
    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    static Scene GetSceneByName(Ref<System::String> name);
    static Scene GetSceneAt(int32_t index);

    // The synchronous forms list the scene at once and load it during the next frame;
    // the scene returned is the new one, or the invalid scene when the load could not
    // be started.
    static void LoadScene(Ref<System::String> sceneName);
    static Scene LoadScene(Ref<System::String> sceneName, LoadSceneParameters parameters);
    static void LoadScene(int32_t sceneBuildIndex, LoadSceneMode mode);
    static Scene LoadScene(int32_t sceneBuildIndex, LoadSceneParameters parameters);
    // Null when the scene cannot be found (the engine logs why).
    static Ref<NuvroEngine::AsyncOperation> LoadSceneAsync(Ref<System::String> sceneName);
    static Ref<NuvroEngine::AsyncOperation> LoadSceneAsync(Ref<System::String> sceneName, LoadSceneMode mode);
    static Ref<NuvroEngine::AsyncOperation> LoadSceneAsync(Ref<System::String> sceneName, LoadSceneParameters parameters);
    static Ref<NuvroEngine::AsyncOperation> LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneMode mode);
    static Ref<NuvroEngine::AsyncOperation> LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneParameters parameters);
    static void MoveGameObjectToScene(Ref<NuvroEngine::GameObject> go, Scene scene);

    // Safe from any thread; an invocation sees the handlers present when it starts.
    static void add_sceneLoaded(const SceneLoadedHandler& handler);
    static void remove_sceneLoaded(const SceneLoadedHandler& handler);
    static void add_activeSceneChanged(const ActiveSceneChangedHandler& handler);
    static void remove_activeSceneChanged(const ActiveSceneChangedHandler& handler);

    // Called by the engine on the main thread.
    static void Internal_SceneLoaded(Scene scene, int32_t mode);
    static void Internal_SceneUnloaded(Scene scene);
    static void Internal_ActiveSceneChanged(Scene previous, Scene next);
};
class SceneUtility : public ScriptRuntime::Object
{
public:
    // The build index of the scene given by its name or path; -1 when the build's scene
    // list does not hold it.
    static int32_t GetBuildIndexByScenePath(Ref<System::String> scenePath);
};
} // namespace NuvroEngine::SceneManagement
