#pragma once
// The player of an online battle's second side on this device: it replays the peer's
// decisions on the side's action manager. The manager reads the seed of the peer's last
// ability use from it, so that the use draws the numbers it drew on the peer's device.

#include <cstdint>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class RemoteBattlePlayer : public NuvroEngine::NovaBehaviour
{
public:
    void ctor() { m_Seed = -1; }

    // The seed the peer sent with its last ability use; -1 before any.
    int32_t Seed() const { return m_Seed; }
    void set_Seed(int32_t seed) { m_Seed = seed; }

    int32_t m_Seed;
};
} // namespace Game::Battle
