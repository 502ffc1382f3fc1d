/*
 * Plays two map camera sequences as coroutines, started by texts from the mission tracker. Both
 * components subscribe at the end of their first frame and unsubscribe when destroyed. A matching
 * text first writes its save key and then borrows the camera through MapCinemaFrame, whose Enter
 * and PushFollowSpeed return values that must be handed back to Leave and PopFollowSpeed. While
 * they run, the sequences raise further texts through the same tracker. The tour also reads its
 * key back at start-up, to show its end state instead of playing again.
 */
#include "Game/Missions/MapHub/UnlockCameraSequences.h"

#include <string>

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/Views/MenuPanel.h"
#include "Game/Map/GameContext.h"
#include "Game/Missions/MapHub/MapCinemaFrame.h"
#include "Game/Missions/Tracking/MissionTracker.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Missions
{
using Game::Figures::PlayerData;
using Game::Figures::SaveSystem;
using ScriptRuntime::Ref;

namespace
{
std::string SequenceText(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text);
}

// Sends a text out through the tracker; with no tracker the text is dropped and the sequence goes
// on.
void Raise(const std::string& text)
{
    if (const Ref<MissionTracker> tracker = MissionTracker::Instance(); tracker != nullptr)
        tracker->RaiseUnlock(System::String::New(text));
}

Ref<NuvroEngine::WaitForSeconds> Wait(float seconds)
{
    return ScriptRuntime::New<NuvroEngine::WaitForSeconds>(seconds);
}

// Does nothing for a missing object or one without a collider, so callers need no checks.
void EnableCollider(const Ref<NuvroEngine::GameObject>& object, bool enabled)
{
    if (object != nullptr)
        if (const Ref<NuvroEngine::Collider> collider = object->GetComponent<NuvroEngine::Collider>(); collider != nullptr)
            collider->set_enabled(enabled);
}

// Null when there is no focus, no menu panel on it or no owner, so the caller has to test the
// result.
Ref<NuvroEngine::GameObject> PanelOwner(const Ref<NuvroEngine::GameObject>& focus)
{
    const Ref<Game::FrontEnd::MenuPanel> panel = focus != nullptr ? focus->GetComponent<Game::FrontEnd::MenuPanel>() : nullptr;
    return panel != nullptr ? panel->get_Owner() : nullptr;
}
} // namespace

ScriptRuntime::IEnumerator UnlockCameraPan::StartUp()
{
    // Texts raised before the end of this first frame are not heard. If no tracker exists by then,
    // the component stays unsubscribed.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    if (const Ref<MissionTracker> tracker = MissionTracker::Instance(); tracker != nullptr)
        tracker->add_unlockRaised(MissionTracker::UnlockHandler(this, &UnlockCameraPan::OnText));
}

void UnlockCameraPan::Unsubscribe()
{
    // Quitting is asked about first, so that the tracker is not fetched during shutdown. The
    // handler is built anew: removal matches it by object and method, not by identity.
    if (!MissionTracker::IsQuitting())
        if (const Ref<MissionTracker> tracker = MissionTracker::Instance(); tracker != nullptr)
            tracker->remove_unlockRaised(MissionTracker::UnlockHandler(this, &UnlockCameraPan::OnText));
}

// The position of the matching text is also the index into targets, so both must keep the same
// order: "PanPark" is text 2 and flies to targets[2].
void UnlockCameraPan::OnText(Ref<System::String> text)
{
    const std::string received = SequenceText(text);
    for (int32_t k = 0; k < static_cast<int32_t>(std::size(kTexts)); ++k)
        if (received == kTexts[k])
            StartCoroutine(Pan(k, text));
}

ScriptRuntime::IEnumerator UnlockCameraPan::Pan(int32_t index, Ref<System::String> text)
{
    // Written before the first wait, so a pan that is cut short still counts as shown, with the
    // day it began.
    SaveSystem::SetInt(SequenceText(text), PlayerData::Instance()->get_DayIndex());
    MapCinemaFrame::SetControlsEnabled(false);
    // Ends a walk already in progress; switching the controls off only concerns new input.
    if (const Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance(); context != nullptr && context->PathFinder != nullptr)
        context->PathFinder->StopWalk(true, false);
    const int32_t save = MapCinemaFrame::Enter();
    // A missing array, a short one or an empty slot is logged with the index, and the pan
    // continues without its flight. The sound, the text and Leave must still come, or the map
    // would stay in the cinema frame.
    if (targets.Get() != nullptr && index < targets->Length() && (*targets)[index] != nullptr)
        MapCinemaFrame::FollowTarget((*targets)[index]->transform());
    else
        NuvroEngine::Debug::LogError(System::String::New(kMissingTargetLog + std::to_string(index)));
    // The sound starts 0.9 s into the flight, the text follows at 1.0 s and the frame is left at
    // 3.0 s.
    co_yield Wait(kFlySeconds);
    Game::Core::PlayOneShotEffect(kSound);
    co_yield Wait(kSoundSeconds);
    // "PanHarbour" goes out as "PanHarbourShown". OnText compares whole texts, so the suffixed one
    // cannot start another pan.
    Raise(SequenceText(text) + kSuffix);
    co_yield Wait(kHoldSeconds);
    MapCinemaFrame::Leave(save);
}

ScriptRuntime::IEnumerator MapTour::StartUp()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    if (const Ref<MissionTracker> tracker = MissionTracker::Instance(); tracker != nullptr)
        tracker->add_unlockRaised(MissionTracker::UnlockHandler(this, &MapTour::OnText));
    // A player who has the mission but no tour key is given the key here, before it is read below.
    if (PlayerData::Instance()->FindOwned(kSeenWithMission).Get() != nullptr)
        SaveSystem::SetInt(kTourText, 1);
    // With the key at 1 the map takes on the tour's end state at once; otherwise the revealed
    // object is hidden until the tour shows it.
    if (SaveSystem::GetIntOrDefault(kTourText, 0) == 1)
        Restore();
    else if (revealed != nullptr)
        revealed->SetActive(false);
}

void MapTour::Unsubscribe()
{
    if (!MissionTracker::IsQuitting())
        if (const Ref<MissionTracker> tracker = MissionTracker::Instance(); tracker != nullptr)
            tracker->remove_unlockRaised(MissionTracker::UnlockHandler(this, &MapTour::OnText));
}

void MapTour::OnText(Ref<System::String> text)
{
    // The text itself serves as the coroutine's name. This works because Tour is registered under
    // kTourText below.
    if (SequenceText(text) == kTourText)
        StartCoroutine(text);
}

// Brings about what the tour leaves behind, without camera, sound or texts. Missing references and
// empty stops are skipped.
void MapTour::Restore()
{
    if (revealed != nullptr)
        revealed->SetActive(true);
    if (focus != nullptr)
        focus->SetActive(true);
    // A normalised time of 1 puts each stop's animation at its end, so nothing is seen moving.
    if (stops.Get() != nullptr)
        for (int32_t i = 0; i < stops->Length(); ++i)
            if ((*stops)[i] != nullptr)
                if (const Ref<NuvroEngine::Animator> animator = (*stops)[i]->GetComponentInChildren<NuvroEngine::Animator>(); animator != nullptr)
                    animator->Play(System::String::New(kStopState), 0, 1.0f);
    StartCoroutine(System::String::New(kSettleRoutine));
}

// Sets the focus to the end of its state first and enables its animator two frames later.
ScriptRuntime::IEnumerator MapTour::SettleFocus()
{
    if (focusAnimator != nullptr)
        focusAnimator->Play(System::String::New(kFocusState), 0, 1.0f);
    co_yield nullptr;
    co_yield nullptr;
    if (focusAnimator != nullptr)
        focusAnimator->set_enabled(true);
}

ScriptRuntime::IEnumerator MapTour::Tour()
{
    // Saved at the very start: a tour that is interrupted is not repeated, and the next map start
    // goes through Restore.
    SaveSystem::SetInt(kTourText, 1);
    const int32_t frame = MapCinemaFrame::Enter();
    co_yield Wait(1.0f);
    Raise(kFirstText);
    Game::Core::PlayOneShotEffect(kSound);
    co_yield Wait(1.0f);
    const int32_t tourSpeed = MapCinemaFrame::PushFollowSpeed(1.0f);
    co_yield nullptr;
    // Each stop takes one second, five in all. A missing stop leaves the camera where it is, but
    // its text and its second still come, so the timing holds.
    for (int32_t stop = 0; stop < kStops; ++stop)
    {
        if (stops.Get() != nullptr && stop < stops->Length() && (*stops)[stop] != nullptr)
            MapCinemaFrame::FollowTarget((*stops)[stop]->transform());
        Raise(kStopTexts[stop]);
        co_yield Wait(1.0f);
    }
    if (focus != nullptr)
    {
        MapCinemaFrame::FollowTarget(focus->transform());
        focus->SetActive(true);
    }
    if (focusAnimator != nullptr)
        focusAnimator->Play(System::String::New(kFocusEntryState));
    co_yield nullptr;
    co_yield nullptr;
    // Keeps the focus from being tapped until the last step of the tour turns the collider on
    // again.
    EnableCollider(focus, false);
    // Kept in a local so that the very object hidden here is the one shown again later.
    const Ref<NuvroEngine::GameObject> owner = PanelOwner(focus);
    if (owner != nullptr)
        owner->SetActive(false);
    co_yield Wait(4.8f);
    // Moves the offset from its current value to kRigOffset within 1 s, alongside the 3.2 s wait
    // below, which leaves about 2.2 s at the full offset. Both callbacks use static methods and
    // capture nothing, so the tween does not depend on this component staying alive.
    Tweening::TweenHost::Manager().To<Tween::Vector3>(
        [] {
            const NuvroEngine::Vector3 offset = GetCameraOffset();
            return Tween::Vector3{offset.x, offset.y, offset.z};
        },
        [](Tween::Vector3 offset) { SetCameraOffset({offset.x, offset.y, offset.z}); }, {kRigOffset.x, kRigOffset.y, kRigOffset.z}, 1.0f);
    co_yield Wait(3.2f);
    if (owner != nullptr)
    {
        owner->SetActive(true);
        co_yield Wait(1.0f);
    }
    Raise(kClosingText);
    // The offset returns to zero in one step, after its tween has ended. The follow speed is then
    // given back before the frame, the reverse of the order in which they were taken.
    SetCameraOffset({0.0f, 0.0f, 0.0f});
    MapCinemaFrame::PopFollowSpeed(tourSpeed);
    MapCinemaFrame::Leave(frame);
    if (revealed != nullptr)
        revealed->SetActive(true);
    co_yield Wait(3.0f);
    EnableCollider(focus, true);
}

// Without a context or touch camera the offset reads as zero, and SetCameraOffset ignores the
// write, so the tween runs on harmlessly.
NuvroEngine::Vector3 MapTour::GetCameraOffset()
{
    const Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    return context != nullptr && context->TouchCamera != nullptr ? context->TouchCamera->TargetOffset : NuvroEngine::Vector3{};
}

void MapTour::SetCameraOffset(NuvroEngine::Vector3 offset)
{
    if (const Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance(); context != nullptr && context->TouchCamera != nullptr)
        context->TouchCamera->TargetOffset = offset;
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::UnlockCameraPan, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "UnlockCameraPan")
{
    using Game::Missions::UnlockCameraPan;
    c.Field("targets", &UnlockCameraPan::targets);
    c.Method("Start", &UnlockCameraPan::Start);
    c.Method("OnDestroy", &UnlockCameraPan::OnDestroy);
    c.Method("StartUp", &UnlockCameraPan::StartUp);
    c.Method("Unsubscribe", &UnlockCameraPan::Unsubscribe);
    c.Method("OnText", &UnlockCameraPan::OnText);
    c.Method("Pan", &UnlockCameraPan::Pan);
}

NUVRO_SCRIPT_CLASS(Game::Missions::MapTour, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "MapTour")
{
    using Game::Missions::MapTour;
    c.Field("stops", &MapTour::stops);
    c.Field("focus", &MapTour::focus);
    c.Field("revealed", &MapTour::revealed);
    c.Field("focusAnimator", &MapTour::focusAnimator);
    c.Method("Start", &MapTour::Start);
    c.Method("OnDestroy", &MapTour::OnDestroy);
    c.Method("StartUp", &MapTour::StartUp);
    c.Method("Unsubscribe", &MapTour::Unsubscribe);
    c.Method("OnText", &MapTour::OnText);
    c.Method("Restore", &MapTour::Restore);
    // Restore starts this routine by name, so the registered name must equal kSettleRoutine.
    c.Method("SettleFocus", &MapTour::SettleFocus);
    // Registered under the constant because OnText starts the coroutine with the received text; a
    // different name here would leave the tour unfound.
    c.Method(MapTour::kTourText, &MapTour::Tour);
    c.Method("GetCameraOffset", &MapTour::GetCameraOffset);
    c.Method("SetCameraOffset", &MapTour::SetCameraOffset);
}
