// The behaviour base: its sounds by the use-limit cycle, the random sound's chance and
// draw, the side fields the set-up derives, the handlers on the side view's camera moves
// and their removal at Finish, a swap of the aimed figure, the glow of damage abilities
// only, and the registry's choice of class by name and use.

#include <gtest/gtest.h>

#include "Game/AbilityEffects/AbilityBehaviourRegistry.h"
#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "ScriptApi/AnimationModule/Animation.h"

namespace
{
using Game::AbilityEffects::AbilityBehaviour;
using Game::AbilityEffects::AbilityBehaviourRegistry;

// Runs the tests with one figure against a team of three, so that the aimed side has two
// team-mates besides the aimed figure.
class AbilityBehaviourBaseTest : public AbilityBehaviourTest
{
protected:
    void SetUp() override
    {
        AbilityBehaviourTest::SetUp();
        BuildAbilityBattle(1, 3);
    }
    // An ability with both fixed sounds and with random lists that exist but are empty. A test
    // that wants a random sound adds a name and a delay together, one entry to each list.
    Ref<AbilityDefinition> Sounding(int32_t useLimit)
    {
        Ref<AbilityDefinition> ability = Ability();
        ability->m_UseLimit = useLimit;
        ability->m_SoundA = Text("SoundA");
        ability->m_SoundB = Text("SoundB");
        ability->m_RandomSoundsB = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
        ability->m_RandomSoundsBDelays = ScriptRuntime::New<System::Collections::Generic::List<float>>();
        return ability;
    }
};

// Walks four uses of an ability with a limit of 3. The counts run 1, 2, 3 and, after the reset, 1
// again, so the class and the sounds of the fourth use must match those of the first.
TEST_F(AbilityBehaviourBaseTest, TheUseLimitCycleChargesWithTheFirstSoundAndPlaysBothOnTheLastUse)
{
    Ref<AbilityDefinition> ability = Sounding(3);
    ability->m_BehaviourTypeName = Text("TestAbilityBehaviour");
    const char* expected[] = {"SoundA", "SoundA", "SoundA SoundB", "SoundA"};
    const char* classes[] = {"ChargeStateBehaviour", "ChargeStateBehaviour", "TestAbilityBehaviour", "ChargeStateBehaviour"};
    for (int32_t use = 0; use < 4; ++use)
    {
        // The use is counted before the behaviour is chosen, because ForUse expects a count that
        // includes the current use.
        m_FirstActions->CountUse(First(), ability);
        const int32_t count = m_FirstActions->GetUseCount(First(), ability);
        Ref<AbilityBehaviour> behaviour = AbilityBehaviourRegistry::ForUse(*ability.Get(), count);
        ASSERT_NE(nullptr, behaviour.Get());
        EXPECT_EQ(classes[use], ScriptRuntime::GetObjectClass(behaviour.Get())->name) << use;
        // Setup plays the sounds, so the requests are cleared just before it and read straight
        // after; otherwise those of the previous use would be joined to this one's.
        m_Sounds->m_Requests.clear();
        behaviour->Setup(ability, m_Battle->m_FirstFigure, m_Battle->m_SecondFigure, m_Battle->m_FirstTeam, m_Battle->m_SecondTeam, 0.0f);
        std::string played;
        for (const std::string& name : PlayedSounds())
            played += (played.empty() ? "" : " ") + name;
        EXPECT_EQ(expected[use], played) << use;
        behaviour->Finish();
        // Only the full use resets the count. Without this the fourth use would have count 4 and
        // the cycle would not start over.
        if (count == ability->UseLimit())
            m_FirstActions->ResetUseCount(First(), ability);
    }
    // Without a use limit the second sound plays alone.
    m_Sounds->m_Requests.clear();
    Use(Sounding(0));
    EXPECT_EQ(std::vector<std::string>{"SoundB"}, PlayedSounds());
}

// Checks the random sound at the two certain chances, 0 and 1, so the counts expected do not
// depend on the seed.
TEST_F(AbilityBehaviourBaseTest, TheRandomSoundPlaysByItsChanceAndAnEmptyListDrawsNothing)
{
    Ref<AbilityDefinition> ability = Sounding(0);
    // With no use limit the second sound would play on every set-up; removing it leaves the random
    // sound as the only possible request.
    ability->m_SoundB = nullptr;
    NuvroEngine::Random::InitState(9);
    Use(ability);
    // The state must equal that of a freshly seeded generator, which shows that set-up drew
    // nothing. A stray draw here would shift every later roll of the use, and two devices in an
    // online battle would stop agreeing.
    EXPECT_TRUE(SameState(StateAfterDraws(9, 0), NuvroEngine::Random::state()));
    ability->m_RandomSoundsB->Add(Text("Random"));
    ability->m_RandomSoundsBDelays->Add(0.5f);
    // The order matters: chance 1 comes last, so its five requests are still recorded when the
    // group and the delay of the first are read below the loop.
    for (float chance : {0.0f, 1.0f})
    {
        ability->m_RandomSoundsBChance = chance;
        m_Sounds->m_Requests.clear();
        for (int i = 0; i < 5; ++i)
            Use(ability);
        EXPECT_EQ(chance > 0.0f ? 5u : 0u, m_Sounds->m_Requests.size()) << chance;
    }
    EXPECT_EQ(Game::Core::SoundGroup::VoiceGroup, m_Sounds->m_Requests[0].group);
    EXPECT_FLOAT_EQ(0.5f, m_Sounds->m_Requests[0].delay);
}

// Sides 0 and 2 both aim at the user's own actions and only 1 at the other side's. The target's
// side view and effect host are expected to be the second side's in all three cases, as they do
// not follow the aimed side.
TEST_F(AbilityBehaviourBaseTest, TheSetUpAimsAtTheOtherSideOnlyForTargetSideOne)
{
    for (int32_t side : {0, 1, 2})
    {
        Use(Ability(0, 10, 1, side));
        EXPECT_EQ((side == 1 ? m_SecondActions : m_FirstActions).Get(), m_Behaviour->AimedActions.Get()) << side;
        EXPECT_EQ(m_FirstActions.Get(), m_Behaviour->UserActions.Get());
        EXPECT_EQ(m_Battle->m_FirstCamera.Get(), m_Behaviour->UserSideView.Get());
        EXPECT_EQ(m_Battle->m_SecondCamera.Get(), m_Behaviour->TargetSideView.Get());
        EXPECT_EQ(m_Battle->m_SecondRoster.Get(), m_Behaviour->TargetEffectHost.Get());
        m_Behaviour->Finish();
    }
    m_Behaviour = ScriptRuntime::New<Game::AbilityEffects::TestAbilityBehaviour>();
    // The short form is given no teams, so the target team holds just the aimed figure's record
    // although the second side has three.
    m_Behaviour->Setup(Ability(), m_Battle->m_FirstFigure, m_Battle->m_SecondFigure);
    EXPECT_EQ(1, m_Behaviour->TargetTeam->Count());
    EXPECT_EQ(Second().Get(), (*m_Behaviour->TargetTeam.Get())[0].Get());
    EXPECT_EQ(0.0f, m_Behaviour->Power);
}

// Team-mates are summoned when the camera starts to move for side 0, and when it arrives for sides
// 1 and 2. Two figures are expected, the team of three less the aimed one.
TEST_F(AbilityBehaviourBaseTest, TeamMatesShowOnTheCameraMoveTheSideAsksForAndNothingAfterFinish)
{
    GameObjectRef mate = Made("Mate");
    mate->SetActive(false);
    Ref<Game::Battle::BattleFigure> template_ = mate->AddComponent<Game::Battle::BattleFigure>();
    template_->m_Animator = mate->AddComponent<NuvroEngine::Animator>();
    // The team-mates' figures come from this pool by the prefab name set on each record below, so
    // the pool has to exist before the first camera event.
    Game::Core::ObjectPool::Instance()->CreatePool(mate, 8);
    for (const Ref<Stats>& entry : *m_Battle->m_SecondTeam.Get())
        entry->Definition->BattlePrefabName = Text("Mate");
    struct Case
    {
        int32_t side;
        bool onStart, onReached;
    };
    for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{2, false, true}})
    {
        Use(Ability(0, 10, 2, c.side));
        m_Behaviour->Target = m_Battle->m_SecondFigure;
        m_Battle->m_FirstCamera->RaiseFocusStarted();
        EXPECT_EQ(c.onStart ? 2 : 0, m_Behaviour->SummonedFigures->Count()) << c.side;
        m_Battle->m_FirstCamera->RaiseFocusReached();
        // For side 0 this also shows that the arrival does not summon a second pair: the count
        // stays at 2.
        EXPECT_EQ(2, m_Behaviour->SummonedFigures->Count()) << c.side;
        m_Behaviour->Finish();
        EXPECT_EQ(0, m_Behaviour->SummonedFigures->Count());
        // Both camera events are raised again, since either could be the one that summons, and
        // neither may reach a finished behaviour.
        m_Battle->m_FirstCamera->RaiseFocusStarted();
        m_Battle->m_FirstCamera->RaiseFocusReached();
        EXPECT_EQ(0, m_Behaviour->SummonedFigures->Count()) << "unsubscribed";
    }
}

// Kind 0 deals damage and must start one glow tween when the camera moves; kind 4 must start none.
// Both must follow a change of the aimed side's figure.
TEST_F(AbilityBehaviourBaseTest, ASwapOfTheAimedFigureRetargetsAndOnlyDamageAbilitiesGlow)
{
    Ref<Game::Battle::BattleFigure> other = AddSceneScript<Game::Battle::BattleFigure>("otherFigure");
    other->m_Stats = Second(1);
    for (int32_t kind : {0, 4})
    {
        Use(Ability(kind, 10, 1, 1));
        m_Battle->m_FirstCamera->RaiseFocusStarted();
        EXPECT_EQ(kind == 0 ? 1 : 0, Tweening::TweenHost::Manager().ActiveCount()) << kind;
        m_SecondActions->SetFigure(other);
        EXPECT_EQ(other.Get(), m_Behaviour->Target.Get()) << kind;
        m_Behaviour->Finish();
        // Puts the original figure back for the next round, and by coming after Finish also proves
        // that the old behaviour has stopped listening.
        m_SecondActions->SetFigure(m_Battle->m_SecondFigure);
        EXPECT_EQ(other.Get(), m_Behaviour->Target.Get()) << "no longer following after Finish";
        // Clears the glow left by kind 0, which would otherwise be counted in the round that
        // expects no tweens.
        Tweening::TweenHost::Reset();
    }
}

TEST_F(AbilityBehaviourBaseTest, TheAnimationEventsOfTheUsersHelpersReachTheirHandlersUntilFinish)
{
    Ref<Game::Core::AnimatorHelper> main = Made("mainModel")->AddComponent<Game::Core::AnimatorHelper>();
    Ref<Game::Core::AnimatorHelper> second = Made("secondModel")->AddComponent<Game::Core::AnimatorHelper>();
    // The helpers must be on the figure before Use, because the set-up subscribes to those it
    // finds there.
    m_Battle->m_FirstFigure->m_AnimatorHelper = main;
    m_Battle->m_FirstFigure->m_ExtraAnimatorHelper = second;
    Use(Ability());
    Ref<NuvroEngine::AnimationEvent> hit = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
    hit->set_stringParameter(Text(AbilityBehaviour::HitEvent));
    main->m_SoundEvent.Invoke(hit);
    second->m_SoundEvent.Invoke(hit);
    m_Behaviour->Finish();
    // Raised after Finish, this event must leave no third entry in the heard list.
    main->m_SoundEvent.Invoke(hit);
    EXPECT_EQ((std::vector<std::string>{"main Hit", "second Hit"}), m_Behaviour->m_Heard);
}

TEST_F(AbilityBehaviourBaseTest, AnUnknownBehaviourNameGetsTheDefaultClass)
{
    Ref<AbilityBehaviour> named = AbilityBehaviourRegistry::Create("TestAbilityBehaviour");
    ASSERT_NE(nullptr, named.Get());
    EXPECT_EQ("TestAbilityBehaviour", ScriptRuntime::GetObjectClass(named.Get())->name);
    EXPECT_NE(nullptr, named->SummonedFigures.Get()) << "its constructor ran";
    // Four ways to miss: a name no class has, an empty name, the behaviour base itself, and a
    // class that is no behaviour. Each must still give a usable object of the default class.
    for (const char* name : {"NoSuchBehaviour", "", "AbilityBehaviour", "RecordingRecords"})
    {
        Ref<AbilityBehaviour> fallback = AbilityBehaviourRegistry::Create(name);
        ASSERT_NE(nullptr, fallback.Get()) << name;
        EXPECT_EQ(AbilityBehaviourRegistry::kDefaultBehaviour, ScriptRuntime::GetObjectClass(fallback.Get())->name) << name;
    }
}
} // namespace
