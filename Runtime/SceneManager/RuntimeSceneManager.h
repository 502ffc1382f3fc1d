#pragma once
// The scenes the player holds, as the engine core sees them: the list of loaded
// scenes (the last entry is the most recently loaded), the active scene, the scenes
// whose integration is running, and each scene's list of root transforms. Root
// transforms carry their own list node and a pointer back to their scene; only the
// operations below link and unlink them.

#include <cstddef>
#include <cstdint>

#include <atomic>
#include <vector>

#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class AsyncOperation;
class GameObject;
class Object;
class Transform;

enum SceneLoadState : int32_t
{
    kSceneNotLoaded = 0,
    kSceneLoading = 1,
    kSceneLoaded = 2,
    kSceneUnloading = 3,
};

enum SceneLoadMode : int32_t
{
    kSceneLoadSingle = 0,
    kSceneLoadAdditive = 1,
    kSceneLoadFirstScene = 2,
};

// What a load request asks besides the scene: bit 0 of the physics flags gives the scene
// its own 2D physics scene, bit 1 its own 3D physics scene.
struct SceneLoadParameters
{
    SceneLoadMode mode = kSceneLoadSingle;
    int32_t physicsFlags = 0;
    bool mustCompleteNextFrame = false;
};

// The level managers a scene keeps: global manager slots 20 to 23.
inline constexpr int kSceneLevelManagerCount = 4;

class RuntimeScene
{
public:
    // Handles come from the run-time instance-ID counter: never 0, never an object's ID.
    explicit RuntimeScene(MemLabelId label);
    // The name is the path's last component without its extension.
    RuntimeScene(MemLabelId label, const core::string& path, const core::string& sharedAssetsFile, int32_t buildIndex);
    // Unlinks the roots that are still listed and clears their scene.
    ~RuntimeScene();

    // Shared between the manager's lists and load operations, which may release on
    // the preload thread; the last release frees the record under its label.
    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    RuntimeScene(const RuntimeScene&) = delete;
    RuntimeScene& operator=(const RuntimeScene&) = delete;

    int32_t GetHandle() const { return m_Handle; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    List<Transform>& GetRoots() { return m_Roots; }
    size_t GetRootCount() const { return m_Roots.size(); }

    // Appends a root transform that is not linked to any scene and sets its scene;
    // nothing when it is linked already.
    void AddRoot(Transform& transform);

    const core::string& GetPath() const { return m_Path; }
    const core::string& GetName() const { return m_Name; }
    const core::string& GetSharedAssetsFile() const { return m_SharedAssetsFile; }
    int32_t GetBuildIndex() const { return m_BuildIndex; }
    SceneLoadState GetLoadState() const { return m_State; }
    void SetLoadState(SceneLoadState state) { m_State = state; }
    uint64_t GetSceneMask() const { return 0x8000000000000000ull; }

    // Slots 20 to 23; 0 when absent.
    int32_t GetLevelManagerID(int slot) const { return m_LevelManagers[slot - kSceneLevelManagerFirstSlot]; }
    Object* GetLevelManager(int slot) const;
    // Takes the first object of each level-manager class from the objects ("Multiple
    // managers are loaded of type: %s" for every further one) and creates the missing
    // ones of the classes the build registers.
    void AssignLevelManagers(const std::vector<Object*>& objects);
    // Installs the present level managers as the global ones.
    void ActivateLevelManagers();
    void DestroyLevelManagers();

    // Objects of the level file that are neither game objects, components nor level
    // managers; written by the load on the preload thread while the scene loads.
    dynamic_array<int32_t>& GetOwnedAssets() { return m_OwnedAssets; }

    // Physics worlds of the scene's own (bit 0 of the flags a 2D one, bit 1 a 3D one),
    // asked of the physics modules that run; 0 when the scene uses the default world.
    // The last release gives them back.
    void CreatePhysicsScenes(int32_t physicsFlags);
    int32_t GetPhysicsScene2D() const { return m_PhysicsScene2D; }
    int32_t GetPhysicsScene3D() const { return m_PhysicsScene3D; }

    static constexpr int kSceneLevelManagerFirstSlot = 20;

private:
    MemLabelId m_Label;
    std::atomic<int32_t> m_ReferenceCount{1};
    int32_t m_Handle;
    core::string m_Path;
    core::string m_Name;
    core::string m_SharedAssetsFile;
    int32_t m_BuildIndex = -1;
    SceneLoadState m_State = kSceneNotLoaded;
    int32_t m_LevelManagers[kSceneLevelManagerCount] = {};
    List<Transform> m_Roots;
    dynamic_array<int32_t> m_OwnedAssets{kMemDynamicArray};
    int32_t m_PhysicsScene3D = 0;
    int32_t m_PhysicsScene2D = 0;
};

// What the scene manager needs of the load operations and the scripts; the preload
// module and the script layer install them. Without a factory nothing can load.
struct SceneManagerHooks
{
    // Creates and queues the scene's load operation; one reference for the caller.
    AsyncOperation* (*createLoadSceneOperation)(RuntimeScene* scene, const core::string& levelFile, const SceneLoadParameters& parameters) = nullptr;
    // Creates and queues an unused-asset unload with (true, false); the caller releases it.
    AsyncOperation* (*createUnloadUnusedAssetsOperation)() = nullptr;
    // Finishes every queued load before returning.
    void (*completeAllLoads)() = nullptr;
    // "Internal_SceneLoaded", "Internal_SceneUnloaded", "Internal_ActiveSceneChanged".
    void (*sceneLoaded)(int32_t handle, int32_t mode) = nullptr;
    void (*sceneUnloaded)(int32_t handle) = nullptr;
    void (*activeSceneChanged)(int32_t previousHandle, int32_t newHandle) = nullptr;
};
void SetSceneManagerHooks(const SceneManagerHooks& hooks);
const SceneManagerHooks& GetSceneManagerHooks();
// Only the script notifications, leaving the load hooks as they are.
void SetSceneScriptNotifications(void (*sceneLoaded)(int32_t, int32_t), void (*sceneUnloaded)(int32_t), void (*activeSceneChanged)(int32_t, int32_t));

// Whether a loaded object is a script object of an asset kind, which its scene owns
// like its other assets; the script host installs the query, and without it no object
// is one. Asked on the preload thread about objects the load has just read. Answers
// the query it replaces.
typedef bool (*SceneScriptAssetQuery)(const Object& object);
SceneScriptAssetQuery SetSceneScriptAssetQuery(SceneScriptAssetQuery isScriptAsset);
bool IsSceneScriptAsset(const Object& object);

// Unlinks the transform from its scene's roots and clears its scene; nothing when it
// is not linked.
void RemoveRootFromScene(Transform& transform);

// Announces that a root game object moved from the previous scene to the new one
// (either may be null): the global object-scene lists are invoked when they differ, and
// an active game object that leaves every scene, or changes physics worlds, is
// deactivated and activated again so that its physics parts join the new worlds.
void NotifyRootSceneChanged(GameObject& gameObject, RuntimeScene* newScene, RuntimeScene* previousScene);

class RuntimeSceneManager
{
public:
    RuntimeSceneManager();
    virtual ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    // The loaded scene with that handle, else the "DontDestroyOnLoad" scene when it is
    // its handle, else null.
    virtual RuntimeScene* GetSceneByHandle(int32_t handle) const;
    // Moves the source's roots to the end of the destination's, then unloads the source
    // without destroying its owned assets; nothing when both are one scene.
    virtual void MergeScenes(RuntimeScene* source, RuntimeScene* destination);
    // The first loaded scene whose name equals the query ignoring ASCII case; a query
    // with "/" is compared with the scenes' paths, with and without extension.
    RuntimeScene* GetSceneByName(const core::string& query) const;
    RuntimeScene& GetDontDestroyOnLoadScene() { return m_DontDestroyOnLoadScene; }

    // A load request from scripts (mode 0 single, 1 additive); the build index wins over
    // the name. Null, after the error, when the scene is not in the build.
    AsyncOperation* LoadScene(const core::string& name, int32_t buildIndex, int32_t scriptMode, int32_t physicsFlags, bool mustCompleteNextFrame);
    // Fills path, level file, shared-assets file and build index; false when missing.
    bool ResolveSceneInBuild(const core::string& name, int32_t buildIndex, core::string& path, core::string& levelFile, core::string& sharedAssetsFile,
                             int32_t& resolvedIndex) const;
    AsyncOperation* CreateSceneAndOperation(const core::string& path, const core::string& levelFile, const core::string& sharedAssetsFile, int32_t buildIndex,
                                            const SceneLoadParameters& parameters);
    // Loads before returning; null when no load could be made.
    RuntimeScene* LoadSceneImmediately(const core::string& path, const core::string& levelFile, const core::string& sharedAssetsFile, int32_t buildIndex,
                                       SceneLoadParameters parameters);
    size_t GetLoadingSceneCount() const { return m_ScenesBeingLoaded.size(); }

    // Moves the root of a game object (or of a component's game object) to the
    // "DontDestroyOnLoad" scene; false, with a warning, when it is not a root.
    bool DontDestroyOnLoad(Object& object);
    // The instance IDs of what the "DontDestroyOnLoad" roots hold: game objects, their
    // components and their children, recursively.
    void CollectDontDestroyOnLoadObjects(std::vector<int32_t>& instanceIDs);
    // Marks every loaded scene unloading and drops them, keeping the ones still loading;
    // the active scene is cleared.
    void ReleaseUnloadedScenes();

    bool CanUnloadScene(RuntimeScene* scene);
    bool UnloadScene(RuntimeScene* scene, bool destroyOwnedAssets);
    // Player quit: the loads still running are dropped with their content.
    void UnloadAllScenes();

    size_t GetSceneCount() const { return m_LoadedScenes.size(); }
    // Appends every listed scene that is not NotLoaded, in list order.
    void CollectLoadedScenes(dynamic_array<RuntimeScene*>& scenes) const;
    RuntimeScene* GetSceneAt(size_t index) const { return m_LoadedScenes[index]; }

    // The active scene, else the scene whose integration runs, else null.
    RuntimeScene* GetActiveScene() const;
    // Makes a loaded scene active; false when it is not loaded here or already active.
    bool SetActiveScene(RuntimeScene* scene);
    // Where a new root transform goes: the scene on top of the integration stack when
    // there is one, otherwise the active scene (which may be none).
    RuntimeScene* GetSceneForNewRoots() const;

    // Appends an empty scene to the loaded list and makes it active.
    RuntimeScene* CreateAndActivateEmptyScene();
    // The integration stack: roots created between the two calls join the scene.
    // Ending makes the scene active when no scene is.
    void BeginSceneIntegration(RuntimeScene* scene);
    void EndSceneIntegration(RuntimeScene* scene);
    // Also marks the scene loaded, drops it from the loading list and tells the scripts.
    void EndSceneIntegration(RuntimeScene* scene, SceneLoadMode mode);
    // Takes the scene out of the loaded list (keeping the others' order) and frees it;
    // false when it was not in the list.
    bool RemoveScene(RuntimeScene* scene);

private:
    void UnloadSceneContent(RuntimeScene* scene, bool destroyOwnedAssets);
    static void OnSceneUnloaded(int handle);
    static void OnActiveSceneChanged(int previous, int next);
    // The unused-asset collection keeps every listed scene's level managers.
    static void MarkLevelManagers(const void* manager, void* collector);

    dynamic_array<RuntimeScene*> m_LoadedScenes;
    dynamic_array<RuntimeScene*> m_ScenesBeingLoaded;
    dynamic_array<RuntimeScene*> m_IntegratingScenes;
    RuntimeScene* m_ActiveScene = nullptr;
    RuntimeScene m_DontDestroyOnLoadScene;
};

// The manager the player installed, or null while there is none (tests install and
// remove their own).
RuntimeSceneManager* GetRuntimeSceneManager();
void SetRuntimeSceneManager(RuntimeSceneManager* manager);
