#pragma once
// A bonus drop of the battle: a pickup that counts the taps that collected it, so that
// whoever points the player at it knows when it has been taken.

#include <cstdint>

#include "Game/Battle/BattlePickup.h"

namespace Game::Battle
{
class BattleBonusDrop : public BattlePickup
{
public:
    void Collect() override;
    int32_t TapCount() const { return m_TapCount; }

    int32_t m_TapCount;
};
} // namespace Game::Battle
