#pragma once
// A status effect that records which of its hooks ran, in order, for tests of the
// effects' life and of their holders; a derived kind for lookups by exact type.

#include <string>
#include <vector>

#include "Game/Abilities/Status/StatusEffect.h"

namespace Game::Abilities
{
class TestStatusEffect : public StatusEffect
{
public:
    void ctor() { StatusEffect::ctor(nullptr); }

    void OnApply() override { m_Calls.push_back("OnApply"); }
    void OnTick() override { m_Calls.push_back("OnTick"); }
    void OnReapply() override { m_Calls.push_back("OnReapply"); }
    void OnDeactivate() override { m_Calls.push_back("OnDeactivate"); }
    void OnEnded() override { m_Calls.push_back("OnEnded"); }
    int32_t Polarity() override { return m_Polarity; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    std::vector<std::string> m_Calls;
    int32_t m_Polarity = 1;
};

// A second kind of recording effect, derived from the first, for lookups by exact type.
class DerivedTestStatusEffect : public TestStatusEffect
{
};
} // namespace Game::Abilities
