#pragma once
// The load of one scene of the build: its shared-assets file and its level file are
// read on the preload thread; textures, meshes and the like are integrated while loading
// goes on, and the scene's game objects and components are woken together in one frame.
// A single or first-scene load first destroys the previous world except what the
// "DontDestroyOnLoad" scene holds; an additive load only adds.

#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialization/LoadIntegrationQueue.h"

class LoadSceneOperation : public LoadOperation
{
public:
    // Takes a reference to the scene.
    LoadSceneOperation(MemLabelId label, RuntimeScene* scene, const core::string& levelFile, const SceneLoadParameters& parameters);
    ~LoadSceneOperation() override;

    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation.load(std::memory_order_acquire); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow, std::memory_order_release); }
    bool MustCompleteNow() const override { return m_MustCompleteNextFrame; }
    void ReportTimings(float backgroundMs, float finishMs, float stepsMs, float totalMs) override;

    void LoadOnPreloadThread() override;
    bool IntegrateStep(int budgetMs) override;
    void FinishOnMainThread() override;

    RuntimeScene* GetScene() const { return m_Scene; }
    SceneLoadMode GetMode() const { return m_Mode; }
    const core::string& GetLevelFile() const { return m_LevelFile; }

private:
    void RegisterBatch();
    void IntegrateSceneObjects();
    void IntegrateSingle();

    RuntimeScene* m_Scene;
    core::string m_LevelFile;
    LoadIntegrationQueue m_Batch;
    SceneLoadMode m_Mode;
    std::atomic<bool> m_AllowSceneActivation{true};
    bool m_HeldBackOnce = false;
    bool m_MustCompleteNextFrame;
};

struct SceneLoadTiming
{
    int32_t buildIndex;
    float backgroundMs;
    float finishMs;
    float stepsMs;
    float totalMs;
};
typedef void (*SceneLoadTimingCallback)(const SceneLoadTiming& timing, const core::string& sceneName);
void AddSceneLoadTimingCallback(SceneLoadTimingCallback callback);
void RemoveSceneLoadTimingCallback(SceneLoadTimingCallback callback);

class EngineMessage;
// Sent after a single-mode load to every game object active in the hierarchy, with the
// scene's build index (int32).
const EngineMessage& GetLevelWasLoadedMessage();

// Creates the scene's load, queues it and marks the scene loading; one reference for
// the caller. Installed as the scene manager's factory.
LoadSceneOperation* CreateLoadSceneOperation(RuntimeScene* scene, const core::string& levelFile, const SceneLoadParameters& parameters);
