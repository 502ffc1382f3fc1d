#pragma once
// Test support: takes the game's scene-load requests in place of the loading overlay and
// keeps them (scene, transition shown, current-scene override, required check skipped,
// follow-up), installed for its lifetime. A test moves the loader's flags by hand to
// stand for a load under way, and ends one as a real load ends.

#include <vector>

#include "Game/FrontEnd/SceneLoading/SceneLoader.h"

namespace Game::FrontEnd
{
class RecordingSceneLoader final : public ISceneLoadRequests
{
public:
    RecordingSceneLoader() { SceneLoader::InstallRequests(this); }
    ~RecordingSceneLoader() override { SceneLoader::InstallRequests(nullptr); }
    RecordingSceneLoader(const RecordingSceneLoader&) = delete;
    RecordingSceneLoader& operator=(const RecordingSceneLoader&) = delete;

    // Records the request and, as LoadScene does, the target scene and transition flag.
    void LoadScene(const SceneLoadRequest& request) override
    {
        m_Requests.push_back(request);
        SceneLoader::s_State.targetScene = request.sceneName;
        SceneLoader::s_State.showTransition = request.showTransition;
        if (!request.currentSceneOverride.empty())
            SceneLoader::s_State.currentScene = request.currentSceneOverride;
    }

    const std::vector<SceneLoadRequest>& Requests() const { return m_Requests; }
    size_t Count() const { return m_Requests.size(); }
    // The last request; only when there is one.
    const SceneLoadRequest& Last() const { return m_Requests.back(); }
    void Clear() { m_Requests.clear(); }

    static void SetFlags(bool isLoading, bool sceneReady, bool transitionDone)
    {
        SceneLoader::s_State.isLoading = isLoading;
        SceneLoader::s_State.sceneReady = sceneReady;
        SceneLoader::s_State.transitionDone = transitionDone;
    }
    // The flags of a load under way (covering).
    static void BeginLoad() { SetFlags(true, false, false); }
    // The end of a load: idle flags, the target becomes the current scene.
    static void FinishLoad()
    {
        SetFlags(false, true, true);
        SceneLoader::s_State.currentScene = SceneLoader::s_State.targetScene;
        SceneLoader::s_State.targetScene.clear();
    }

private:
    std::vector<SceneLoadRequest> m_Requests;
};
} // namespace Game::FrontEnd
