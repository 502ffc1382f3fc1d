#pragma once
// The status effect that raises or lowers one stat of a battle figure by an integer and a
// fractional amount while it is applied, tinting the figure's view magenta meanwhile.
// Removing it takes both amounts back and turns the view white again.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/FigureView/FigureBattleView.h"
#include "Game/Figures/FigureInstance.h"

namespace Game::Collection
{
class StatModifierEffect : public Game::Abilities::StatusEffect
{
public:
    static constexpr Sprite2D::Color kAppliedColor{1.0f, 0.0f, 1.0f, 1.0f};
    static constexpr Sprite2D::Color kRemovedColor{1.0f, 1.0f, 1.0f, 1.0f};

    void ctor(ScriptRuntime::Ref<Game::Figures::FigureInstance> figure, ScriptRuntime::Ref<Game::Battle::FigureBattleView> view, int32_t statType,
              int32_t amount, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float fraction);

    void OnInterval() override {}
    void OnExpire() override {}
    void OnApply() override;
    void OnTick() override {}
    void OnReapply() override {}
    // Takes the changes back when the effect goes.
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return m_Amount > 0 || m_Fraction > 0.0f ? 1 : 2; }
    bool CanStack() override { return true; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    ScriptRuntime::Ref<Game::Figures::FigureInstance> m_Figure;
    ScriptRuntime::Ref<Game::Battle::FigureBattleView> m_View;
    int32_t m_StatType;
    int32_t m_Amount;
    float m_Fraction;

private:
    void SubscribeHooks();
    void UnsubscribeHooks();
};
} // namespace Game::Collection
