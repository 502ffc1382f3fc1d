#pragma once
// The player of an online battle's second side on this device: it decides nothing of its
// own and replays what the peer did (swaps, ability uses and collected drops) on the
// side's roster and action manager. The manager reads the seed of the peer's last ability
// use from it, so that the use draws the numbers it drew on the peer's device.

#include <cstdint>

#include "Game/Battle/Players/BattlePlayer.h"

namespace Game::Battle
{
class RemoteBattlePlayer : public BattlePlayer
{
public:
    // The drop types a peer may send.
    static constexpr int32_t kFirstDropType = 0;
    static constexpr int32_t kLastDropType = 9;
    static constexpr const char* kDropObjectPrefix = "RemoteDrop_";
    static constexpr const char* kSwapLogText = "RemoteBattlePlayer: the peer swaps to figure ";
    static constexpr const char* kDropLogText = "RemoteBattlePlayer: the peer collected a drop of type ";
    static constexpr const char* kRefusedDropText = "RemoteBattlePlayer: a drop of an unknown type from the peer is refused: ";

    // What starts a replayed drop on its new object, which the drops install: the type,
    // the second side's active figure and the peer's seed. Without one the object stays
    // empty.
    using DropStarter = void (*)(NuvroEngine::GameObject& drop, int32_t dropType, ScriptRuntime::Ref<BattleFigure> figure, int32_t seed);
    static void InstallDropStarter(DropStarter starter);

    void ctor();
    void Update() override {}
    void Decide() override {}

    // The seed the peer sent with its last ability use; -1 before any.
    int32_t Seed() const { return m_Seed; }
    void set_Seed(int32_t seed) { m_Seed = seed; }
    int32_t SharedSeed() const override { return m_Seed; }

    // The peer's swap to the figure of the definition id; an id outside the team changes
    // nothing.
    void ReplaySwap(int32_t figureId);
    // The peer's use of the ability of the id: a charging message starts the use, the
    // execution message that follows completes the charge; an execution alone uses it.
    // An id no ready marker holds is ignored.
    void ReplayAbility(int32_t abilityId, bool charging, float syncValue);
    // The drop the peer collected, while the battle runs; a type outside the known ones
    // is refused.
    void ReplayDrop(int32_t dropType, int32_t seed);

    int32_t m_Seed;
};
} // namespace Game::Battle
