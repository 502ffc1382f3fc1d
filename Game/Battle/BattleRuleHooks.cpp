/*
 * Forwards two moments of a battle through a pair of file-wide function pointers. A later Install
 * overwrites both at once, so passing null for one drops whatever was there before.
 */
#include "Game/Battle/BattleRuleHooks.h"

namespace Game::Battle
{
namespace
{
BattleRuleHooks::FightStartHook s_RuleFightStartHook = nullptr;
BattleRuleHooks::TeardownHook s_RuleTeardownHook = nullptr;
} // namespace

void BattleRuleHooks::Install(FightStartHook fightStart, TeardownHook teardown)
{
    s_RuleFightStartHook = fightStart;
    s_RuleTeardownHook = teardown;
}

void BattleRuleHooks::FightStarting(const BattleSetup* setup)
{
    if (s_RuleFightStartHook != nullptr)
        s_RuleFightStartHook(setup);
}

void BattleRuleHooks::ManagerDestroyed()
{
    if (s_RuleTeardownHook != nullptr)
        s_RuleTeardownHook();
}
} // namespace Game::Battle
