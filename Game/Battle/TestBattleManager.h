#pragma once
// Test support: a battle manager without its start, for tests that arrange the teams, the
// figures and the side widgets by hand; everything else is the real manager's.

#include "Game/Battle/BattleManager.h"

namespace Game::Battle
{
class HandArrangedBattleManager : public BattleManager
{
public:
    // Shadows the manager's start: the fields stay as the test set them.
    void Start() {}
};
} // namespace Game::Battle
