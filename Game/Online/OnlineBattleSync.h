#pragma once
// Whether the battle being played, or just ended, is an online battle; the online layer
// sets it when such a battle starts and clears it when the player leaves online play.

namespace Game::Online
{
class OnlineBattleSync
{
public:
    static bool IsOnlineBattle();
    static void SetOnlineBattle(bool online);
    // Forgets the flag (the script runtime's restart).
    static void ResetStatics() { SetOnlineBattle(false); }
};
} // namespace Game::Online
