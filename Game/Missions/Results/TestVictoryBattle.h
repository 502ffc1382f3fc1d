#pragma once
// Test support: the battle's answers to the victory screen as a test sets them, installed
// for its lifetime. Coins sent off stay in flight until the test lets them arrive; the
// session wins and the scenes asked for are recorded.

#include <string>
#include <unordered_set>
#include <vector>

#include "Game/Missions/Results/VictoryBattle.h"

namespace Game::Missions
{
class TestVictoryBattle final : public VictoryBattle
{
public:
    TestVictoryBattle() { Install(this); }
    ~TestVictoryBattle() override
    {
        if (Current() == this)
            Install(nullptr);
    }
    TestVictoryBattle(const TestVictoryBattle&) = delete;
    TestVictoryBattle& operator=(const TestVictoryBattle&) = delete;

    int32_t Kind() const override { return kind; }
    int32_t XpReward() const override { return xpReward; }
    int32_t CoinReward() const override { return coinReward; }
    std::string OpponentKey() const override { return opponentKey; }
    std::string ProgressKey() const override { return progressKey; }
    bool TookPart(const Game::Figures::FigureInstance& figure) const override { return tookPart.count(figure.Uid) > 0; }
    ScriptRuntime::Ref<Game::Figures::CurrencyDisplay> CoinCounter() const override { return nullptr; }
    void EmitCoins(const ScriptRuntime::Ref<NuvroEngine::ParticleSystem>&, ArrivalHandler arrived, void* context) override
    {
        m_Arrived = arrived;
        m_Context = context;
        inFlight = emitted;
    }
    int32_t CoinsInFlight() const override { return inFlight; }
    void StopCoins() override { m_Arrived = nullptr; }
    void RecordSessionWin(int32_t won) override { sessionWins.push_back(won); }
    std::string NextScene(int32_t) override { return nextScene; }

    // Lets coins arrive, one handler call each.
    void Arrive(int32_t coins)
    {
        for (; coins > 0 && inFlight > 0 && m_Arrived != nullptr; --coins, --inFlight)
            m_Arrived(m_Context);
    }

    int32_t kind = 0;
    int32_t xpReward = 50;
    int32_t coinReward = 50;
    std::string opponentKey;
    std::string progressKey;
    std::unordered_set<int32_t> tookPart;
    int32_t emitted = 0;
    int32_t inFlight = 0;
    std::vector<int32_t> sessionWins;
    std::string nextScene = "Map";

private:
    ArrivalHandler m_Arrived = nullptr;
    void* m_Context = nullptr;
};
} // namespace Game::Missions
