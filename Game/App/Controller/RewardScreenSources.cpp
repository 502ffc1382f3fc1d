// The reward screen's answers of the scene around it, read from the district map's pieces
// while they live: the game camera and the map's head-up display hidden while rewards show
// (the display's bottom bar moved out), and shown again afterwards with the bar back in,
// the missions panel rebuilt, its counter refreshed and the timed tasks a claim unlocked
// started; the avatar's place, the camera angle and the map clock kept for the return, which
// loads the district map again. The game has no loadout hub, so nothing keeps its return
// flag. Installed when the game's entry library loads.

#include "Game/App/Controller/RewardScreenSources.h"

#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
namespace
{
using ScriptRuntime::Ref;

void ShowObjectOf(NuvroEngine::Component* component, bool shown)
{
    if (NuvroEngine::Object::op_Implicit(component))
        component->gameObject()->SetActive(shown);
}

class AppRewardScreenHost final : public Missions::RewardScreenHost
{
public:
    void HideMap() override
    {
        ShowObjectOf(GameCamera::Instance().Get(), false);
        ShowObjectOf(Map::GameEvents::Current().Get(), false);
        if (Ref<Map::GameHud> hud = Map::GameHud::Instance(); NuvroEngine::Object::op_Implicit(hud.Get()))
            hud->MoveBarOut();
    }
    void RestoreMap() override
    {
        ShowObjectOf(GameCamera::Instance().Get(), true);
        if (Ref<Map::GameHud> hud = Map::GameHud::Instance(); NuvroEngine::Object::op_Implicit(hud.Get()))
            hud->MoveBarIn();
        Ref<Map::GameEvents> hub = Map::GameEvents::Current();
        if (!NuvroEngine::Object::op_Implicit(hub.Get()))
            return;
        hub->gameObject()->SetActive(true);
        hub->RebuildMissionList();
        hub->RefreshMissionCounter();
        hub->StartUnlockedTasks();
    }
    void StoreReturnPoint() override
    {
        Ref<Map::GameContext> context = Map::GameContext::Instance();
        if (!NuvroEngine::Object::op_Implicit(context.Get()) || !NuvroEngine::Object::op_Implicit(context->PathFinder.Get()))
            return;
        Map::GameContext::SetReturnState(context->PathFinder->transform()->position(), context->CameraAngleIndex);
        context->SaveAvatarPlace();
        if (NuvroEngine::Object::op_Implicit(Map::GameEvents::Current().Get()))
            Map::GameEvents::SaveClock(true);
        Figures::PlayerData::Instance()->Save();
    }
    void SetLoadoutReturnFlag() override {}
    void LoadReturnScene() override { FrontEnd::SceneLoader::LoadScene(Map::GameContext::kMapSceneName, true); }
};

AppRewardScreenHost s_AppRewardScreenHost;

struct RewardScreenSourcesInstaller
{
    RewardScreenSourcesInstaller() { Missions::RewardScreenHost::Install(&s_AppRewardScreenHost); }
};
const RewardScreenSourcesInstaller s_RewardScreenSourcesInstaller;
} // namespace

Missions::RewardScreenHost& GameRewardScreenHost()
{
    return s_AppRewardScreenHost;
}
} // namespace Game::Core
