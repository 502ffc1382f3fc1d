#pragma once
// The computer player of a scripted battle, with two rules bound to figures of its team:
// when the key figure is defeated the rest of the team goes down with it, and the anchor
// figure never swaps out. It decides at a slower, steady pace.

#include "Game/Battle/Players/BattlePlayer.h"

namespace Game::Battle
{
class ScriptedBattlePlayer : public BattlePlayer
{
public:
    // The figure definitions' keys of the two figures.
    static constexpr const char* kKeyFigureKey = "GuardianLeader";
    static constexpr const char* kAnchorFigureKey = "GuardianWarden";

    void Start() override;
    void OnDestroy() override;
    bool TrySwap() override;
    float DecisionInterval() override { return 1.0f; }

    // Knocks every other record of the team out through a hit of its whole health.
    void OnKeyFigureDefeated();
    const RecordRef& KeyFigure() const { return m_KeyFigure; }

    RecordRef m_KeyFigure;
};
} // namespace Game::Battle
