#pragma once
// The engine-wide index of asset bundles: by name (sorted, searched by halving), by
// scene path and by scene name, and the lists of objects that bundles keep loaded.
// Every query holds the manager's lock for reading, so queries from the loading thread
// and the main thread never wait on each other; AddAssetBundle and RemoveAssetBundle
// take it for writing. Nothing in the player loads bundles, so the tables stay empty
// unless a caller registers one.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Concurrency/ReadWriteLock.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class AssetBundleManager
{
public:
    // Objects that bundles keep loaded, read under their own mutex.
    struct RootedObjects
    {
        Mutex mutex;
        dynamic_array<int32_t> instanceIDs{kMemManager};
    };

    AssetBundleManager() = default;
    AssetBundleManager(const AssetBundleManager&) = delete;
    AssetBundleManager& operator=(const AssetBundleManager&) = delete;

    // Files a bundle under its name and, for a bundle of scenes, each of its scene paths
    // and scene names (last path component without extension).
    void AddAssetBundle(AssetBundle& bundle);
    void RemoveAssetBundle(AssetBundle& bundle);
    // The record of a key, created on first use.
    RootedObjects& GetRootedObjects(int32_t key);

    // The scene's path and the archive paths of its data and shared-assets files.
    bool GetSceneFilePaths(core::string_ref sceneNameOrPath, core::string& scenePath, core::string& sceneFilePath, core::string& sharedAssetsFilePath);
    // Adds the preload slices of the IDs that are not loaded, found in the named
    // bundles and then in each found bundle's dependencies, until nothing new is
    // found; the list ends ascending and then in load order.
    void CollectPreloadDependencies(const dynamic_array<core::string>& bundleNames, dynamic_array<int32_t>& instanceIDs, int option);
    // Appends every rooted object, ascending and without duplicates.
    void CollectRootedObjects(dynamic_array<int32_t>& instanceIDs);
    AssetBundle* FindAssetBundle(core::string_ref name);

private:
    // With the lock held.
    AssetBundle* FindAssetBundleLocked(core::string_ref name) const;

    std::vector<std::pair<SharedConstString, AssetBundle*>> m_BundlesByName;
    std::unordered_map<int32_t, std::unique_ptr<RootedObjects>> m_RootedObjects;
    std::unordered_map<core::string, AssetBundle*, PathHash> m_BundlesByScenePath;
    std::unordered_map<core::string, AssetBundle*, PathHash> m_BundlesBySceneName;
    ReadWriteLock m_Lock;
    Mutex m_RootedObjectsMutex;
};

// Created with the static initialisers at start-up (or on first use) under the label
// "Manager", destroyed by their clean-up.
AssetBundleManager& GetAssetBundleManager();

// The step that puts a list of instance IDs into load order (the preload manager
// installs it); without one the list stays ascending.
typedef void (*PreloadOrderingStep)(dynamic_array<int32_t>& instanceIDs, int option);
void SetPreloadOrderingStep(PreloadOrderingStep step);
