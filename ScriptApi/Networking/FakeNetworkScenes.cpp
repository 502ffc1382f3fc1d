#include "ScriptApi/Networking/FakeNetworkScenes.h"

namespace NuvroEngine::Networking
{
FakeNetworkScenes::~FakeNetworkScenes()
{
    if (&NetworkScenes::Active() == this)
        NetworkScenes::SetActive(nullptr);
}

std::shared_ptr<NetworkSceneLoad> FakeNetworkScenes::LoadSceneAsync(const std::string& sceneName)
{
    auto load = std::make_shared<Load>();
    load->m_SceneName = sceneName;
    m_Loads.push_back(load);
    return load;
}

void FakeNetworkScenes::FinishLastLoad()
{
    if (m_Loads.empty())
        return;
    m_Loads.back()->m_Done = true;
    m_LoadedScene = m_Loads.back()->m_SceneName;
}
} // namespace NuvroEngine::Networking
