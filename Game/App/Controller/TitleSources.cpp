// What the title and the social pop-ups read of, and ask of, the screens above the front
// end, answered from the district map's scene controller while one is awake: its camera
// rig and touch camera, its mode, music, view-obstruction fader and head-up display group,
// the scene to return to; from the title menu's component on the title's main panel (the
// awake menu): its outro, its videos' parts and the part a new player does not see; and
// from the player's data: the opening-completed unlock and the reset. Installed when the
// game's entry library loads. What none reaches yet (the match session's online state, the tower
// screen, the tutorial) keeps the default answers.

#include <string>

#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/Social/SocialScreens.h"
#include "Game/FrontEnd/Title/TitleHost.h"
#include "Game/FrontEnd/Title/TitleMenu.h"
#include "Game/Map/Camera/MapCameraFollow.h"
#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameHud.h"
#include "Game/Story/Sequences/OpeningSequence.h"

namespace Game::Core
{
namespace
{
using ScriptRuntime::Ref;

Ref<Map::GameContext> MapContext()
{
    return Map::GameContext::Instance();
}

Ref<Map::TouchCameraController> TouchCamera()
{
    Ref<Map::GameContext> map = MapContext();
    return map != nullptr ? map->TouchCamera : nullptr;
}

class AppTitleHost final : public FrontEnd::ITitleHost
{
public:
    void PlayMenuOutro() override
    {
        if (FrontEnd::ITitleMenu* menu = FrontEnd::ITitleMenu::Current(); menu != nullptr)
            menu->PlayOutro();
    }
    float MenuOutroTime() const override
    {
        const FrontEnd::ITitleMenu* menu = FrontEnd::ITitleMenu::Current();
        return menu != nullptr ? menu->OutroTime() : 1.0f;
    }
    void HideMenuPart() override
    {
        if (FrontEnd::ITitleMenu* menu = FrontEnd::ITitleMenu::Current(); menu != nullptr)
            menu->HideFirstRunPart();
    }
    void SetMenuVisualsEnabled(bool enabled) override
    {
        if (FrontEnd::ITitleMenu* menu = FrontEnd::ITitleMenu::Current(); menu != nullptr)
            menu->SetVisualsEnabled(enabled);
    }
    bool HasMap() const override { return MapContext() != nullptr; }
    Ref<NuvroEngine::Transform> CameraRig() const override
    {
        Ref<Map::TouchCameraController> camera = TouchCamera();
        return camera != nullptr ? camera->transform() : nullptr;
    }
    void SetMapMode(int32_t mode) override
    {
        if (Ref<Map::GameContext> map = MapContext(); map != nullptr)
            map->set_Mode(mode);
    }
    void PlayMusic(const Ref<NuvroEngine::AudioClip>& clip) override
    {
        if (Ref<Map::GameContext> map = MapContext(); map != nullptr && clip != nullptr)
            map->PlayMusic(clip, true);
    }
    void PlayAreaMusic() override
    {
        if (Ref<Map::GameContext> map = MapContext(); map != nullptr)
            map->PlayZoneMusic(true);
    }
    void SetReturnScene(const std::string& scene) override { Map::GameContext::set_Current(System::String::New(scene)); }
    void SwitchToAlternateView() override
    {
        if (Ref<Map::TouchCameraController> camera = TouchCamera(); camera != nullptr)
            camera->ShowOverview(true);
    }
    void SwitchToMainView(float angle) override
    {
        (void)angle;
        if (Ref<Map::TouchCameraController> camera = TouchCamera(); camera != nullptr)
            camera->ShowCloseView(true);
    }
    void SetCameraInputLocked(bool locked) override
    {
        if (Ref<Map::TouchCameraController> camera = TouchCamera(); camera != nullptr)
            camera->set_InputEnabled(!locked);
    }
    void AddCameraSettled(const SettledHandler& handler) override
    {
        if (Ref<Map::TouchCameraController> camera = TouchCamera(); camera != nullptr)
            camera->add_CameraSettled(handler);
    }
    void RemoveCameraSettled(const SettledHandler& handler) override
    {
        if (Ref<Map::TouchCameraController> camera = TouchCamera(); camera != nullptr)
            camera->remove_CameraSettled(handler);
    }
    void SetFaderPaused(bool paused) override
    {
        if (Ref<Map::GameContext> map = MapContext(); map != nullptr && map->Fader != nullptr)
            map->Fader->SetSuspended(paused);
    }
    void RestoreFadedObjects() override
    {
        if (Ref<Map::GameContext> map = MapContext(); map != nullptr && map->Fader != nullptr)
            map->Fader->RestoreAll();
    }
    void SetRigBehaviourEnabled(bool enabled) override
    {
        Ref<Map::TouchCameraController> camera = TouchCamera();
        Ref<Map::MapCameraFollow> follow = camera != nullptr ? camera->get_Follow() : nullptr;
        if (follow != nullptr)
            follow->set_enabled(enabled);
    }
    void SetHudVisible(bool visible) override
    {
        if (Ref<Map::GameContext> map = MapContext(); map != nullptr)
            map->SetHudVisible(visible);
    }
    Ref<NuvroEngine::GameObject> HudObject() const override
    {
        Ref<Map::GameContext> map = MapContext();
        return map != nullptr ? map->HudGroup : nullptr;
    }
    Ref<NuvroEngine::Transform> HudAnchorRoot() const override
    {
        Ref<NuvroEngine::GameObject> hud = HudObject();
        return hud != nullptr ? hud->transform() : nullptr;
    }
    bool OpeningCompleted() const override { return Figures::PlayerData::Instance()->IsUnlocked(Story::OpeningSequence::kOpeningDoneKey); }
    void ResetSavedGame() override { Figures::PlayerData::Instance()->ResetToDefaults(); }
};

AppTitleHost s_AppTitleHost;

class AppSocialScreens final : public FrontEnd::ISocialScreens
{
public:
    bool HasMapScene() const override { return MapContext() != nullptr; }
    bool HasHud() const override { return Map::GameHud::Instance() != nullptr; }
};

AppSocialScreens s_AppSocialScreens;

struct TitleSourcesInstaller
{
    TitleSourcesInstaller()
    {
        FrontEnd::ITitleHost::Install(&s_AppTitleHost);
        FrontEnd::ISocialScreens::Install(&s_AppSocialScreens);
    }
};
const TitleSourcesInstaller s_TitleSourcesInstaller;
} // namespace
} // namespace Game::Core
