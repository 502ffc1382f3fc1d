/*
 * Keeps track of the registered asset bundles and answers questions that span them. AddAssetBundle
 * enters a bundle in a list sorted by name and, for scene bundles, in two scene maps; the scene
 * and dependency queries read these under m_Lock. They hold plain pointers, so a bundle has to be
 * removed before it is destroyed. Records of objects to keep loaded are held apart, under a mutex
 * for their map and one in each record.
 */
#include "Modules/AssetBundle/AssetBundleManager.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/File/PathNameUtility.h"
#include "Runtime/Utilities/LazyStatic.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
LazyStaticObject<AssetBundleManager> s_Manager(kMemManager, "Managers", "AssetBundleManager");
// While this is null, collected dependencies stay in ascending ID order.
PreloadOrderingStep s_PreloadOrdering = nullptr;

const char kArchivePrefix[] = "archive:/";
const char kAssetsFolder[] = "Assets/";
const char kSceneExtension[] = ".nuvro";

// A string_view may not be built from a null pointer, so a null name counts as empty.
std::string_view ViewOf(const char* text)
{
    return std::string_view(text != nullptr ? text : "");
}

// Insertion and search must both use this byte order, or the binary searches in m_BundlesByName
// miss entries.
bool NameLess(const std::pair<SharedConstString, AssetBundle*>& entry, std::string_view name)
{
    return ViewOf(entry.first.c_str()) < name;
}

// The size test keeps a mere prefix from matching, as "Level" against "Level1".
bool EqualsIgnoringCase(core::string_ref a, core::string_ref b)
{
    return a.size() == b.size() && StrNICmp(a.data(), b.data(), a.size()) == 0;
}

bool EndsWithIgnoringCase(core::string_ref text, const char* suffix)
{
    return EndsWithCaseInsensitive(text.data(), text.size(), suffix, std::strlen(suffix));
}

core::string SceneName(core::string_ref path)
{
    return DeletePathNameExtension(GetLastPathNameComponent(path));
}

// An object whose preload slice is still to be followed. The bundle it came from is tried first,
// null for the caller's own objects, then bundleNames in order.
struct PendingObject
{
    int32_t instanceID;
    AssetBundle* bundle;
    dynamic_array<core::string> bundleNames;
};
} // namespace

AssetBundleManager& GetAssetBundleManager()
{
    return *s_Manager;
}

void SetPreloadOrderingStep(PreloadOrderingStep step)
{
    s_PreloadOrdering = step;
}

void AssetBundleManager::AddAssetBundle(AssetBundle& bundle)
{
    ReadWriteLock::WriteAutoLock lock(m_Lock);
    const std::string_view name = ViewOf(bundle.m_AssetBundleName.c_str());
    // lower_bound puts the new entry before others of the same name, so a search finds the bundle
    // added last.
    auto at = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name, &NameLess);
    m_BundlesByName.insert(at, {bundle.m_AssetBundleName, &bundle});
    if (!bundle.m_IsStreamedSceneAssetBundle)
        return;
    // The container is read only now, so it must be filled before the bundle is added. A scene
    // path or name already present passes to the new bundle.
    for (const auto& entry : bundle.GetContainer())
    {
        m_BundlesByScenePath[entry.first] = &bundle;
        m_BundlesBySceneName[SceneName(entry.first)] = &bundle;
    }
}

void AssetBundleManager::RemoveAssetBundle(AssetBundle& bundle)
{
    ReadWriteLock::WriteAutoLock lock(m_Lock);
    // Entries are matched by address, so other bundles of the same name stay.
    std::erase_if(m_BundlesByName, [&](const auto& entry) { return entry.second == &bundle; });
    std::erase_if(m_BundlesByScenePath, [&](const auto& entry) { return entry.second == &bundle; });
    std::erase_if(m_BundlesBySceneName, [&](const auto& entry) { return entry.second == &bundle; });
}

// The lock covers only the map. Each record is allocated on its own, so the reference survives
// growth of the map, but its instanceIDs must be used under the record's own mutex.
AssetBundleManager::RootedObjects& AssetBundleManager::GetRootedObjects(int32_t key)
{
    Mutex::AutoLock lock(m_RootedObjectsMutex);
    std::unique_ptr<RootedObjects>& record = m_RootedObjects[key];
    if (record == nullptr)
        record = std::make_unique<RootedObjects>();
    return *record;
}

// The caller must hold m_Lock. lower_bound may stop at a later name, such as "abc" when "ab" is
// asked for, hence the comparison.
AssetBundle* AssetBundleManager::FindAssetBundleLocked(core::string_ref name) const
{
    auto at = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), std::string_view(name), &NameLess);
    return at != m_BundlesByName.end() && ViewOf(at->first.c_str()) == std::string_view(name) ? at->second : nullptr;
}

AssetBundle* AssetBundleManager::FindAssetBundle(core::string_ref name)
{
    ReadWriteLock::ReadAutoLock lock(m_Lock);
    return FindAssetBundleLocked(name);
}

// Fails without touching the output strings unless a bundle is found and its archive has a
// complete, non-empty directory.
bool AssetBundleManager::GetSceneFilePaths(core::string_ref sceneNameOrPath, core::string& scenePath, core::string& sceneFilePath,
                                           core::string& sharedAssetsFilePath)
{
    ReadWriteLock::ReadAutoLock lock(m_Lock);
    AssetBundle* bundle = nullptr;
    core::string foundPath;
    if (sceneNameOrPath.find('/') == core::string_ref::npos)
    {
        auto found = m_BundlesBySceneName.find(core::string(sceneNameOrPath));
        if (found != m_BundlesBySceneName.end())
        {
            bundle = found->second;
            // The name map gives only the bundle, so its container is searched for the first path
            // with that scene name.
            for (const auto& entry : bundle->GetContainer())
                if (EqualsIgnoringCase(SceneName(entry.first), sceneNameOrPath))
                {
                    foundPath = entry.first;
                    break;
                }
        }
    }
    else
    {
        // Completes a partial path: "Scenes/Level1" becomes "Assets/Scenes/Level1.nuvro".
        core::string key(sceneNameOrPath);
        if (!BeginsWithCaseInsensitive(key, kAssetsFolder))
            key = core::string(kAssetsFolder) + key;
        if (!EndsWithIgnoringCase(key, kSceneExtension))
            key.append(kSceneExtension);
        auto found = m_BundlesByScenePath.find(key);
        if (found != m_BundlesByScenePath.end())
        {
            bundle = found->second;
            foundPath = found->first;
        }
    }

    const ArchiveStorageReader* archive = bundle != nullptr ? bundle->m_Archive : nullptr;
    if (archive == nullptr || !archive->IsDirectoryComplete() || archive->GetNodes().empty())
        return false;

    const core::string root = JoinPath(kArchivePrefix, archive->GetPrefix());
    core::string fileName;
    // A scene listed in m_SceneHashes uses the file name stored there. Otherwise
    // "Scenes/Level1.nuvro" gives "BuildPlayer-Level1". Only the scene extension is cut, so
    // "Level.1" keeps its ".1".
    auto hashed = bundle->m_SceneHashes.find(foundPath);
    if (hashed != bundle->m_SceneHashes.end())
        fileName = hashed->second;
    else
    {
        core::string last = GetLastPathNameComponent(sceneNameOrPath);
        if (EqualsIgnoringCase(GetPathNameExtension(last), "nuvro"))
            last = DeletePathNameExtension(last);
        fileName = core::string("BuildPlayer-") + last;
    }
    scenePath = foundPath;
    sceneFilePath = JoinPath(root, fileName);
    sharedAssetsFilePath = AppendPathNameExtension(sceneFilePath, "sharedAssets");
    return true;
}

// Replaces instanceIDs with the given objects and all that their preload slices lead to. An empty
// list returns at once, without the ordering step.
void AssetBundleManager::CollectPreloadDependencies(const dynamic_array<core::string>& bundleNames, dynamic_array<int32_t>& instanceIDs, int option)
{
    if (instanceIDs.empty())
        return;
    std::set<int32_t> visited;
    std::vector<PendingObject> pending;
    auto seed = [&](const dynamic_array<int32_t>& ids, AssetBundle* bundle, const dynamic_array<core::string>& names) {
        // The insert comes first so that loaded objects are in the result too, though their slices
        // are not followed. Since an ID is queued at most once, two objects that preload each
        // other do not loop.
        for (int32_t id : ids)
            if (visited.insert(id).second && Object::IDToPointer(id) == nullptr)
                pending.push_back({id, bundle, names});
    };
    seed(instanceIDs, nullptr, bundleNames);

    while (!pending.empty())
    {
        PendingObject object = std::move(pending.back());
        pending.pop_back();
        dynamic_array<int32_t> collected(kMemTempAlloc);
        AssetBundle* found = nullptr;
        {
            ReadWriteLock::ReadAutoLock lock(m_Lock);
            // If bundle A depends on B and B on C, an object from A's slice is sought in A, then
            // B. Once found in B, its own slice is sought in B, then C.
            if (object.bundle != nullptr && object.bundle->FindPreloadInfo(object.instanceID) != nullptr)
                found = object.bundle;
            else
                for (const core::string& name : object.bundleNames)
                {
                    AssetBundle* candidate = FindAssetBundleLocked(name);
                    if (candidate != nullptr && candidate->FindPreloadInfo(object.instanceID) != nullptr)
                    {
                        found = candidate;
                        break;
                    }
                }
            if (found != nullptr)
                found->AppendPreloadSlice(*found->FindPreloadInfo(object.instanceID), collected);
        }
        // An object that none of these bundles lists stays in the result but leads no further.
        if (found == nullptr)
            continue;
        dynamic_array<core::string> dependencies(kMemTempAlloc);
        for (const SharedConstString& dependency : found->m_Dependencies)
            dependencies.push_back(core::string(dependency.c_str()));
        seed(collected, found, dependencies);
    }

    instanceIDs.assign(visited.begin(), visited.end());
    if (s_PreloadOrdering != nullptr)
        s_PreloadOrdering(instanceIDs, option);
}

void AssetBundleManager::CollectRootedObjects(dynamic_array<int32_t>& instanceIDs)
{
    // Locks are taken in the order m_Lock, map mutex, record mutex. Code that holds a record's
    // mutex must not call GetRootedObjects, which would wait for the map mutex while this waits
    // for the record.
    ReadWriteLock::ReadAutoLock lock(m_Lock);
    Mutex::AutoLock recordsLock(m_RootedObjectsMutex);
    if (m_RootedObjects.empty())
        return;
    dynamic_array<int32_t> rooted(kMemTempAlloc);
    for (const auto& record : m_RootedObjects)
    {
        Mutex::AutoLock recordLock(record.second->mutex);
        rooted.insert(rooted.end(), record.second->instanceIDs.begin(), record.second->instanceIDs.end());
    }
    // unique drops only neighbouring duplicates, so the sort is needed: records {5, 3} and {3, 8}
    // give 3, 5, 8. IDs already in the caller's list are not compared.
    std::sort(rooted.begin(), rooted.end());
    rooted.erase(std::unique(rooted.begin(), rooted.end()), rooted.end());
    instanceIDs.insert(instanceIDs.end(), rooted.begin(), rooted.end());
}
