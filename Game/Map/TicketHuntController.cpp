/*
 * Drives the timed part of a ticket hunt and registers the controller with the script runtime.
 * OnCameraSettled turns preparation into play: it sets the avatar's speed, the time and the flags,
 * then tells the subscribers. From there Update takes each frame's time from TimeLeft and derives
 * the last-seconds display, the ticking numbers and the end of the hunt from its value, while
 * AddTicketTime raises that same value between frames. The static queries reach the controller
 * through s_TicketHunt, which Awake sets and OnDestroy clears. Settings, sound player and scene
 * context may be absent, so they are looked up when needed and tested before use.
 */
#include "Game/Map/TicketHuntController.h"

#include <string>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/HuntCountdownDisplay.h"
#include "Game/Map/MapTuning.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
ScriptRuntime::RunObject<TicketHuntController> s_TicketHunt;

// Asks the engine's own object test instead of comparing with null, so that an object the engine
// has destroyed counts as gone even while a reference to it remains.
bool HuntPartExists(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// Null when no tuning is installed; callers then leave the walking speed alone, start with no
// time, or add none for a ticket.
Ref<TicketHuntSettings> HuntSettings()
{
    MapTuning* tuning = MapTuning::Installed();
    return tuning != nullptr ? tuning->HuntSettings() : nullptr;
}

void PlaySound(const char* name)
{
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
    {
        Game::Core::SoundPlayRequest request;
        request.name = name;
        sounds->Play(request);
    }
}
} // namespace

Ref<TicketHuntController> TicketHuntController::Current()
{
    return Ref<TicketHuntController>(s_TicketHunt.Get());
}

bool TicketHuntController::IsHuntRunning()
{
    TicketHuntController* hunt = s_TicketHunt.Get();
    return hunt != nullptr && hunt->get_IsRunning();
}

void TicketHuntController::ResetStatics()
{
    s_TicketHunt.Clear();
}

void TicketHuntController::ctor()
{
    AmbientSounds = ScriptRuntime::NewArray<Ref<System::String>>(kAmbientCount);
    for (int32_t i = 0; i < kAmbientCount; ++i)
        (*AmbientSounds)[i] = System::String::New(kAmbientNames[i]);
}

void TicketHuntController::Awake()
{
    s_TicketHunt.Set(Ref<TicketHuntController>(this));
}

void TicketHuntController::OnDestroy()
{
    // Another controller may have registered itself since, for example when a new scene's Awake
    // runs before the old scene's OnDestroy. Clearing without this test would drop the new one.
    if (s_TicketHunt.Get() == this)
        s_TicketHunt.Clear();
}

bool TicketHuntController::get_JustStarted() const
{
    // StartTime says nothing while no hunt runs, so IsRunning is asked first. With a start at 100
    // s the answer is true up to, but not including, 105 s.
    return IsRunning && NuvroEngine::Time::time() - StartTime < kJustStartedSeconds;
}

void TicketHuntController::OnCameraSettled()
{
    Ref<GameContext> context = GameContext::Instance();
    // The handler takes itself off first, so it works once per hunt. If it stayed subscribed, the
    // next time the camera settled during play would set the time back to the full duration and
    // raise HuntStarted again.
    if (context != nullptr && HuntPartExists(context->TouchCamera.Get()))
        context->TouchCamera->remove_CameraSettled(TouchCameraController::Handler(this, &TicketHuntController::OnCameraSettled));
    if (HuntPartExists(CountdownDisplay.Get()))
        CountdownDisplay->ShowStart();
    PlaySound(kStartSound);
    IsPreparing = false;
    Ref<TicketHuntSettings> settings = HuntSettings();
    if (context != nullptr && HuntPartExists(context->PathFinder.Get()))
    {
        // Must be read before SetMoveSpeed below, or the hunt's speed would be kept as the
        // avatar's own.
        SavedMoveSpeed = context->PathFinder->MoveSpeedNow();
        if (settings != nullptr)
            context->PathFinder->SetMoveSpeed(settings->get_NormalSpeed());
    }
    if (Ref<GameEvents> hub = GameEvents::Current(); HuntPartExists(hub.Get()))
        hub->LockPages();
    if (context != nullptr && HuntPartExists(context->PathFinder.Get()))
        context->PathFinder->SetAcceptsInput(true);
    IsRunning = true;
    // Without settings the time is 0, and the next Update ends the hunt.
    TimeLeft = settings != nullptr ? settings->get_Duration() : 0.0f;
    NuvroEngine::Debug::Log(System::String::New(kStartedLog));
    StartTime = NuvroEngine::Time::time();
    // Raised last, so that a handler asking for IsRunning, TimeLeft or get_JustStarted already
    // sees the started hunt.
    m_HuntStarted.Invoke();
}

void TicketHuntController::AddTicketTime()
{
    Ref<TicketHuntSettings> settings = HuntSettings();
    if (settings == nullptr)
        return;
    // The display is not touched here; Update reacts to the new value. At 12 s left, a ticket
    // worth 3 s gives 15, and the next Update takes the last-seconds object away.
    TimeLeft += settings->get_SecondsPerTicket();
    if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
        hub->AddChallengeTime(settings->get_SecondsPerTicket());
}

void TicketHuntController::ShowLastSeconds()
{
    LastSecondsShown = true;
    SecondAccumulator = 0.0f;
    // An object that is still active is used again together with its text and animator. Otherwise
    // one is spawned at the main camera's position, or at the origin when there is no camera.
    if (!HuntPartExists(LastSecondsObject.Get()) || !LastSecondsObject->activeSelf())
    {
        NuvroEngine::Vector3 at{};
        if (Ref<NuvroEngine::Camera> camera = NuvroEngine::Camera::main(); HuntPartExists(camera.Get()))
            at = camera->transform()->position();
        LastSecondsObject = Game::Core::ObjectPool::Spawn(System::String::New(kLastSecondsPath), at);
        if (LastSecondsObject != nullptr)
        {
            if (Ref<NuvroEngine::Transform> child = LastSecondsObject->transform()->Find(System::String::New(kLastSecondsTextName)); HuntPartExists(child.Get()))
                LastSecondsText = child->GetComponent<RichText::RichTextBase>();
            LastSecondsAnimator = LastSecondsObject->GetComponentInChildren<NuvroEngine::Animator>();
            PlaySound(kLastSecondsSound);
        }
    }
    if (!LastSecondsAnimationStarted && HuntPartExists(LastSecondsAnimator.Get()))
    {
        LastSecondsAnimationStarted = true;
        LastSecondsAnimator->Play(System::String::New(kLastSecondsOpenState));
    }
}

void TicketHuntController::PlayAmbientSound()
{
    // The integer range leaves out its upper end, so picks run from 0 to 6 and AmbientSounds must
    // hold at least kAmbientCount names. Pick 0 of the default names gives "Hunt/Ambient/birds".
    const int32_t pick = NuvroEngine::Random::Range(0, kAmbientCount);
    const std::string name = std::string(kAmbientPrefix) + System::String::Utf8Of((*AmbientSounds)[pick]);
    Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance();
    if (player == nullptr)
        return;
    // The game's sound player hands back the source for the scene controller to queue.
    if (auto* sounds = dynamic_cast<Game::Core::SoundPlayer*>(player))
    {
        Ref<NuvroEngine::AudioSource> source = sounds->Play(name, Game::Core::SoundPlayer::kVoiceGroup, std::string(), false, false, true, 1.0f, 0.0f);
        if (Ref<GameContext> context = GameContext::Instance(); context != nullptr)
            context->TrackVoice(source);
        return;
    }
    player->Play(Game::Core::SoundPlayRequest{name, Game::Core::SoundGroup::VoiceGroup, std::string(), false, false, true, 1.0f, 0.0f});
}

void TicketHuntController::Update()
{
    if (!IsRunning)
        return;
    const float frame = NuvroEngine::Time::deltaTime();
    TimeLeft -= frame;
    // LastSecondsShown lets each crossing of the 13 s mark act once, not in every frame on that
    // side of it. Exactly 13 s belongs to the last seconds.
    if (TimeLeft <= kLastSecondsFrom && !LastSecondsShown)
        ShowLastSeconds();
    else if (TimeLeft > kLastSecondsFrom && LastSecondsShown)
    {
        // A ticket lifted the time above the last seconds.
        LastSecondsShown = false;
        if (LastSecondsObject != nullptr)
            Game::Core::ObjectPool::Release(LastSecondsObject);
        LastSecondsObject = nullptr;
    }
    if (TimeLeft < kSecondsCountedBelow)
        SecondAccumulator += frame;
    // Below 12 s the accumulator gathers frame time, so it first reaches 1 just under 11 s, say at
    // 10.98, and the cast cuts that to "10". With short frames each further second brings the next
    // lower number, and the lower limit of 1 keeps a "0" from being shown.
    if (TimeLeft >= 1.0f && TimeLeft < kSecondsShownBelow && SecondAccumulator >= 1.0f && HuntPartExists(LastSecondsText.Get()))
    {
        PlaySound(kSecondSound);
        if (HuntPartExists(LastSecondsAnimator.Get()))
            LastSecondsAnimator->Play(System::String::New(kSecondState));
        LastSecondsText->set_text(System::String::New(std::to_string(static_cast<int32_t>(TimeLeft))));
        SecondAccumulator = 0.0f;
    }
    AmbientTimer -= frame;
    if (AmbientTimer <= 0.0f)
    {
        PlayAmbientSound();
        // Set to the full interval and not added to, so one very long frame plays a single sound
        // instead of several in a row.
        AmbientTimer = kAmbientInterval;
    }
    if (TimeLeft <= 0.0f)
        EndHunt();
}

// Gives the objects back to the pool from the last to the first; three entries are released as 2,
// 1, 0. The list is taken by reference so that the caller's own field becomes null, which makes a
// second call do nothing, as a null list counts as empty.
void TicketHuntController::ReleaseAll(Ref<ObjectList>& objects)
{
    for (int32_t i = objects != nullptr ? objects->Count() : 0; i-- > 0;)
        Game::Core::ObjectPool::Release((*objects)[i]);
    objects = nullptr;
}

} // namespace Game::Map

namespace
{
// The three events are not among the fields registered below, so the references their handlers
// hold are reported to the runtime's visitor here. An event added to the class needs a line here
// too, or the runtime would not learn of its handlers' references.
void TraverseTicketHuntController(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* hunt = static_cast<Game::Map::TicketHuntController*>(object);
    hunt->m_HuntStarted.VisitReferences(visitor);
    hunt->m_IntroStarted.VisitReferences(visitor);
    hunt->m_HuntEnded.VisitReferences(visitor);
}
} // namespace

// The strings are the names by which the script runtime knows the members, so renaming a C++
// member leaves them as they are. The fields that hold references are listed here, while the
// events go through the traverse function.
NUVRO_SCRIPT_CLASS(Game::Map::TicketHuntController, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "TicketHuntController")
{
    using Game::Map::TicketHuntController;
    c.Traverse(&TraverseTicketHuntController);
    c.Method("ctor", &TicketHuntController::ctor);
    c.Field("IntroObject", &TicketHuntController::IntroObject);
    c.Field("ResultObject", &TicketHuntController::ResultObject);
    c.Field("HuntMusic", &TicketHuntController::HuntMusic);
    c.Field("TimeLeft", &TicketHuntController::TimeLeft);
    c.Field("SavedMoveSpeed", &TicketHuntController::SavedMoveSpeed);
    c.Field("Tickets", &TicketHuntController::Tickets);
    c.Field("Pickups", &TicketHuntController::Pickups);
    c.Field("CountdownObject", &TicketHuntController::CountdownObject);
    c.Field("CountdownDisplay", &TicketHuntController::CountdownDisplay);
    c.Field("SavedLerpSpeed", &TicketHuntController::SavedLerpSpeed);
    c.Field("LastSecondsObject", &TicketHuntController::LastSecondsObject);
    c.Field("LastSecondsText", &TicketHuntController::LastSecondsText);
    c.Field("LastSecondsAnimator", &TicketHuntController::LastSecondsAnimator);
    c.Field("LastSecondsShown", &TicketHuntController::LastSecondsShown);
    c.Field("LastSecondsAnimationStarted", &TicketHuntController::LastSecondsAnimationStarted);
    c.Field("EntryCost", &TicketHuntController::EntryCost);
    c.Field("AmbientSounds", &TicketHuntController::AmbientSounds);
    c.Field("EntryPaid", &TicketHuntController::EntryPaid);
    c.Field("SecondAccumulator", &TicketHuntController::SecondAccumulator);
    c.Field("AmbientTimer", &TicketHuntController::AmbientTimer);
    c.Field("IsPreparing", &TicketHuntController::IsPreparing);
    c.Field("IsRunning", &TicketHuntController::IsRunning);
    c.Field("ResultShown", &TicketHuntController::ResultShown);
    c.Field("StartTime", &TicketHuntController::StartTime);
    c.Method("Awake", &TicketHuntController::Awake);
    c.Method("OnDisable", &TicketHuntController::OnDisable);
    c.Method("OnDestroy", &TicketHuntController::OnDestroy);
    c.Method("BeginHunt", &TicketHuntController::BeginHunt);
    c.Method("IntroRoutine", &TicketHuntController::IntroRoutine);
    c.Method("TicketRevealRoutine", &TicketHuntController::TicketRevealRoutine);
    c.Method("RigSlideRoutine", &TicketHuntController::RigSlideRoutine);
    c.Method("OutroRoutine", &TicketHuntController::OutroRoutine);
    c.Method("ZoneMusicLaterRoutine", &TicketHuntController::ZoneMusicLaterRoutine);
    c.Method("OnViewSwitch", &TicketHuntController::OnViewSwitch);
    c.Method("PayEntry", &TicketHuntController::PayEntry);
    c.Method("RefundEntry", &TicketHuntController::RefundEntry);
    c.Method("ShowHint", &TicketHuntController::ShowHint);
    c.Method("ResetTickets", &TicketHuntController::ResetTickets);
    c.Method("Update", &TicketHuntController::Update);
    c.Method("OnCameraSettled", &TicketHuntController::OnCameraSettled);
    c.Method("AddTicketTime", &TicketHuntController::AddTicketTime);
    c.Method("EndHunt", &TicketHuntController::EndHunt);
    c.Method("get_IsRunning", &TicketHuntController::get_IsRunning);
    c.Method("get_IsPreparing", &TicketHuntController::get_IsPreparing);
    c.Method("get_ResultShown", &TicketHuntController::get_ResultShown);
    c.Method("get_JustStarted", &TicketHuntController::get_JustStarted);
    c.Method("add_HuntStarted", &TicketHuntController::add_HuntStarted);
    c.Method("remove_HuntStarted", &TicketHuntController::remove_HuntStarted);
    c.Method("add_HuntEnded", &TicketHuntController::add_HuntEnded);
    c.Method("remove_HuntEnded", &TicketHuntController::remove_HuntEnded);
    c.Method("add_IntroStarted", &TicketHuntController::add_IntroStarted);
    c.Method("remove_IntroStarted", &TicketHuntController::remove_IntroStarted);
}
