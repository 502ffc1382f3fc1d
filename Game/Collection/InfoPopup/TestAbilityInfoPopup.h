#pragma once
// Test support: an ability pop-up that counts its redraws.

#include "Game/Collection/InfoPopup/AbilityInfoPopup.h"

namespace Game::Abilities
{
class TestAbilityInfoPopup : public AbilityInfoPopup
{
public:
    void Redraw() override { ++m_Redraws; }

    int32_t m_Redraws;
};
} // namespace Game::Abilities
