/*
 * Runs a pickup on the map that a player taps to advance a mission. A coroutine hides it,
 * subscribes to the player's mission events and then lets Refresh decide, from the save and the
 * active missions, whether it can be tapped. A tap passes through OnTapped to Collect, which
 * reports the progress, starts the flight to the HUD and saves a value under the pickup's key.
 * That saved value is what Refresh checks first, so a collected pickup stays hidden in later
 * sessions. The flight then continues through tween callbacks that grow, shrink and finally switch
 * off the visual.
 */
#include "Game/Missions/MapHub/QuestPickup.h"

#include <string>

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Missions/Tracking/MissionTracker.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Missions
{
using Game::Figures::PlayerData;
using Game::Figures::SaveSystem;
using Game::Map::GameContext;
using ScriptRuntime::Ref;

namespace
{
// The save holds a value of 0 or more under a collected pickup's key.
bool Collected(const Ref<System::String>& key)
{
    // The default of -1 separates a key that was never saved from a saved 0, which counts as
    // collected.
    return SaveSystem::GetIntOrDefault(System::String::Utf8Of(key), -1) >= 0;
}
} // namespace

// An afterMissionId of -1 turns off the extra rule in Refresh, and secondMissionId has no effect
// until useSecondMission is set.
void QuestPickup::ctor()
{
    pickupKey = System::String::Empty();
    progressValue = System::String::Empty();
    missionId = -1;
    secondMissionId = 0;
    afterMissionId = -1;
    spareList = ScriptRuntime::New<System::Collections::Generic::List<Ref<ScriptRuntime::Object>>>();
}

// Either component may be absent; the code that uses them checks for null.
void QuestPickup::Awake()
{
    button = GetComponent<Sprite2DToolkit::UIItemComponent>();
    collider = GetComponent<NuvroEngine::Collider>();
}

void QuestPickup::OnEnable()
{
    // A handler id of 0 means not subscribed, so enabling twice still leaves one handler and one
    // Collect for each tap.
    if (button != nullptr && m_ClickHandler == 0)
        m_ClickHandler = button->Item().OnClick.Add([this] { OnTapped(); });
}

void QuestPickup::OnDisable()
{
    if (button != nullptr && m_ClickHandler != 0)
        button->Item().OnClick.Remove(m_ClickHandler);
    m_ClickHandler = 0;
}

// The mission events stay subscribed while the component is disabled. They are released here so
// the player data does not keep calling a destroyed pickup.
void QuestPickup::OnDestroy()
{
    Listen(false);
}

void QuestPickup::Listen(bool listen)
{
    // Makes repeated calls harmless: a second Listen(true) would otherwise add every handler
    // twice.
    if (listen == m_Listening)
        return;
    m_Listening = listen;
    Ref<PlayerData> player = PlayerData::Instance();
    if (player == nullptr)
        return;
    if (listen)
    {
        player->add_MissionStarted(PlayerData::MissionStartedHandler(this, &QuestPickup::OnMissionStarted));
        player->add_MissionReady(PlayerData::MissionReadyHandler(this, &QuestPickup::OnMissionReady));
        player->add_MissionCompleted(PlayerData::MissionCompletedHandler(this, &QuestPickup::OnMissionClaimed));
    }
    else
    {
        // Removal builds new handlers from the same object and method, so these three must mirror
        // the three added above pair by pair.
        player->remove_MissionStarted(PlayerData::MissionStartedHandler(this, &QuestPickup::OnMissionStarted));
        player->remove_MissionReady(PlayerData::MissionReadyHandler(this, &QuestPickup::OnMissionReady));
        player->remove_MissionCompleted(PlayerData::MissionCompletedHandler(this, &QuestPickup::OnMissionClaimed));
    }
}

// Outside play mode it waits one frame and ends, leaving the visual and the events untouched.
ScriptRuntime::IEnumerator QuestPickup::Setup()
{
    if (!NuvroEngine::Application::isPlaying())
    {
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
        co_return;
    }
    // The visual is the first child. Without children it stays null and the pickup works without a
    // flight.
    if (transform()->childCount() > 0)
        visual = transform()->GetChild(0)->gameObject();
    // Hidden as if collected, so even an alwaysVisible pickup does not show before Refresh has
    // decided.
    SetHidden(true);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // Listening starts a frame before the first Refresh, so a mission change between the two is
    // not missed.
    Listen(true);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    Refresh();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
}

// The save wins over everything else. Otherwise the pickup is offered while one of its missions is
// active and not yet met: with missionId 4, an unmet entry 4 shows it and a met one does not.
void QuestPickup::Refresh()
{
    if (Collected(pickupKey))
    {
        SetHidden(true);
        return;
    }
    bool needed = false;
    const Ref<PlayerData> player = PlayerData::Instance();
    if (const auto& entries = player->get_ActiveMissions(); entries.Get() != nullptr)
        for (int32_t i = 0; i < entries->Count(); ++i)
        {
            const Ref<MissionEntry>& entry = (*entries)[i];
            if (entry.Get() != nullptr && (entry->Id == missionId || (useSecondMission && entry->Id == secondMissionId)) && !entry->IsMet)
                needed = true;
        }
    // With an afterMissionId of 0 or more, owning that mission is enough even if none of the
    // pickup's own missions is active. With -1 only the active missions count.
    const bool offered = afterMissionId >= 0 ? needed || player->FindOwned(afterMissionId).Get() != nullptr : needed;
    if (offered)
        SetShown();
    else
        SetHidden(false);
}

void QuestPickup::SetShown()
{
    if (collider != nullptr)
        collider->set_enabled(true);
    if (visual != nullptr)
        visual->SetActive(true);
    if (highlight != nullptr)
        highlight->SetActive(true);
}

// A pickup that is not collected but alwaysVisible stays in sight as a dormant object: its visual
// is on, but the collider is off. For a collected one alwaysVisible is ignored.
void QuestPickup::SetHidden(bool collected)
{
    if (collider != nullptr)
        collider->set_enabled(false);
    const bool dormant = !collected && alwaysVisible;
    if (visual != nullptr)
        visual->SetActive(dormant);
    if (dormant && highlight != nullptr)
        highlight->SetActive(false);
}

void QuestPickup::OnTapped()
{
    // The lock is checked only for taps. Collect has its own check for a moving camera, which
    // applies to every caller.
    const Ref<GameContext> context = GameContext::Instance();
    if (context != nullptr && context->TouchCamera != nullptr && context->TouchCamera->get_IsLocked())
        return;
    Collect();
}

// The moving camera is checked before anything is changed, so a refused call leaves no trace.
// Without a context there is no camera to ask and collecting goes ahead.
void QuestPickup::Collect()
{
    const Ref<GameContext> context = GameContext::Instance();
    if (context != nullptr && context->TouchCamera != nullptr && context->TouchCamera->CameraMoving)
        return;
    if (context != nullptr && context->PathFinder != nullptr)
        context->PathFinder->StopWalk(true, true);
    if (button != nullptr)
        button->set_enabled(false);
    if (const Ref<MissionTracker> tracker = MissionTracker::Instance(); tracker != nullptr)
        tracker->ReportProgress(progressValue, 1);

    if (visual != nullptr)
    {
        const Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance();
        const Ref<NuvroEngine::Transform> flying = visual->transform();
        NuvroEngine::Vector3 start = flying->position();
        const Ref<NuvroEngine::Camera> sceneCamera = context != nullptr ? context->MapCamera() : nullptr;
        // Goes from the scene camera's world to the screen and from there into the HUD camera's
        // world, so the visual keeps its place on screen when it moves to the HUD layer.
        if (sceneCamera != nullptr && hud != nullptr && hud->hudCamera != nullptr)
            start = hud->hudCamera->ScreenToWorldPoint(sceneCamera->WorldToScreenPoint(start));
        // Detached first, so the position and scale set next are world values and no longer depend
        // on the pickup's own transform.
        flying->SetParent(nullptr, true);
        flying->set_position(start);
        flying->set_localScale({kFlyScale, kFlyScale, kFlyScale});
        // An unknown layer name gives -1, and the visual then keeps its layer.
        if (const int32_t layer = NuvroEngine::LayerMask::NameToLayer(System::String::New(kHudLayer)); layer >= 0)
            visual->set_layer(layer);
        if (hud != nullptr && hud->collectTarget != nullptr)
        {
            auto move = Tweening::Move(flying, hud->collectTarget->position(), kFlySeconds);
            move->SetEase(Tween::Ease::kOutSine);
            move->OnComplete([this] { Grow(); });
        }
        else
            Grow();
    }
    if (animator != nullptr)
    {
        animator->Play(System::String::New(kCollectState));
        Game::Core::PlayOneShotEffect(kCollectSound);
    }
    Game::Core::PlayOneShotEffect(kPickupSound);
    const Ref<Game::Map::GameEvents> hub = Game::Map::GameEvents::Current();
    // The day is saved, or 0 without an event hub; both a day of 0 and the fallback read as
    // collected later.
    SaveSystem::SetInt(System::String::Utf8Of(pickupKey), hub != nullptr ? hub->get_Day() : 0);
}

void QuestPickup::Grow()
{
    // Checked again because this usually runs from a tween's callback, some time after Collect
    // tested the visual.
    if (visual == nullptr)
        return;
    Tweening::Scale(visual->transform(), {kGrownScale, kGrownScale, kGrownScale}, kScaleSeconds)->OnComplete([this] { Shrink(); });
}

void QuestPickup::Shrink()
{
    if (visual == nullptr)
        return;
    auto shrink = Tweening::Scale(visual->transform(), {0.0f, 0.0f, 0.0f}, kScaleSeconds);
    // The delay equals one scaling time, so the visual rests at its grown size that long before it
    // shrinks.
    shrink->SetDelay(kScaleSeconds);
    shrink->OnComplete([this] { HideVisual(); });
}

void QuestPickup::HideVisual()
{
    if (visual != nullptr)
        visual->SetActive(false);
}
} // namespace Game::Missions

// Fields marked as not serialized are filled at run time by ctor, Awake and Setup; the others are
// the pickup's settings. The click handler id and the listening flag are not registered at all.
NUVRO_SCRIPT_CLASS(Game::Missions::QuestPickup, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "QuestPickup")
{
    using Game::Missions::QuestPickup;
    c.Field("button", &QuestPickup::button, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("collider", &QuestPickup::collider, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("pickupKey", &QuestPickup::pickupKey);
    c.Field("missionId", &QuestPickup::missionId);
    c.Field("secondMissionId", &QuestPickup::secondMissionId);
    c.Field("afterMissionId", &QuestPickup::afterMissionId);
    c.Field("alwaysVisible", &QuestPickup::alwaysVisible);
    c.Field("useSecondMission", &QuestPickup::useSecondMission);
    c.Field("progressValue", &QuestPickup::progressValue);
    c.Field("visual", &QuestPickup::visual, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("highlight", &QuestPickup::highlight);
    c.Field("animator", &QuestPickup::animator);
    c.Field("spareList", &QuestPickup::spareList, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("ctor", &QuestPickup::ctor);
    c.Method("Awake", &QuestPickup::Awake);
    c.Method("OnEnable", &QuestPickup::OnEnable);
    c.Method("OnDisable", &QuestPickup::OnDisable);
    c.Method("Start", &QuestPickup::Start);
    c.Method("OnDestroy", &QuestPickup::OnDestroy);
    c.Method("Setup", &QuestPickup::Setup);
    c.Method("Refresh", &QuestPickup::Refresh);
    c.Method("SetShown", &QuestPickup::SetShown);
    c.Method("SetHidden", &QuestPickup::SetHidden);
    c.Method("OnTapped", &QuestPickup::OnTapped);
    c.Method("Collect", &QuestPickup::Collect);
    c.Method("Grow", &QuestPickup::Grow);
    c.Method("Shrink", &QuestPickup::Shrink);
    c.Method("HideVisual", &QuestPickup::HideVisual);
    c.Method("OnMissionStarted", &QuestPickup::OnMissionStarted);
    c.Method("OnMissionReady", &QuestPickup::OnMissionReady);
    c.Method("OnMissionClaimed", &QuestPickup::OnMissionClaimed);
}
