// The single-hit behaviours: which events resolve and shake, when the immediate hit
// resolves against its coroutine's steps, the charge animation that never hits, the
// weighted prop draw, the meter shift kept within the meter, the drain's minimum on a
// miss, the cycling trail's variants by use count and a trail's life from start to pool.

#include <gtest/gtest.h>

#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/AbilityEffects/HitBehaviours.h"
#include "Game/AbilityEffects/SingleHitBehaviours.h"
#include "Game/AbilityEffects/TrailBehaviours.h"

namespace
{
using namespace Game::AbilityEffects;

// Sets up a battle whose first figure is the ability's user, with an animator that knows the
// states these tests play. The tests mostly step Run by hand and send the animation events
// themselves, then read the outcome from the log of records, the played states and the figures'
// health.
class HitBehavioursTest : public AbilityBehaviourTest
{
protected:
    void SetUp() override
    {
        AbilityBehaviourTest::SetUp();
        BuildAbilityBattle();
        m_UserAnimator = GiveAnimator(m_Battle->m_FirstFigure, {"Attack", "Strike", "Strike_Charge", "TrailAttack", "TrailCycle1", "TrailCycle2", "TrailCycle3"});
    }
    // A shake is a tween on the first side's view camera, so a running tween on that transform is
    // taken as the sign of one.
    bool ViewShakes() { return Tweening::TweenHost::Manager().IsTweening(m_Battle->m_FirstCamera->m_ViewCamera->transform().Get()) > 0; }
    // A pool of the name with one free copy of an empty object.
    GameObjectRef Pooled(const char* name)
    {
        GameObjectRef made = Made(name);
        made->SetActive(false);
        Game::Core::ObjectPool::Instance()->CreatePool(made, 1);
        return made;
    }

    Ref<NuvroEngine::Animator> m_UserAnimator;
};

TEST_F(HitBehavioursTest, OnlyTheHitEventResolvesAndItsShakeArgumentShakes)
{
    struct Case
    {
        const char* word;
        bool resolves;
        bool shakes;
    };
    // "MinorHit" contains the hit word without being it, and "Hit:Other" has an argument that is
    // not the shake word; together they show that name and argument are each compared whole.
    const Case cases[] = {{"Hit:Shake", true, true}, {"Hit", true, false}, {"Shake", false, false}, {"Hit:Other", true, false}, {"MinorHit", false, false}};
    for (const Case& c : cases)
    {
        // A shake left from the case before would still be tweening and an old record would still
        // be logged, so both are cleared for each word.
        Tweening::TweenHost::Reset();
        m_Records->m_Log.clear();
        Ref<HitBehaviour> behaviour = Played<HitBehaviour>("HitBehaviour", Ability());
        behaviour->OnAnimationEvent(Event(c.word, 0.3f));
        EXPECT_EQ(c.resolves, !m_Records->m_Log.empty()) << c.word;
        EXPECT_EQ(c.shakes, ViewShakes()) << c.word;
        behaviour->Finish();
    }
}

TEST_F(HitBehavioursTest, TheImmediateHitResolvesAFrameBeforeItEndsWithoutAStateAndAtOnceWithOne)
{
    Ref<InstantBehaviour> plain = Played<InstantBehaviour>("InstantBehaviour", Ability());
    ScriptRuntime::IEnumerator run = plain->Run();
    // The first step runs through the resolution up to the yield, so the damage is already logged
    // while the run still reports more to come.
    EXPECT_TRUE(run->MoveNext()) << "a frame's wait follows the resolution";
    EXPECT_EQ(std::vector<std::string>{"damage 10"}, m_Records->m_Log);
    EXPECT_FALSE(run->MoveNext());
    plain->Finish();

    m_Records->m_Log.clear();
    Ref<AbilityDefinition> staged = Ability();
    staged->m_AnimationState = Text("Strike");
    // The camera is given an animator that knows the same state. Its empty list of plays then
    // means that it was not asked to play, not that it could not.
    m_Battle->m_FirstCamera->m_Animator = Made("cameraAnimator")->AddComponent<NuvroEngine::Animator>();
    m_Animators->AddKnownState(m_Battle->m_FirstCamera->m_Animator.Get(), 0, "Base Layer.Strike");
    Ref<InstantBehaviour> withState = Played<InstantBehaviour>("InstantBehaviour", staged);
    run = withState->Run();
    EXPECT_FALSE(run->MoveNext()) << "played and resolved in its first step";
    EXPECT_EQ(std::vector<std::string>{"damage 10"}, m_Records->m_Log);
    EXPECT_EQ(std::vector<std::string>{"Strike"}, PlayedStates(m_UserAnimator));
    EXPECT_TRUE(PlayedStates(m_Battle->m_FirstCamera->m_Animator).empty()) << "the side view plays nothing";
    withState->Finish();
}

TEST_F(HitBehavioursTest, TheChargeAnimationNeverDealsDamage)
{
    Ref<AbilityDefinition> ability = Ability();
    ability->m_AnimationState = Text("Strike");
    Ref<ChargeStateBehaviour> behaviour = Played<ChargeStateBehaviour>("ChargeStateBehaviour", ability);
    ScriptRuntime::IEnumerator run = behaviour->Run();
    EXPECT_FALSE(run->MoveNext());
    EXPECT_EQ(std::vector<std::string>{"Strike_Charge"}, PlayedStates(m_UserAnimator));
    // Each word goes through all three event channels, since a hit could be resolved from any of
    // them.
    for (const char* word : {"Hit", "Hit:Shake", "MinorHit", "Shake"})
    {
        behaviour->OnAnimationEvent(Event(word));
        behaviour->OnSecondAnimationEvent(Event(word));
        behaviour->OnThirdAnimationEvent(Event(word));
    }
    EXPECT_TRUE(m_Records->m_Log.empty());
    behaviour->Finish();
}

TEST_F(HitBehavioursTest, APropIsDrawnOncePerUseByWeightAndALoneEntryTakesNoDraw)
{
    Ref<AbilityDefinition> ability = Ability();
    // Weights 1 and 3 add up to 4, so the first entry should come up in a quarter of the draws.
    for (int32_t weight : {1, 3})
    {
        Ref<Game::Abilities::PropChoice> entry = ScriptRuntime::New<Game::Abilities::PropChoice>();
        entry->Weight = weight;
        ability->m_EffectList->Add(entry);
    }
    // A fixed seed makes the sequence of draws, and with it the share measured below, the same on
    // each run.
    NuvroEngine::Random::InitState(77);
    int32_t first = 0;
    const int32_t uses = 2000;
    for (int32_t use = 0; use < uses; ++use)
    {
        const NuvroEngine::Random::State before = NuvroEngine::Random::state();
        Ref<Game::Abilities::PropChoice> chosen = RandomPropBehaviour::Choose(*ability.Get());
        if (chosen.Get() == (*ability->m_EffectList.Get())[0].Get())
            ++first;
        // Works out the state the generator should have after exactly one draw: it goes back to
        // the state before the choice, draws once from the total weight of 4 and notes the result.
        // The real state is then put back, so that this check does not disturb the draws that
        // follow.
        NuvroEngine::Random::State afterOne = before;
        {
            const NuvroEngine::Random::State now = NuvroEngine::Random::state();
            NuvroEngine::Random::set_state(before);
            (void)NuvroEngine::Random::Range(0, 4);
            afterOne = NuvroEngine::Random::state();
            NuvroEngine::Random::set_state(now);
        }
        ASSERT_TRUE(SameState(afterOne, NuvroEngine::Random::state())) << "one draw per use, use " << use;
    }
    // About 500 of the 2000 uses should take the first entry; the tolerance of 0.03 accepts
    // roughly 440 to 560.
    EXPECT_NEAR(0.25, double(first) / uses, 0.03);

    // With one entry left there is nothing to decide, and the generator's state must be the same
    // after the choice as before it.
    ability->m_EffectList->RemoveAt(1);
    const NuvroEngine::Random::State before = NuvroEngine::Random::state();
    EXPECT_EQ((*ability->m_EffectList.Get())[0].Get(), RandomPropBehaviour::Choose(*ability.Get()).Get());
    EXPECT_TRUE(SameState(before, NuvroEngine::Random::state()));
}

TEST_F(HitBehavioursTest, AMeterShiftStaysWithinTheMeterAndTheUserPaysTheShareAmount)
{
    struct Case
    {
        float start;
        float shift;
        float end;
    };
    // The first two cases overshoot: 0.3 - 0.5 would be -0.2 and ends at 0, and 0.8 + 0.5 would be
    // 1.3 and ends at 1. The third, 0.2 + 0.3, stays inside and arrives at 0.5 unchanged.
    for (const Case& c : {Case{0.3f, -0.5f, 0.0f}, Case{0.8f, 0.5f, 1.0f}, Case{0.2f, 0.3f, 0.5f}})
    {
        m_SecondActions->m_MeterBar = Made("meterBar")->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
        m_SecondActions->m_MaxMeter = Game::Battle::ActionManager::kFixedMeterWidth;
        m_SecondActions->SetMeterFraction(c.start);
        // Each case costs the user 5 health, so it is filled up again to keep the check below the
        // same for all three.
        First()->CurrentHealth = kMaxHealth;
        Ref<AbilityDefinition> ability = Ability(3);
        // A range with equal ends leaves the draw no choice, so the shift is exactly the case's.
        ability->m_StatusRange1 = Game::Abilities::FloatRange(c.shift, c.shift);
        ability->m_ShareMinimum = 5;
        Ref<MeterShiftBehaviour> behaviour = Played<MeterShiftBehaviour>("MeterShiftBehaviour", ability);
        behaviour->OnAnimationEvent(Event("Hit", 0.0f, 30));
        // At a quarter of a second the meter must have left its start; the further 0.35 seconds
        // take it past the half second, when the shift is complete.
        StepFor(0.25);
        EXPECT_GT(std::abs(m_SecondActions->MeterFraction() - c.start), 0.01f) << "moving over half a second";
        StepFor(0.35);
        // The manager keeps filling its meter by a little meanwhile.
        EXPECT_NEAR(c.end, m_SecondActions->MeterFraction(), 0.015f) << c.start << " " << c.shift;
        EXPECT_EQ(kMaxHealth - 5, First()->Health()) << "the user takes the share amount";
        behaviour->Finish();
    }
}

TEST_F(HitBehavioursTest, ADrainOfNoFractionGivesTheMinimumBackEvenForAMiss)
{
    Ref<AbilityDefinition> ability = Ability();
    ability->m_Evadable = true;
    ability->m_SecondMinimum = 4;
    // With a fraction of zero nothing can come from the damage itself, so the 4 expected below can
    // only be the minimum.
    ability->m_StatusValueA = 0.0f;
    // The high dodge, together with the evadable ability, makes the hit miss, which the log
    // confirms as "evaded 10".
    SetDodge(Second(), 99);
    First()->CurrentHealth = 40;
    Ref<DrainBehaviour> behaviour = Played<DrainBehaviour>("DrainBehaviour", ability);
    ScriptRuntime::IEnumerator run = behaviour->Run();
    // Runs the coroutine to its end first, so that the events arrive after the behaviour has
    // finished its own start.
    while (run->MoveNext())
    {
    }
    behaviour->OnAnimationEvent(Event("Hit"));
    EXPECT_EQ(std::vector<std::string>{"evaded 10"}, m_Records->m_Log);
    EXPECT_EQ(4, behaviour->DrainTotal);
    // The hit only sets the total aside; the health moves with the drain event, from 40 to 44.
    behaviour->OnAnimationEvent(Event("Drain"));
    EXPECT_EQ(44, First()->Health());
    behaviour->OnAnimationEvent(Event("Drain1")) ;
    EXPECT_EQ(44, First()->Health()) << "a single target's hit has no amounts by place";
    behaviour->Finish();
}

TEST_F(HitBehavioursTest, ATeamDrainGivesBackAShareOfWhatEachMemberLostInTeamOrder)
{
    // Builds a second battle with one figure against three. The animator given in SetUp belongs to
    // the first battle's figure, so the new one needs its own.
    BuildAbilityBattle(1, 3);
    GiveAnimator(m_Battle->m_FirstFigure, {"Attack"});
    Ref<AbilityDefinition> ability = Ability(0, 9, 2);
    ability->m_StatusValueA = 0.5f;
    First()->CurrentHealth = 10;
    Ref<DrainBehaviour> behaviour = Played<DrainBehaviour>("DrainBehaviour", ability);
    ScriptRuntime::IEnumerator run = behaviour->Run();
    while (run->MoveNext())
    {
    }
    behaviour->OnAnimationEvent(Event("Hit"));
    ASSERT_NE(nullptr, behaviour->DrainAmounts.Get());
    ASSERT_EQ(3, behaviour->DrainAmounts->Length());
    // 9 over three: the aimed figure takes 3 + 0, the others 3 each; half of 3 is 1.
    for (int32_t place = 0; place < 3; ++place)
        EXPECT_EQ(1, (*behaviour->DrainAmounts.Get())[place]) << place;
    // Health goes from 10 to 13, which is three shares of 1. The four events together therefore
    // give back no more than the shares, and the plain drain word adds nothing on top.
    for (const char* word : {"Drain1", "Drain2", "Drain3", "Drain"})
        behaviour->OnAnimationEvent(Event(word));
    EXPECT_EQ(13, First()->Health());
    behaviour->Finish();
}

TEST_F(HitBehavioursTest, TheCyclingTrailPlaysItsThreeVariantsInTurnByTheBattleUseCount)
{
    Ref<AbilityDefinition> ability = Ability();
    const char* expected[] = {"TrailCycle1", "TrailCycle2", "TrailCycle3", "TrailCycle1", "TrailCycle2"};
    for (int32_t count = 0; count < 5; ++count)
    {
        // The first round leaves the list empty, so an ability without an entry must count as used
        // zero times. Counts 3 and 4 then show the wrap back to the first and second variants.
        m_Battle->m_AbilityUseCounts.clear();
        if (count > 0)
            m_Battle->m_AbilityUseCounts.push_back({First(), {{ability, count}}});
        // Earlier rounds played on the same animator, so its record is emptied to leave this
        // round's state alone in it.
        m_Animators->Of(m_UserAnimator.Get()).plays.clear();
        Ref<CyclingTrailBehaviour> behaviour = Played<CyclingTrailBehaviour>("CyclingTrailBehaviour", ability);
        ScriptRuntime::IEnumerator run = behaviour->Run();
        EXPECT_FALSE(run->MoveNext());
        EXPECT_EQ(std::vector<std::string>{expected[count]}, PlayedStates(m_UserAnimator)) << count;
        behaviour->Finish();
    }
}

TEST_F(HitBehavioursTest, AStoppedTrailLeavesTheMapAndGoesBackToThePoolASecondLater)
{
    Pooled("Trail");
    // The event's argument names a child of the third animator's object, so the figure gets such a
    // model with a "Hand" below it.
    m_Battle->m_FirstFigure->m_ThirdAnimator = Made("thirdModel", m_Battle->m_FirstFigure->gameObject())->AddComponent<NuvroEngine::Animator>();
    Ref<NuvroEngine::Transform> hand = Made("Hand", m_Battle->m_FirstFigure->m_ThirdAnimator->gameObject())->transform();
    Ref<ParticleTrailBehaviour> behaviour = Played<ParticleTrailBehaviour>("ParticleTrailBehaviour", Ability());
    behaviour->OnThirdAnimationEvent(Event("TrailStart:Hand"));
    ASSERT_EQ(1, behaviour->Trails->Count());
    GameObjectRef trail;
    ASSERT_TRUE(behaviour->Trails->TryGetValue(Text("Hand"), &trail));
    EXPECT_EQ(hand.Get(), trail->transform()->parent().Get());
    EXPECT_NEAR(-0.175f, trail->transform()->localPosition().z, 1e-6f);
    // Stopping has two stages: the trail leaves the map and its parent at once, but the pool gets
    // it back only after a second.
    behaviour->OnThirdAnimationEvent(Event("TrailStop:Hand"));
    EXPECT_EQ(0, behaviour->Trails->Count());
    EXPECT_EQ(nullptr, trail->transform()->parent().Get());
    // At 0.9 seconds the pool's single copy must still be out; the next step reaches 1.1 seconds,
    // past the release.
    StepFor(0.9);
    EXPECT_TRUE(Game::Core::ObjectPool::Instance()->FreeObjects("Trail").empty());
    StepFor(0.2);
    EXPECT_EQ(1u, Game::Core::ObjectPool::Instance()->FreeObjects("Trail").size()) << "released after its second";
    behaviour->Finish();
}
} // namespace
