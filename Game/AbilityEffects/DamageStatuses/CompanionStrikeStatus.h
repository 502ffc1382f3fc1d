#pragma once
// A companion that stands in one of the two places beside a side's figure. Whenever that
// figure lands a damaging ability hit (not evaded, of an ability without stages), the
// companion owes a strike, which it deals when the battle next resumes: it pauses the
// battle, plays its attack, hits the other side's current figure with its own damage and
// then resumes the battle, or hands a defeated figure to the battle's defeat handling.
// Several qualifying hits before a resume owe one strike. The melee companion (variant 1)
// strikes at once; the projectile companion (variant 0) sends its projectile to the
// target first; other variants use the second companion without projectile travel.

#include <cstdint>
#include <vector>

#include "Game/AbilityEffects/SlottedStatusEffect.h"
#include "Game/Battle/BattleFigure.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/CompanionVisual.h"
#include "Game/Battle/TeamRoster.h"

namespace Game::AbilityEffects
{
class CompanionStrikeStatus : public SlottedStatusEffect
{
public:
    static constexpr const char* kMeleePrefab = "Battle/Companions/MeleeCompanion";
    static constexpr const char* kProjectilePrefab = "Battle/Companions/ProjectileCompanion";
    // The melee companion's animator is held still this long after it appears.
    static constexpr float kMeleeFreezeSeconds = 0.6f;
    static constexpr float kProjectileSeconds = 0.2f;

    static const std::vector<NuvroEngine::Vector3>& MeleePositions();
    static const std::vector<NuvroEngine::Vector3>& ProjectilePositions();

    void ctor(int32_t variant, ScriptRuntime::Ref<Game::Battle::BattleFigure> anchor, ScriptRuntime::Ref<Game::Battle::ActionManager> battler,
              int32_t strikeDamage, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);

    std::vector<NuvroEngine::Vector3> SlotPositions() override { return Variant == 1 ? MeleePositions() : ProjectilePositions(); }
    void OnPlaced() override;
    void OnSlotTick() override {}
    void OnRemoved() override;
    void OnEnded() override;

    // The companion's world position, the origin without a companion.
    NuvroEngine::Vector3 CompanionPosition() const;

    // The bound figure's hit on its way out: a qualifying one owes a strike.
    void OnHitStarting(ScriptRuntime::Ref<Game::Battle::DamageInfo> hit);
    void OnFigureChanged();
    void OnBattleResumed();
    void OnCompanionHit() { HitSignalled = true; }
    ScriptRuntime::IEnumerator Strike();
    ScriptRuntime::IEnumerator HoldStill();

    ScriptRuntime::Ref<Game::Battle::CompanionVisual> Companion;
    int32_t Variant;
    ScriptRuntime::Ref<Game::Battle::BattleFigure> Anchor;
    bool StrikePending;
    ScriptRuntime::Ref<Game::Battle::ActionManager> OpponentBattler;
    ScriptRuntime::Ref<Game::Battle::TeamRoster> OpponentController;
    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    int32_t StrikeDamage;
    bool HitSignalled;
    RoutineHandle FreezeRun;
    // The stats whose outgoing hits are watched; they follow BoundStats.
    ScriptRuntime::Ref<Game::Figures::FigureInstance> WatchedStats;

private:
    void WatchHits(const ScriptRuntime::Ref<Game::Figures::FigureInstance>& stats);
};
} // namespace Game::AbilityEffects
