// The prop behaviours: the hit and shake words, spawned objects handed back last first,
// the parts shown and hidden, the coin shower on the first side only with its coins
// shared over the particles, staged hits that drop at most once in two seconds and turn to
// the new active figure, and the costume change with its model by side and its one switch.

#include <gtest/gtest.h>

#include <algorithm>

#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/AbilityEffects/CostumeBehaviours.h"
#include "Game/AbilityEffects/PropBehaviours.h"
#include "Game/Battle/RecordingCoinCounter.h"
#include "Game/Figures/RecordingFigureEvents.h"
#include "Game/Figures/FigureVariant.h"

namespace
{
using namespace Game::AbilityEffects;

// The battle these tests share: one third animator with a single part, Cape, and a recording
// counter capped at four particles. Derived behaviours are driven directly through their event and
// stage methods, so no animation has to play.
class PropBehavioursTest : public AbilityBehaviourTest
{
protected:
    void SetUp() override
    {
        AbilityBehaviourTest::SetUp();
        // The battle must exist before the next lines, which hang animators and parts on its first
        // figure.
        BuildAbilityBattle(1, 2);
        // Attack is given beside its two suffixed forms, so the sided state test can tell a chosen
        // suffix from the plain name.
        GiveAnimator(m_Battle->m_FirstFigure, {"Attack", "Attack_Near", "Attack_Far", "CostumeChange"});
        m_Battle->m_FirstFigure->m_ThirdAnimator = Made("thirdModel", m_Battle->m_FirstFigure->gameObject())->AddComponent<NuvroEngine::Animator>();
        // The part is a child of the third animator's object because the paths in Show, Hide and
        // Coins events are looked up from there.
        m_Part = Made("Cape", m_Battle->m_FirstFigure->m_ThirdAnimator->gameObject());
        m_Counter.maxParticles = 4;
        // The installed pointer refers to a member of this fixture, so TearDown has to take it out
        // again before the fixture is destroyed.
        Game::Battle::CoinShowerCounter::Install(&m_Counter);
    }
    void TearDown() override
    {
        Game::Battle::CoinShowerCounter::Install(nullptr);
        m_Part = nullptr;
        AbilityBehaviourTest::TearDown();
    }
    // A shake is a tween on the first camera's view transform, so counting the tweens there is
    // enough to see it.
    bool ViewShakes() { return Tweening::TweenHost::Manager().IsTweening(m_Battle->m_FirstCamera->m_ViewCamera->transform().Get()) > 0; }
    // Makes an inactive template and a pool for it. The name is the last part of the path without
    // its extension: the event path Effects/Sparks finds the pool Sparks, and Figures/Hero.prefab
    // finds Hero. With figure set, the template also carries the BattleFigure that a costume
    // change needs on its model.
    GameObjectRef Pooled(const char* name, bool figure = false)
    {
        GameObjectRef made = Made(name);
        made->SetActive(false);
        if (figure)
            made->AddComponent<Game::Battle::BattleFigure>();
        Game::Core::ObjectPool::Instance()->CreatePool(made, 2);
        return made;
    }

    Game::Battle::RecordingCoinCounter m_Counter;
    GameObjectRef m_Part;
};

TEST_F(PropBehavioursTest, TheHitWordResolvesAndTheShakeWordShakesAloneOrAfterIt)
{
    struct Case
    {
        const char* word;
        bool resolves;
        bool shakes;
    };
    for (const Case& c : {Case{"Hit:Shake", true, true}, Case{"Shake", false, true}, Case{"Hit", true, false}, Case{"Spawn", false, false}})
    {
        // Tweens and log entries outlive a single case. Without both resets the shake of the first
        // case would still be counted for the plain Hit case, and its damage entry for the plain
        // Shake case.
        Tweening::TweenHost::Reset();
        m_Records->m_Log.clear();
        Ref<PropStrikeBehaviour> behaviour = Played<PropStrikeBehaviour>("PropStrikeBehaviour", Ability());
        behaviour->OnAnimationEvent(Event(c.word, 0.3f));
        EXPECT_EQ(c.resolves, !m_Records->m_Log.empty()) << c.word;
        EXPECT_EQ(c.shakes, ViewShakes()) << c.word;
        behaviour->Finish();
    }
}

TEST_F(PropBehavioursTest, SpawnedObjectsGoBackToThePoolLastFirst)
{
    Pooled("Sparks");
    Pooled("Smoke");
    Ref<PropStrikeBehaviour> behaviour = Played<PropStrikeBehaviour>("PropStrikeBehaviour", Ability());
    behaviour->OnAnimationEvent(Event("Spawn:Effects/Sparks"));
    behaviour->OnAnimationEvent(Event("Spawn:Effects/Smoke"));
    // An effect with no pool adds nothing to the list, not even a null entry, so the count below
    // stays at two.
    behaviour->OnAnimationEvent(Event("Spawn:Effects/NoSuchEffect"));
    ASSERT_EQ(2, behaviour->Spawned->Count());
    // Both references are taken before Finish, which empties the list.
    const GameObjectRef first = (*behaviour->Spawned.Get())[0];
    const GameObjectRef second = (*behaviour->Spawned.Get())[1];
    behaviour->Finish();
    EXPECT_EQ(0, behaviour->Spawned->Count());
    // Released objects wait in this list in the order they were handed back, so the smoke, spawned
    // second, must come first.
    const auto& released = Game::Core::ObjectPool::Instance()->m_PendingReleases;
    ASSERT_EQ(2u, released.size());
    EXPECT_EQ(second.Get(), released[0].Get());
    EXPECT_EQ(first.Get(), released[1].Get());
}

TEST_F(PropBehavioursTest, PartsShowAndHideByPathAndAMissingPartChangesNothing)
{
    Ref<CoinShowerBehaviour> behaviour = Played<CoinShowerBehaviour>("CoinShowerBehaviour", Ability());
    behaviour->OnThirdAnimationEvent(Event("Hide:Cape"));
    EXPECT_FALSE(m_Part->activeSelf());
    behaviour->OnThirdAnimationEvent(Event("Show:Cape"));
    EXPECT_TRUE(m_Part->activeSelf());
    // Covers a path that matches no part and a word with no path at all; neither may touch the
    // Cape.
    for (const char* word : {"Hide:Hat", "Show:Hat", "Hide"})
        behaviour->OnThirdAnimationEvent(Event(word));
    // The part named by the event is where the coins start, so an unknown one stops the shower
    // before anything is emitted.
    behaviour->OnAnimationEvent(Event("Coins:Hat"));
    StepFor(0.1);
    EXPECT_TRUE(m_Part->activeSelf());
    EXPECT_TRUE(m_Counter.emitted.empty()) << "no coins without their part";
    behaviour->Finish();
}

TEST_F(PropBehavioursTest, CoinsShowerOnlyForTheFirstSideAndAreSharedOverTheParticles)
{
    Ref<CoinShowerBehaviour> second = ScriptRuntime::New<CoinShowerBehaviour>();
    second->ctor();
    second->Setup(Ability(), m_Battle->m_SecondFigure, m_Battle->m_FirstFigure);
    // The second figure borrows the animator that does have a Cape. The part is therefore found,
    // and only the user's side can be what holds the coins back.
    m_Battle->m_SecondFigure->m_ThirdAnimator = m_Battle->m_FirstFigure->m_ThirdAnimator;
    second->OnAnimationEvent(Event("Coins:Cape"));
    StepFor(0.1);
    EXPECT_TRUE(m_Counter.emitted.empty()) << "the second side never showers";
    second->Finish();

    Ref<CoinShowerBehaviour> first = Played<CoinShowerBehaviour>("CoinShowerBehaviour", Ability());
    first->OnAnimationEvent(Event("Coins:Cape"));
    StepFor(0.1);
    EXPECT_EQ(std::vector<int32_t>{10}, m_Counter.emitted);
    // Ten coins over four particles give 10 / 4 = 2 each with 2 left over, so the first two
    // particles carry 3 and the last two carry 2, which adds up to 10 again.
    EXPECT_EQ((std::vector<int32_t>{3, 3, 2, 2}), m_Counter.credited);
    first->Finish();

    // With room for 20 particles but only 10 coins, the number of particles falls to the number of
    // coins, so ten particles credit one coin each and none credits zero.
    first->ShareCoins(10, 20);
    std::vector<int32_t> credited;
    for (int32_t particle = 0; particle < 10; ++particle)
        credited.push_back(first->CoinsOfNextParticle());
    EXPECT_EQ(std::vector<int32_t>(10, 1), credited);
}

// Hits come one second apart. The first, after 2.5 seconds, drops; the third follows it by exactly
// 2.0 seconds and does not, so the gap has to be longer than the interval. The fourth, 3.0 seconds
// after the first, drops, and the seventh follows in the same way.
TEST_F(PropBehavioursTest, StagedHitsDropAtMostOnceInTwoSecondsFromTheStartOfTheUse)
{
    Ref<AbilityDefinition> ability = Ability(0, 1);
    Ref<StagedPropBehaviour> behaviour = Played<StagedPropBehaviour>("StagedPropBehaviour", ability);
    EXPECT_EQ(0.0f, behaviour->LastDropTime);
    // Quarter-second frames keep the game time exact.
    StepFor(2.5, 0.25);
    std::vector<int32_t> dropped;
    for (int32_t hit = 1; hit <= 8; ++hit)
    {
        const float before = behaviour->LastDropTime;
        bool completed = false;
        behaviour->StageResolve(completed);
        EXPECT_TRUE(completed);
        // A change of LastDropTime is the sign of a drop; the stage itself completes whether or
        // not one is made.
        if (behaviour->LastDropTime != before)
            dropped.push_back(hit);
        StepFor(1.0, 0.25);
    }
    EXPECT_EQ((std::vector<int32_t>{1, 4, 7}), dropped);
    EXPECT_EQ(std::string("damage 1"), m_Records->m_Log.front());
    EXPECT_NE(nullptr, Game::Battle::DropSpawner::Existing().Get());
    behaviour->Finish();
}

TEST_F(PropBehavioursTest, AStageAgainstADefeatedTargetHitsTheNewActiveFigureAndNoRecordCompletesNothing)
{
    Ref<StagedPropBehaviour> behaviour = Played<StagedPropBehaviour>("StagedPropBehaviour", Ability(0, 5));
    Second(0)->CurrentHealth = 0;
    Ref<Game::Battle::BattleFigure> next = Made("nextFigure")->AddComponent<Game::Battle::BattleFigure>();
    next->m_Stats = Second(1);
    // The active figure is swapped after the behaviour was set up, so the behaviour still aims at
    // the defeated one until the stage resolves.
    m_Battle->m_SecondFigure = next;
    bool completed = false;
    behaviour->StageResolve(completed);
    EXPECT_TRUE(completed);
    EXPECT_EQ(next.Get(), behaviour->StageTarget().Get());
    EXPECT_EQ(kMaxHealth - 5, Second(1)->Health());
    behaviour->Finish();

    // The user's record is removed only after the setup, so the stage itself meets the missing
    // record.
    Ref<StagedPropBehaviour> orphan = Played<StagedPropBehaviour>("StagedPropBehaviour", Ability(0, 5));
    m_Battle->m_FirstFigure->m_Stats = nullptr;
    // completed is still true from the stage before, so a false here proves that the method writes
    // it rather than leaving it alone. The health also stays at the value that first stage left.
    orphan->StageResolve(completed);
    EXPECT_FALSE(completed);
    EXPECT_EQ(kMaxHealth - 5, Second(1)->Health()) << "nothing changes";
}

TEST_F(PropBehavioursTest, TheSidedStateTakesTheSuffixOfTheUsersSide)
{
    Ref<SidedStateBehaviour> behaviour = Played<SidedStateBehaviour>("SidedStateBehaviour", Ability());
    ScriptRuntime::IEnumerator run = behaviour->Run();
    // The run ends in its first step, with the state already played.
    EXPECT_FALSE(run->MoveNext());
    EXPECT_EQ(std::vector<std::string>{"Attack_Near"}, PlayedStates(m_Battle->m_FirstFigure->m_Animator));
    behaviour->Finish();
}

// Adds costumes to the first figure's definition on top of the same battle and pools.
class CostumeBehaviourTest : public PropBehavioursTest
{
protected:
    // The key is what an ability's m_StatusObjectA is matched against; an empty second path stands
    // for a costume without a model of its own for the second side.
    Ref<Game::Figures::FigureVariant> Costume(const char* key, const char* first, const char* second)
    {
        Ref<Game::Figures::FigureVariant> costume = ScriptRuntime::New<Game::Figures::FigureVariant>(Text(key));
        costume->m_BattleModelPath = Text(first);
        costume->m_SecondSideModelPath = Text(second);
        First()->Definition->Variants->Add(costume);
        return costume;
    }
};

TEST_F(CostumeBehaviourTest, TheModelPathFollowsTheSideAndFallsBackToTheFirstSidesPath)
{
    First()->Definition->BattlePrefabName = Text("Figures/Hero.prefab");
    const Ref<Game::Figures::FigureVariant> both = Costume("Armour", "Figures/HeroArmour", "Figures/HeroArmourFar");
    const Ref<Game::Figures::FigureVariant> one = Costume("Robe", "Figures/HeroRobe", "");
    const Game::Figures::FigureDefinition& definition = *First()->Definition.Get();
    EXPECT_EQ("Figures/HeroArmour", CostumeChangeBehaviour::ModelPath(definition, both.Get(), true));
    EXPECT_EQ("Figures/HeroArmourFar", CostumeChangeBehaviour::ModelPath(definition, both.Get(), false));
    EXPECT_EQ("Figures/HeroRobe", CostumeChangeBehaviour::ModelPath(definition, one.Get(), false)) << "no second-side path";
    EXPECT_EQ("Figures/Hero.prefab", CostumeChangeBehaviour::ModelPath(definition, nullptr, true));
    EXPECT_EQ("Figures/Hero.prefab", CostumeChangeBehaviour::ModelPath(definition, nullptr, false));
}

// A costume key that matches no variant still swaps the model, using the definition's own prefab,
// but leaves the record without a variant. The new model plays no part in the battle's references
// until Finish.
TEST_F(CostumeBehaviourTest, AnUnknownCostumeBringsInTheFiguresOwnModelThatTakesTheSideAtFinish)
{
    First()->Definition->BattlePrefabName = Text("Figures/Hero.prefab");
    Pooled("Hero", true);
    Ref<AbilityDefinition> ability = Ability(5);
    ability->m_StatusObjectA = Text("NoSuchCostume");
    Ref<CostumeChangeBehaviour> behaviour = Played<CostumeChangeBehaviour>("CostumeChangeBehaviour", ability);
    // Kept because Finish replaces m_FirstFigure, while the animation is expected on the figure
    // that started the use.
    const Ref<Game::Battle::BattleFigure> old = m_Battle->m_FirstFigure;
    ScriptRuntime::IEnumerator run = behaviour->Run();
    EXPECT_FALSE(run->MoveNext());
    ASSERT_NE(nullptr, behaviour->CostumeModel.Get());
    // Only the first four letters are compared, so a pooled copy may carry a suffix after the
    // template's name.
    EXPECT_EQ("Hero", behaviour->CostumeModel->gameObject()->name()->ToUtf8().substr(0, 4));
    // The new model shares the old figure's record instead of getting a fresh one, so health and
    // statuses carry over.
    EXPECT_EQ(First().Get(), behaviour->CostumeModel->Stats().Get());
    EXPECT_EQ(std::vector<std::string>{"CostumeChange"}, PlayedStates(old->m_Animator));
    behaviour->OnAnimationEvent(Event("CostumeSwitch"));
    EXPECT_EQ(nullptr, First()->Variant().Get()) << "no such costume to wear";
    behaviour->Finish();
    // The battle and the side's action manager each hold their own reference to the active figure,
    // and both must move to the new model.
    EXPECT_EQ(behaviour->CostumeModel.Get(), m_Battle->m_FirstFigure.Get());
    EXPECT_EQ(behaviour->CostumeModel.Get(), m_FirstActions->Figure().Get());
}

TEST_F(CostumeBehaviourTest, TwoSwitchEventsInOneUseChangeTheCostumeOnce)
{
    Costume("Armour", "Figures/HeroArmour", "");
    Pooled("HeroArmour", true);
    Ref<AbilityDefinition> ability = Ability(5);
    ability->m_StatusObjectA = Text("Armour");
    Ref<Game::Figures::RecordingFigureEvents> events = Game::Figures::RecordingFigureEvents::Listen(First(), "first");
    Ref<CostumeChangeBehaviour> behaviour = Played<CostumeChangeBehaviour>("CostumeChangeBehaviour", ability);
    ScriptRuntime::IEnumerator run = behaviour->Run();
    run->MoveNext();
    // Whatever the first step of the run raised is dropped, so only the switch events are counted.
    events->Clear();
    behaviour->OnAnimationEvent(Event("CostumeSwitch"));
    behaviour->OnAnimationEvent(Event("CostumeSwitch"));
    ASSERT_NE(nullptr, First()->Variant().Get());
    EXPECT_EQ("Armour", First()->Variant()->Key()->ToUtf8());
    const std::vector<std::string> heard = events->Events();
    EXPECT_EQ(1, std::count(heard.begin(), heard.end(), std::string("AbilitiesChanged"))) << "the second switch finds the costume set";
    events->Unlisten();
    behaviour->Finish();
}
} // namespace
