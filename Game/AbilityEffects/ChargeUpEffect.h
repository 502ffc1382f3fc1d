#pragma once
// The charge-up of one of the user's abilities (status kind 25): from its start it counts
// the time, and the ability's amount grows with it from its normal to its alternative
// amount over the charge time; the bar that shows the ability is refreshed whenever the
// whole amount changes. While the user's figure is swapped out the time counts on and the
// amount waits. At its end the bar, when the figure is still on the field, shows the second
// ability. It has no timer of its own: the user's defeat, its owner, a cleanse or the
// behaviour that made it end it.

#include <cstdint>

#include "Game/Abilities/AbilityBar.h"
#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
class ChargeUpEffect : public Game::Abilities::StatusEffect
{
public:
    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> side, ScriptRuntime::Ref<Game::Battle::ActionManager> userSide,
              ScriptRuntime::Ref<System::String> visualPath, int32_t firstAbilityId, int32_t secondAbilityId, ScriptRuntime::Ref<ScriptRuntime::Object> owner);

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override {}
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return true; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return true; }

    void OnUserFigureChanged();
    void OnUserDefeated() { End(); }

    // How far the charge has come, 0 to 1: the whole way at once for a charge time of 0 or
    // less (or none at all), so that no division reaches the amount.
    static float ChargeFraction(float elapsed, float chargeTime);

    float Elapsed() const { return m_Elapsed; }
    const ScriptRuntime::Ref<Game::Figures::FigureStats>& UserStats() const { return m_UserStats; }
    const ScriptRuntime::Ref<NuvroEngine::GameObject>& Visual() const { return m_Visual; }
    void set_Bar(ScriptRuntime::Ref<Game::Abilities::AbilityBar> bar) { Bar = std::move(bar); }

    ScriptRuntime::Ref<Game::Battle::ActionManager> Side;
    ScriptRuntime::Ref<Game::Battle::ActionManager> UserSide;
    ScriptRuntime::Ref<System::String> VisualPath;
    int32_t FirstAbilityId;
    int32_t SecondAbilityId;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_Visual;
    ScriptRuntime::Ref<Game::Abilities::AbilityBar> Bar;
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> FirstAbility;
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> SecondAbility;
    bool ExtraAllowed;
    int32_t Amount;
    int32_t LastAmount;
    float ChargeTime;
    ScriptRuntime::Ref<Game::Figures::FigureStats> m_UserStats;
    bool Active;
    float m_Elapsed;
};
} // namespace Game::AbilityEffects
