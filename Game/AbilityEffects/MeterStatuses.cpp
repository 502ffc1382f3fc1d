/*
 * Changes a side's action meter through its ActionManager, either by moving the cap or by setting
 * the filled fraction between 0 and 1. Effects take the side and their numbers in ctor, act in
 * OnApply and undo or let go in OnDeactivate, which must cope with an early end. The drain goes on
 * from OnTick to CountInterval and OnInterval until its count is reached, the gain finishes inside
 * OnApply, and the shatter hands its timeline to a coroutine on the BattleManager. Visuals come
 * from the ObjectPool and may be null, so the meter changes never depend on them. The
 * registrations at the end give the script runtime the classes and their fields.
 */
#include "Game/AbilityEffects/MeterStatuses.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Game/Battle/BattleManager.h"
#include "Game/Core/Helpers/TimedDestroy.h"
#include "Game/AbilityEffects/PooledAura.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;

namespace
{
// A pooled marker under the side's object at the local position, or none without a pool
// or a prefab.
Ref<NuvroEngine::GameObject> SpawnMarker(const char* path, Game::Battle::ActionManager& battler, NuvroEngine::Vector3 localPosition)
{
    // The pool looks the prefab up by path. The marker is switched on further down, once it has
    // its parent and place, so it is not seen elsewhere first.
    Ref<NuvroEngine::GameObject> marker = Game::Core::ObjectPool::Spawn(System::String::New(path), NuvroEngine::Vector3{}, false);
    if (marker == nullptr)
        return nullptr;
    Ref<NuvroEngine::Transform> transform = marker->transform();
    // The parent comes before the position and scale, because both are local values that count
    // from the parent.
    transform->SetParent(battler.transform());
    transform->set_localPosition(localPosition);
    transform->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
    marker->SetActive(true);
    return marker;
}

// Takes the caller's reference and clears it, so a second call finds null and the same object is
// not released to the pool twice.
void ReleaseMarker(Ref<NuvroEngine::GameObject>& marker)
{
    if (marker != nullptr)
        Game::Core::ObjectPool::Release(marker);
    marker = nullptr;
}
} // namespace

void MeterCapStatus::ctor(Ref<Game::Battle::ActionManager> battler, Ref<ScriptRuntime::Object> owner, float amount, float duration)
{
    StatusEffect::ctor(std::move(owner));
    Battler = std::move(battler);
    Amount = amount;
    Remaining = duration;
}

void MeterCapStatus::OnApply()
{
    // The amount is subtracted from the cap in force rather than written as a fixed cap, so
    // OnDeactivate can add it back and keep changes others made meanwhile. With a cap of 1 and an
    // amount of 0.3 the cap becomes 0.7, then 1 again.
    Battler->set_MeterCap(Battler->MeterCap() - Amount);
    Visual = SpawnMarker(kMarkerPath, *Battler, kMarkerPosition);
}

void MeterCapStatus::OnDeactivate()
{
    // The countdown that OnTick started is stopped first, so an effect ended early leaves no
    // expiry pending.
    StopRoutine(ExpiryRoutine);
    Battler->set_MeterCap(Amount + Battler->MeterCap());
    ReleaseMarker(Visual);
}

// Sets only the parameters. The timer, the count and Inactive get their values in OnApply, so they
// mean nothing before the effect is applied. Ticks come before the owner here, unlike the numbers
// of the other effects.
void MeterDrainStatus::ctor(Ref<Game::Battle::ActionManager> battler, int32_t ticks, Ref<ScriptRuntime::Object> owner, float drain, float interval)
{
    StatusEffect::ctor(std::move(owner));
    Battler = std::move(battler);
    Ticks = ticks;
    Drain = drain;
    Interval = interval;
}

void MeterDrainStatus::OnApply()
{
    IntervalTimer = 0.0f;
    TicksDone = 0;
    // Zero or negative ticks make the drain inactive. It returns before a marker is spawned, and
    // OnTick then lets it through even in a paused battle.
    Inactive = Ticks <= 0;
    if (Inactive)
        return;
    Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance();
    // The side is recognised by comparing object pointers. Without a battle manager it counts as
    // the first side, and its marker goes to the side's origin instead of 0.8 to the right.
    const bool secondSide = battle != nullptr && battle->SecondSideActions().Get() == Battler.Get();
    Visual = SpawnMarker(kMarkerPath, *Battler, secondSide ? NuvroEngine::Vector3{0.8f, 0.0f, 0.0f} : NuvroEngine::Vector3{});
}

void MeterDrainStatus::OnTick()
{
    // A pause holds back the count of a normal drain, so the timer stands still and goes on from
    // the same value afterwards.
    if (IsBattlePaused() && !Inactive)
        return;
    // Inactive, there is no peer to wait for: the one drain runs on this side's own frame.
    CountInterval(IntervalTimer, Interval, IntervalRoutine, Inactive ? TimerScope::ThisSideOnly : TimerScope::Shared);
}

void MeterDrainStatus::OnInterval()
{
    // OnDeactivate clears Battler, so an interval that arrives after the end does nothing.
    if (Battler == nullptr)
        return;
    const float meter = Battler->MeterFraction();
    // Takes the smaller of the share and what is left, so the fraction stops at 0. With 0.1 in the
    // meter and a share of 0.5 it takes 0.1, and a later drain takes 0 but still counts as a tick.
    const float drain = Drain < meter ? Drain : meter;
    Battler->SetMeterFraction(meter - drain);
    // The chunk is thrown after the meter went down, since it is placed at the new end of the
    // fill, and before OnExpire, since ending the effect clears the Battler that ThrowChunk reads.
    ThrowChunk(drain);
    ++TicksDone;
    // An inactive drain has Ticks at 0 or below, so its first pass already meets this test:
    // TicksDone is 1 and the effect ends after one drain.
    if (TicksDone >= Ticks)
        OnExpire();
}

Ref<NuvroEngine::GameObject> MeterDrainStatus::ThrowChunk(float share)
{
    const Ref<Sprite2DToolkit::ProgressBarComponent>& meter = Battler->m_MeterBar;
    if (meter == nullptr)
        return nullptr;
    Ref<NuvroEngine::GameObject> original = meter->gameObject();
    Ref<NuvroEngine::GameObject> chunk = NuvroEngine::Object::Instantiate(original);
    if (chunk == nullptr)
        return nullptr;
    Ref<NuvroEngine::Transform> from = original->transform();
    Ref<NuvroEngine::Transform> to = chunk->transform();
    to->SetParent(from->parent());
    const NuvroEngine::Vector3 at = from->localPosition();
    // Offset by the bar's current value, the copy covers the stretch just lost. A meter at x 10
    // that fell from 75 to 50 puts the chunk at x 60, and a share of 0.25 of a capacity of 100
    // makes it 25 long.
    to->set_localPosition(NuvroEngine::Vector3{at.x + meter->Value(), at.y, at.z});
    to->set_localRotation(from->localRotation());
    to->set_localScale(from->localScale());
    if (Ref<Sprite2DToolkit::ProgressBarComponent> bar = chunk->GetComponent<Sprite2DToolkit::ProgressBarComponent>())
        bar->SetValue(share * Battler->MeterCapacity());
    if (Ref<Sprite2DToolkit::SpriteComponent> sprite = chunk->GetComponent<Sprite2DToolkit::SpriteComponent>())
    {
        sprite->Sprite().SetSortingOrder(1);
        // The blink would last 0.2 + 13 / 30, about 0.63 seconds, while the chunk is destroyed
        // after 0.5. The tween therefore outlives its sprite, and both lambdas check that the
        // sprite still exists before they touch it.
        Tweening::TweenHost::Manager()
            .To<float>([sprite] { return NuvroEngine::Object::op_Implicit(sprite.Get()) ? sprite->Sprite().GetColor().a : 0.0f; },
                       [sprite](float alpha) {
                           if (!NuvroEngine::Object::op_Implicit(sprite.Get()))
                               return;
                           // Only the alpha is replaced. The colour is read again at each step, so
                           // the red, green and blue the sprite has at that moment are kept.
                           Sprite2D::Color colour = sprite->Sprite().GetColor();
                           colour.a = alpha;
                           sprite->Sprite().SetColor(colour);
                       },
                       0.0f, kBlinkStepSeconds)
            ->SetDelay(kBlinkDelay)
            .SetLoops(kBlinkSteps, Tween::LoopType::kYoyo);
    }

    Ref<NuvroEngine::Rigidbody2D> body = chunk->AddComponent<NuvroEngine::Rigidbody2D>();
    body->set_bodyType(NuvroEngine::RigidbodyType2D::Dynamic);
    body->set_mass(kChunkMass);
    body->set_gravityScale(kChunkGravityScale);
    // The upper bound of the integer Range is exclusive, which gives 70 to 109. An angle of 90
    // gives a cosine of about 0 and a sine of 1, so the chunk flies straight up.
    const float radians = static_cast<float>(NuvroEngine::Random::Range(70, 110)) * 3.14159265f / 180.0f;
    // As an impulse the force acts at once and is divided by the mass: 1000 / 5 starts the chunk
    // at a speed of 200, whatever the frame time.
    body->AddForce(NuvroEngine::Vector2{std::cos(radians) * kChunkImpulse, std::sin(radians) * kChunkImpulse}, NuvroEngine::ForceMode2D::Impulse);
    chunk->AddComponent<Game::Core::TimedDestroy>()->Initialize(Game::Core::TimedDestroy::kDestroy, nullptr, false, kChunkLifetime);
    return chunk;
}

void MeterDrainStatus::OnDeactivate()
{
    StopRoutine(IntervalRoutine);
    ReleaseMarker(Visual);
    // Letting go of the side is also what makes OnInterval return early from now on, so it comes
    // after the last use of Battler.
    Battler = nullptr;
}

void MeterGainStatus::ctor(Ref<Game::Battle::ActionManager> battler, Ref<ScriptRuntime::Object> owner, float amount)
{
    StatusEffect::ctor(std::move(owner));
    Battler = std::move(battler);
    Amount = amount;
}

void MeterGainStatus::OnApply()
{
    // A negative amount lowers the meter. The change must come before End, because OnDeactivate
    // sets Battler to null.
    Battler->SetMeterFraction(Battler->MeterFraction() + Amount);
    End();
}
namespace
{
// Tweens the side's frame sprite from its colour now to the colour.
void TintFrame(const Ref<Game::Battle::ActionManager>& battler, Sprite2D::Color to, float seconds)
{
    Ref<Sprite2DToolkit::SpriteComponent> sprite = battler->m_FrameSprite;
    if (!NuvroEngine::Object::op_Implicit(sprite.Get()))
        return;
    const Sprite2D::Color from = sprite->Sprite().GetColor();
    // The tween's getter and setter are separate lambdas that outlive this call, so they share the
    // progress through a shared_ptr. The tween runs this number from 0 to 1 instead of running the
    // colour itself.
    auto progress = std::make_shared<float>(0.0f);
    Tweening::TweenHost::Manager().To<float>([progress] { return *progress; },
                                             [sprite, from, to, progress](float t) {
                                                 *progress = t;
                                                 if (!NuvroEngine::Object::op_Implicit(sprite.Get()))
                                                     return;
                                                 // Each channel is mixed from the colour at the
                                                 // start, not from the last step. Halfway, a red of 1
                                                 // on its way to 0 is 0.5, and at 1 the sprite has
                                                 // the target colour.
                                                 sprite->Sprite().SetColor(Sprite2D::Color{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                                                                                           from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t});
                                             },
                                             1.0f, seconds);
}
} // namespace

void MeterShatterStatus::ctor(Ref<Game::Battle::ActionManager> battler, Ref<ScriptRuntime::Object> owner, float duration, float intensity)
{
    StatusEffect::ctor(std::move(owner));
    Battler = std::move(battler);
    Duration = duration;
    Intensity = intensity;
}

void MeterShatterStatus::OnApply()
{
    Battle = Game::Battle::BattleManager::Instance();
    // The coroutine needs the battle manager to run on, so without one the effect ends at once and
    // takes nothing from the meter.
    if (Battle == nullptr)
    {
        End();
        return;
    }
    // Subscribes before the coroutine starts, as its first stretch already stops the side.
    // OnDeactivate removes the handler again, which must happen because it points at this object.
    Battle->add_Resumed(Game::Battle::BattleEvent<>::Handler(this, &MeterShatterStatus::OnBattleResumed));
    Routine = Battle->StartCoroutine(Shatter());
}

void MeterShatterStatus::OnBattleResumed()
{
    // Nothing is to be done when the side is still stopped, and during a pause the side is left to
    // the battle.
    if (Battler->IsDisabled() || Battle->IsPaused())
        return;
    Battler->Disable(true);
    // Sets the tint in one step, without TintFrame's fade, as the side was already tinted before
    // the pause.
    if (NuvroEngine::Object::op_Implicit(Battler->m_FrameSprite.Get()))
        Battler->m_FrameSprite->Sprite().SetColor(kTint);
}

ScriptRuntime::IEnumerator MeterShatterStatus::Shatter()
{
    // Runs for 1 second of crack, the Duration, 0.5 seconds of shake and 0.1 seconds of shards, so
    // a Duration of 1 gives 2.6 seconds plus the rounding to frames. The capacity is read once and
    // used for all the widths below.
    const float capacity = Battler->MeterCapacity();
    // The crack and the glow sit on the meter the side shows.
    const Ref<Sprite2DToolkit::ProgressBarComponent>& shown = Battler->ShownMeter();
    const float fill = shown != nullptr ? shown->Value() : 0.0f;
    Crack = Game::Core::ObjectPool::Spawn<SegmentedBar>(System::String::New(kCrackPath), NuvroEngine::Vector3{}, true);
    if (Crack != nullptr)
    {
        Ref<NuvroEngine::Transform> transform = Crack->transform();
        transform->SetParent(Battler->transform());
        // The crack begins where the fill will end once the share is gone: a fill of 75, a
        // capacity of 100 and an intensity of 0.5 give x 25 and a length of 50. A share larger
        // than the fill begins at 0 instead of left of the meter.
        transform->set_localPosition(NuvroEngine::Vector3{std::max(0.0f, fill - capacity * Intensity), 0.0f, kCrackDepth});
        transform->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
        Crack->SetLength(capacity * Intensity);
        Crack->SetAlpha(0.0f);
    }
    const float meterX = NuvroEngine::Object::op_Implicit(shown.Get()) ? shown->transform()->localPosition().x : 0.0f;
    // Half the capacity to the right of the meter's own x is its middle: a meter at 10 with a
    // capacity of 100 gives 60.
    const NuvroEngine::Vector3 glowPlace{meterX + capacity * 0.5f, 0.0f, kGlowDepth};
    Glow = SpawnParticles(kGlowPath, glowPlace, capacity);
    Battler->Disable(true);
    TintFrame(Battler, kTint, kTintSeconds);
    if (Crack != nullptr)
    {
        // The lambdas hold their own reference, because OnDeactivate sets the Crack member to null
        // and the tween may still call them then.
        Ref<SegmentedBar> crack = Crack;
        // From 0 whatever the bar's own start shows.
        auto shown = std::make_shared<float>(0.0f);
        auto fadeIn = Tweening::TweenHost::Manager().To<float>([shown] { return *shown; },
                                                               [crack, shown](float alpha) {
                                                                   *shown = alpha;
                                                                   crack->SetAlpha(alpha);
                                                               },
                                                               1.0f, kCrackSeconds);
        fadeIn->SetEase(Tween::Ease::kLinear).SetTargetAlive([crack] { return NuvroEngine::Object::op_Implicit(crack.Get()); });
        co_yield Tweening::WaitForTweenCompletion::For(fadeIn);
    }
    else
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kCrackSeconds);
    // The fraction is read only now, after the crack has shown, so changes made during that second
    // count. Clamp01 keeps a share larger than the rest from going below 0.
    const float left = Battler->MeterFraction() - Intensity;
    Battler->SetMeterFraction(NuvroEngine::Mathf::Clamp01(left));
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(Duration);
    // The pooled bar may have been destroyed while the coroutine waited, so it is checked again.
    // The other branch waits as long as the shake would take, which keeps the timing the same
    // without a crack.
    if (Crack != nullptr && NuvroEngine::Object::op_Implicit(Crack.Get()))
    {
        Ref<NuvroEngine::Transform> transform = Crack->transform();
        auto shake = Tweening::MoveAxis(transform, Tweening::Axis::kY, transform->localPosition().y + kShakeHeight, kShakeStepSeconds, true);
        // Ten steps of 0.05 seconds make the 0.5 seconds of the shake. Each pair goes up and comes
        // back, so an even count leaves the bar at the height it started from.
        shake->SetLoops(kShakeSteps, Tween::LoopType::kYoyo).SetEase(Tween::Ease::kLinear);
        co_yield Tweening::WaitForTweenCompletion::For(shake);
        if (NuvroEngine::Object::op_Implicit(Crack.Get()))
            Crack->SetAlpha(0.0f);
    }
    else
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kShakeSeconds);
    // The shards take the glow's place while Glow is still set, as FadeOutParticles clears it on
    // the next line.
    Shards = SpawnParticles(kShardsPath, Glow != nullptr ? Glow->transform()->localPosition() : glowPlace, capacity);
    FadeOutParticles();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kShardsSeconds);
    TintFrame(Battler, Sprite2D::Color{}, kTintSeconds);
    // Cleared before End, so that OnDeactivate sees a finished run and does not stop the coroutine
    // it is being called from.
    Routine = nullptr;
    End();
}

Ref<NuvroEngine::GameObject> MeterShatterStatus::SpawnParticles(const char* path, NuvroEngine::Vector3 localPosition, float width)
{
    Ref<NuvroEngine::GameObject> visual = Game::Core::ObjectPool::Spawn(System::String::New(path), NuvroEngine::Vector3{}, true);
    if (!NuvroEngine::Object::op_Implicit(visual.Get()))
        return nullptr;
    Ref<NuvroEngine::Transform> transform = visual->transform();
    transform->SetParent(Battler->transform());
    transform->set_localPosition(localPosition);
    transform->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
    // The width is handed over after the scale was reset to 1, so the shape spans the meter in the
    // side's own units.
    PooledAura::SetShapeWidth(visual, width);
    return visual;
}

void MeterShatterStatus::FadeOutParticles()
{
    // Each dies out and goes back to the pool on its own.
    PooledAura::StopAndReleaseOnBattle(Glow);
    PooledAura::StopAndReleaseOnBattle(Shards);
    Glow = nullptr;
    Shards = nullptr;
}

void MeterShatterStatus::OnDeactivate()
{
    NuvroEngine::Debug::Log(System::String::New("Meter shatter over"));
    if (Battle != nullptr)
    {
        // The handler is built anew from the same object and method, which is how the event finds
        // the one that OnApply added.
        Battle->remove_Resumed(Game::Battle::BattleEvent<>::Handler(this, &MeterShatterStatus::OnBattleResumed));
        // A Routine that is still set means the effect was ended early. Shatter then never reaches
        // its own fade-out, so the particles are let go here.
        if (Routine != nullptr)
        {
            NuvroEngine::Debug::Log(System::String::New("Meter shatter stopped before its end"));
            Battle->StopCoroutine(Routine);
            Routine = nullptr;
            FadeOutParticles();
        }
    }
    if (Crack != nullptr && NuvroEngine::Object::op_Implicit(Crack.Get()))
        Game::Core::ObjectPool::Release(Crack->gameObject());
    Crack = nullptr;
    // In a paused battle the side stays stopped, and it is left to the battle's resume to free it.
    // The handler is already removed by then, so that resume does not stop the side again.
    if (Battler->IsDisabled() && (Battle == nullptr || !Battle->IsPaused()))
        Battler->Enable();
}
} // namespace Game::AbilityEffects

// Names the class, its base and its assembly for the runtime. All the data members declared in the
// header are listed under their own names, so a renamed member needs its string changed too.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::MeterCapStatus, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "MeterCapStatus")
{
    using Game::AbilityEffects::MeterCapStatus;
    c.Field("Battler", &MeterCapStatus::Battler);
    c.Field("Amount", &MeterCapStatus::Amount);
    c.Field("Remaining", &MeterCapStatus::Remaining);
    c.Field("ExpiryRoutine", &MeterCapStatus::ExpiryRoutine);
    c.Field("Visual", &MeterCapStatus::Visual);
}

// Besides the parameters, the running state is registered as well: timer, count, Inactive flag and
// routine.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::MeterDrainStatus, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "MeterDrainStatus")
{
    using Game::AbilityEffects::MeterDrainStatus;
    c.Field("Battler", &MeterDrainStatus::Battler);
    c.Field("Drain", &MeterDrainStatus::Drain);
    c.Field("Interval", &MeterDrainStatus::Interval);
    c.Field("Ticks", &MeterDrainStatus::Ticks);
    c.Field("IntervalTimer", &MeterDrainStatus::IntervalTimer);
    c.Field("TicksDone", &MeterDrainStatus::TicksDone);
    c.Field("Visual", &MeterDrainStatus::Visual);
    c.Field("Inactive", &MeterDrainStatus::Inactive);
    c.Field("IntervalRoutine", &MeterDrainStatus::IntervalRoutine);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::MeterGainStatus, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "MeterGainStatus")
{
    using Game::AbilityEffects::MeterGainStatus;
    c.Field("Battler", &MeterGainStatus::Battler);
    c.Field("Amount", &MeterGainStatus::Amount);
}

// The references to the battle, the routine and the pooled visuals are listed with the parameters,
// though they are set only while the shatter runs.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::MeterShatterStatus, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "MeterShatterStatus")
{
    using Game::AbilityEffects::MeterShatterStatus;
    c.Field("Battler", &MeterShatterStatus::Battler);
    c.Field("Duration", &MeterShatterStatus::Duration);
    c.Field("Intensity", &MeterShatterStatus::Intensity);
    c.Field("Glow", &MeterShatterStatus::Glow);
    c.Field("Shards", &MeterShatterStatus::Shards);
    c.Field("Battle", &MeterShatterStatus::Battle);
    c.Field("Routine", &MeterShatterStatus::Routine);
    c.Field("Crack", &MeterShatterStatus::Crack);
    // The handler for the battle's Resumed event is registered by name as well, unlike the
    // coroutine and the private helpers.
    c.Method("OnBattleResumed", &MeterShatterStatus::OnBattleResumed);
}
