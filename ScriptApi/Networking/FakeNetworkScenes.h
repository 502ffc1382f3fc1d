#pragma once
// Test support: the scenes the network manager sees, as the test sets them: the name of
// the loaded scene, and asynchronous loads that finish when the test says so.

#include <memory>
#include <string>
#include <vector>

#include "ScriptApi/Networking/NetworkManager.h"

namespace NuvroEngine::Networking
{
class FakeNetworkScenes final : public NetworkScenes
{
public:
    class Load final : public NetworkSceneLoad
    {
    public:
        bool isDone() override { return m_Done; }
        void AllowSceneActivation() override { m_Activated = true; }

        std::string m_SceneName;
        bool m_Done = false;
        bool m_Activated = false;
    };

    // Takes itself out when it is still in place.
    ~FakeNetworkScenes() override;

    std::string FirstLoadedSceneName() override { return m_LoadedScene; }
    std::shared_ptr<NetworkSceneLoad> LoadSceneAsync(const std::string& sceneName) override;
    // The last load finishes and its scene becomes the loaded one.
    void FinishLastLoad();

    std::string m_LoadedScene = "Boot";
    std::vector<std::shared_ptr<Load>> m_Loads;
};
} // namespace NuvroEngine::Networking
