#pragma once
// Test support: a side player that only carries a shared seed, as the peer's player does.

#include <cstdint>

#include "Game/Battle/SidePlayer.h"

namespace Game::Battle
{
class TestSidePlayer : public SidePlayer
{
public:
    void ctor() { m_Seed = -1; }
    int32_t SharedSeed() const override { return m_Seed; }
    void set_Seed(int32_t seed) { m_Seed = seed; }

    int32_t m_Seed;
};
} // namespace Game::Battle
