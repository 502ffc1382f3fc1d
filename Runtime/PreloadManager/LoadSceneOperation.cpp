#include "Runtime/PreloadManager/LoadSceneOperation.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/PlatformInputHooks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"

namespace
{
constexpr size_t kMaxSceneLoadTimingCallbacks = 128;
EngineMessage s_OnLevelWasLoaded("OnLevelWasLoaded", EngineMessage::kSendToScripts, GetCoreValueType("int"));
SceneLoadTimingCallback s_TimingCallbacks[kMaxSceneLoadTimingCallbacks] = {};

// Classes whose objects reach the main thread during loading rather than in the batch.
const char* const kProgressiveClassNames[] = {"Material", "Sprite", "AnimationClip", "Texture", "AudioClip", "Mesh"};

bool DerivesFromAny(const TypeRecord* type, const std::vector<const TypeRecord*>& bases)
{
    if (type == nullptr || type->runtimeTypeIndex == kUnassignedRuntimeTypeIndex)
        return false;
    for (const TypeRecord* base : bases)
        if (base != nullptr && type->IsDerivedFrom(base))
            return true;
    return false;
}

std::vector<Object*> BatchObjects(const LoadIntegrationQueue& batch)
{
    std::vector<Object*> objects;
    for (int32_t group = 0; group < kIntegrationGroupCount; ++group)
        for (const LoadIntegrationQueue::Entry& entry : batch.GetGroup(group))
            objects.push_back(entry.object);
    return objects;
}

std::vector<int32_t> BatchInstanceIDs(const LoadIntegrationQueue& batch)
{
    std::vector<int32_t> ids;
    for (Object* object : BatchObjects(batch))
        if (object != nullptr)
            ids.push_back(object->GetInstanceID());
    return ids;
}

// The scene's preload list: what the PreloadData (object 1) of its shared-assets file
// names, with the objects of the loaded asset bundles it depends on, in load order.
// Empty when object 1 is missing or of another class.
dynamic_array<int32_t> CollectScenePreloadList(PathNamePersistentManager& manager, const core::string& sharedAssets)
{
    dynamic_array<int32_t> preload(kMemTempAlloc);
    if (sharedAssets.empty())
        return preload;
    const int32_t id = manager.GetInstanceIDFromPathAndPathID(sharedAssets.c_str(), 1);
    Object* object = id != 0 ? manager.ReadObjectThreaded(id, kPersistentLockNone) : nullptr;
    if (object == nullptr || !object->Is<PreloadData>())
        return preload;
    const PreloadData& data = *static_cast<PreloadData*>(object);
    for (const PPtr<Object>& asset : data.GetAssets())
        preload.push_back(asset.GetInstanceID());
    if (IAssetBundle* bundles = GetIAssetBundle())
    {
        dynamic_array<core::string> dependencies(kMemTempAlloc);
        for (const SharedConstString& name : data.GetDependencies())
            dependencies.push_back(core::string(name.c_str()));
        bundles->CollectPreloadDependencies(dependencies, preload, 0);
        SortInstanceIDsForLoading(preload, false);
    }
    return preload;
}

// The realtime GI manager takes the lighting data of the level file's LightmapSettings.
void HandSceneLightingToGI(IEnlighten& gi, int32_t sceneHandle, const LoadIntegrationQueue& batch)
{
    const TypeRecord* lightmapSettings = FindTypeByName("LightmapSettings");
    if (lightmapSettings != nullptr)
        for (Object* object : BatchObjects(batch))
            if (object != nullptr && object->GetType() == lightmapSettings)
            {
                const core::string key = gi.GetSceneDataKey(sceneHandle, *object);
                gi.AddSceneData(sceneHandle, key, *object);
                break;
            }
    if (gi.IsRealtimeGIEnabled())
    {
        gi.RefreshSystems();
        gi.RestartUpdateCycle();
    }
}
} // namespace

const EngineMessage& GetLevelWasLoadedMessage()
{
    return s_OnLevelWasLoaded;
}

void AddSceneLoadTimingCallback(SceneLoadTimingCallback callback)
{
    for (SceneLoadTimingCallback& slot : s_TimingCallbacks)
        if (slot == nullptr || slot == callback)
        {
            slot = callback;
            return;
        }
}

void RemoveSceneLoadTimingCallback(SceneLoadTimingCallback callback)
{
    for (SceneLoadTimingCallback& slot : s_TimingCallbacks)
        if (slot == callback)
            slot = nullptr;
}

LoadSceneOperation::LoadSceneOperation(MemLabelId label, RuntimeScene* scene, const core::string& levelFile, const SceneLoadParameters& parameters)
    : LoadOperation(label), m_Scene(scene), m_LevelFile(levelFile), m_Batch(kMemFile), m_Mode(parameters.mode),
      m_MustCompleteNextFrame(parameters.mustCompleteNextFrame)
{
    m_Scene->Retain();
}

LoadSceneOperation::~LoadSceneOperation()
{
    // A load released after its background part and before its final integration still
    // holds the objects it took out of the pending table for its batch: nobody else can
    // register or free them. What it integrated so far stays registered, and what it left
    // pending stays the persistent manager's.
    if (m_Batch.GetCount() != 0)
    {
        if (PathNamePersistentManager* manager = GetPathNamePersistentManager())
            manager->DestroyExtractedObjects(m_Batch);
        else
            m_Batch.DestroyAllUnregistered();
    }
    m_Scene->Release();
}

void LoadSceneOperation::ReportTimings(float backgroundMs, float finishMs, float stepsMs, float totalMs)
{
    const SceneLoadTiming timing{m_Scene->GetBuildIndex(), backgroundMs, finishMs, stepsMs, totalMs};
    for (SceneLoadTimingCallback callback : s_TimingCallbacks)
        if (callback != nullptr)
            callback(timing, m_Scene->GetName());
}

void LoadSceneOperation::LoadOnPreloadThread()
{
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    if (manager == nullptr)
    {
        SetProgress(0.9f);
        return;
    }
    IEnlighten* gi = GetIEnlighten();
    if (gi != nullptr)
        gi->BeginSceneLoad();
    const core::string& sharedAssets = m_Scene->GetSharedAssetsFile();
    dynamic_array<int32_t> preload = CollectScenePreloadList(*manager, sharedAssets);

    // The level file's objects, without the global managers it may hold.
    std::vector<std::pair<int64_t, const TypeRecord*>> listed;
    manager->GetPathIDsAndClassesOfFile(m_LevelFile.c_str(), listed);
    const TypeRecord* globalManager = GlobalGameManager::GetTypeStatic();
    const std::vector<const TypeRecord*> sceneClasses = {GameObject::GetTypeStatic(), Nuvro::Component::GetTypeStatic(), LevelGameManager::GetTypeStatic()};
    std::vector<const TypeRecord*> progressiveClasses;
    for (const char* name : kProgressiveClassNames)
        progressiveClasses.push_back(FindTypeByName(name));
    std::vector<int64_t> pathIDs;
    std::vector<bool> sceneAsset;
    std::vector<bool> inBatch;
    for (const auto& [pathID, type] : listed)
    {
        if (type != nullptr && type->runtimeTypeIndex != kUnassignedRuntimeTypeIndex && type->IsDerivedFrom(globalManager))
            continue;
        pathIDs.push_back(pathID);
        sceneAsset.push_back(!DerivesFromAny(type, sceneClasses));
        inBatch.push_back(!DerivesFromAny(type, progressiveClasses));
    }

    LoadProgress progress;
    progress.progress = &m_LoadProgress;
    progress.scale = 0.9f;
    progress.total = float(preload.size() + pathIDs.size());
    progress.callbacks.push_back({&CopyProgress, this});
    progress.callbacks.push_back({&QueueLoadedObjectForIntegration, this});

    // What the shared assets' preload list names first, in its order, then the rest of
    // the build's shared assets of the scene; they are integrated while loading.
    if (!preload.empty())
        manager->LoadObjects(preload.data(), int(preload.size()), &progress, false, kPersistentLockNone);
    preload.clear_dealloc();
    if (!sharedAssets.empty())
        manager->LoadFileCompletely(sharedAssets.c_str(), nullptr, nullptr, -1, 0, &progress, kPersistentLockNone);
    QueueRemainingPendingObjects(kPersistentLockNone);

    // From the level file's load to the release of the files the persistent manager
    // stays locked, so no other load reads or closes them meanwhile; the main thread's
    // integration steps only try its integration lock and skip a frame instead.
    manager->LockManager();
    // The level file's objects are allocated as the scene's own.
    manager->SetFileMemoryLabel(m_LevelFile.c_str(), m_Scene->GetMemoryLabel());
    std::vector<int32_t> instanceIDs(pathIDs.size(), 0);
    if (!pathIDs.empty())
        manager->LoadFileCompletely(m_LevelFile.c_str(), pathIDs.data(), instanceIDs.data(), int(pathIDs.size()), kLoadFilePreallocateIDs, &progress,
                                    kPersistentHoldsMainMutex);

    dynamic_array<int32_t>& owned = m_Scene->GetOwnedAssets();
    std::vector<int32_t> batchIDs;
    for (size_t i = 0; i < instanceIDs.size(); ++i)
    {
        if (instanceIDs[i] == 0)
            continue;
        if (sceneAsset[i])
            owned.push_back(instanceIDs[i]);
        if (inBatch[i])
            batchIDs.push_back(instanceIDs[i]);
    }
    manager->ExtractPendingObjects(batchIDs.data(), batchIDs.size(), m_Batch, kPersistentHoldsMainMutex);
    QueueRemainingPendingObjects(kPersistentHoldsMainMutex);
    // Script objects of an asset kind belong to the scene like its other assets. They
    // are woken last, but every list is asked: the query answers only for them.
    for (Object* object : BatchObjects(m_Batch))
        if (object != nullptr && IsSceneScriptAsset(*object))
            owned.push_back(object->GetInstanceID());
    if (gi != nullptr)
        HandSceneLightingToGI(*gi, m_Scene->GetHandle(), m_Batch);
    // The objects stay; the files' streams and tables can go.
    manager->CloseFile(m_LevelFile.c_str(), false);
    SetProgress(0.9f);
    manager->UnlockManager();
}

bool LoadSceneOperation::IntegrateStep(int budgetMs)
{
    if (!LoadOperation::IntegrateStep(budgetMs))
        return false;
    if (m_HeldBackOnce || GetState() != kPreloadOperationWaitingForMainThread)
        return true;
    // Finished at the earliest one step after the queues were found empty.
    m_HeldBackOnce = true;
    return false;
}

void LoadSceneOperation::RegisterBatch()
{
    // Through the manager, which finds the batch's objects for every lookup until then.
    if (PathNamePersistentManager* manager = GetPathNamePersistentManager())
        manager->RegisterExtractedObjects(m_Batch);
    else
        m_Batch.RegisterAll();
}

void LoadSceneOperation::IntegrateSceneObjects()
{
    m_Scene->AssignLevelManagers(BatchObjects(m_Batch));
    if (m_Mode != kSceneLoadAdditive)
        m_Scene->ActivateLevelManagers();
    // Listeners see the batch before and after it is woken; the first scene's
    // before-load script methods run from the first list.
    const std::vector<int32_t> ids = BatchInstanceIDs(m_Batch);
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.didLoadSceneObjects.Invoke(m_Scene->GetHandle(), ids.data(), ids.size(), int(m_Mode));
    m_Batch.IntegrateAll(kActivateAwakeFromLoad);
    callbacks.didIntegrateSceneObjects.Invoke(m_Scene->GetHandle(), ids.data(), ids.size(), int(m_Mode));
}

void LoadSceneOperation::IntegrateSingle()
{
    ClosePlatformKeyboard();
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    // What the "DontDestroyOnLoad" scene holds survives; objects protected already
    // keep their protection afterwards.
    std::vector<int32_t> keep;
    if (scenes != nullptr)
        scenes->CollectDontDestroyOnLoadObjects(keep);
    std::vector<Object*> protectedNow;
    for (int32_t id : keep)
        if (Object* object = Object::IDToPointer(id))
            if (!object->HasHideFlagValue4())
            {
                object->SetHideFlags(object->GetHideFlags() | 4);
                protectedNow.push_back(object);
            }
    GetGlobalCallbacks().sceneLoadStep.Invoke(1);
    if (IAudio* audio = GetIAudio())
        audio->BeforeWorldDestroyed();
    DestroySceneObjectsForLevelLoad();
    if (scenes != nullptr)
        scenes->ReleaseUnloadedScenes();
    for (Object* object : protectedNow)
        object->SetHideFlags(object->GetHideFlags() & ~4u);

    ResetPlatformTouches();
    RegisterBatch();
    IntegrateSceneObjects();
    PostSceneLoadCleanup();
    GetGlobalCallbacks().sceneLoadStep.Invoke(1);
    // Messages are numbered at engine start; without that nothing can receive one.
    if (m_Mode == kSceneLoadSingle && s_OnLevelWasLoaded.messageIndex >= 0)
    {
        const int32_t buildIndex = m_Scene->GetBuildIndex();
        dynamic_array<int32_t> gameObjects(kMemTempAlloc);
        Object::FindAllDerivedObjectIDs(GameObject::GetTypeStatic(), gameObjects, true);
        for (int32_t id : gameObjects)
        {
            Object* object = Object::IDToPointer(id);
            if (object != nullptr && static_cast<GameObject*>(object)->IsActiveInHierarchy())
                static_cast<GameObject*>(object)->SendMessageToComponents(s_OnLevelWasLoaded, &buildIndex);
        }
    }
    GetGlobalCallbacks().didLoadScene.Invoke();
    if (Object* time = GetManagerFromContext(kTimeManager))
        if (time->Is<TimeManager>())
            static_cast<TimeManager*>(time)->OnLevelLoaded();
}

void LoadSceneOperation::FinishOnMainThread()
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    if (scenes != nullptr)
        scenes->BeginSceneIntegration(m_Scene);
    FreeQueues();
    GetGlobalCallbacks().sceneLoadStep.Invoke(1);
    if (m_Mode == kSceneLoadAdditive)
    {
        RegisterBatch();
        IntegrateSceneObjects();
    }
    else
    {
        IntegrateSingle();
        if (m_Mode == kSceneLoadFirstScene)
            if (Object* physics = GetManagerFromContext(kPhysicsManager))
                physics->OnLoaded(kDefaultAwakeFromLoad);
    }
    GetGlobalCallbacks().sceneLoadStep.Invoke(1);
    if (scenes != nullptr)
        scenes->EndSceneIntegration(m_Scene, m_Mode);
    if (m_Mode == kSceneLoadFirstScene)
        if (RuntimeInitializeOnLoadManager* runOnLoad = GetRuntimeInitializeOnLoadManager())
            RunRuntimeInitializeOnLoadMethods(*runOnLoad, kRunOnLoadAfterSceneLoad);
    // The quality level in force applies again over what the scene brought.
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings();
    m_Batch = LoadIntegrationQueue(kMemFile);
    SetProgress(1.0f);
}

LoadSceneOperation* CreateLoadSceneOperation(RuntimeScene* scene, const core::string& levelFile, const SceneLoadParameters& parameters)
{
    LoadSceneOperation* operation = NewAsyncOperation<LoadSceneOperation>(kMemFile, scene, levelFile, parameters);
    scene->SetLoadState(kSceneLoading);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
