/*
 * Runs a pickup from its launch to its return to the pool. Enabling it starts a drift with a
 * sound, then a blink near the end of its life. A tap, or for the second side a timer, leads to
 * Collect, which stops all that and plays a chain of tweens ending in FinishCollection; a pickup
 * nobody collects is released by Update instead. The Collected flag separates the two ways out, so
 * only one of them hands the object back.
 */
#include "Game/Battle/BattlePickup.h"

#include <string>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/HudTouch.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

namespace
{
// Without a current setup the answer is false, so the pickup then behaves as in an offline battle.
bool IsOnlinePickupBattle()
{
    Ref<BattleSetup> setup = BattleManager::CurrentSetup();
    return setup != nullptr && setup->m_Mode == 2;
}

void PlayPickupSound(const Ref<System::String>& name)
{
    // A null or empty name means no sound and returns before the player is looked up. With a name,
    // a missing player raises a null reference exception.
    if (name == nullptr || name->Length() == 0)
        return;
    Game::Core::SoundPlayRequest request;
    request.name = name->ToUtf8();
    request.group = Game::Core::SoundGroup::EffectsGroup;
    Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance();
    if (player == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    player->Play(request);
}
} // namespace

void BattlePickup::ctor()
{
    Lifetime = 6.0f;
    SpawnSound = System::String::New("");
    CollectSound = System::String::New("");
    LaunchX = -1.0f;
    LaunchYMin = -0.3f;
    LaunchYMax = 1.0f;
    BlinkActive = false;
    Collected = false;
    FirstSide = true;
}

void BattlePickup::Launch(bool firstSide)
{
    FirstSide = firstSide;
    // The second side's flight mirrors the first. With the defaults, the first side flies to x
    // -250 and y between -45 and 150, the second to x 250 and y between -150 and 45.
    const float side = firstSide ? 1.0f : -1.0f;
    const float vertical = side * NuvroEngine::Random::Range(LaunchYMin, LaunchYMax);
    FlyOffset = Vector3{side * LaunchX * 250.0f, vertical * 150.0f, 0.0f};
    if (Body != nullptr)
        Body->material()->set_color(firstSide ? kFirstSideColour : kSecondSideColour);
    // Only first-side pickups react to taps; the others are collected by the timer set below.
    if (Tap != nullptr)
        Tap->set_enabled(firstSide);
    TakeHudCamera(gameObject());
    // Keeps a second away from both ends of the life: with a Lifetime of 6 the pickup is collected
    // between 1 and 5 seconds.
    if (!firstSide)
        AutoCollectTimer = NuvroEngine::Random::Range(1.0f, Lifetime - 1.0f);
}

// The base class ignores the second argument.
void BattlePickup::Setup(bool firstSide, int32_t)
{
    FirstSide = firstSide;
}

void BattlePickup::OnEnable()
{
    // Comes before FlyOut starts, because that routine reads Lifetime and SpawnSound, which an
    // override may set here.
    LoadSettings();
    if (Tap != nullptr)
        Tap->add_Tapped(Game::Core::TapInput::TappedHandler(this, &BattlePickup::OnTapped));
    m_FlyRoutine = StartCoroutine(FlyOut());
}

void BattlePickup::OnDisable()
{
    // Enabling adds the handler each time, so a pooled pickup would gather one more per use if it
    // were not removed here.
    if (Tap != nullptr)
        Tap->remove_Tapped(Game::Core::TapInput::TappedHandler(this, &BattlePickup::OnTapped));
}

ScriptRuntime::IEnumerator BattlePickup::FlyOut()
{
    LifeLeft = Lifetime;
    Ref<NuvroEngine::Transform> own = transform();
    // Start and offset are read before the first wait, so a Launch after this point no longer
    // changes the drift.
    const Vector3 from = own->localPosition();
    // The drift runs for Lifetime squared: with out-expo easing it has all but stopped
    // long before the pickup's life ends.
    Tweening::LocalMove(own, from + FlyOffset, Lifetime * Lifetime)->SetEase(Tween::Ease::kOutExpo);
    PlayPickupSound(SpawnSound);
    // Leaves the last second of the life for the blink.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(Lifetime - 1.0f);
    m_BlinkRoutine = StartCoroutine(Blink());
}

// Blinks ten times, ever faster. Both waits start at 0.1 and lose 0.015 per pass, so the seventh
// pass waits 0.01 and from the eighth on they are below zero. The positive waits add up to about
// 0.77 seconds, which fits in the second that is left.
ScriptRuntime::IEnumerator BattlePickup::Blink()
{
    BlinkActive = true;
    int32_t count = 10;
    float off = 0.1f;
    float on = 0.1f;
    while (BlinkActive)
    {
        if (Body != nullptr)
            Body->set_enabled(false);
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(off);
        off -= 0.015f;
        if (Body != nullptr)
            Body->set_enabled(true);
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(on);
        on -= 0.015f;
        if (--count == 0)
            BlinkActive = false;
        // Gives up at least one frame per pass, even when the waits have run out.
        co_yield nullptr;
    }
}

void BattlePickup::Update()
{
    const float step = NuvroEngine::Time::deltaTime();
    LifeLeft -= step;
    // In an online battle of that mode the second side's pickup is not collected by the local
    // timer.
    if (!Collected && !FirstSide && !IsOnlinePickupBattle())
    {
        AutoCollectTimer -= step;
        // If an overlay blocks Collect, the timer stays below zero and each later frame tries
        // again until the life runs out.
        if (AutoCollectTimer <= 0.0f)
            Collect();
    }
    if (LifeLeft <= 0.0f && !Collected)
    {
        // Ends the drift first, since it lasts Lifetime squared, 36 seconds by default, and would
        // go on moving the released object.
        Tweening::TweenHost::Manager().Kill(transform().Get());
        GoBackToPool();
    }
}

bool BattlePickup::CanCollect()
{
    Ref<BattleManager> battle = BattleManager::Instance();
    // With no battle manager there is no overlay to wait for, so collecting is allowed.
    return battle == nullptr || !battle->IsOverlayOpen();
}

void BattlePickup::Collect()
{
    if (!CanCollect() || Collected)
        return;
    BlinkActive = false;
    // Set before anything else can run, so a second tap does nothing and Update no longer releases
    // the pickup during its flight.
    Collected = true;
    Ref<NuvroEngine::Transform> own = transform();
    Tweening::TweenHost::Manager().Kill(own.Get());
    // The blink may have been stopped while the body was hidden.
    if (Body != nullptr)
        Body->set_enabled(true);
    if (Hitbox != nullptr)
        Hitbox->set_enabled(false);
    if (m_FlyRoutine != nullptr)
        StopCoroutine(m_FlyRoutine);
    if (m_BlinkRoutine != nullptr)
        StopCoroutine(m_BlinkRoutine);
    m_FlyRoutine = nullptr;
    m_BlinkRoutine = nullptr;
    if (Animator != nullptr)
        Animator->Play(System::String::New(kCollectState));
    if (FirstSide)
    {
        PlayPickupSound(CollectSound);
        // Only the first side reports its pickup, and only if a connection exists.
        if (IsOnlinePickupBattle())
            if (Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance())
                connection->SendPickupCollected(SyncId());
    }
    const Vector3 target = FlyTarget();
    const Vector3 here = own->position();
    Ref<BattlePickup> self(this);
    // Keeps the pickup's own depth and moves in x and y only.
    Tweening::Move(own, Vector3{target.x, target.y, here.z}, kFlySeconds)
        ->SetEase(Tween::Ease::kOutSine)
        .SetDelay(kFlyDelay)
        .OnComplete([self] {
            // The captured Ref keeps the script object, but its engine object may be destroyed
            // while a tween runs, so each step checks again.
            if (!NuvroEngine::Object::op_Implicit(self.Get()))
                return;
            Tweening::PunchScale(self->transform(), Vector3{1.0f, 1.0f, 1.0f}, kPopSeconds, 10, 1.0f)->OnComplete([self] {
                if (!NuvroEngine::Object::op_Implicit(self.Get()))
                    return;
                Tweening::Scale(self->transform(), 0.0f, kShrinkSeconds)->OnComplete([self] {
                    if (NuvroEngine::Object::op_Implicit(self.Get()))
                        self->FinishCollection();
                });
            });
        });
}

void BattlePickup::FinishCollection()
{
    GrantReward();
    NuvroEngine::Debug::Log(System::String::New(std::string(kCollectedLogText) + (FirstSide ? "1, " : "2, ") + KindName()));
    // Listeners are told after the reward is granted and before the release, so they still see a
    // pickup in use.
    Game::Core::TypeKeyedRegistry::Instance()->TryInvoke(ScriptRuntime::New<PickupCollected>(Ref<BattlePickup>(this)));
    GoBackToPool();
}

Vector3 BattlePickup::FlyTarget()
{
    // The base target is the pickup's own place, so without an override it pops where it is.
    return transform()->position();
}

void BattlePickup::Reset()
{
    BlinkActive = false;
    if (Body != nullptr)
        Body->set_enabled(true);
    // The collect chain ends with the scale at zero and the hitbox off; both must be restored
    // before the object is used again.
    transform()->set_localScale(Vector3{1.0f, 1.0f, 1.0f});
    if (Hitbox != nullptr)
        Hitbox->set_enabled(true);
}

void BattlePickup::GoBackToPool()
{
    // Taken off the spawner's list before the pool may hand the object out again. Without a
    // spawner only the release remains.
    if (Ref<DropSpawner> spawner = DropSpawner::Existing())
        spawner->Unregister(gameObject());
    Game::Core::ObjectPool::Release(gameObject());
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::BattlePickup, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "BattlePickup")
{
    using Game::Battle::BattlePickup;
    c.Field("Animator", &BattlePickup::Animator);
    c.Field("Body", &BattlePickup::Body);
    c.Field("Tap", &BattlePickup::Tap);
    c.Field("Hitbox", &BattlePickup::Hitbox);
    c.Field("Lifetime", &BattlePickup::Lifetime);
    c.Field("SpawnSound", &BattlePickup::SpawnSound);
    c.Field("CollectSound", &BattlePickup::CollectSound);
    c.Field("LaunchX", &BattlePickup::LaunchX);
    c.Field("LaunchYMin", &BattlePickup::LaunchYMin);
    c.Field("LaunchYMax", &BattlePickup::LaunchYMax);
    c.Field("LifeLeft", &BattlePickup::LifeLeft);
    c.Field("AutoCollectTimer", &BattlePickup::AutoCollectTimer);
    c.Field("BlinkActive", &BattlePickup::BlinkActive);
    c.Field("Collected", &BattlePickup::Collected);
    c.Field("FirstSide", &BattlePickup::FirstSide);
    c.Field("FlyOffset", &BattlePickup::FlyOffset);
    c.Field("m_FlyRoutine", &BattlePickup::m_FlyRoutine);
    c.Field("m_BlinkRoutine", &BattlePickup::m_BlinkRoutine);
    c.Method("ctor", &BattlePickup::ctor);
    c.Method("OnEnable", &BattlePickup::OnEnable);
    c.Method("OnDisable", &BattlePickup::OnDisable);
    c.Method("Update", &BattlePickup::Update);
    c.Method("Launch", &BattlePickup::Launch);
    // Methods marked Virtual are the steps a kind of pickup can replace; the flow around them
    // stays in this class.
    c.Method("Setup", &BattlePickup::Setup).Virtual();
    c.Method("LoadSettings", &BattlePickup::LoadSettings).Virtual();
    c.Method("Collect", &BattlePickup::Collect).Virtual();
    c.Method("FlyTarget", &BattlePickup::FlyTarget).Virtual();
    c.Method("GrantReward", &BattlePickup::GrantReward).Virtual();
    c.Method("SyncId", &BattlePickup::SyncId).Virtual();
    c.Method("Reset", &BattlePickup::Reset);
    c.Method("get_IsFirstSide", &BattlePickup::IsFirstSide);
    c.Method("CanCollect", &BattlePickup::CanCollect);
    c.Method("OnTapped", &BattlePickup::OnTapped);
}

NUVRO_SCRIPT_CLASS(Game::Battle::PickupCollected, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "PickupCollected")
{
    using Game::Battle::PickupCollected;
    c.Field("Pickup", &PickupCollected::Pickup);
    c.Method("ctor", &PickupCollected::ctor);
}
