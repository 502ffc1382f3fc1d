/*
 * Runs a timed status effect that drops a pickup whenever its spawn timer runs out. The
 * constructor fills both timers and remembers where the visual's animated part sits; OnApply
 * restarts the timers and puts that part back. OnTick drives SpawnPickup, which carries the
 * visual's position from the side's camera to the HUD camera and asks the DropSpawner for the
 * pickup. OnDeactivate stops the routine and pops the visual.
 */
#include "Game/Battle/StatusKind4Effect.h"

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/DropSpawner.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Battle
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

void StatusKind4Effect::ctor(Ref<StatusKind4Visual> visual, Ref<ActionManager> actions, int32_t pickupKind, int32_t valuePercent,
                             Ref<ScriptRuntime::Object> owner, float duration, float interval)
{
    StatusEffect::ctor(std::move(owner));
    Actions = std::move(actions);
    Duration = duration;
    TimeLeft = duration;
    Visual = std::move(visual);
    PickupKind = pickupKind;
    ValuePercent = valuePercent;
    Interval = interval;
    SpawnTimer = interval;
    // Has to follow the assignment of Visual, which the query reads.
    LocalOffset = QueryLocalOffset();
}

Vector3 StatusKind4Effect::QueryLocalOffset() const
{
    if (!NuvroEngine::Object::op_Implicit(Visual.Get()) || !NuvroEngine::Object::op_Implicit(Visual->Animator.Get()))
        return Vector3{0.0f, 0.0f, 0.0f};
    return Visual->Animator->transform()->localPosition();
}

void StatusKind4Effect::OnApply()
{
    TimeLeft = Duration;
    SpawnTimer = Interval;
    if (NuvroEngine::Object::op_Implicit(Visual.Get()) && NuvroEngine::Object::op_Implicit(Visual->Animator.Get()))
        Visual->Animator->transform()->set_localPosition(LocalOffset);
}

void StatusKind4Effect::OnTick()
{
    // Nothing moves while the battle is paused, spawns nor the time left.
    if (Ref<BattleManager> battle = BattleManager::Instance(); battle != nullptr && battle->IsPaused())
        return;
    // Tested before the countdown, so the tick that uses up the time can still spawn.
    if (TimeLeft > 0.0f)
    {
        SpawnTimer -= DeltaTime();
        if (SpawnTimer <= 0.0f)
        {
            SpawnPickup();
            // Adding the interval instead of resetting to it keeps the overshoot: with an interval
            // of 1 and a timer at -0.2, the next spawn is due in 0.8. One tick spawns at most
            // once.
            SpawnTimer += Interval;
        }
    }
    CountDown(TimeLeft, SeedRoutine);
}

void StatusKind4Effect::SpawnPickup()
{
    Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr || !NuvroEngine::Object::op_Implicit(Visual.Get()))
        return;
    // The side is told by comparing action managers; one that is not the first side's counts as
    // the second side.
    const bool firstSide = Actions.Get() == battle->FirstSideActions().Get();
    const Ref<BattleCamera>& view = firstSide ? battle->m_FirstCamera : battle->m_SecondCamera;
    const Ref<NuvroEngine::Transform>& anchor = NuvroEngine::Object::op_Implicit(Visual->Anchor.Get()) ? Visual->Anchor : Visual->transform();
    Vector3 at = anchor->position();
    // World to screen through the side's camera, then screen to world through the HUD camera, so
    // the pickup appears over the visual. If a camera is missing, the world position is used as it
    // is.
    if (view != nullptr && view->m_ViewCamera != nullptr && battle->m_HudCamera != nullptr)
        at = battle->m_HudCamera->ScreenToWorldPoint(view->m_ViewCamera->WorldToScreenPoint(at));
    // The upper bound is exclusive, so the draw gives 0 or 1. A kind outside 0 to 2 spawns
    // nothing.
    const int32_t kind = PickupKind == 2 ? NuvroEngine::Random::Range(0, 2) : PickupKind;
    Ref<DropSpawner> spawner = DropSpawner::Instance();
    if (kind == 0)
    {
        Ref<BattlePickup> pickup = spawner->SpawnPickup<BattlePickup>(System::String::New(kSharePickupPath), firstSide, at.x, at.y);
        // The cast comes before the division, so 30 gives 0.3 and not an integer 0.
        if (pickup != nullptr)
            pickup->SetValue(static_cast<float>(ValuePercent) / 100.0f);
    }
    else if (kind == 1)
        spawner->SpawnPickup<BattlePickup>(System::String::New(kPlainPickupPath), firstSide, at.x, at.y);
}

void StatusKind4Effect::OnDeactivate()
{
    StopRoutine(SeedRoutine);
    if (NuvroEngine::Object::op_Implicit(Visual.Get()))
        Visual->Pop();
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::StatusKind4Effect, Game::Abilities::StatusEffect, "Game.Battle.dll", "Game.Battle", "StatusKind4Effect")
{
    using Game::Battle::StatusKind4Effect;
    c.Field("Actions", &StatusKind4Effect::Actions);
    c.Field("Duration", &StatusKind4Effect::Duration);
    c.Field("TimeLeft", &StatusKind4Effect::TimeLeft);
    c.Field("LocalOffset", &StatusKind4Effect::LocalOffset);
    c.Field("Visual", &StatusKind4Effect::Visual);
    c.Field("PickupKind", &StatusKind4Effect::PickupKind);
    c.Field("ValuePercent", &StatusKind4Effect::ValuePercent);
    c.Field("Interval", &StatusKind4Effect::Interval);
    c.Field("SpawnTimer", &StatusKind4Effect::SpawnTimer);
    c.Field("SeedRoutine", &StatusKind4Effect::SeedRoutine);
    c.Method("SpawnPickup", &StatusKind4Effect::SpawnPickup);
}
