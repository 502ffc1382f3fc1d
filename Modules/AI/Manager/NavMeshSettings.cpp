/*
 * Holds a scene's reference to its baked navigation data and ties the navigation manager to the
 * class's life and to scene events. Class initialisation creates the manager and registers four
 * callbacks that pass scene events on to it; clean-up undoes this in reverse. Each callback looks
 * the manager up when it is called and does nothing if there is none.
 */
#include "Modules/AI/Manager/NavMeshSettings.h"

#include "Modules/AI/Manager/NavMeshData.h"
#include "Modules/AI/Manager/NavMeshManager.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord NavMeshSettings::s_Type;

namespace
{
void SceneLoaded(int sceneHandle, const int32_t* instanceIDs, size_t count, int loadMode)
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->OnSceneLoaded(sceneHandle, instanceIDs, count, loadMode);
}
void SceneUnloaded(int sceneHandle)
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnloadSceneNavMeshData(sceneHandle);
}
void CollectUnusedAssetRoots(void* collector)
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->OnCollectUnusedAssetRoots(collector);
}
void ScenesMerged(int source, int destination)
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->OnScenesMerged(source, destination);
}
} // namespace

template<typename Fields>
void NavMeshSettings::TransferFields(Fields& fields)
{
    fields.Version(2);
    // The member is a reference to a plain Object, so the type named here is not enforced by the
    // member; GetNavMeshData checks it on access.
    fields.Reference("m_NavMeshData", m_NavMeshData, "NavMeshData");
}

NUVRO_DEFINE_FIELD_TRANSFERS(NavMeshSettings)

NavMeshData* NavMeshSettings::GetNavMeshData() const
{
    // ID 0 means no data and skips the lookup. An object of another type gives null, so the cast
    // below is only reached for navigation data.
    Object* object = m_NavMeshData.GetInstanceID() != 0 ? Object::IDToPointer(m_NavMeshData.GetInstanceID()) : nullptr;
    return object != nullptr && object->Is<NavMeshData>() ? static_cast<NavMeshData*>(object) : nullptr;
}

// Only the instance ID is kept, and null is stored as 0.
void NavMeshSettings::SetNavMeshData(NavMeshData* data) { m_NavMeshData.SetInstanceID(data != nullptr ? data->GetInstanceID() : 0); }

// A reference that no longer leads to navigation data counts as no content, even with an ID other
// than 0.
bool NavMeshSettings::HasContent() const { return GetNavMeshData() != nullptr; }

NavMeshSettings* GetNavMeshSettings()
{
    Object* manager = GetManagerFromContext(kNavMeshSettings);
    return manager != nullptr && manager->Is<NavMeshSettings>() ? static_cast<NavMeshSettings*>(manager) : nullptr;
}

void InitializeNavMeshSettingsClass()
{
    // The manager is created before the callbacks that forward to it are registered.
    InitializeNavMeshManager();
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.didUnloadScene.Register(&SceneUnloaded);
    callbacks.didLoadSceneObjects.Register(&SceneLoaded);
    callbacks.collectUnusedAssetRoots.Register(&CollectUnusedAssetRoots);
    callbacks.didMergeScenes.Register(&ScenesMerged);
}

void CleanupNavMeshSettingsClass()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.didUnloadScene.Unregister(&SceneUnloaded);
    callbacks.didLoadSceneObjects.Unregister(&SceneLoaded);
    callbacks.collectUnusedAssetRoots.Unregister(&CollectUnusedAssetRoots);
    callbacks.didMergeScenes.Unregister(&ScenesMerged);
    // The manager goes last, when none of the four callbacks can be called for it any more.
    CleanupNavMeshManager();
}

void RegisterNavMeshSettingsClass()
{
    RegisterObjectClass({&NavMeshSettings::s_Type, LevelGameManager::GetTypeStatic(), "NavMeshSettings", "", "AI", 196, sizeof(NavMeshSettings),
                         &ProduceObjectOfType<NavMeshSettings>, &InitializeNavMeshSettingsClass, nullptr, &CleanupNavMeshSettingsClass});
}
