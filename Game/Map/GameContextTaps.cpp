// The scene controller's gates on taps and input, and the sequence that turns a tap in
// the overview into the tap marker's place: the tapped ground point when it lies in a
// zone, else the nearest lasting node's position. Only the latest tap is handled; an
// accepted tap closes the taps for a moment, a block of taps or input is lifted a few
// frames after its release, and a new HUD hint replaces a waiting one. The path finder's
// input switch holds the overview's taps too: whoever turns it off freezes the whole map.

#include "Game/Map/GameContext.h"

#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapStoryLink.h"
#include "Game/Missions/RewardScreen.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Map
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
bool TitleTransitionIsRunning()
{
    const Game::FrontEnd::ITitleTransitionManager* manager = Game::FrontEnd::ITitleTransitionManager::Instance();
    return manager != nullptr && manager->IsTransitioning();
}

// The game's pause blocks the map; without a pause manager nothing blocks.
bool AppManagerIsBlocking()
{
    Ref<Game::Core::PersistentAppManager> manager = Game::Core::PersistentAppManager::Existing();
    return NuvroEngine::Object::op_Implicit(manager.Get()) && manager->get_IsBlocking();
}

bool RewardScreenIsBusy()
{
    const Game::Missions::RewardScreen* screen = Game::Missions::RewardScreen::Instance();
    return screen != nullptr && screen->IsBusy();
}
} // namespace

bool GameContext::CanInteract()
{
    MapStoryLink* story = MapStoryLink::Installed();
    if (story != nullptr && story->GuideAllowsMapTaps())
        return false;
    if (TitleTransitionIsRunning() || RewardScreenIsBusy())
        return false;
    return PathFinder->AcceptsInput();
}

bool GameContext::CanOpenMenu()
{
    if (TitleTransitionIsRunning() || RewardScreenIsBusy() || AppManagerIsBlocking())
        return false;
    MapStoryLink* story = MapStoryLink::Installed();
    return story == nullptr || (!story->DialogueShown() && !story->GuideAllowsMapTaps());
}

void GameContext::NoteMenuOpened(Ref<HudPanel> panel)
{
    if (!NuvroEngine::Object::op_Implicit(panel.Get()) || !panel->Initialised)
        MenuOpened = true;
}

void GameContext::HandleTap(NuvroEngine::Vector2 screen)
{
    if (Leaving)
        return;
    if (TapRoutine != nullptr)
        StopCoroutine(TapRoutine);
    TapRoutine = StartCoroutine(HandleTapRoutine(screen.x, screen.y));
}

ScriptRuntime::IEnumerator GameContext::HandleTapRoutine(float x, float y)
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    Ref<GameEvents> hub = GameEvents::Current();
    if (TitleTransitionIsRunning() || AppManagerIsBlocking() || TapMarkerObject == nullptr || TapsBlocked || InputBlocked || MenuOpened ||
        (hub != nullptr && hub->get_IsBusy()) || !TouchCamera->get_IsOverview() || !TapsEnabled || m_CurrentMode != 0 ||
        (PathFinder != nullptr && !PathFinder->AcceptsInput()))
        co_return;
    Ref<NuvroEngine::Camera> camera = TouchCamera->ViewCamera();
    const float depth = camera->nearClipPlane() - TouchCamera->transform()->position().y - TouchCamera->CameraTransform->localPosition().z;
    const Vector3 world = camera->ScreenToWorldPoint(Vector3{x, y, depth});
    Vector3 destination{world.x, 0.0f, world.z};
    if (!IsInAnyZone(destination))
    {
        Ref<MapNodeBase> node = FindNearestNode(false, destination);
        if (node == nullptr)
            co_return;
        destination = node->transform()->position();
    }
    ShowMarkerAt(destination);
}

void GameContext::BlockTaps(bool block)
{
    if (block)
    {
        TapsBlocked = true;
        return;
    }
    MapStoryLink* story = MapStoryLink::Installed();
    if (story != nullptr && story->GuideHoldsTaps())
        return;
    StopCoroutine(System::String::New(kClearTapBlockRoutine));
    StartCoroutine(System::String::New(kClearTapBlockRoutine));
}

ScriptRuntime::IEnumerator GameContext::ClearTapBlockRoutine()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    TapsBlocked = false;
}

void GameContext::ReleaseInput()
{
    StopCoroutine(System::String::New(kClearInputBlockRoutine));
    StartCoroutine(System::String::New(kClearInputBlockRoutine));
}

ScriptRuntime::IEnumerator GameContext::ClearInputBlockRoutine()
{
    for (int frame = 0; frame < 3; ++frame)
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    InputBlocked = false;
}

void GameContext::ShowHudHint(float delay, float duration)
{
    if (HintRoutine != nullptr)
        StopCoroutine(HintRoutine);
    HintRoutine = StartCoroutine(ShowHudHintRoutine(delay, duration));
}

ScriptRuntime::IEnumerator GameContext::ShowHudHintRoutine(float delay, float duration)
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(delay);
    Ref<GameHud> hud = GameHud::Instance();
    if (hud == nullptr || hud->hintObject == nullptr)
        co_return;
    hud->hintObject->SetActive(true);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(duration);
    if (hud != nullptr && hud->hintObject != nullptr)
        hud->hintObject->SetActive(false);
}
} // namespace Game::Map
