// The team bonus catalog: which one bonus a team earns, with its amount and the figures
// taking part; the look-ups by id and the id counter.

#include "Game/Figures/TeamBonusCatalog.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/Figures/FigureTestSupport.h"

namespace
{
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using Game::Figures::TeamBonus;
using Game::Figures::TeamBonusCatalog;
using Game::Figures::TeamBonusResult;
using Game::Figures::TestFigures;
using ScriptRuntime::Ref;

// One bonus of a test catalog, in the order the case tables spell it; active may be left out.
struct BonusSpec
{
    int32_t id;
    std::vector<int32_t> figureIds;
    int32_t priority;
    // One case sets this to false and still expects the pair amount, which pins down that the
    // choice does not depend on IsActive.
    bool active = true;
};

class TeamBonusCatalogTest : public Game::Figures::FigureLoopTest
{
protected:
    // A catalog of the bonuses; each raises the stat kind of its own id, by 20 + id for a
    // pair and 40 + id for a trio.
    Ref<TeamBonusCatalog> Catalog(const std::vector<BonusSpec>& specs)
    {
        Ref<TeamBonusCatalog> catalog = m_Figures.Asset<TeamBonusCatalog>();
        for (const BonusSpec& spec : specs)
        {
            Ref<TeamBonus> bonus = ScriptRuntime::New<TeamBonus>();
            bonus->m_Id = spec.id;
            for (int32_t id : spec.figureIds)
                bonus->FigureIds->Add(id);
            bonus->Priority = spec.priority;
            bonus->IsActive = spec.active;
            // The stat kind and both amounts carry the id, so a result shows which bonus was
            // chosen and by which count: 21 is bonus 1 as a pair, 42 is bonus 2 as a trio.
            bonus->StatKind = spec.id;
            bonus->PairValue = 20 + spec.id;
            bonus->TrioValue = 40 + spec.id;
            catalog->Bonuses()->Add(bonus);
        }
        return catalog;
    }
    // Figures of the definition ids, with uids 1, 2, 3 in team order.
    Ref<TeamBonusCatalog::FigureList> Team(const std::vector<int32_t>& definitionIds)
    {
        Ref<TeamBonusCatalog::FigureList> team = ScriptRuntime::New<TeamBonusCatalog::FigureList>();
        int32_t uid = 1;
        // Each figure gets a definition object of its own, even for a repeated id, so a team of 1,
        // 1 only counts as one member if the catalog compares ids and not objects.
        for (int32_t id : definitionIds)
            team->Add(m_Figures.Owned(m_Figures.Definition(id), uid++));
        return team;
    }

};

// Runs each case on a fresh catalog and team, so no choice carries over from one case to the next.
TEST_F(TeamBonusCatalogTest, EvaluatePicksOneBonusForTheTeam)
{
    struct Case
    {
        const char* name;
        std::vector<BonusSpec> bonuses;
        // Definition ids in team order. The teams of ten hold more distinct ids than TeamIds keeps
        // inline, which takes those cases through its vector.
        std::vector<int32_t> team;
        int32_t chosen; // -1 for no bonus
        int32_t value;
        // Uids of the figures taking part, in the bonus's id order. For the team 3, 1, 2 the uids
        // are 1, 2, 3, so a bonus listing 1, 2, 3 expects 2, 3, 1.
        std::vector<int32_t> uids;
    } cases[] = {
        {"no figure", {{1, {1, 2}, 0}}, {}, -1, 0, {}},
        {"one figure", {{1, {1, 2}, 0}}, {1}, -1, 0, {}},
        {"two figures of one definition count once", {{1, {1, 2}, 0}}, {1, 1}, -1, 0, {}},
        {"two of a three-id set give the pair amount", {{1, {1, 2, 3}, 0, false}}, {2, 7, 1}, 1, 21, {3, 1}},
        {"all three give the trio amount in the bonus's id order", {{1, {1, 2, 3}, 0}}, {3, 1, 2}, 1, 41, {2, 3, 1}},
        {"a complete pair later replaces an earlier choice at lower priority", {{1, {1, 2, 3}, 5}, {2, {1, 2}, 0}}, {1, 2}, 2, 22, {1, 2}},
        {"partial pairs go by priority", {{1, {1, 2, 5}, 1}, {2, {1, 2, 6}, 3}}, {1, 2}, 2, 22, {1, 2}},
        {"equal priorities keep the earlier", {{1, {1, 2, 5}, 1}, {2, {1, 2, 6}, 1}}, {1, 2}, 1, 21, {1, 2}},
        {"a trio is never replaced by a pair", {{1, {1, 2, 3}, 0}, {2, {1, 2}, 9}}, {1, 2, 3}, 1, 41, {1, 2, 3}},
        {"a trio of higher priority replaces a trio", {{1, {1, 2, 3}, 0}, {2, {3, 2, 1, 4}, 2}}, {1, 2, 3}, 2, 42, {3, 2, 1}},
        {"both figures of one definition take part", {{1, {2, 1}, 0}}, {1, 1, 2}, 1, 21, {3, 1, 2}},
        {"a team without two members of any set", {{1, {1, 2}, 0}, {2, {3, 4}, 0}}, {1, 3, 5}, -1, 0, {}},
        {"a member listed twice counts once", {{1, {1, 1, 2}, 0}}, {2, 1}, 1, 21, {2, 2, 1}},
        {"a pair in a team of ten", {{1, {12, 9, 10}, 0}}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1, 21, {9, 10}},
        {"a trio in a team of ten", {{1, {12, 9, 10}, 4}, {2, {10, 3, 9}, 0}}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 2, 42, {10, 3, 9}},
    };
    for (const Case& c : cases)
    {
        Ref<TeamBonusResult> result = Catalog(c.bonuses)->Evaluate(Team(c.team));
        // An assertion that ends the test, because the checks below dereference the result; even a
        // team without a bonus must get one.
        ASSERT_NE(nullptr, result.Get()) << c.name;
        EXPECT_EQ(c.chosen >= 0, result->HasBonus()) << c.name;
        // Catalog makes the stat kind equal to the bonus id, so this checks the choice itself. The
        // cases use ids from 1 up, which keeps 0 free for a result without a bonus.
        EXPECT_EQ(c.chosen >= 0 ? c.chosen : 0, result->StatKind) << c.name;
        EXPECT_EQ(c.value, result->Value) << c.name;
        std::vector<int32_t> uids;
        for (const Ref<FigureInstance>& figure : *result->Figures.Get())
            uids.push_back(figure->Uid);
        EXPECT_EQ(c.uids, uids) << c.name;
    }
    // A null team is answered with an empty result, like a team that is too small.
    EXPECT_FALSE(Catalog({{1, {1, 2}, 0}})->Evaluate(nullptr)->HasBonus());
}

// Covers the defaults set by the constructors, the id counter, the look-up by ids and the repair
// of a catalog without a list.
TEST_F(TeamBonusCatalogTest, ANewBonusAndCatalogHoldTheirDefaults)
{
    Ref<TeamBonus> bonus = ScriptRuntime::New<TeamBonus>();
    EXPECT_EQ(-1, bonus->Id());
    EXPECT_EQ(2, bonus->PairValue);
    EXPECT_EQ(5, bonus->TrioValue);
    EXPECT_TRUE(bonus->IsActive);
    EXPECT_EQ(0, bonus->FigureIds->Count());
    EXPECT_EQ(1.0f, bonus->FaceColor.r);
    EXPECT_EQ(0.0f, bonus->OutlineColor.r);
    EXPECT_EQ(1.0f, bonus->OutlineColor.a);

    Ref<TeamBonusCatalog> catalog = Catalog({{3, {1, 2}, 0}, {4, {1, 2}, 0}});
    // The counter starts at 0 although the catalog already holds ids 3 and 4: adding bonuses to
    // the list does not move LastId.
    EXPECT_EQ(0, catalog->NextId());
    EXPECT_EQ(1, catalog->NextId());
    Ref<TeamBonusCatalog::IdList> ids = ScriptRuntime::New<TeamBonusCatalog::IdList>();
    // The ids run against catalog order with an unknown one between them, so the checks show that
    // the result follows the request and that 99 keeps its place as a null entry.
    for (int32_t id : {4, 99, 3})
        ids->Add(id);
    Ref<TeamBonusCatalog::BonusList> found = catalog->GetByIds(ids);
    ASSERT_EQ(3, found->Count());
    EXPECT_EQ(4, (*found.Get())[0]->Id());
    EXPECT_EQ(nullptr, (*found.Get())[1].Get());
    EXPECT_EQ(3, (*found.Get())[2]->Id());

    // Puts the catalog in the state of an asset that came without a list, the one case in which
    // OnEnable makes a new one.
    catalog->m_Bonuses = nullptr;
    catalog->OnEnable();
    EXPECT_NE(nullptr, catalog->Bonuses().Get());
}
} // namespace
