/*
 * Plays a one-time reveal on the map when the tracker raises its unlock text, and shows the
 * finished state on later starts. The save key is written as the reveal begins and read at
 * start-up, where an owned record can set it as well. The reveal takes the controls, head-up
 * display and camera in turn, gives the camera and controls back, waits for the hub sequence and
 * only then restores the buttons and widgets.
 */
#include "Game/Missions/MapHub/UnlockRevealSequence.h"

#include <string>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameHud.h"
#include "Game/Missions/MapHub/MapCinemaFrame.h"
#include "Game/Missions/Tracking/MissionTracker.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Missions
{
using Game::Figures::SaveSystem;
using ScriptRuntime::Ref;

ScriptRuntime::IEnumerator UnlockRevealSequence::StartUp()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    if (const Ref<MissionTracker> tracker = MissionTracker::Instance(); tracker != nullptr)
        tracker->add_unlockRaised(MissionTracker::UnlockHandler(this, &UnlockRevealSequence::OnUnlockRaised));
    // Owning the record counts as having seen the reveal, so the key is set before the check below
    // reads it.
    if (Game::Figures::PlayerData::Instance()->FindOwned(kRevealedWithRecord).Get() != nullptr)
        SaveSystem::SetInt(kUnlockKey, 1);
    if (SaveSystem::GetIntOrDefault(kUnlockKey, 0) == 1)
        ShowRevealed();
}

void UnlockRevealSequence::OnDisable()
{
    if (!MissionTracker::IsQuitting())
        if (const Ref<MissionTracker> tracker = MissionTracker::Instance(); tracker != nullptr)
            tracker->remove_unlockRaised(MissionTracker::UnlockHandler(this, &UnlockRevealSequence::OnUnlockRaised));
}

void UnlockRevealSequence::OnUnlockRaised(Ref<System::String> key)
{
    // One constant is the unlock text, the save key and the coroutine's registered name, so all
    // three change together.
    if (System::String::Utf8Of(key) == kUnlockKey)
        StartCoroutine(System::String::New(kUnlockKey));
}

void UnlockRevealSequence::ShowRevealed()
{
    // Starts at normalised time 1, the end of the same state that Reveal plays from 0.
    if (animator != nullptr)
        animator->Play(System::String::New(kRevealState), 0, 1.0f);
}

ScriptRuntime::IEnumerator UnlockRevealSequence::Reveal()
{
    // Saved before the first wait, so an interrupted reveal appears finished at the next start.
    SaveSystem::SetInt(kUnlockKey, 1);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    MapCinemaFrame::SetControlsEnabled(false);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(1.0f);
    // Fetched anew after each wait and not kept, since the display may have gone in the meantime.
    if (const Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance(); hud != nullptr)
    {
        hud->HideButtons(true);
        hud->Show(kPanelSeconds);
        Game::Map::GameHud::HideWidgetsWithout();
    }
    const int32_t save = MapCinemaFrame::PushFollowSpeed(kRevealFollowSpeed);
    MapCinemaFrame::FollowTarget(cameraTarget);
    // Lets the panel finish opening before the animation starts; the same time is allowed for
    // closing it.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kPanelSeconds);
    if (animator != nullptr)
        animator->Play(System::String::New(kRevealState), 0, 0.0f);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(1.8f);
    if (const Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance(); hud != nullptr)
        hud->Hide(kPanelSeconds);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kPanelSeconds);
    // The follow speed is restored before the target is released, and both before the player can
    // steer again.
    MapCinemaFrame::PopFollowSpeed(save);
    MapCinemaFrame::FollowTarget(nullptr);
    MapCinemaFrame::SetControlsEnabled(true);
    // Waits until the hub sequence has ended. It runs on the context, not on this component;
    // without a context the buttons return directly.
    if (const Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance(); context != nullptr)
        co_yield context->StartCoroutine(context->RunSequence(System::String::New(kHubSequence)));
    if (const Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance(); hud != nullptr)
    {
        hud->ShowButtons();
        hud->ShowAvailableWidgets();
    }
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::UnlockRevealSequence, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "UnlockRevealSequence")
{
    using Game::Missions::UnlockRevealSequence;
    c.Field("animator", &UnlockRevealSequence::animator);
    c.Field("cameraTarget", &UnlockRevealSequence::cameraTarget);
    c.Method("Start", &UnlockRevealSequence::Start);
    c.Method("StartUp", &UnlockRevealSequence::StartUp);
    c.Method("OnDisable", &UnlockRevealSequence::OnDisable);
    c.Method("OnUnlockRaised", &UnlockRevealSequence::OnUnlockRaised);
    c.Method("ShowRevealed", &UnlockRevealSequence::ShowRevealed);
    // The name must be kUnlockKey, as OnUnlockRaised starts the coroutine by it.
    c.Method(UnlockRevealSequence::kUnlockKey, &UnlockRevealSequence::Reveal);
}
