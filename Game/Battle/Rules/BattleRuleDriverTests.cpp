// The rule driver in a code-built battle: which kinds start anything, the forced swaps of
// a side with nobody to swap to, the guards and curses against the statuses that block
// them, the marks' seconds, and the routines that a cleared settings record ends.

#include <gtest/gtest.h>

#include <string>

#include "Game/Battle/Rules/RulesTestSupport.h"

namespace
{
using Game::Battle::BattleRuleDriver;
using Game::Battle::BattleRuleState;
using ScriptRuntime::Ref;

class BattleRuleDriverTest : public RulesTest
{
};

// Handler counts are compared with the count taken before the rule begins, not with zero, because
// the battle already holds a handler of its own on the event.
TEST_F(BattleRuleDriverTest, KindsWithoutABattleEffectStartNothing)
{
    // The battle manager's own handler of a use.
    const size_t handlers = m_FirstActions->m_AbilityExecuting.Count();
    // Kind 8 has no effect within the battle, and 10, 11 and -1 name no rule, so all four must
    // leave effects, handlers and input as they were.
    for (const int32_t kind : {8, 10, 11, -1})
    {
        SCOPED_TRACE(kind);
        UseRule(kind);
        BeginRule();
        Frames(90);
        UseAbility(m_FirstActions);
        UseAbility(m_SecondActions);
        Frames(2);
        EXPECT_TRUE(m_Effects->made.empty());
        EXPECT_EQ(handlers, m_FirstActions->m_AbilityExecuting.Count());
        EXPECT_EQ(handlers, m_SecondActions->m_AbilityExecuting.Count());
        EXPECT_TRUE(m_FirstRoster->AcceptsInput());
        // Each pass ends its driver this way, so the next kind begins with a driver of its own.
        NuvroEngine::Object::DestroyImmediate(m_Driver->gameObject().Get());
        EXPECT_EQ(nullptr, BattleRuleState::Instance.Get());
    }
}

// No UseRule call here: the driver is begun while the state holds no rule. The 90 frames, about a
// second and a half, give a routine started by mistake time to make an effect.
TEST_F(BattleRuleDriverTest, WithoutARuleTheDriverDoesNothing)
{
    const size_t handlers = m_FirstActions->m_AbilityExecuting.Count();
    BeginRule();
    Frames(90);
    EXPECT_TRUE(m_Effects->made.empty());
    EXPECT_EQ(handlers, m_FirstActions->m_AbilityExecuting.Count());
}

TEST_F(BattleRuleDriverTest, HazardsComeAtBothFiguresEveryIntervalForTheOtherSide)
{
    Ref<Game::Battle::BattleRuleSettings> settings = UseRule(0);
    settings->Interval = 0.5f;
    settings->Count = 4;
    settings->ValueA = 1.5f;
    settings->ValueB = 2.5f;
    BeginRule();
    Frames(40);
    const auto hazards = m_Effects->Made("hazard");
    ASSERT_EQ(4u, hazards.size());
    // The first figure's hazard burns the second side, then the other way round.
    EXPECT_EQ(m_SecondActions.Get(), hazards[0]->side.Get());
    EXPECT_EQ(m_FirstActions.Get(), hazards[1]->side.Get());
    EXPECT_EQ(4, hazards[0]->count);
    EXPECT_EQ(1.5f, hazards[0]->valueA);
    EXPECT_EQ(2.5f, hazards[0]->valueB);
    // Added even though the pool had no hazard to show.
    EXPECT_EQ(nullptr, hazards[0]->hazard.Get());
    EXPECT_TRUE(hazards[0]->IsActive);
}

// The interval of 10 s leaves room for one pass in the two frames, hence exactly two hazards. The
// first figure's negative x scale checks that the mirroring is carried over, and the second
// hazard's scale of 1 that each takes its own figure's.
TEST_F(BattleRuleDriverTest, APooledHazardStandsAtTheFiguresEffectAnchorAtTheFiguresScale)
{
    GameObjectRef prefab = Made("Hazard");
    prefab->SetActive(false);
    Game::Core::ObjectPool::Instance()->CreatePool(prefab, 4);
    Ref<NuvroEngine::Transform> anchor = Made("effectAnchor")->transform();
    anchor->set_position({4.0f, 5.0f, 6.0f});
    m_Battle->m_FirstFigure->m_EffectAnchor = anchor;
    m_Battle->m_FirstFigure->transform()->set_localScale({-2.0f, 2.0f, 2.0f});
    UseRule(0)->Interval = 10.0f;
    BeginRule();
    Frames(2);
    const auto hazards = m_Effects->Made("hazard");
    ASSERT_EQ(2u, hazards.size());
    ASSERT_NE(nullptr, hazards[0]->hazard.Get());
    const NuvroEngine::Vector3 at = hazards[0]->hazard->transform()->position();
    EXPECT_EQ(4.0f, at.x);
    EXPECT_EQ(5.0f, at.y);
    EXPECT_EQ(6.0f, at.z);
    EXPECT_EQ(-2.0f, hazards[0]->hazard->transform()->localScale().x);
    ASSERT_NE(nullptr, hazards[1]->hazard.Get());
    EXPECT_EQ(1.0f, hazards[1]->hazard->transform()->localScale().x);
    for (const auto& hazard : hazards)
        m_Made.push_back(hazard->hazard);
}

TEST_F(BattleRuleDriverTest, AForcedSwapWithNobodyToSwapToClearsTheFlagAndKeepsTheInputOff)
{
    const size_t handlers = m_FirstActions->m_AbilityExecuting.Count();
    // The passes share one battle, and the last one empties the first team for good, so the
    // one-member team has to stay at the end of the list.
    for (const char* variant : {"defeated mates", "unavailable mates", "a one-member team"})
    {
        SCOPED_TRACE(variant);
        const std::string name = variant;
        if (name == "a one-member team")
        {
            // The active member is fetched before Clear empties the team, so the same member can
            // go back in as the only one.
            auto active = Member(true, 0);
            m_Battle->m_FirstTeam->Clear();
            m_Battle->m_FirstTeam->Add(active);
        }
        // Index 0 is the active member and is left alone. In a one-member team the loop does not
        // run at all.
        for (int mate = 1; mate < m_Battle->m_FirstTeam->Count(); ++mate)
        {
            // Health and Stunned are both set anew on each pass. Otherwise the mates left at 0
            // health by the first pass would still be defeated in the second, and the stun would
            // prove nothing.
            Member(true, mate)->CurrentHealth = 100;
            Member(true, mate)->Stunned = name == "unavailable mates";
            if (name == "defeated mates")
                Member(true, mate)->CurrentHealth = 0;
        }
        UseRule(6);
        BeginRule();
        Frames(2);
        EXPECT_FALSE(m_FirstRoster->AcceptsInput());
        UseAbility(m_FirstActions);
        // The use itself just raises the flag. The swap is looked for on a later frame, where a
        // side with no candidate has its flag cleared, so it does not stay due for ever.
        EXPECT_TRUE(m_Driver->FirstSwapPending);
        EXPECT_EQ(nullptr, BattleRuleDriver::PickFirstSwapCandidate().Get());
        Frames(2);
        EXPECT_FALSE(m_Driver->FirstSwapPending);
        EXPECT_FALSE(m_FirstRoster->AcceptsInput());
        EXPECT_EQ(m_Battle->m_FirstFigure->Stats().Get(), Member(true, 0).Get());
        NuvroEngine::Object::DestroyImmediate(m_Driver->gameObject().Get());
        // The destroyed driver takes its handlers with it.
        EXPECT_EQ(handlers, m_FirstActions->m_AbilityExecuting.Count());
    }
}

// The candidate is drawn at random, so one draw could miss a stunned mate by luck. Ten draws that
// all give mate 2 show that mate 1 is left out of the choice.
TEST_F(BattleRuleDriverTest, ASwapCandidateIsALivingAvailableMateOtherThanTheActiveOne)
{
    Member(true, 1)->Stunned = true;
    for (int draw = 0; draw < 10; ++draw)
        EXPECT_EQ(Member(true, 2).Get(), BattleRuleDriver::PickFirstSwapCandidate().Get());
    EXPECT_NE(nullptr, BattleRuleDriver::PickSecondSwapCandidate().Get());
}

TEST_F(BattleRuleDriverTest, GuardsWithChargesFromElsewhereEndAndAnEmptyOneKeepsTheRuleOff)
{
    // Count is the number of charges each of the rule's guards starts with, as the check on
    // guards[0] shows.
    UseRule(3)->Count = 2;
    BeginRule();
    Frames(2);
    auto guards = m_Effects->Made("guard");
    ASSERT_EQ(2u, guards.size());
    EXPECT_EQ(m_FirstActions.Get(), guards[0]->side.Get());
    EXPECT_EQ(2, guards[0]->count);
    EXPECT_EQ(guards[0].Get(), m_Driver->FirstGuard.Get());

    // One with charges left that an ability brings is ended as it comes.
    Ref<Game::Battle::RuleTestStatus> charged = AddStatus(m_FirstActions, "guard", 1);
    EXPECT_TRUE(charged->IsEnded);

    // One without charges stays, and once the rule's own guard ends, the side gets none
    // while it stays.
    Ref<Game::Battle::RuleTestStatus> empty = AddStatus(m_FirstActions, "guard", 2);
    EXPECT_FALSE(empty->IsEnded);
    // Ending the rule's guard empties the driver's field through the ended handler, within the
    // same call. The side is then due a new guard, and just the empty one held by the side keeps
    // it back.
    guards[0]->End();
    EXPECT_EQ(nullptr, m_Driver->FirstGuard.Get());
    Frames(5);
    EXPECT_EQ(nullptr, m_Driver->FirstGuard.Get());
    // With the empty guard gone, one frame is enough for the routine to give a fresh one.
    empty->End();
    Frames(1);
    ASSERT_NE(nullptr, m_Driver->FirstGuard.Get());
    EXPECT_FALSE(m_Driver->FirstGuard->IsEnded);
}

TEST_F(BattleRuleDriverTest, AGuardIsHeldBackByABuffBlockOrTheOtherSidesWard)
{
    struct Case
    {
        const char* role;
        bool onFirstSide;
    };
    // The block sits on the side it affects, the ward on the opposite side. Both hold back the
    // first side's guard, while the second side still gets its own, even when it is the one that
    // carries the ward.
    for (const Case& c : {Case{"block", true}, Case{"ward", false}})
    {
        SCOPED_TRACE(c.role);
        AddStatus(c.onFirstSide ? m_FirstActions : m_SecondActions, c.role);
        UseRule(3);
        BeginRule();
        Frames(3);
        EXPECT_EQ(nullptr, m_Driver->FirstGuard.Get());
        EXPECT_NE(nullptr, m_Driver->SecondGuard.Get());
        NuvroEngine::Object::DestroyImmediate(m_Driver->gameObject().Get());
        // The block and the ward were put on the sides by the test, not by the rule, so they are
        // ended here. A block left over from the first pass would hide whether the ward works.
        m_FirstActions->EndAllEffects();
        m_SecondActions->EndAllEffects();
    }
}

TEST_F(BattleRuleDriverTest, AnAbilityUsedUnderAWardEndsTheCurseUntilAUseWithoutOne)
{
    UseRule(2);
    BeginRule();
    Frames(2);
    ASSERT_EQ(2u, m_Effects->Made("curse").size());
    // Kept apart from the driver's field, which a later use fills with another curse.
    Ref<Game::Abilities::StatusEffect> firstCurse = m_Driver->FirstCurse;
    EXPECT_EQ(m_FirstActions.Get(), m_Effects->Made("curse")[0]->side.Get());

    Ref<Game::Battle::RuleTestStatus> ward = AddStatus(m_FirstActions, "ward");
    // A use normally swaps the old curse for a new one. Under the user side's own ward the old one
    // still ends, but none takes its place.
    UseAbility(m_FirstActions);
    EXPECT_TRUE(firstCurse->IsEnded);
    ward->End();
    // The routine does not refill a field that holds the ended curse.
    Frames(150);
    EXPECT_EQ(firstCurse.Get(), m_Driver->FirstCurse.Get());
    EXPECT_EQ(2u, m_Effects->Made("curse").size());

    UseAbility(m_FirstActions);
    // Two curses from the start and one from this use. Neither the use under the ward nor the 150
    // frames of waiting added any.
    ASSERT_EQ(3u, m_Effects->Made("curse").size());
    EXPECT_EQ(m_Effects->Made("curse")[2].Get(), m_Driver->FirstCurse.Get());
    EXPECT_FALSE(m_Driver->FirstCurse->IsEnded);
}

TEST_F(BattleRuleDriverTest, AMarkLastsTheSettingsSecondsOrThreeWithoutSettings)
{
    UseRule(4)->ValueA = 7.0f;
    BeginRule();
    UseAbility(m_FirstActions);
    // Cleared between two uses of the same running rule: the handler stays subscribed and falls
    // back to kDefaultMarkSeconds for the second mark.
    BattleRuleState::Settings = nullptr;
    UseAbility(m_SecondActions);
    // A ward on the user's own side stops the mark, so the third use makes none and the total
    // stays at two.
    AddStatus(m_FirstActions, "ward");
    UseAbility(m_FirstActions);
    const auto marks = m_Effects->Made("mark");
    ASSERT_EQ(2u, marks.size());
    EXPECT_EQ(7.0f, marks[0]->duration);
    EXPECT_EQ(Member(true, 0).Get(), marks[0]->stats.Get());
    EXPECT_EQ(3.0f, marks[1]->duration);
    EXPECT_EQ(Member(false, 0).Get(), marks[1]->stats.Get());
    // Held by the figure, not by the side.
    EXPECT_EQ(1, Member(true, 0)->Statuses->Count());
}

TEST_F(BattleRuleDriverTest, ClearedSettingsEndTheRoutinesAtTheirNextPassButNotTheGuards)
{
    // Kind 0 makes no more hazards, kind 2 fills no emptied curse, kind 6 leaves the
    // input alone; the guard routine gives a fresh guard still. Handlers stay.
    struct Case
    {
        int32_t kind;
        bool goesOn;
    };
    for (const Case c : {Case{0, false}, Case{2, false}, Case{6, false}, Case{3, true}})
    {
        SCOPED_TRACE(c.kind);
        // At 0.1 s an interval, the 90 frames below would hold about fifteen passes of a routine
        // that had not ended.
        UseRule(c.kind)->Interval = 0.1f;
        BeginRule();
        Frames(3);
        const size_t handlers = m_FirstActions->m_AbilityExecuting.Count();
        BattleRuleState::Settings = nullptr;
        Frames(1);
        const size_t made = m_Effects->made.size();
        // Emptied by hand, since the curse routine fills an empty field and leaves one that holds
        // an ended curse.
        m_Driver->FirstCurse = nullptr;
        if (m_Driver->FirstGuard != nullptr)
            m_Driver->FirstGuard->End();
        // Switched on by hand as a probe: a swap routine that still ran would turn it off again
        // during the 90 frames.
        m_FirstRoster->SetAcceptsInput(true);
        Frames(90);
        // What counts is whether anything was made after the clearing, not how much. For kind 3 it
        // is the guard that replaces the one ended above.
        EXPECT_EQ(c.goesOn, m_Effects->made.size() > made);
        EXPECT_TRUE(m_FirstRoster->AcceptsInput());
        EXPECT_EQ(handlers, m_FirstActions->m_AbilityExecuting.Count());
        NuvroEngine::Object::DestroyImmediate(m_Driver->gameObject().Get());
        m_FirstActions->EndAllEffects();
        m_SecondActions->EndAllEffects();
    }
}
} // namespace
