#pragma once
// Test support: a tower game link over a table of figure names that counts the team
// heals; it installs itself for its lifetime and puts back the link it replaced.

#include <cstdint>
#include <map>
#include <string>

#include "Game/Tower/TowerGameLink.h"

namespace Game::Tower
{
class TestTowerGameLink : public TowerGameLink
{
public:
    TestTowerGameLink() : m_Replaced(Installed()) { Install(this); }
    ~TestTowerGameLink() override { Install(m_Replaced); }
    TestTowerGameLink(const TestTowerGameLink&) = delete;
    TestTowerGameLink& operator=(const TestTowerGameLink&) = delete;

    ScriptRuntime::Ref<System::String> FigureName(int32_t figureId) override
    {
        auto found = m_FigureNames.find(figureId);
        return found != m_FigureNames.end() ? System::String::New(found->second) : nullptr;
    }
    void HealTeam() override { ++m_HealCount; }

    std::map<int32_t, std::string> m_FigureNames;
    int32_t m_HealCount = 0;

private:
    TowerGameLink* m_Replaced;
};
} // namespace Game::Tower
