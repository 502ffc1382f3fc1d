// The scene controller's start: as the run's first scene it connects the friends chat when
// the player's session asks for it; it waits for the scene loader and the avatar, puts an
// avatar that only reaches the start node through closed nodes on that node, turns the
// avatar as the last scene asked, takes the zone it stands in (with the camera's input
// kept off, the HUD's counter at 0), starts the zone's music,
// hides the tap marker, reports a pending step of the map's mission progress, follows the
// day clock with the zone music, plays the map's introduction on the first start only,
// checks the mission and the figure collections and then tracks the zones and reports itself ready. Enabled, it takes the touch camera's taps and the story's requests.

#include "Game/Map/GameContext.h"

#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapOverlayRoot.h"
#include "Game/Map/MapStoryLink.h"
#include "Game/Missions/MissionServices.h"
#include "Game/Online/FriendsChat.h"
#include "Game/Online/OnlineSession.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
bool StartTitleTransitionRuns()
{
    const Game::FrontEnd::ITitleTransitionManager* manager = Game::FrontEnd::ITitleTransitionManager::Instance();
    return manager != nullptr && manager->IsTransitioning();
}

void LogInformation(const char* text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
}
} // namespace

void GameContext::OnEnable()
{
    if (TouchCamera != nullptr)
        TouchCamera->add_MapTapped(TouchCameraController::TapHandler(Ref<GameContext>(this), &GameContext::HandleTap));
    if (MapStoryLink* story = MapStoryLink::Installed(); story != nullptr)
        story->ListenToRequests(Ref<GameContext>(this), true);
    ListenToMapRequests(true);
}

void GameContext::OnDisable()
{
    if (TouchCamera != nullptr)
        TouchCamera->remove_MapTapped(TouchCameraController::TapHandler(Ref<GameContext>(this), &GameContext::HandleTap));
    m_CurrentMode = 0;
    if (MapStoryLink* story = MapStoryLink::Installed(); story != nullptr)
        story->ListenToRequests(Ref<GameContext>(this), false);
    ListenToMapRequests(false);
}

ScriptRuntime::IEnumerator GameContext::Start()
{
    // Only a map that is the run's first scene starts the chat.
    if (NuvroEngine::Time::frameCount() == 1)
        if (Game::Online::MatchSession* session = Game::Online::MatchSession::Current(); session != nullptr && session->ConnectChatAtLaunch)
            if (Game::Online::FriendsChat* chat = Game::Online::FriendsChat::Instance(); chat != nullptr)
                chat->StartClient(System::String::Utf8Of(session->OwnId));
    while (!Game::FrontEnd::SceneLoader::SceneReady())
        co_yield nullptr;
    while (!PathFinder->HasAvatarAnimation())
        co_yield nullptr;

    if (System::String::Utf8Of(NuvroEngine::SceneManagement::SceneManager::GetActiveScene().name()) == kMapSceneName)
    {
        if (PathFinder->CanReach(StartNode, false))
            LogInformation(kStartReachableLog);
        else if (PathFinder->CanReach(StartNode, true))
        {
            LogInformation(kStartBehindClosedNodesLog);
            PathFinder->transform()->set_position(StartNode->transform()->position());
            PathFinder->SetAvatarNode(StartNode);
            SetStartedAtStartNode(StartNodeFlag);
        }
        else
            LogInformation(kStartReachableLog);
    }

    PathFinder->SetAvatarFlipped(StartedAtStartNode());
    SetStartedAtStartNode(false);
    NuvroEngine::Input::set_multiTouchEnabled(true);
    if (Ref<MapOverlayRoot> overlay = MapOverlayRoot::Instance(); overlay != nullptr)
        overlay->gameObject()->SetActive(true);
    UpdateZone();
    if (ArrivedFromListedScene)
    {
        PathFinder->SpeakVoiceLine(CurrentZone);
        ArrivedFromListedScene = false;
    }
    if (KeepCameraInput)
    {
        if (Ref<GameHud> hud = GameHud::Instance(); NuvroEngine::Object::op_Implicit(hud.Get()))
            if (Ref<Game::Collection::CounterWidget> counter = hud->get_CounterWidget(); NuvroEngine::Object::op_Implicit(counter.Get()))
                counter->SetValue(0);
        TouchCamera->set_InputEnabled(false);
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();

    if (Ref<GameEvents> hub = GameEvents::Current(); NuvroEngine::Object::op_Implicit(hub.Get()))
    {
        hub->add_ScreenEvent(GameEvents::Handler(Ref<GameContext>(this), &GameContext::OnDayChanged));
        hub->add_StateEvent(GameEvents::Handler(Ref<GameContext>(this), &GameContext::OnDayChanged));
    }
    if (!StartTitleTransitionRuns())
        PlayZoneMusic(false);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();

    if (TapMarkerObject != nullptr)
    {
        TapMarker = TapMarkerObject->GetComponent<Game::FrontEnd::MenuPanel>();
        if (TapMarker != nullptr)
            TapMarker->gameObject()->SetActive(false);
    }
    if (MapProgressPending())
    {
        SetMapProgressPending(false);
        Game::Missions::MissionServices::Current().ReportProgress(kMapProgressKey, 1);
    }
    while (StartTitleTransitionRuns())
        co_yield nullptr;

    if (Game::Figures::SaveSystem::GetInt(kIntroSeenKey) == 0)
    {
        LogInformation(kIntroLog);
        StartCoroutine(PlayStoryConversationByNameRoutine(System::String::New(kIntroConversationName)));
        Game::Figures::SaveSystem::SetInt(kIntroSeenKey, 1);
        Game::Figures::SaveSystem::Save();
    }
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    player->CheckMissionCollection();
    player->CheckFigureCollection();
    ZoneTracking = true;
    IsReady = true;
}
} // namespace Game::Map
