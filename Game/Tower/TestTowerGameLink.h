#pragma once
// Test support: a tower game link over a table of figure names that counts the team
// heals and answers with the finished towers, opponent portraits and prize icons the test
// gives; it installs itself for its lifetime and puts back the link it replaced.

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
    std::vector<CompletedTower> CompletedTowers() override { return m_CompletedTowers; }
    std::optional<OpponentPicture> FindOpponentPortrait(int32_t opponentId) override
    {
        auto found = m_Portraits.find(opponentId);
        return found != m_Portraits.end() ? std::optional<OpponentPicture>(found->second) : std::nullopt;
    }
    std::optional<std::string> PrizeIconName(int32_t prizeId) override
    {
        auto found = m_PrizeIcons.find(prizeId);
        return found != m_PrizeIcons.end() ? std::optional<std::string>(found->second) : std::nullopt;
    }

    std::map<int32_t, std::string> m_FigureNames;
    int32_t m_HealCount = 0;
    std::vector<CompletedTower> m_CompletedTowers;
    std::map<int32_t, OpponentPicture> m_Portraits;
    std::map<int32_t, std::string> m_PrizeIcons;

private:
    TowerGameLink* m_Replaced;
};
} // namespace Game::Tower
