#pragma once
// Statuses that scale the base damage of the hits a side's figures take, to the ceiling of
// the multiplier times the base (the critical and element bonuses stay as they are):
// TeamDamageTakenStatus for every figure of the side's team, fixed as it is made, and
// DamageTakenStatus for the side's current figure, following its figure changes. A
// duration below 0 never runs out.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/HitResult.h"
#include "Game/Figures/FigureInstance.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
class DamageTakenScaling
{
public:
    // The base damage of a hit taken under the multiplier.
    static int32_t ScaledBase(float multiplier, int32_t base);
    // The captions shown above the figure when the statuses start.
    static constexpr const char* kMoreDamageKey = "battle_more_damage";
    static constexpr const char* kLessDamageKey = "battle_less_damage";
    static void ShowCaption(const ScriptRuntime::Ref<Game::Battle::BattleFigure>& figure, const char* key);
};

class TeamDamageTakenStatus : public Game::Abilities::StatusEffect
{
public:
    using TeamList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Figures::FigureStats>>;

    // The visual shown for a multiplier whose path is left empty.
    static constexpr const char* kDefaultVisualPath = "Effects/DamageTaken";
    static constexpr const char* kScaledLogText = " takes scaled damage";

    // The team is the battle's first or second team by the side; any other side scales nothing.
    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, ScriptRuntime::Ref<System::String> lowVisualPath,
              ScriptRuntime::Ref<System::String> highVisualPath, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration, float multiplier);

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override { Remaining = Duration; }
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return Multiplier >= 1.0f ? 2 : 1; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    float get_Multiplier() const { return Multiplier; }
    void OnIncomingHit(ScriptRuntime::Ref<Game::Battle::HitResult> hit);

    ScriptRuntime::Ref<Game::Battle::ActionManager> Battler;
    float Duration;
    float Multiplier;
    ScriptRuntime::Ref<System::String> LowVisualPath;
    ScriptRuntime::Ref<System::String> HighVisualPath;
    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Visual;
    float Remaining;
    ScriptRuntime::Ref<TeamList> Team;
    RoutineHandle ExpiryRun;

private:
    void Subscribe(bool add);
};

class DamageTakenStatus : public Game::Abilities::StatusEffect
{
public:
    // Target is the side's current figure as the effect is made.
    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration, float multiplier);

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override { Remaining = Duration; }
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return true; }
    bool NeedsAltFraming() override { return false; }

    void OnIncomingHit(ScriptRuntime::Ref<Game::Battle::HitResult> hit);
    // Moves the scaling to the side's new figure.
    void Retarget();

    ScriptRuntime::Ref<Game::Battle::ActionManager> Battler;
    float Duration;
    float Multiplier;
    float Remaining;
    ScriptRuntime::Ref<Game::Figures::FigureStats> Target;
    RoutineHandle ExpiryRun;

private:
    void Listen(bool add);
};
} // namespace Game::AbilityEffects
