#pragma once
// The scenes the player holds, as the engine core sees them: the list of loaded
// scenes (the last entry is the most recently loaded), the active scene, the scenes
// whose integration is running, and each scene's list of root transforms. Root
// transforms carry their own list node and a pointer back to their scene; only the
// operations below link and unlink them.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

class GameObject;
class Transform;

class RuntimeScene
{
public:
    // Handles come from the run-time instance-ID counter: never 0, never an object's ID.
    explicit RuntimeScene(MemLabelId label);
    // Unlinks the roots that are still listed and clears their scene.
    ~RuntimeScene();
    RuntimeScene(const RuntimeScene&) = delete;
    RuntimeScene& operator=(const RuntimeScene&) = delete;

    int32_t GetHandle() const { return m_Handle; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    List<Transform>& GetRoots() { return m_Roots; }
    size_t GetRootCount() const { return m_Roots.size(); }

    // Appends a root transform that is not linked to any scene and sets its scene;
    // nothing when it is linked already.
    void AddRoot(Transform& transform);

private:
    MemLabelId m_Label;
    int32_t m_Handle;
    List<Transform> m_Roots;
};

// Unlinks the transform from its scene's roots and clears its scene; nothing when it
// is not linked.
void RemoveRootFromScene(Transform& transform);

// Announces that a root game object moved from the previous scene to the new one
// (either may be null): the global object-scene lists are invoked when they differ.
void NotifyRootSceneChanged(GameObject& gameObject, RuntimeScene* newScene, RuntimeScene* previousScene);

class RuntimeSceneManager
{
public:
    RuntimeSceneManager();
    virtual ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    // The loaded scene with that handle, else null.
    virtual RuntimeScene* GetSceneByHandle(int32_t handle) const;

    size_t GetSceneCount() const { return m_LoadedScenes.size(); }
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
    // Takes the scene out of the loaded list (keeping the others' order) and frees it;
    // false when it was not in the list.
    bool RemoveScene(RuntimeScene* scene);

private:
    dynamic_array<RuntimeScene*> m_LoadedScenes;
    dynamic_array<RuntimeScene*> m_IntegratingScenes;
    RuntimeScene* m_ActiveScene = nullptr;
};

// The manager the player installed, or null while there is none (tests install and
// remove their own).
RuntimeSceneManager* GetRuntimeSceneManager();
void SetRuntimeSceneManager(RuntimeSceneManager* manager);
