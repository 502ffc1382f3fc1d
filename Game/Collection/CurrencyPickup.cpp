/*
 * Takes a pickup to one of two endings. In a battle Start launches it, waits and calls Collect,
 * which flies it to the coin counter; the flight's completion credits the counter and starts the
 * shrink, whose completion returns the object to the pool. On the map OnActivated credits
 * PlayerData directly and deactivates the object. OnEnable must run before Start, which reads the
 * launch state and offset drawn there. Tween callbacks hold references of their own and check that
 * an object still exists before writing to it.
 */
#include "Game/Collection/CurrencyPickup.h"

#include "Game/Battle/BattleManager.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Collection/PickupSpawner.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Collection
{
void CurrencyPickup::Awake()
{
    // A tap target that is already set wins; only an empty one is filled from the same object.
    if (TapTarget == nullptr)
        TapTarget = GetComponent<Sprite2DToolkit::UIItemComponent>();
}

void CurrencyPickup::OnEnable()
{
    // Comes before the stationary check, because a stationary pickup must also become collectable
    // again when it is enabled again.
    ResetUsed();
    if (Stationary)
        return;
    // The integer range leaves out its upper bound, so the index is 0, 1 or 2.
    LaunchState = System::String::New(kLaunchStates[NuvroEngine::Random::Range(0, 3)]);
    const float r = NuvroEngine::Random::Range(-0.3f, 1.0f);
    // The height runs from -45 to 150 while x is fixed: r = 0.4 gives (-220, 60, 0).
    LaunchOffset = NuvroEngine::Vector3{kLaunchX, kLaunchHeight * r, 0.0f};
}

namespace
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

bool PickupPartExists(NuvroEngine::Object* object)
{
    // A reference can outlive its engine object, so comparing with null is not enough; this
    // conversion also reports a destroyed object as missing.
    return NuvroEngine::Object::op_Implicit(object);
}

Tween::Vector3 PickupToTween(Vector3 value)
{
    return Tween::Vector3{value.x, value.y, value.z};
}

Vector3 PickupFromTween(Tween::Vector3 value)
{
    return Vector3{value.x, value.y, value.z};
}
} // namespace

ScriptRuntime::IEnumerator CurrencyPickup::Start()
{
    if (Stationary)
        co_return;
    Ref<NuvroEngine::Transform> moved = transform();
    // The lift is applied at once and is part of the glide's start and end, so z does not animate.
    // From (10, 20, 30) with offset (-220, 60, 0) the pickup jumps to (10, 20, 80) and glides
    // towards (-210, 80, 80).
    const Vector3 lifted = moved->localPosition() + Vector3{0.0f, 0.0f, kLiftZ};
    moved->set_localPosition(lifted);
    if (PickupPartExists(PickupAnimator.Get()) && LaunchState != nullptr)
        PickupAnimator->Play(LaunchState);
    // The travel time squared, so the out-expo glide is still going when the pickup is
    // collected after the travel time.
    auto launch = Tweening::TweenHost::Manager().To<Tween::Vector3>(
        [moved] { return PickupToTween(moved->localPosition()); },
        [moved](Tween::Vector3 at) {
            if (PickupPartExists(moved.Get()))
                moved->set_localPosition(PickupFromTween(at));
        },
        PickupToTween(lifted + LaunchOffset), TravelTime * TravelTime);
    // The target is what lets Collect find and stop this glide. If no tween was made, the wait and
    // the collection still follow.
    if (launch)
        launch->SetEase(Tween::Ease::kOutExpo).SetTarget(moved.Get());
    // With the default 6 seconds the glide lasts 36, so it has covered 1 - 2^(-10 x 6 / 36), about
    // 0.69 of the way, when Collect stops it. The square is the longer time only for travel times
    // above 1.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(TravelTime);
    Collect();
}

void CurrencyPickup::Collect()
{
    if (Used)
        return;
    Used = true;
    Ref<NuvroEngine::Transform> moved = transform();
    // The glide writes the local position of the transform that the flight below moves, so it must
    // stop first. Killing by target after the flight was created would hit the flight too.
    Tweening::TweenHost::KillTarget(moved, false);
    if (PickupPartExists(PickupAnimator.Get()))
        PickupAnimator->Play(System::String::New(kCollectState));
    if (PickupPartExists(TapTarget.Get()))
        TapTarget->set_enabled(false);
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
    {
        Game::Core::SoundPlayRequest request;
        request.name = kCollectSounds[Kind == 1 ? 1 : 0];
        sounds->Play(request);
    }
    Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance();
    Ref<Game::Figures::CurrencyDisplay> display = battle != nullptr ? battle->m_CoinCounter : nullptr;
    // Without a battle or a counter the pickup ends here: marked used, but neither credited nor
    // released.
    if (!PickupPartExists(display.Get()))
        return;
    display->Show(false, true);
    Ref<NuvroEngine::GameObject> pickup = gameObject();
    // The flight uses world positions, since pickup and counter need not share a parent. The end
    // point is read once, so a counter that moves later is not followed.
    auto fly = Tweening::TweenHost::Manager().To<Tween::Vector3>(
        [moved] { return PickupToTween(moved->position()); },
        [moved](Tween::Vector3 at) {
            if (PickupPartExists(moved.Get()))
                moved->set_position(PickupFromTween(at));
        },
        PickupToTween(display->transform()->position()), kFlySeconds);
    if (!fly)
        return;
    fly->SetEase(Tween::Ease::kOutSine).SetDelay(kFlyDelay).SetTarget(moved.Get());
    fly->SetTargetAlive([moved] { return PickupPartExists(moved.Get()); });
    // The credit waits for the arrival, 0.6 s after the collection (0.3 delay and 0.3 flight). A
    // counter destroyed meanwhile gets nothing, but the pickup still shrinks and is released.
    fly->OnComplete([display, moved, pickup] {
        if (PickupPartExists(display.Get()))
            display->AddAmount(kBattleCredit);
        auto shrink = Tweening::TweenHost::Manager().To<Tween::Vector3>(
            [moved] { return PickupToTween(moved->localScale()); },
            [moved](Tween::Vector3 at) {
                if (PickupPartExists(moved.Get()))
                    moved->set_localScale(PickupFromTween(at));
            },
            Tween::Vector3{0.0f, 0.0f, 0.0f}, kShrinkSeconds);
        if (!shrink)
            return;
        shrink->SetTarget(moved.Get());
        shrink->SetTargetAlive([moved] { return PickupPartExists(moved.Get()); });
        // The battle is looked up anew because it may have ended during the flight; the pool gets
        // the pickup back either way.
        shrink->OnComplete([pickup] {
            if (Ref<Game::Battle::BattleManager> manager = Game::Battle::BattleManager::Instance(); manager != nullptr)
                manager->RemoveSpawned(pickup);
            Game::Core::ObjectPool::Release(pickup);
        });
    });
}

void CurrencyPickup::OnActivated()
{
    // Any kind other than 1 counts as 0, which keeps the index inside the two-entry tables.
    const int32_t kind = Kind == 1 ? 1 : 0;
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
    {
        Game::Core::SoundPlayRequest request;
        request.name = kCollectSounds[kind];
        sounds->Play(request);
    }
    if (Ref<Game::Figures::PlayerData> data = Game::Figures::PlayerData::Instance(); data != nullptr)
    {
        if (kind == 1)
            data->AddSecondCurrencyQuietly(kMapCredits[1]);
        else
            data->AddCoinsQuietly(kMapCredits[0]);
    }
    if (PickupPartExists(Spawner.Get()))
        Spawner->MarkCollected(Index);
    // Deactivated rather than released to the pool; enabling it again runs OnEnable, which clears
    // the used state.
    gameObject()->SetActive(false);
}

void CurrencyPickup::Bounce()
{
    Ref<NuvroEngine::Transform> bounced = transform();
    // Copied so that the completion callback holds the tap component itself and does not reach
    // through this pickup.
    Ref<NuvroEngine::Behaviour> tap = TapTarget;
    auto punch = Tweening::TweenHost::Manager().Punch(
        [bounced] { return PickupToTween(bounced->localScale()); },
        [bounced](Tween::Vector3 at) {
            if (PickupPartExists(bounced.Get()))
                bounced->set_localScale(PickupFromTween(at));
        },
        Tween::Vector3{1.0f, 1.0f, 1.0f}, kBounceSeconds, 10, 1.0f);
    if (!punch)
        return;
    punch->SetTarget(bounced.Get());
    punch->SetTargetAlive([bounced] { return PickupPartExists(bounced.Get()); });
    // Undoes the disabling in Collect, but only once the 0.2 s punch is over; if no punch was
    // made, the tap stays as it was.
    punch->OnComplete([tap] {
        if (PickupPartExists(tap.Get()))
            tap->set_enabled(true);
    });
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::CurrencyPickup, Game::Map::MapInteractable, "Game.Collection.dll", "Game.Collection", "CurrencyPickup")
{
    using Game::Collection::CurrencyPickup;
    c.Field("Kind", &CurrencyPickup::Kind);
    c.Field("PickupAnimator", &CurrencyPickup::PickupAnimator);
    c.Field("Unused", &CurrencyPickup::Unused);
    c.Field("TapTarget", &CurrencyPickup::TapTarget);
    c.Field("TravelTime", &CurrencyPickup::TravelTime);
    c.Field("Stationary", &CurrencyPickup::Stationary);
    c.Field("Spawner", &CurrencyPickup::Spawner);
    c.Field("Index", &CurrencyPickup::Index);
    c.Field("LaunchState", &CurrencyPickup::LaunchState);
    c.Field("LaunchOffset", &CurrencyPickup::LaunchOffset);
    c.Method("ctor", &CurrencyPickup::ctor);
    c.Method("Awake", &CurrencyPickup::Awake);
    c.Method("OnEnable", &CurrencyPickup::OnEnable);
    c.Method("Start", &CurrencyPickup::Start);
    c.Method("Collect", &CurrencyPickup::Collect);
    c.Method("Bounce", &CurrencyPickup::Bounce);
    c.Method("OnActivated", &CurrencyPickup::OnActivated);
}

