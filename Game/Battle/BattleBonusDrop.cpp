/*
 * Counts a tap only when the base pickup's Collect turns Collected from false to true, so a
 * repeated or refused tap leaves the count alone.
 */
#include "Game/Battle/BattleBonusDrop.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
void BattleBonusDrop::Collect()
{
    // Read before the base call, which may change it.
    const bool wasCollected = Collected;
    BattlePickup::Collect();
    if (!wasCollected && Collected)
        ++m_TapCount;
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::BattleBonusDrop, Game::Battle::BattlePickup, "Game.Battle.dll", "Game.Battle", "BattleBonusDrop")
{
    using Game::Battle::BattleBonusDrop;
    c.Field("tapCount", &BattleBonusDrop::m_TapCount);
    c.Method("Collect", &BattleBonusDrop::Collect).Virtual();
}
