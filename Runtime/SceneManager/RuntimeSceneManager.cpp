/*
 * Tracks scenes as reference-counted records from load request to unload, and reports changes
 * through global callbacks and installed hooks. A load request is resolved to file names, becomes
 * a listed record in the loading state and is handed to the load-operation hook. Integration is
 * bracketed by BeginSceneIntegration and EndSceneIntegration, which turns the record loaded and,
 * when no scene is active, makes it active. Unloading passes the active role on, destroys roots
 * and level managers, then drops the list's reference. The loaded, loading and integration lists
 * share the same records, but only the first two hold references.
 */
#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/File/PathNameUtility.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/UnusedAssets.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/Word.h"

namespace
{
RuntimeSceneManager* s_Manager = nullptr;
SceneManagerHooks s_SceneHooks;
// Read by the preload thread, so installed atomically.
std::atomic<SceneScriptAssetQuery> s_IsSceneScriptAsset{nullptr};

// 0 stands for "no scene" in the callbacks; it cannot clash with a real scene because handles are
// never 0.
int32_t HandleOf(const RuntimeScene* scene) { return scene != nullptr ? scene->GetHandle() : 0; }

bool SameSceneNameIgnoringCase(const core::string& a, const core::string& b)
{
    return a.size() == b.size() && StrICmp(a.c_str(), b.c_str()) == 0;
}

// Null when the slot has no class name or when no type of that name is registered;
// AssignLevelManagers then leaves the slot at 0.
const TypeRecord* LevelManagerClass(int slot)
{
    const char* name = ManagerSlots::GetSlotClassName(slot);
    return name != nullptr ? FindTypeByName(name) : nullptr;
}

// Depth first, parents before children: a root with ID 10, components 11 and 12, and a child 20
// with component 21 yields 10, 11, 12, 20, 21.
void CollectHierarchy(Transform& transform, std::vector<int32_t>& instanceIDs)
{
    if (GameObject* gameObject = transform.GetGameObject())
    {
        instanceIDs.push_back(gameObject->GetInstanceID());
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
            instanceIDs.push_back(gameObject->GetComponentAt(i)->GetInstanceID());
    }
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
        if (Transform* child = transform.GetChild(int(i)))
            CollectHierarchy(*child, instanceIDs);
}
} // namespace

// Replaces the whole table, script notifications included. A caller that wants to keep what
// SetSceneScriptNotifications installed has to start from GetSceneManagerHooks and change only its
// own entries.
void SetSceneManagerHooks(const SceneManagerHooks& hooks)
{
    s_SceneHooks = hooks;
}

const SceneManagerHooks& GetSceneManagerHooks()
{
    return s_SceneHooks;
}

void SetSceneScriptNotifications(void (*sceneLoaded)(int32_t, int32_t), void (*sceneUnloaded)(int32_t), void (*activeSceneChanged)(int32_t, int32_t))
{
    s_SceneHooks.sceneLoaded = sceneLoaded;
    s_SceneHooks.sceneUnloaded = sceneUnloaded;
    s_SceneHooks.activeSceneChanged = activeSceneChanged;
}

SceneScriptAssetQuery SetSceneScriptAssetQuery(SceneScriptAssetQuery isScriptAsset)
{
    // The exchange hands back the old query in the same atomic step, so a caller can restore it
    // later. Its release half pairs with the acquire load in IsSceneScriptAsset.
    return s_IsSceneScriptAsset.exchange(isScriptAsset, std::memory_order_acq_rel);
}

bool IsSceneScriptAsset(const Object& object)
{
    // Loaded once into a local, so the null test and the call use the same pointer even if another
    // thread swaps the query in between.
    const SceneScriptAssetQuery query = s_IsSceneScriptAsset.load(std::memory_order_acquire);
    return query != nullptr && query(object);
}

// The record starts with one reference, which belongs to whoever creates it, and in the not-loaded
// state with no path, no name and build index -1.
RuntimeScene::RuntimeScene(MemLabelId label) : m_Label(label), m_Handle(Object::AllocateNextInstanceID())
{
}

RuntimeScene::RuntimeScene(MemLabelId label, const core::string& path, const core::string& sharedAssetsFile, int32_t buildIndex)
    : m_Label(label), m_Handle(Object::AllocateNextInstanceID()), m_Path(path), m_Name(DeletePathNameExtension(GetLastPathNameComponent(path))), m_SharedAssetsFile(sharedAssetsFile),
      m_BuildIndex(buildIndex)
{
}

// fetch_sub returns the count before the decrement, so 1 means this was the last reference. The
// acquire-release order makes writes done by other holders visible before the destructor runs. The
// label must be the one the record was allocated with, which is why NuvroNew callers pass it
// twice: once to allocate, once to the constructor.
void RuntimeScene::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        NuvroDelete(this, m_Label);
}

Object* RuntimeScene::GetLevelManager(int slot) const
{
    if (slot < kSceneLevelManagerFirstSlot || slot >= kSceneLevelManagerFirstSlot + kSceneLevelManagerCount)
        return nullptr;
    return Object::FindOrLoad(GetLevelManagerID(slot), false);
}

// Resets all slots first, so IDs from an earlier call are forgotten but their objects are not
// destroyed; use DestroyLevelManagers for that. An empty vector gives every slot whose class has a
// factory a default manager, as CreateAndActivateEmptyScene relies on.
void RuntimeScene::AssignLevelManagers(const std::vector<Object*>& objects)
{
    for (int index = 0; index < kSceneLevelManagerCount; ++index)
    {
        m_LevelManagers[index] = 0;
        const TypeRecord* type = LevelManagerClass(kSceneLevelManagerFirstSlot + index);
        if (type == nullptr)
            continue;
        for (Object* object : objects)
        {
            // Types are compared by identity, so an object of a derived class does not fill the
            // slot.
            if (object == nullptr || object->GetType() != type)
                continue;
            if (m_LevelManagers[index] == 0 && object->Is<LevelGameManager>())
                m_LevelManagers[index] = object->GetInstanceID();
            else
                ErrorString(FormatString("Multiple managers are loaded of type: %s", type->className).c_str());
        }
        if (m_LevelManagers[index] == 0 && type->factory != nullptr)
        {
            Object* created = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
            if (created != nullptr)
            {
                // No file data exists for a manager made here, so it gets its defaults first and
                // is then told it was loaded, as if it had been read.
                created->ResetToDefaults();
                created->OnLoaded(kDefaultAwakeFromLoad);
                m_LevelManagers[index] = created->GetInstanceID();
            }
        }
    }
}

// A slot whose ID finds no live object is skipped, so the global manager installed there before
// stays in place.
void RuntimeScene::ActivateLevelManagers()
{
    for (int index = 0; index < kSceneLevelManagerCount; ++index)
        if (Object* manager = Object::IDToPointer(m_LevelManagers[index]))
            SetManagerInContext(kSceneLevelManagerFirstSlot + index, manager);
}

void RuntimeScene::DestroyLevelManagers()
{
    for (int32_t& id : m_LevelManagers)
    {
        if (Object* manager = Object::IDToPointer(id))
            Object::DestroyPersistentAware(manager);
        // Cleared so that a second call finds nothing to destroy and GetLevelManagerID reports the
        // slot as absent.
        id = 0;
    }
}

// The bits are independent: flags of 3 ask for both worlds, 1 only for the 2D one, and 0 leaves
// both handles at 0. When the module is not running the handle also stays 0, and the destructor
// then gives nothing back.
void RuntimeScene::CreatePhysicsScenes(int32_t physicsFlags)
{
    if ((physicsFlags & 1) != 0)
        if (IPhysics2D* physics = GetPhysicsManager2D())
            m_PhysicsScene2D = physics->CreatePhysicsScene();
    if ((physicsFlags & 2) != 0)
        if (IPhysics* physics = GetPhysicsModuleInterface())
            m_PhysicsScene3D = physics->CreatePhysicsScene();
}

RuntimeScene::~RuntimeScene()
{
    // Only worlds of the scene's own go back; 0 and -1 name none.
    if (m_PhysicsScene2D != 0 && m_PhysicsScene2D != -1)
        if (IPhysics2D* physics = GetPhysicsManager2D(); physics != nullptr && physics->GetDefaultPhysicsSceneHandle() != m_PhysicsScene2D)
            physics->DestroyPhysicsScene(m_PhysicsScene2D);
    if (m_PhysicsScene3D != 0 && m_PhysicsScene3D != -1)
        if (IPhysics* physics = GetPhysicsModuleInterface(); physics != nullptr && physics->GetDefaultPhysicsSceneHandle() != m_PhysicsScene3D)
            physics->ReleasePhysicsScene(m_PhysicsScene3D);
    // Transforms can outlive the record, so their back pointers are cleared before it goes away;
    // otherwise GetScene would return a dangling pointer.
    while (ListNode<Transform>* node = m_Roots.first())
    {
        node->GetData()->SetSceneInternal(nullptr);
        node->RemoveFromList();
    }
}

// A transform that is still linked to another scene is left there, so callers moving a root must
// call RemoveRootFromScene first, as MergeScenes and DontDestroyOnLoad do.
void RuntimeScene::AddRoot(Transform& transform)
{
    ListNode<Transform>& node = transform.GetSceneRootNode();
    if (node.IsInList())
        return;
    m_Roots.push_back(node);
    transform.SetSceneInternal(this);
}

void RemoveRootFromScene(Transform& transform)
{
    ListNode<Transform>& node = transform.GetSceneRootNode();
    if (!node.IsInList())
        return;
    node.RemoveFromList();
    transform.SetSceneInternal(nullptr);
}

// Call this after the root has been relinked: the reactivation below should find the transform
// already pointing at its new scene.
void NotifyRootSceneChanged(GameObject& gameObject, RuntimeScene* newScene, RuntimeScene* previousScene)
{
    if (newScene == previousScene)
        return;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.objectSceneChanged.Invoke(&gameObject, HandleOf(newScene));
    // Its physics parts register with the worlds of the scene it now belongs to.
    const bool otherPhysicsWorlds = previousScene != nullptr && newScene != nullptr &&
                                    (previousScene->GetPhysicsScene2D() != newScene->GetPhysicsScene2D() ||
                                     previousScene->GetPhysicsScene3D() != newScene->GetPhysicsScene3D());
    // A root coming from no scene is not toggled here. Between two scenes the toggle happens only
    // if a physics handle differs: both at 0 means no toggle, while moving from 2D world 0 to 2D
    // world 5 causes one.
    if ((newScene == nullptr || otherPhysicsWorlds) && gameObject.IsActiveInHierarchy())
    {
        gameObject.Deactivate(kDefaultDeactivate);
        gameObject.Activate();
    }
    const uint64_t kNoSceneMask = 0x8000000000000000ull;
    const uint64_t newMask = newScene != nullptr ? newScene->GetSceneMask() : kNoSceneMask;
    const uint64_t previousMask = previousScene != nullptr ? previousScene->GetSceneMask() : kNoSceneMask;
    // GetSceneMask returns the same constant as kNoSceneMask, so as things stand the handles
    // decide this test.
    if (newMask != previousMask || HandleOf(newScene) != HandleOf(previousScene))
        callbacks.objectSceneHandleChanged.Invoke(&gameObject, HandleOf(newScene));
}

// The "DontDestroyOnLoad" scene is a member, not a list entry. Its initial reference is not
// released here, so balanced Retain and Release calls never reach the delete, and it dies with the
// manager. Being unlisted, it is not counted as a loaded scene, and CanUnloadScene refuses it.
RuntimeSceneManager::RuntimeSceneManager()
    : m_LoadedScenes(kMemDynamicArray), m_ScenesBeingLoaded(kMemDynamicArray), m_IntegratingScenes(kMemSceneManager),
      m_DontDestroyOnLoadScene(kMemSceneManager, "DontDestroyOnLoad", "", -1)
{
    m_DontDestroyOnLoadScene.SetLoadState(kSceneLoaded);
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // The static forwarders look up the script hooks when an event fires, so scripts may install
    // or replace their notifications after the manager exists.
    callbacks.didUnloadScene.Register(&OnSceneUnloaded);
    callbacks.activeSceneChanged.Register(&OnActiveSceneChanged);
    callbacks.collectUnusedAssetRoots.Register(&MarkLevelManagers, this);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.didUnloadScene.Unregister(&OnSceneUnloaded);
    callbacks.activeSceneChanged.Unregister(&OnActiveSceneChanged);
    callbacks.collectUnusedAssetRoots.Unregister(&MarkLevelManagers, this);
    // A scene that is still loading sits in both lists with one reference for each, so both loops
    // are needed to give back everything the manager holds.
    for (RuntimeScene* scene : m_ScenesBeingLoaded)
        scene->Release();
    for (RuntimeScene* scene : m_LoadedScenes)
        scene->Release();
}

void RuntimeSceneManager::OnSceneUnloaded(int handle)
{
    if (s_SceneHooks.sceneUnloaded != nullptr)
        s_SceneHooks.sceneUnloaded(handle);
}

void RuntimeSceneManager::OnActiveSceneChanged(int previous, int next)
{
    if (s_SceneHooks.activeSceneChanged != nullptr)
        s_SceneHooks.activeSceneChanged(previous, next);
}

// The scene record holds its level managers by ID only, which the collector does not see by
// itself, so they are reported here as roots. Slots with ID 0 are empty and are skipped.
void RuntimeSceneManager::MarkLevelManagers(const void* manager, void* collector)
{
    if (collector == nullptr)
        return;
    GenericSlowGarbageCollector& marker = *static_cast<GenericSlowGarbageCollector*>(collector);
    for (RuntimeScene* scene : static_cast<const RuntimeSceneManager*>(manager)->m_LoadedScenes)
        for (int slot = RuntimeScene::kSceneLevelManagerFirstSlot; slot < RuntimeScene::kSceneLevelManagerFirstSlot + kSceneLevelManagerCount; ++slot)
            if (scene->GetLevelManagerID(slot) != 0)
                marker.Mark(scene->GetLevelManagerID(slot));
}

void RuntimeSceneManager::CollectLoadedScenes(dynamic_array<RuntimeScene*>& scenes) const
{
    for (RuntimeScene* scene : m_LoadedScenes)
        if (scene->GetLoadState() != kSceneNotLoaded)
            scenes.push_back(scene);
}

void RuntimeSceneManager::MergeScenes(RuntimeScene* source, RuntimeScene* destination)
{
    if (source == nullptr || destination == nullptr || source->GetHandle() == destination->GetHandle())
        return;
    // Unlinking the first root advances the loop, and AddRoot appends, so the roots keep their
    // relative order behind those already in the destination.
    while (ListNode<Transform>* node = source->GetRoots().first())
    {
        Transform& root = *node->GetData();
        RemoveRootFromScene(root);
        destination->AddRoot(root);
        if (GameObject* gameObject = root.GetGameObject())
            NotifyRootSceneChanged(*gameObject, destination, source);
    }
    // Announced while the source is still listed, so listeners can still resolve both handles. The
    // unload that follows goes through CanUnloadScene; if that refuses, the source stays listed
    // without roots.
    GetGlobalCallbacks().didMergeScenes.Invoke(source->GetHandle(), destination->GetHandle());
    UnloadScene(source, false);
}

RuntimeScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle) const
{
    for (RuntimeScene* scene : m_LoadedScenes)
        if (scene->GetHandle() == handle)
            return scene;
    // The permanent scene is found by handle only; GetSceneByName and CollectLoadedScenes do not
    // return it.
    if (handle == m_DontDestroyOnLoadScene.GetHandle())
        return const_cast<RuntimeScene*>(&m_DontDestroyOnLoadScene);
    return nullptr;
}

// For a scene at "Assets/Levels/Intro.unity", the queries "intro", "assets/levels/intro" and
// "Assets/Levels/Intro.unity" all match, while "Levels/Intro" does not, since paths are compared
// whole. With several matches the earliest in the list wins.
RuntimeScene* RuntimeSceneManager::GetSceneByName(const core::string& query) const
{
    const bool isPath = query.find('/') != core::string::npos;
    for (RuntimeScene* scene : m_LoadedScenes)
    {
        if (!isPath ? SameSceneNameIgnoringCase(scene->GetName(), query)
                    : SameSceneNameIgnoringCase(scene->GetPath(), query) || SameSceneNameIgnoringCase(scene->GetPath().substr(0, scene->GetPath().rfind('.')), query))
            return scene;
    }
    return nullptr;
}

// Only a build index of exactly -1 falls back to the name, where an asset bundle's scene is
// preferred over one in the build settings. Any other index is used as it is, and the name is
// ignored.
bool RuntimeSceneManager::ResolveSceneInBuild(const core::string& name, int32_t buildIndex, core::string& path, core::string& levelFile,
                                              core::string& sharedAssetsFile, int32_t& resolvedIndex) const
{
    resolvedIndex = -1;
    path.clear();
    levelFile.clear();
    BuildSettings* settings = GetBuildSettings();
    const int32_t sceneCount = settings != nullptr ? settings->GetSceneCount() : 0;
    int32_t index = buildIndex;
    if (buildIndex == -1)
    {
        // A loaded asset bundle's scene of that name, when the persistent manager knows
        // both of its files.
        IAssetBundle* bundles = GetIAssetBundle();
        PathNamePersistentManager* files = GetPathNamePersistentManager();
        core::string bundlePath, bundleLevelFile, bundleSharedAssets;
        if (bundles != nullptr && files != nullptr && !name.empty() && bundles->GetSceneFilePaths(name.c_str(), bundlePath, bundleLevelFile, bundleSharedAssets) &&
            files->InsertPathName(bundleLevelFile.c_str(), false) != -1 && files->InsertPathName(bundleSharedAssets.c_str(), false) != -1)
        {
            path = bundlePath;
            levelFile = bundleLevelFile;
            sharedAssetsFile = bundleSharedAssets;
            // resolvedIndex stays -1 here: a bundle scene has no place in the build settings, so
            // success must be read from the return value, not from the index.
            return true;
        }
        index = settings != nullptr ? settings->GetSceneIndex(name) : -1;
    }
    // Without build settings the count is 0, so each index fails here and the settings pointer
    // below is never null.
    if (index < 0 || index >= sceneCount)
        return false;
    resolvedIndex = index;
    path = settings->GetScenes()[size_t(index)];
    // Index 3 gives "level3" and "sharedassets3.assets".
    levelFile = FormatString("level%d", index);
    sharedAssetsFile = FormatString("sharedassets%d.assets", index);
    return true;
}

AsyncOperation* RuntimeSceneManager::LoadScene(const core::string& name, int32_t buildIndex, int32_t scriptMode, int32_t physicsFlags, bool mustCompleteNextFrame)
{
    core::string path, levelFile, sharedAssetsFile;
    int32_t resolvedIndex = -1;
    if (!ResolveSceneInBuild(name, buildIndex, path, levelFile, sharedAssetsFile, resolvedIndex))
    {
        if (buildIndex >= 0)
            ErrorString(FormatString("Scene with build index: %d couldn't be loaded because it has not been added to the build settings.\nTo add a scene to the build settings use the menu File->Build Settings...",
                                     buildIndex)
                            .c_str());
        else if (!name.empty())
            ErrorString(FormatString("Scene '%s' couldn't be loaded because it has not been added to the build settings or the AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu File->Build Settings...",
                                     name.c_str())
                            .c_str());
        else
            ErrorString(FormatString("Cannot load scene: Invalid scene name (empty string) and invalid build index %d", buildIndex).c_str());
        return nullptr;
    }
    SceneLoadParameters parameters;
    // Any script mode other than 1 is treated as single.
    parameters.mode = scriptMode == 1 ? kSceneLoadAdditive : kSceneLoadSingle;
    parameters.physicsFlags = physicsFlags;
    parameters.mustCompleteNextFrame = mustCompleteNextFrame;
    return CreateSceneAndOperation(path, levelFile, sharedAssetsFile, resolvedIndex, parameters);
}

AsyncOperation* RuntimeSceneManager::CreateSceneAndOperation(const core::string& path, const core::string& levelFile, const core::string& sharedAssetsFile,
                                                             int32_t buildIndex, const SceneLoadParameters& parameters)
{
    // Checked before anything is created, so a failed request leaves no half-registered scene in
    // the lists.
    if (s_SceneHooks.createLoadSceneOperation == nullptr)
    {
        ErrorString("Scenes cannot be loaded: the preload manager is not part of this build.");
        return nullptr;
    }
    RuntimeScene* scene = NuvroNew<RuntimeScene>(kMemSceneLoad, kMemSceneLoad, path, sharedAssetsFile, buildIndex);
    // The list takes over the constructor's reference; the Retain below is the loading list's own,
    // given back when integration ends or by UnloadAllScenes. The record is listed and marked
    // loading before the hook runs, so the operation can already find it by handle.
    m_LoadedScenes.push_back(scene);
    scene->CreatePhysicsScenes(parameters.physicsFlags);
    scene->SetLoadState(kSceneLoading);
    scene->Retain();
    m_ScenesBeingLoaded.push_back(scene);
    AsyncOperation* operation = s_SceneHooks.createLoadSceneOperation(scene, levelFile, parameters);
    // A single load replaces the other scenes, so an unused-asset unload is queued behind it.
    // Nobody waits for that operation here, hence its reference is released at once.
    if (parameters.mode == kSceneLoadSingle && s_SceneHooks.createUnloadUnusedAssetsOperation != nullptr)
        if (AsyncOperation* unload = s_SceneHooks.createUnloadUnusedAssetsOperation())
            unload->Release();
    return operation;
}

RuntimeScene* RuntimeSceneManager::LoadSceneImmediately(const core::string& path, const core::string& levelFile, const core::string& sharedAssetsFile,
                                                        int32_t buildIndex, SceneLoadParameters parameters)
{
    parameters.mustCompleteNextFrame = true;
    // New records are appended, so the size before the call is the index of the scene this call
    // creates.
    const size_t index = m_LoadedScenes.size();
    AsyncOperation* operation = CreateSceneAndOperation(path, levelFile, sharedAssetsFile, buildIndex, parameters);
    if (operation == nullptr)
        return nullptr;
    RuntimeScene* scene = m_LoadedScenes[index];
    // Finishing the loads can run code that drops the scene from the list, so an extra reference
    // keeps the record valid for the check below. If it is no longer listed the result is null and
    // the caller never sees a freed pointer.
    scene->Retain();
    if (s_SceneHooks.completeAllLoads != nullptr)
        s_SceneHooks.completeAllLoads();
    operation->Release();
    // The record stays valid for the caller while it is listed.
    const bool listed = GetSceneByHandle(scene->GetHandle()) == scene;
    scene->Release();
    return listed ? scene : nullptr;
}

// Objects that are neither a game object nor a component on one give false without a warning. A
// root that is already there gives true and triggers no callbacks.
bool RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    GameObject* gameObject = nullptr;
    if (object.Is<GameObject>())
        gameObject = static_cast<GameObject*>(&object);
    else if (object.Is<Nuvro::Component>())
        gameObject = static_cast<Nuvro::Component&>(object).GetGameObject();
    if (gameObject == nullptr)
        return false;
    Transform* transform = gameObject->QueryComponent<Transform>();
    if (transform == nullptr || transform->GetParent() != nullptr)
    {
        WarningString("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");
        return false;
    }
    // Read before unlinking, because RemoveRootFromScene clears the transform's scene and the
    // announcement needs the old one.
    RuntimeScene* previous = transform->GetScene();
    if (previous == &m_DontDestroyOnLoadScene)
        return true;
    RemoveRootFromScene(*transform);
    m_DontDestroyOnLoadScene.AddRoot(*transform);
    NotifyRootSceneChanged(*gameObject, &m_DontDestroyOnLoadScene, previous);
    return true;
}

void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(std::vector<int32_t>& instanceIDs)
{
    instanceIDs.clear();
    List<Transform>& roots = m_DontDestroyOnLoadScene.GetRoots();
    for (ListNode<Transform>* node = roots.first(); node != nullptr && node != roots.end(); node = node->GetNext())
        CollectHierarchy(*node->GetData(), instanceIDs);
}

// Works in two passes: first each loaded or unloading scene is announced while all records are
// still listed, then they are torn down. Roots are only unlinked, not destroyed, in contrast to
// UnloadSceneContent.
void RuntimeSceneManager::ReleaseUnloadedScenes()
{
    for (RuntimeScene* scene : m_LoadedScenes)
        if (scene->GetLoadState() == kSceneLoaded || scene->GetLoadState() == kSceneUnloading)
        {
            scene->SetLoadState(kSceneUnloading);
            GetGlobalCallbacks().didUnloadScene.Invoke(scene->GetHandle());
        }
    dynamic_array<RuntimeScene*> kept(kMemDynamicArray);
    for (RuntimeScene* scene : m_LoadedScenes)
    {
        if (scene->GetLoadState() == kSceneLoading)
        {
            // The list's reference moves along with the pointer, so there is no Retain here and no
            // Release for this scene.
            kept.push_back(scene);
            continue;
        }
        if (scene->GetLoadState() == kSceneUnloading)
        {
            scene->DestroyLevelManagers();
            while (ListNode<Transform>* node = scene->GetRoots().first())
                RemoveRootFromScene(*node->GetData());
        }
        scene->Release();
    }
    m_LoadedScenes.swap(kept);
    // Cleared without an activeSceneChanged callback; the next scene to finish integration becomes
    // active because none is.
    m_ActiveScene = nullptr;
}

bool RuntimeSceneManager::CanUnloadScene(RuntimeScene* scene)
{
    bool listed = false;
    int loadedCount = 0;
    for (RuntimeScene* candidate : m_LoadedScenes)
    {
        // Only pointers are compared until the scene is known to be listed, so null or a pointer
        // to a record already freed ends in false without being dereferenced.
        listed = listed || candidate == scene;
        loadedCount += candidate->GetLoadState() == kSceneLoaded ? 1 : 0;
    }
    if (!listed)
        return false;
    switch (scene->GetLoadState())
    {
    case kSceneNotLoaded: return true;
    case kSceneLoading:
    case kSceneUnloading: return false;
    case kSceneLoaded: break;
    }
    // Only fully loaded scenes count: with one loaded and one still loading the count is 1 and the
    // unload is refused; with two loaded it is allowed.
    if (loadedCount == 1)
    {
        WarningString(FormatString("Unloading the last loaded scene %s(build index: %d), is not supported. Please use SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                                   scene->GetPath().c_str(), scene->GetBuildIndex())
                          .c_str());
        return false;
    }
    return true;
}

bool RuntimeSceneManager::UnloadScene(RuntimeScene* scene, bool destroyOwnedAssets)
{
    if (!CanUnloadScene(scene))
        return false;
    // Set before the content goes, so a callback that tries to unload the same scene again is
    // refused by CanUnloadScene, and SetActiveScene no longer accepts it.
    scene->SetLoadState(kSceneUnloading);
    UnloadSceneContent(scene, destroyOwnedAssets);
    // This drops the list's reference and may free the record, so the scene must not be touched
    // afterwards.
    RemoveScene(scene);
    return true;
}

// Does no checks of its own: UnloadScene asks CanUnloadScene first, whereas UnloadAllScenes calls
// this directly because its scenes are still loading and would be refused.
void RuntimeSceneManager::UnloadSceneContent(RuntimeScene* scene, bool destroyOwnedAssets)
{
    // The active role moves to the first other loaded scene before anything is destroyed, so its
    // level managers replace the global ones while the old ones still exist. With no candidate the
    // active scene becomes null without a callback.
    if (m_ActiveScene == scene)
    {
        for (RuntimeScene* other : m_LoadedScenes)
            if (other != scene && other->GetLoadState() == kSceneLoaded && SetActiveScene(other))
                break;
        if (m_ActiveScene == scene)
            m_ActiveScene = nullptr;
    }
    while (ListNode<Transform>* node = scene->GetRoots().first())
    {
        Transform& root = *node->GetData();
        GameObject* gameObject = root.GetGameObject();
        // Unlinked before the destruction, so the loop moves on even for a transform without a
        // game object. Reading the first node afresh each time also copes with destruction code
        // that adds or removes roots.
        RemoveRootFromScene(root);
        if (gameObject != nullptr)
            DestroyObjectImmediate(gameObject, false);
    }
    if (destroyOwnedAssets)
        for (int32_t id : scene->GetOwnedAssets())
            Object::DestroyPersistentAware(Object::IDToPointer(id));
    // Sent once the roots are gone but while the scene is still listed, so listeners can still
    // look up the handle.
    GetGlobalCallbacks().didUnloadScene.Invoke(scene->GetHandle());
    scene->DestroyLevelManagers();
    scene->SetLoadState(kSceneNotLoaded);
}

void RuntimeSceneManager::UnloadAllScenes()
{
    const dynamic_array<RuntimeScene*> loading(std::move(m_ScenesBeingLoaded));
    for (RuntimeScene* scene : loading)
    {
        UnloadSceneContent(scene, false);
        RemoveScene(scene);
        // RemoveScene gave back the loaded list's reference; this one is the loading list's, which
        // kept the record valid up to here.
        scene->Release();
    }
}

RuntimeScene* RuntimeSceneManager::GetActiveScene() const
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes.back();
}

bool RuntimeSceneManager::SetActiveScene(RuntimeScene* scene)
{
    // The permanent scene needs its own test, since it is in the loaded state and GetSceneByHandle
    // finds it too.
    if (scene == nullptr || scene == m_ActiveScene || scene == &m_DontDestroyOnLoadScene || GetSceneByHandle(scene->GetHandle()) != scene ||
        scene->GetLoadState() != kSceneLoaded)
        return false;
    const int32_t previous = HandleOf(m_ActiveScene);
    m_ActiveScene = scene;
    // The level managers are installed before the callback, so listeners already see the new
    // scene's ones. The previous handle passed on is 0 when no scene was active.
    scene->ActivateLevelManagers();
    GetGlobalCallbacks().activeSceneChanged.Invoke(previous, scene->GetHandle());
    return true;
}

// Looks at the two sources in the opposite order to GetActiveScene: while one scene is active and
// another is integrating, new roots join the integrating one although GetActiveScene still names
// the active one.
RuntimeScene* RuntimeSceneManager::GetSceneForNewRoots() const
{
    if (!m_IntegratingScenes.empty())
        return m_IntegratingScenes.back();
    return GetActiveScene();
}

RuntimeScene* RuntimeSceneManager::CreateAndActivateEmptyScene()
{
    RuntimeScene* scene = NuvroNew<RuntimeScene>(kMemSceneManager, kMemSceneManager);
    m_LoadedScenes.push_back(scene);
    scene->AssignLevelManagers({});
    // The scene must be listed and marked loaded before the next call, because SetActiveScene
    // refuses it otherwise. The returned pointer is owned by the list.
    scene->SetLoadState(kSceneLoaded);
    SetActiveScene(scene);
    return scene;
}

void RuntimeSceneManager::BeginSceneIntegration(RuntimeScene* scene)
{
    m_IntegratingScenes.push_back(scene);
}

// Calls must nest, since only the top of the stack is popped. SetActiveScene accepts loaded scenes
// only, so the state has to be set beforehand, as the overload with a mode does.
void RuntimeSceneManager::EndSceneIntegration(RuntimeScene* scene)
{
    if (m_IntegratingScenes.empty())
        return;
    Assert(m_IntegratingScenes.back() == scene);
    m_IntegratingScenes.pop_back();
    if (m_ActiveScene == nullptr)
        SetActiveScene(scene);
}

void RuntimeSceneManager::EndSceneIntegration(RuntimeScene* scene, SceneLoadMode mode)
{
    if (!m_IntegratingScenes.empty())
        m_IntegratingScenes.back()->SetLoadState(kSceneLoaded);
    for (size_t i = 0; i < m_ScenesBeingLoaded.size(); ++i)
        if (m_ScenesBeingLoaded[i] == scene)
        {
            m_ScenesBeingLoaded.erase(m_ScenesBeingLoaded.begin() + i);
            // The loaded list still holds its own reference, so the scene stays valid for the
            // calls below.
            scene->Release();
            break;
        }
    EndSceneIntegration(scene);
    // Told last, so scripts find the scene loaded; if it also became active, they have received
    // activeSceneChanged before this.
    if (s_SceneHooks.sceneLoaded != nullptr)
        s_SceneHooks.sceneLoaded(scene->GetHandle(), mode);
}

bool RuntimeSceneManager::RemoveScene(RuntimeScene* scene)
{
    for (size_t i = 0; i < m_LoadedScenes.size(); ++i)
    {
        if (m_LoadedScenes[i] != scene)
            continue;
        m_LoadedScenes.erase(m_LoadedScenes.begin() + i);
        // Walks backwards so that erasing an entry does not shift those still to be visited.
        for (size_t j = m_IntegratingScenes.size(); j-- > 0;)
            if (m_IntegratingScenes[j] == scene)
                m_IntegratingScenes.erase(m_IntegratingScenes.begin() + j);
        if (m_ActiveScene == scene)
            m_ActiveScene = nullptr;
        scene->Release();
        return true;
    }
    return false;
}

RuntimeSceneManager* GetRuntimeSceneManager() { return s_Manager; }

// Stores the pointer only: the previous manager is not deleted, and ownership stays with the
// caller, who should install null before destroying the current one.
void SetRuntimeSceneManager(RuntimeSceneManager* manager) { s_Manager = manager; }
