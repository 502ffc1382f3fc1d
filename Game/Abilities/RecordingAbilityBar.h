#pragma once
// Test support: an ability marker that writes its looks' calls to its log.

#include <string>
#include <vector>

#include "Game/Abilities/AbilityBar.h"

namespace Game::Abilities
{
class RecordingAbilityBar : public AbilityBar
{
public:
    void GreyOut() override { m_Calls.push_back("GreyOut"); }
    void Restore() override { m_Calls.push_back("Restore"); }
    void PlayRefusal() override { m_Calls.push_back("PlayRefusal"); }

    std::vector<std::string> m_Calls;
};
} // namespace Game::Abilities
