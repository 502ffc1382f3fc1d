// The opponent team of a battle started from the map: the drawn size and the drawn
// figures, on the seeded script random state.

#include "Game/Map/GameContext.h"

#include <gtest/gtest.h>

#include <set>

#include "Game/Map/MapTestSupport.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Map::GameContext;
using ScriptRuntime::Ref;

// The figures are plain map zones, because drawing a team needs only objects that can be told
// apart by reference.
class GameContextBattleTest : public Game::Map::MapSceneTest
{
protected:
    // Picks are indexes into m_Figures, 0 to 3. Repeating an index puts the same object in the
    // list again, which is how the cases build repeated candidates.
    Ref<GameContext::FigureList> Figures(std::initializer_list<int> picks)
    {
        Ref<GameContext::FigureList> list = ScriptRuntime::New<GameContext::FigureList>();
        for (int pick : picks)
            list->Add(m_Figures[pick]);
        return list;
    }
    void SetUp() override
    {
        MapSceneTest::SetUp();
        for (int i = 0; i < 4; ++i)
            m_Figures.push_back(ScriptRuntime::New<Game::Map::MapZone>());
    }
    void TearDown() override
    {
        // The references are dropped while the base fixture is still set up.
        m_Figures.clear();
        MapSceneTest::TearDown();
    }
    std::vector<Ref<ScriptRuntime::Object>> m_Figures;
};

TEST_F(GameContextBattleTest, TheTeamSizeIsTheFirstWhoseRunningWeightPassesTheDrawAndThreeWithoutWeights)
{
    struct Case
    {
        int32_t one, two, three;
        std::set<int32_t> sizes;
    };
    // For {0, 4, 0} the draw is 0 to 3 and the running sums are 0 then 4, so size 2 always wins.
    // For {-3, 0, 6} the draw is 0 to 2, the negative weight adds nothing to the sum, and only the
    // third step passes it.
    const Case cases[] = {
        {0, 0, 5, {3}}, {2, 0, 0, {1}}, {0, 0, 0, {3}}, {0, 4, 0, {2}}, {1, 1, 1, {1, 2, 3}}, {-3, 0, 6, {3}},
    };
    // The seed makes the 60 draws repeatable, which matters for {1, 1, 1}, where all three sizes
    // have to turn up.
    NuvroEngine::Random::InitState(1234);
    for (const Case& c : cases)
    {
        std::set<int32_t> seen;
        for (int draw = 0; draw < 60; ++draw)
            seen.insert(GameContext::DrawTeamSize(c.one, c.two, c.three));
        EXPECT_EQ(c.sizes, seen) << c.one << " " << c.two << " " << c.three;
    }
}

// Without the cap on distinct candidates, {2, 2, 2, 2} with size 2 would loop for ever rather than
// fail; the cap makes it min(2, 0 + 1) = 1.
TEST_F(GameContextBattleTest, TheTeamTakesDistinctCandidatesUpToTheSizeAndRepeatedOnesCannotHoldItUp)
{
    struct Case
    {
        std::initializer_list<int> candidates;
        int32_t size;
        int32_t count;
    };
    const Case cases[] = {
        {{0, 1}, 3, 2},          // fewer candidates than the drawn size
        {{0, 0, 0, 1}, 3, 2},    // repeated entries count once
        {{0, 1, 2, 3}, 3, 3},
        {{2, 2, 2, 2}, 2, 1},
        {{}, 3, 0},
    };
    NuvroEngine::Random::InitState(99);
    for (const Case& c : cases)
    {
        Ref<GameContext::FigureList> team = ScriptRuntime::New<GameContext::FigureList>();
        GameContext::FillOpponentTeam(Figures(c.candidates), c.size, team);
        EXPECT_EQ(c.count, team->Count()) << c.size;
        std::set<const ScriptRuntime::Object*> distinct;
        for (int32_t i = 0; i < team->Count(); ++i)
            distinct.insert((*team)[i].Get());
        // A figure added twice would leave the set smaller than the team.
        EXPECT_EQ(static_cast<size_t>(team->Count()), distinct.size()) << "each figure once";
    }
}
} // namespace
