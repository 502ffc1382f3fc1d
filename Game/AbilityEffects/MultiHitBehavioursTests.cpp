// The multi-hit behaviours: the split of a total into hits, a nought hit's hidden number
// unless the slot's preview shows the lowered colour, hit events past the last hit and a
// hit count below one, a missed team hit that still reaches the others, the bury's minor
// and final hits, and its sinking and rising target.

#include <gtest/gtest.h>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/AbilityEffects/MultiHitBehaviours.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using namespace Game::AbilityEffects;

// Builds a small battle for each test and offers helpers that make an ability with a chosen hit
// count and run its behaviour up to the point where events can be sent.
class MultiHitBehavioursTest : public AbilityBehaviourTest
{
protected:
    void SetUp() override
    {
        AbilityBehaviourTest::SetUp();
        // Three figures on the target side leave two others beside the aimed one, which the team
        // test relies on.
        BuildAbilityBattle(1, 3);
        // "Strike" is the state that Hitting sets on its abilities, and "Bury" is the bury's own
        // default state.
        GiveAnimator(m_Battle->m_FirstFigure, {"Strike", "Bury"});
    }
    // The hit count goes into the second minimum, the value HitCountOf reads. Setting a state
    // keeps Run out of its branch that waits and resolves.
    Ref<AbilityDefinition> Hitting(int32_t amount, int32_t hits, int32_t scope = 1)
    {
        Ref<AbilityDefinition> ability = Ability(0, amount, scope);
        ability->m_SecondMinimum = hits;
        ability->m_AnimationState = Text("Strike");
        return ability;
    }
    template<typename T>
    Ref<T> Started(const char* name, const Ref<AbilityDefinition>& ability)
    {
        Ref<T> behaviour = Played<T>(name, ability);
        ScriptRuntime::IEnumerator run = behaviour->Run();
        // Steps the coroutine to its end without letting time pass, so the hit amounts exist
        // before a test sends its first event.
        while (run->MoveNext())
        {
        }
        return behaviour;
    }
    static std::vector<int32_t> Values(const Ref<ScriptRuntime::Array<int32_t>>& array)
    {
        std::vector<int32_t> values;
        for (int32_t i = 0; i < array->Length(); ++i)
            values.push_back((*array.Get())[i]);
        return values;
    }
};

TEST_F(MultiHitBehavioursTest, ATotalSplitsIntoEqualHitsWithTheRemainderOnTheLast)
{
    struct Case
    {
        int32_t total;
        int32_t n;
        std::vector<int32_t> hits;
    };
    // Covers both branches of the split and their border: 4 in 4 still takes the equal shares,
    // while 3 in 4 falls to ones and noughts. A total of 0 gives only noughts.
    const Case cases[] = {
        {10, 4, {2, 2, 2, 4}}, {3, 4, {0, 1, 1, 1}}, {2, 5, {0, 0, 0, 1, 1}}, {4, 4, {1, 1, 1, 1}}, {9, 4, {2, 2, 2, 3}}, {7, 1, {7}}, {0, 2, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hits, Values(MultiHitBehaviour::SplitHits(c.total, c.n))) << c.total << " in " << c.n;
}

TEST_F(MultiHitBehavioursTest, ANoughtHitHidesItsNumberUnlessThePreviewShowsTheLoweredColour)
{
    // 3 in 4 makes the first hit 0 and the second 1, so two events show both outcomes.
    Ref<AbilityDefinition> ability = Hitting(3, 4);
    for (bool lowered : {false, true})
    {
        Ref<Game::Abilities::RecordingAbilityBar> slot = Made("slot")->AddComponent<Game::Abilities::RecordingAbilityBar>();
        slot->Setup(First(), ability);
        slot->m_Preview = Made("preview")->AddComponent<Game::Abilities::AbilityEffectPreview>();
        slot->m_Preview->Ability = ability;
        slot->m_Preview->ValueLabel1 = Made("label")->AddComponent<RichText::RecordingRichText>();
        // The label's colour is the only thing that differs between the two passes, and
        // LoweredPreview is expected to follow it.
        slot->m_Preview->ValueLabel1->set_color(lowered ? slot->m_Preview->LoweredColour : slot->m_Preview->NeutralColour);
        // Removes the slot of the previous pass, so that Run finds the one just built.
        m_FirstActions->m_Markers->Clear();
        m_FirstActions->m_Markers->Add(slot);

        Ref<MultiHitBehaviour> behaviour = Started<MultiHitBehaviour>("MultiHitBehaviour", ability);
        EXPECT_EQ((std::vector<int32_t>{0, 1, 1, 1}), Values(behaviour->Hits));
        EXPECT_EQ(lowered, behaviour->LoweredPreview);
        EXPECT_EQ(0, behaviour->HitIndex);
        // Emptied after the start, so the log holds only what the event causes.
        m_Records->m_Log.clear();
        behaviour->OnAnimationEvent(Event("MinorHit"));
        EXPECT_EQ(std::vector<std::string>{"damage 0"}, m_Records->m_Log);
        EXPECT_EQ(lowered, behaviour->SpareDamage->flagB) << "the nought hit's number";
        behaviour->OnAnimationEvent(Event("MinorHit"));
        EXPECT_TRUE(behaviour->SpareDamage->flagB) << "a hit that deals something shows it";
        behaviour->Finish();
    }
}

TEST_F(MultiHitBehavioursTest, HitEventsPastTheLastHitAndAHitCountBelowOneDealNoMoreThanTheTotal)
{
    Ref<MultiHitBehaviour> behaviour = Started<MultiHitBehaviour>("MultiHitBehaviour", Hitting(10, 2));
    // 10 in 2 gives 5 and 5. The first two events use them up whatever their kind, and the last
    // two must neither deal damage nor move HitIndex.
    for (const char* word : {"MinorHit", "Hit", "Hit", "MinorHit"})
        behaviour->OnAnimationEvent(Event(word));
    EXPECT_EQ((std::vector<std::string>{"damage 5", "damage 5"}), m_Records->m_Log);
    EXPECT_EQ(2, behaviour->HitIndex);
    behaviour->Finish();

    m_Records->m_Log.clear();
    // Both counts are raised to one hit of 10, and the second event of each pass is ignored. Two
    // passes therefore log two damages, not four.
    for (int32_t count : {0, -3})
    {
        Ref<MultiHitBehaviour> single = Started<MultiHitBehaviour>("MultiHitBehaviour", Hitting(10, count));
        EXPECT_EQ(std::vector<int32_t>{10}, Values(single->Hits)) << count;
        single->OnAnimationEvent(Event("Hit"));
        single->OnAnimationEvent(Event("Hit"));
        single->Finish();
    }
    EXPECT_EQ((std::vector<std::string>{"damage 10", "damage 10"}), m_Records->m_Log);

    // With one hit the division leaves no remainder, so the minor and the final amount are both
    // the full 10.
    Ref<BuryBehaviour> bury = Started<BuryBehaviour>("BuryBehaviour", Hitting(10, 0));
    EXPECT_EQ(10, bury->MinorHit);
    EXPECT_EQ(10, bury->FinalHit);
    bury->Finish();
}

TEST_F(MultiHitBehavioursTest, AMissedTeamHitStillReachesTheOtherMembers)
{
    // Together with the evadable ability below, this makes the aimed target dodge while the other
    // two can still be hit.
    SetDodge(Second(), 99);
    Ref<AbilityDefinition> ability = Hitting(12, 2, 2);
    ability->m_Evadable = true;
    Ref<MultiHitBehaviour> behaviour = Started<MultiHitBehaviour>("MultiHitBehaviour", ability);
    behaviour->OnAnimationEvent(Event("Hit"));
    // Asserted rather than expected, because the following lines index into the log.
    ASSERT_EQ(3u, m_Records->m_Log.size());
    // FullHit deals with the aimed target before the rest, so the miss must be the first entry.
    EXPECT_EQ(0u, m_Records->m_Log[0].find("evaded")) << m_Records->m_Log[0];
    // 12 in 2 hits leaves 6 for this one, of which each of the two others takes 2.
    EXPECT_EQ("damage 2", m_Records->m_Log[1]);
    EXPECT_EQ("damage 2", m_Records->m_Log[2]);
    EXPECT_EQ(1, behaviour->HitIndex) << "a miss still uses up its hit";
    // Drops are spawned only when the aimed hit lands, so the damage dealt to the others must not
    // create a spawner.
    EXPECT_EQ(nullptr, Game::Battle::DropSpawner::Existing().Get()) << "no drops for a miss";
    behaviour->Finish();
}

// 10 / 3 gives minor hits of 3, and the remainder of 1 raises the final hit to 4.
TEST_F(MultiHitBehavioursTest, TheBuryDealsEqualMinorHitsAndAFinalHitWithTheRemainder)
{
    Ref<BuryBehaviour> behaviour = Started<BuryBehaviour>("BuryBehaviour", Hitting(10, 3));
    EXPECT_EQ(3, behaviour->MinorHit);
    EXPECT_EQ(4, behaviour->FinalHit);
    for (const char* word : {"MinorHit", "MinorHit", "MinorHit", "Hit"})
        behaviour->OnAnimationEvent(Event(word));
    EXPECT_EQ((std::vector<std::string>{"damage 3", "damage 3", "damage 3", "damage 4"}), m_Records->m_Log);
    behaviour->Finish();
}

TEST_F(MultiHitBehavioursTest, TheSinkLowersTheTargetOverItsFramesAndTheRiseLiftsItAtOnce)
{
    Ref<BuryBehaviour> behaviour = Started<BuryBehaviour>("BuryBehaviour", Hitting(10, 3));
    Ref<NuvroEngine::Transform> target = m_Battle->m_SecondFigure->transform();
    // Non-zero x and z let the end of the test show that neither the sink nor the rise disturbs
    // them.
    target->set_localPosition(NuvroEngine::Vector3{1.0f, 0.0f, 2.0f});
    // 30 frames at 60 per second make a sink of half a second.
    behaviour->OnAnimationEvent(Event("Sink", 0.0f, 30));
    // Halfway through, the cubic ease-in has covered only about an eighth of the way, near -0.31,
    // so the height lies strictly between the two bounds.
    StepFor(0.25);
    EXPECT_LT(target->localPosition().y, 0.0f);
    EXPECT_GT(target->localPosition().y, -2.5f) << "still on its way at a quarter second";
    // Brings the time to 0.55 seconds, just past the end of the sink.
    StepFor(0.3);
    EXPECT_FLOAT_EQ(-2.5f, target->localPosition().y);
    behaviour->OnAnimationEvent(Event("Rise"));
    EXPECT_FLOAT_EQ(0.0f, target->localPosition().y);
    EXPECT_FLOAT_EQ(1.0f, target->localPosition().x);
    EXPECT_FLOAT_EQ(2.0f, target->localPosition().z);
    behaviour->Finish();
}
} // namespace
