#pragma once
// A shield round a side's current figure: while it holds, every hit that reaches the
// figure is swallowed whole and wears the shield down by its base amount (bonuses do not
// wear it). Only a hit of an ability its user has unlocked whose extra lets hits through
// passes, in full, and still wears the shield. Worn through, it ends without a heal; when
// it lasts its whole time it heals the figure by a fixed amount. A pooled shell shows it,
// shrinking to 0.8 of its size as the time runs out. A second shield on the side only
// renews the running one: full time and full capacity again.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/AbilityEffects/ShieldVisual.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/HitResult.h"
#include "Game/Figures/FigureInstance.h"

namespace Game::AbilityEffects
{
class AbsorbShieldEffect : public Game::Abilities::StatusEffect
{
public:
    using Stats = Game::Figures::FigureStats;

    // The kind of an ability's extra whose hits pass the shield.
    static constexpr int32_t kPiercingExtraKind = 8;
    static constexpr NuvroEngine::Vector3 kMinShellScale{0.8f, 0.8f, 0.8f};

    // The shell by its pooled name (empty: no shell).
    void ctor(ScriptRuntime::Ref<System::String> shellName, ScriptRuntime::Ref<Game::Battle::ActionManager> side, int32_t healOnExpiry,
              ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration, float capacity);
    // The shell from a prefab given directly.
    void ctor(ScriptRuntime::Ref<NuvroEngine::GameObject> shellPrefab, ScriptRuntime::Ref<Game::Battle::ActionManager> side, int32_t healOnExpiry,
              ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration, float capacity);

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override;
    // The heal of a shield that lasted, then the end.
    void OnExpire() override;
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 1; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return true; }
    bool NeedsAltFraming() override { return true; }

    void OnFigureChanged();
    void OnDamageIncoming(ScriptRuntime::Ref<Game::Battle::DamageInfo> damage);
    void UpdateShellScale();

    ScriptRuntime::Ref<System::String> ShellName;
    ScriptRuntime::Ref<NuvroEngine::GameObject> ShellPrefab;
    ScriptRuntime::Ref<Game::Battle::ActionManager> Side;
    ScriptRuntime::Ref<Game::Battle::BattleFigure> Figure;
    ScriptRuntime::Ref<Stats> TargetStats;
    float Duration;
    int32_t HealOnExpiry;
    float Capacity;
    float TimeLeft;
    float CapacityLeft;
    ScriptRuntime::Ref<ShieldVisual> Shell;
    RoutineHandle SeedRoutine;

private:
    void Bind(bool subscribe);
    bool Passes(const ScriptRuntime::Ref<Game::Battle::DamageInfo>& damage) const;
};
} // namespace Game::AbilityEffects
