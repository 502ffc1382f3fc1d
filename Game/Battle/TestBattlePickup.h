#pragma once
// Test support: a pickup kind that flies to a fixed point, counts its rewards, keeps the
// value it was given and names itself to the peer with a fixed id.

#include "Game/Battle/BattlePickup.h"

namespace Game::Battle
{
class TestBattlePickup : public BattlePickup
{
public:
    static constexpr int32_t kSyncId = 7;

    void ctor()
    {
        BattlePickup::ctor();
        m_Rewards = 0;
        m_Direction = 0;
        m_Value = -1.0f;
    }

    NuvroEngine::Vector3 FlyTarget() override { return NuvroEngine::Vector3{100.0f, 200.0f, 0.0f}; }
    void GrantReward() override { ++m_Rewards; }
    int32_t SyncId() override { return kSyncId; }
    void SetValue(float value) override { m_Value = value; }
    void Setup(bool firstSide, int32_t direction) override
    {
        BattlePickup::Setup(firstSide, direction);
        m_Direction = direction;
    }

    int32_t m_Rewards;
    int32_t m_Direction;
    // The value an ability or effect last gave it; -1 when none did.
    float m_Value;
};
} // namespace Game::Battle
