// The random-team rule as the team-selection screen uses it: whether the coming battle has
// it, and the draw of the team on the seeded shared random (every owned figure, in random
// order, when the player owns fewer than three).

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Game/Battle/Rules/RandomTeamRule.h"
#include "Game/Battle/Rules/RulesTestSupport.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Battle::BattleRuleState;
using Game::Battle::RandomTeamRule;
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

// Gives each test its own PlayerData, installed as the shared instance, and turns figures into
// lists of serial numbers, so that a draw and the resulting team can be compared directly, order
// included.
class RandomTeamRuleTest : public RulesTest
{
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        PlayerData::SetInstance(ScriptRuntime::New<PlayerData>());
        m_Player = PlayerData::Instance();
    }
    void TearDown() override
    {
        // The fixture's own references go first, so it holds no player or figure once the shared
        // instance is cleared and the base tears down.
        m_Player = nullptr;
        m_Owned.clear();
        PlayerData::SetInstance(nullptr);
        RulesTest::TearDown();
    }
    void Own(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // Serials start at 400 and follow the size of m_Owned, so they stay unique across
            // calls: Own(2) makes 400 and 401, and a further Own(1) would make 402.
            m_Owned.push_back(ScriptRuntime::New<FigureInstance>(400 + int32_t(m_Owned.size())));
            m_Player->get_Figures()->Add(m_Owned.back());
        }
    }
    std::vector<int32_t> Serials(const std::vector<RandomTeamRule::FigureRef>& figures) const
    {
        std::vector<int32_t> serials;
        // A null pick becomes -1, which matches no owned serial, so it fails a comparison instead
        // of being dereferenced.
        for (const auto& figure : figures)
            serials.push_back(figure != nullptr ? figure->Uid : -1);
        return serials;
    }
    std::vector<int32_t> TeamSerials() const
    {
        std::vector<int32_t> serials;
        for (const auto& figure : *m_Player->get_Team().Get())
            serials.push_back(figure->Uid);
        return serials;
    }

    Ref<PlayerData> m_Player;
    std::vector<Ref<FigureInstance>> m_Owned;
};

TEST_F(RandomTeamRuleTest, TheScreenSeesTheRuleOnlyWhileItsRuleBattleIsPending)
{
    struct Case
    {
        bool pending;
        int32_t kind; // -1: no rule in the state
        bool expected;
    };
    // Kinds 7 and 9 are the direct neighbours of the random-team kind 8, so a check looser than
    // equality would fail here.
    const Case cases[] = {
        {true, 8, true},
        {false, 8, false},
        {true, 7, false},
        {true, 9, false},
        {true, -1, false},
    };
    for (const Case& c : cases)
    {
        BattleRuleState::Reset();
        if (c.kind >= 0)
            UseRule(c.kind);
        // Set after Reset and UseRule, so the row's own value is the one in force when the rule is
        // asked.
        BattleRuleState::Pending = c.pending;
        EXPECT_EQ(c.expected, RandomTeamRule::IsPending()) << "pending " << c.pending << ", kind " << c.kind;
    }
}

TEST_F(RandomTeamRuleTest, FewerThanThreeOwnedFiguresAllMakeTheTeamInRandomOrder)
{
    Own(2);
    std::set<std::vector<int32_t>> orders;
    // Seeding anew in each pass makes the outcome repeatable; sixteen seeds give both 400, 401 and
    // 401, 400 a chance to appear.
    for (int32_t seed = 1; seed <= 16; ++seed)
    {
        NuvroEngine::Random::InitState(seed);
        const std::vector<int32_t> drawn = Serials(RandomTeamRule::ChooseTeam(*m_Player));
        ASSERT_EQ(2u, drawn.size()) << "seed " << seed;
        EXPECT_EQ(std::set<int32_t>({400, 401}), std::set<int32_t>(drawn.begin(), drawn.end())) << "seed " << seed;
        EXPECT_EQ(drawn, TeamSerials()) << "the team holds the draw in its order, seed " << seed;
        orders.insert(drawn);
    }
    EXPECT_EQ(2u, orders.size()) << "both orders come up over the seeds";
}

TEST_F(RandomTeamRuleTest, ADrawTakesThreeDistinctFiguresAndRepeatsForTheSameSeed)
{
    Own(6);
    NuvroEngine::Random::InitState(235);
    const std::vector<int32_t> first = Serials(RandomTeamRule::Draw(m_Player->get_Figures().Get()));
    // The same seed again rewinds the shared random; without it the second draw would carry on
    // from where the first one stopped.
    NuvroEngine::Random::InitState(235);
    const std::vector<int32_t> again = Serials(RandomTeamRule::Draw(m_Player->get_Figures().Get()));
    ASSERT_EQ(3u, first.size());
    // A set drops repeats, so three serials in it mean three different figures.
    EXPECT_EQ(3u, std::set<int32_t>(first.begin(), first.end()).size());
    EXPECT_EQ(first, again);
}

TEST_F(RandomTeamRuleTest, TheChoiceReplacesTheTeamThePlayerHad)
{
    Own(5);
    // The player starts with 400, 401 and 402 as the team, so a member left over from it would
    // break the comparison with the draw below.
    for (int i = 0; i < 3; ++i)
        m_Player->AddToTeam(m_Owned[size_t(i)]);
    NuvroEngine::Random::InitState(7);
    const std::vector<int32_t> drawn = Serials(RandomTeamRule::ChooseTeam(*m_Player));
    EXPECT_EQ(3u, drawn.size());
    EXPECT_EQ(drawn, TeamSerials());
}

TEST_F(RandomTeamRuleTest, NoFiguresOrOneListedTwiceStillEndTheDraw)
{
    EXPECT_TRUE(RandomTeamRule::Draw(nullptr).empty());
    // The player owns nothing yet, so this covers an empty list, where the line above covers a
    // missing one.
    EXPECT_TRUE(RandomTeamRule::ChooseTeam(*m_Player).empty());
    EXPECT_EQ(0, m_Player->get_Team()->Count());

    // One figure listed twice: the draw ends once both entries are drawn, and the team
    // takes the figure once.
    Own(1);
    m_Player->get_Figures()->Add(m_Owned[0]);
    NuvroEngine::Random::InitState(3);
    // The returned draw counts list entries and the team counts figures, so the two differ here,
    // unlike in the tests above.
    EXPECT_EQ(std::vector<int32_t>({400, 400}), Serials(RandomTeamRule::ChooseTeam(*m_Player)));
    EXPECT_EQ(std::vector<int32_t>({400}), TeamSerials());
}
} // namespace
