#pragma once
// The rule of a rule battle is applied by the rules library above this one, which installs
// here what the battle manager calls when its opening reaches the fight and when the
// manager is destroyed. Until something is installed a battle runs without a rule.

namespace Game::Battle
{
class BattleSetup;

class BattleRuleHooks
{
public:
    using FightStartHook = void (*)(const BattleSetup* setup);
    using TeardownHook = void (*)();

    // Null for either leaves that call doing nothing.
    static void Install(FightStartHook fightStart, TeardownHook teardown);

    // The opening has reached the fight; the set-up is the battle's current one, or null.
    static void FightStarting(const BattleSetup* setup);
    // The battle manager is being destroyed.
    static void ManagerDestroyed();
};
} // namespace Game::Battle
