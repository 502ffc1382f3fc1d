#pragma once
// What the versus hub and the computer battles it starts share across the scene change:
// the hub's source flag and mode key, the mode and reward of the last battle, and the
// byte flags of a battle under way, a result waiting for the hub, a computer battle and
// the bonus experience it grants.

#include <cstdint>

#include "Game/Figures/BattleModeCatalog.h"

namespace Game::Figures
{
class VersusBattleState
{
public:
    static ScriptRuntime::Ref<BattleMode> Mode();
    static void SetMode(ScriptRuntime::Ref<BattleMode> mode);
    static ScriptRuntime::Ref<BattleReward> PendingReward();
    static void SetPendingReward(ScriptRuntime::Ref<BattleReward> reward);
    // Clears the mode, the reward and InBattle: what every way out of the hub does.
    static void ClearBattle();
    static void ResetStatics();

    static inline bool SourceFlag = false;
    static inline int32_t ModeKey = 0;
    static inline uint8_t InBattle = 0;
    // The flag after InBattle: a battle that has begun its fight.
    static inline uint8_t InBattleStarted = 0;
    static inline uint8_t ResultPending = 0;
    static inline uint8_t CpuBattle = 0;
    static inline uint8_t GrantBonusXp = 0;
};
} // namespace Game::Figures
