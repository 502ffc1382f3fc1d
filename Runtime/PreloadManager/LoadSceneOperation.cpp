#include "Runtime/PreloadManager/LoadSceneOperation.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/QualitySettings.h"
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
    progress.total = float(pathIDs.size());
    progress.callbacks.push_back({&CopyProgress, this});
    progress.callbacks.push_back({&QueueLoadedObjectForIntegration, this});

    // The build's shared assets of the scene first; they are integrated while loading.
    const core::string& sharedAssets = m_Scene->GetSharedAssetsFile();
    if (!sharedAssets.empty())
        manager->LoadFileCompletely(sharedAssets.c_str(), nullptr, nullptr, -1, 0, &progress, kPersistentLockNone);
    QueueRemainingPendingObjects(kPersistentLockNone);

    std::vector<int32_t> instanceIDs(pathIDs.size(), 0);
    if (!pathIDs.empty())
        manager->LoadFileCompletely(m_LevelFile.c_str(), pathIDs.data(), instanceIDs.data(), int(pathIDs.size()), kLoadFilePreallocateIDs, &progress,
                                    kPersistentLockNone);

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
    manager->ExtractPendingObjects(batchIDs.data(), batchIDs.size(), m_Batch, kPersistentLockNone);
    QueueRemainingPendingObjects(kPersistentLockNone);
    // The objects stay; the files' streams and tables can go.
    manager->CloseFile(m_LevelFile.c_str(), false);
    SetProgress(0.9f);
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

void LoadSceneOperation::IntegrateSceneObjects()
{
    m_Scene->AssignLevelManagers(BatchObjects(m_Batch));
    if (m_Mode != kSceneLoadAdditive)
        m_Scene->ActivateLevelManagers();
    m_Batch.IntegrateAll(kActivateAwakeFromLoad);
}

void LoadSceneOperation::IntegrateSingle()
{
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
    DestroySceneObjectsForLevelLoad();
    if (scenes != nullptr)
        scenes->ReleaseUnloadedScenes();
    for (Object* object : protectedNow)
        object->SetHideFlags(object->GetHideFlags() & ~4u);

    m_Batch.RegisterAll();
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
        m_Batch.RegisterAll();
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
