#pragma once
// Test support: an ability detail panel that counts its refreshes.

#include <cstdint>

#include "Game/Abilities/AbilityInfoPanel.h"

namespace Game::Abilities
{
class TestAbilityInfoPanel : public AbilityInfoPanel
{
public:
    int32_t m_RefreshCount = 0;

protected:
    void Refresh() override { ++m_RefreshCount; }
};
} // namespace Game::Abilities
