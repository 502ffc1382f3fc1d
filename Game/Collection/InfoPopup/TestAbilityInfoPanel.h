#pragma once
// Test support: an ability detail panel that counts its refreshes while it shows an
// ability (the refresh of a panel woken empty from the pool is not counted).

#include <cstdint>

#include "Game/Collection/InfoPopup/AbilityInfoPanel.h"

namespace Game::Abilities
{
class TestAbilityInfoPanel : public AbilityInfoPanel
{
public:
    int32_t m_RefreshCount = 0;

    void Refresh() override
    {
        if (m_Definition != nullptr)
            ++m_RefreshCount;
        AbilityInfoPanel::Refresh();
    }
};
} // namespace Game::Abilities
