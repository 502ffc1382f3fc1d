#pragma once
// What the battle knows of a tower battle's director: whether a tower battle runs. The
// battle manager clears the flag when it goes; the tower screens set it.

namespace Game::Tower
{
class TowerBattleContext
{
public:
    static bool IsRunning();
    static void SetRunning(bool running);
    // Forgets the flag (the script runtime's restart).
    static void ResetStatics() { SetRunning(false); }
};
} // namespace Game::Tower
