// What the title and the social pop-ups read of, and ask of, the screens above the front
// end, answered from the district map's scene controller while one is awake: its camera
// rig and touch camera (whose zoom speed is the value the title keeps, and whose close
// view the title's "angle" is the distance of), its mode, music, view-obstruction fader and
// head-up display group, the scene to return to; from the title menu's component on the
// title's main panel (the awake menu): its outro, its videos' parts and the part a new
// player does not see; the cameras the intro videos switch off (the game camera's, the
// head-up display's camera and menu item, the map camera's), the map scene's subtitle
// panel their lines play on, and the screen's rotation;
// from the player's data: the opening-completed unlock and the reset; the map's path
// finder, whose walk the title ends where the avatar stands; the save system's component
// (the persistent player object), busy while its cloud upload runs; the match session,
// whose chat-ready flag is the online flag the start of play connects the friends chat by,
// under the player's own id; the map's still-camera flag; the opening skip button's skip
// request, which the start of play clears; the achievement list, which the first sign-in
// hands to Game Center again; and for the social pop-ups the display's pause menu, the
// conversation, the tutorial's running step and the loadout hub. Installed when the game's entry library loads. What
// none reaches yet (the tower screen and the map's menu host) keeps the default answers.

#include <string>

#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystemComponent.h"
#include "Game/FrontEnd/PauseMenu/PauseMenu.h"
#include "Game/FrontEnd/Social/SocialScreens.h"
#include "Game/FrontEnd/Title/TitleHost.h"
#include "Game/FrontEnd/Title/TitleMenu.h"
#include "Game/Map/Camera/MapCameraFollow.h"
#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapSceneParts.h"
#include "Game/Map/SubtitlePanel.h"
#include "Game/Missions/Achievements/AchievementConfig.h"
#include "Game/Missions/OpeningSkipButton.h"
#include "Game/Online/FriendsChat.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Story/Dialogue/Screen/DialogueManager.h"
#include "Game/Story/Sequences/OpeningSequence.h"
#include "Game/Story/Tutorial/TutorialManager.h"
#include "ScriptApi/CoreModule/Screen.h"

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

template <typename T>
void SetEnabled(const Ref<T>& behaviour, bool enabled)
{
    if (behaviour != nullptr)
        behaviour->set_enabled(enabled);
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
    bool StillCamera() const override
    {
        Ref<Map::GameContext> map = MapContext();
        return map != nullptr && map->StillCamera;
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
    // The title takes the map over where the avatar stands: a walk under way ends there,
    // with the avatar's idle animation and its place kept.
    void MoveAlongPath() override
    {
        if (Ref<Map::GameContext> map = MapContext(); map != nullptr && map->PathFinder != nullptr)
            map->PathFinder->StopWalk(true, true);
    }
    void SwitchToAlternateView() override
    {
        if (Ref<Map::TouchCameraController> camera = TouchCamera(); camera != nullptr)
            camera->ShowOverview(true);
    }
    float KeptCameraValue() const override
    {
        Ref<Map::TouchCameraController> camera = TouchCamera();
        return camera != nullptr ? camera->ZoomSpeed : 0.0f;
    }
    void SetKeptCameraValue(float value) override
    {
        if (Ref<Map::TouchCameraController> camera = TouchCamera(); camera != nullptr)
            camera->ZoomSpeed = value;
    }
    void SwitchToMainView(float angle) override
    {
        Ref<Map::TouchCameraController> camera = TouchCamera();
        if (camera == nullptr)
            return;
        if (angle < 0.0f)
            camera->ShowCloseView(true);
        else
            camera->SwitchToCloseView(true, angle);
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
    void SetSceneCamerasEnabled(bool enabled) override
    {
        if (Ref<Core::GameCamera> game = Core::GameCamera::Instance(); game != nullptr)
            SetEnabled(game->Camera(), enabled);
        if (Ref<Map::GameHud> hud = Map::GameHud::Instance(); hud != nullptr)
        {
            SetEnabled(hud->hudCamera, enabled);
            SetEnabled(hud->menuComponent, enabled);
        }
        if (Ref<Map::TouchCameraController> camera = TouchCamera(); camera != nullptr)
            SetEnabled(camera->ViewCamera(), enabled);
    }
    // The title's slot names the map scene's subtitle panel; any other behaviour in it
    // plays nothing.
    void PlaySubtitles(const Ref<NuvroEngine::NovaBehaviour>& panel, const Ref<Map::SubtitlePanel::LineList>& lines) override
    {
        if (auto* subtitles = dynamic_cast<Map::SubtitlePanel*>(panel.Get()); subtitles != nullptr)
            subtitles->Play(lines);
    }
    void AllowAllOrientations(bool all) override
    {
        NuvroEngine::Screen::set_autorotateToPortrait(all);
        NuvroEngine::Screen::set_autorotateToPortraitUpsideDown(all);
        NuvroEngine::Screen::set_autorotateToLandscapeLeft(true);
        NuvroEngine::Screen::set_autorotateToLandscapeRight(true);
    }
    void RequestOrientation(int32_t orientation) override { NuvroEngine::Screen::set_orientation(static_cast<NuvroEngine::ScreenOrientation>(orientation)); }
    bool OpeningCompleted() const override { return Figures::PlayerData::Instance()->IsUnlocked(Story::OpeningSequence::kOpeningDoneKey); }
    void ResetSavedGame() override { Figures::PlayerData::Instance()->ResetToDefaults(); }
    bool PlayerBusy() const override
    {
        Ref<Figures::SaveSystemComponent> saves = Figures::SaveSystemComponent::Current();
        return saves != nullptr && saves->get_CloudBusy();
    }
    bool SessionOnline() const override
    {
        const Online::MatchSession* session = Online::MatchSession::Current();
        return session != nullptr && session->ChatReady;
    }
    std::string SessionFriendCode() const override
    {
        const Online::MatchSession* session = Online::MatchSession::Current();
        return session != nullptr ? System::String::Utf8Of(session->OwnId) : std::string();
    }
    void ConnectFriendsChat(const std::string& friendCode) override
    {
        if (Online::FriendsChat* chat = Online::FriendsChat::Instance(); chat != nullptr)
            chat->StartClient(friendCode);
    }
    void ClearOpeningRequest() override { Missions::OpeningSkipButton::set_skipRequested(false); }
    // The achievement list the missions read (the registry's) reports its completed
    // achievements to Game Center again; nothing without a list or a signed-in player.
    void ResubmitAchievements() override
    {
        if (Ref<Missions::AchievementConfig> achievements = Missions::AchievementConfig::Current(); achievements != nullptr)
            achievements->ReportAllCompleted();
    }
};

AppTitleHost s_AppTitleHost;

class AppSocialScreens final : public FrontEnd::ISocialScreens
{
public:
    bool HasMapScene() const override { return MapContext() != nullptr; }
    bool HasHud() const override { return Map::GameHud::Instance() != nullptr; }
    // The pause menu on the display's pause panel.
    Ref<FrontEnd::PauseMenu> HudPauseMenu() const override
    {
        Ref<Map::GameHud> hud = Map::GameHud::Instance();
        return hud != nullptr && hud->pausePanel != nullptr ? hud->pausePanel->GetComponent<FrontEnd::PauseMenu>() : nullptr;
    }
    // A conversation is up while the dialogue screen's object is active.
    bool DialogueActive() const override
    {
        Ref<Story::DialogueManager> dialogue = Story::DialogueManager::Instance();
        return dialogue != nullptr && dialogue->gameObject()->activeInHierarchy();
    }
    bool TutorialRunsStep() const override
    {
        Ref<Story::TutorialManager> tutorial = Story::TutorialManager::Instance();
        return tutorial != nullptr && tutorial->get_CurrentStep() != nullptr;
    }
    bool LoadoutHubOpen() const override { return Collection::LoadoutHubScreen::get_Instance() != nullptr; }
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
