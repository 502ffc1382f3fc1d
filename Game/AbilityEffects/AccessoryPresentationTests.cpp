// The accessory's presentation on the ability battle: team-mates summoned beside the other
// side's figure with its material mark, the end of a cue after a knock-out and on a
// finished battle, and the meter flash's gains.

#include "Game/AbilityEffects/AccessoryPresentation.h"

#include <gtest/gtest.h>

#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include <map>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using Game::AbilityEffects::AccessoryPresentation;
using Game::Battle::AccessoryEffectRunner;

class AccessoryPresentationTest : public AbilityBehaviourTest
{
protected:
    void Build(int32_t secondTeamSize)
    {
        BuildAbilityBattle(1, secondTeamSize);
        m_Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Battle::AccessoryDefinition>();
        // The runner gets the first side's gauge and actions, which makes the second team the
        // other side in the summon tests.
        m_Runner = ScriptRuntime::New<AccessoryEffectRunner>(Ref<Game::Battle::AccessoryGauge>(m_FirstGauge), nullptr, m_FirstActions);
        m_Runner->set_Item(m_Definition);
        m_Runner->Start();
    }
    void TearDown() override
    {
        // The runner is stopped while the battle it works on still exists, so the base fixture's
        // teardown comes last. The null check covers a test that ends before Build has made a
        // runner.
        if (m_Runner != nullptr && m_Runner->IsRunning())
            m_Runner->Deactivate();
        m_Runner = nullptr;
        m_Definition = nullptr;
        AbilityBehaviourTest::TearDown();
    }
    // Makes a pool of inactive figures that goes by the name Ally. The path Figures/Ally.prefab,
    // which the tests put in the definitions, leads a summon to this pool.
    void AddAllyPool(int32_t count)
    {
        GameObjectRef ally = Made("Ally");
        ally->SetActive(false);
        ally->AddComponent<Game::Battle::BattleFigure>();
        Game::Core::ObjectPool::Instance()->CreatePool(ally, count);
    }

    Ref<Game::Battle::AccessoryDefinition> m_Definition;
    // Null until Build has run, so a test calls Build before it touches the runner.
    Ref<AccessoryEffectRunner> m_Runner;
};

// The pool and the model name are both supplied although nobody should appear. The empty list can
// then only come from the size of the team, not from the want of a model.
TEST_F(AccessoryPresentationTest, ASummonWithATeamOfOnePlacesNobody)
{
    Build(1);
    AddAllyPool(2);
    Second(0)->Definition->BattlePrefabName = System::String::New("Figures/Ally.prefab");
    AccessoryPresentation::OnVisualEvent(*m_Runner, AccessoryPresentation::kSummonEvent);
    EXPECT_EQ(0, m_Runner->m_SummonedFigures->Count());
}

// The mates are taken once round the team, starting after the figure on the field. With index 2 on
// the field the order is 3, 0, 1, and since 0 is defeated the result is 3 and then 1.
TEST_F(AccessoryPresentationTest, ASummonPlacesTheOtherLivingTeamMatesBesideTheFigureRoundTheTeam)
{
    Build(4);
    // One more than the two mates expected, so the count of two comes from who is alive and not
    // from the pool running out.
    AddAllyPool(3);
    for (const Ref<Stats>& record : *m_Battle->m_SecondTeam.Get())
        record->Definition->BattlePrefabName = System::String::New("Figures/Ally.prefab");
    // The third of four is on the field; the first is defeated.
    m_Battle->m_SecondFigure->m_Stats = Second(2);
    // Index 0 would fall between 3 and 1. Its defeat shows that a skipped mate leaves no gap:
    // index 1 moves up to the second place.
    Second(0)->CurrentHealth = 0;
    // A figure away from the origin shows that the mates' places are measured from the figure and
    // not from the centre of the field.
    m_Battle->m_SecondFigure->transform()->set_localPosition(NuvroEngine::Vector3{10, 0, 0});
    AccessoryPresentation::OnVisualEvent(*m_Runner, AccessoryPresentation::kSummonEvent);
    ASSERT_EQ(2, m_Runner->m_SummonedFigures->Count());
    // The runner is on the first side: the offsets are taken the other way.
    const Ref<Game::Battle::BattleFigure>& first = (*m_Runner->m_SummonedFigures.Get())[0];
    const Ref<Game::Battle::BattleFigure>& second = (*m_Runner->m_SummonedFigures.Get())[1];
    EXPECT_EQ(Second(3).Get(), first->Stats().Get());
    EXPECT_EQ(Second(1).Get(), second->Stats().Get());
    // The first mate takes the near offset and the second the far one, each subtracted from the
    // figure's x of 10.
    EXPECT_FLOAT_EQ(10.0f - m_Battle->m_BenchOffsetNear.x, first->transform()->localPosition().x);
    EXPECT_FLOAT_EQ(10.0f - m_Battle->m_BenchOffsetFar.x, second->transform()->localPosition().x);
}

// The first mark of the figure summoned beside is shared; without it the mates wear the
// second, as the accessory's summon always asks.
TEST_F(AccessoryPresentationTest, ASummonedMateSharesTheFiguresFirstMarkOrElseWearsTheSecond)
{
    using Game::AbilityEffects::AbilityBehaviour;
    // A team of two leaves one possible mate, and a pool of one means that each pass of the loop
    // works on the same object.
    Build(2);
    AddAllyPool(1);
    for (const Ref<Stats>& record : *m_Battle->m_SecondTeam.Get())
        record->Definition->BattlePrefabName = System::String::New("Figures/Ally.prefab");
    // The pooled mate and the figure on the field each get a material of their own.
    Ref<Game::Battle::BattleFigure> pooled =
        Game::Core::ObjectPool::SpawnByName<Game::Battle::BattleFigure>(System::String::New("Ally"), NuvroEngine::Vector3{0, 0, 0});
    ASSERT_NE(nullptr, pooled.Get());
    pooled->m_BodyMaterial = m_Graphics->NewMaterial(m_Graphics->NewTexture(), m_Graphics->NewShader());
    // The mate was only taken out to be given its material. It has to go back, because the pool
    // holds no other object for the summon to take.
    Game::Core::ObjectPool::Release(pooled->gameObject(), true);
    m_Battle->m_SecondFigure->m_BodyMaterial = m_Graphics->NewMaterial(m_Graphics->NewTexture(), m_Graphics->NewShader());
    struct Case
    {
        float figureMarkA;
        float mateMarkA;
        float mateMarkB;
    };
    // Only a full first mark is shared. A mark of 0.5 is treated like no mark at all: the mate's
    // first stays at 0 and its second goes to 1.
    for (const Case c : {Case{1.0f, 1.0f, 0.0f}, Case{0.0f, 0.0f, 1.0f}, Case{0.5f, 0.0f, 1.0f}})
    {
        SCOPED_TRACE(c.figureMarkA);
        AbilityBehaviour::SetEffectAmount(m_Battle->m_SecondFigure, AbilityBehaviour::kEffectAmountA, c.figureMarkA);
        // The same object returns with the marks of the pass before. Left alone, the 1 that the
        // first case puts in mark A would still be there in the second case, which expects 0.
        AbilityBehaviour::SetEffectAmount(pooled, AbilityBehaviour::kEffectAmountA, 0.0f);
        AbilityBehaviour::SetEffectAmount(pooled, AbilityBehaviour::kEffectAmountB, 0.0f);
        AccessoryPresentation::OnVisualEvent(*m_Runner, AccessoryPresentation::kSummonEvent);
        // The count is 1 on each pass, so a new summon starts its list afresh instead of adding to
        // the last one.
        ASSERT_EQ(1, m_Runner->m_SummonedFigures->Count());
        const Ref<Game::Battle::BattleFigure>& mate = (*m_Runner->m_SummonedFigures.Get())[0];
        ASSERT_EQ(pooled.Get(), mate.Get());
        EXPECT_EQ(c.mateMarkA, AbilityBehaviour::EffectAmount(mate, AbilityBehaviour::kEffectAmountA));
        EXPECT_EQ(c.mateMarkB, AbilityBehaviour::EffectAmount(mate, AbilityBehaviour::kEffectAmountB));
        // The mate gives up its record and returns to the pool, otherwise the next pass would find
        // the pool empty.
        mate->SetStats(nullptr);
        Game::Core::ObjectPool::Release(mate->gameObject(), true);
    }
}

// A mate of the second team is the model the battle gives that side: the definition's
// second-side model when it has one, else its battle model.
TEST_F(AccessoryPresentationTest, ASecondTeamMateIsSummonedAsItsSecondSideModel)
{
    Build(2);
    AddAllyPool(1);
    GameObjectRef away = Made("AllyAway");
    away->SetActive(false);
    away->AddComponent<Game::Battle::BattleFigure>();
    Game::Core::ObjectPool::Instance()->CreatePool(away, 1);
    for (const Ref<Stats>& record : *m_Battle->m_SecondTeam.Get())
        record->Definition->BattlePrefabName = System::String::New("Figures/Ally.prefab");
    for (const char* secondSide : {"Figures/AllyAway.prefab", ""})
    {
        SCOPED_TRACE(secondSide);
        Second(1)->Definition->AltBattlePrefabName = System::String::New(secondSide);
        AccessoryPresentation::OnVisualEvent(*m_Runner, AccessoryPresentation::kSummonEvent);
        ASSERT_EQ(1, m_Runner->m_SummonedFigures->Count());
        const Ref<Game::Battle::BattleFigure>& mate = (*m_Runner->m_SummonedFigures.Get())[0];
        // Searching backwards from position 0 can match only at the start of the name, so text
        // added after the pool's name does no harm. Ally is shorter than AllyAway and cannot be
        // taken for it.
        const bool fromTheSecondSidePool = mate->gameObject()->name()->ToUtf8().rfind("AllyAway", 0) == 0;
        EXPECT_EQ(*secondSide != '\0', fromTheSecondSidePool);
        mate->SetStats(nullptr);
        Game::Core::ObjectPool::Release(mate->gameObject(), true);
    }
}

// The end of a cue normally resumes the battle. A pending knock-out holds the pause, and the flag
// is used up in both cases, so it cannot hold back a later cue's end.
TEST_F(AccessoryPresentationTest, ACueEndAfterAKnockoutLeavesTheBattlePausedForTheKnockoutSequence)
{
    Build(1);
    for (bool knockout : {true, false})
    {
        m_Battle->Pause(true);
        m_Runner->m_KnockoutPending = knockout;
        AccessoryPresentation::OnVisualEvent(*m_Runner, AccessoryPresentation::kCueEndEvent);
        EXPECT_EQ(knockout, m_Battle->IsPaused()) << "knock-out pending: " << knockout;
        EXPECT_FALSE(m_Runner->m_KnockoutPending);
        // The knock-out pass leaves the battle paused, so it is resumed by hand to give the next
        // pass the same start.
        m_Battle->Resume();
    }
}

TEST_F(AccessoryPresentationTest, ASwappedCameraControllerGoesBackAtTheCueEndUnlessTheBattleIsOver)
{
    Build(1);
    // The animators' controllers, kept by the fakes.
    std::map<ScriptRuntime::Object*, ScriptRuntime::Object*> controllers;
    // The fakes hold the map by reference. It is declared before them, so it is destroyed after
    // them.
    ScriptRuntime::FakeInternalCalls calls;
    calls.Add<void(ScriptRuntime::Object*, ScriptRuntime::Object*)>(
        "NuvroEngine.Animator::set_runtimeAnimatorController(NuvroEngine.RuntimeAnimatorController)",
        [&controllers](ScriptRuntime::Object* animator, ScriptRuntime::Object* controller) { controllers[animator] = controller; });
    calls.Add<ScriptRuntime::Object*(ScriptRuntime::Object*)>("NuvroEngine.Animator::get_runtimeAnimatorController()",
                                                            [&controllers](ScriptRuntime::Object* animator) { return controllers[animator]; });
    Ref<NuvroEngine::Animator> view = m_Battle->m_FirstCamera->gameObject()->AddComponent<NuvroEngine::Animator>();
    m_Battle->m_FirstCamera->m_Animator = view;
    Ref<NuvroEngine::Animator> figure = m_Battle->m_FirstFigure->gameObject()->AddComponent<NuvroEngine::Animator>();
    m_Battle->m_FirstFigure->m_Animator = figure;
    Ref<NuvroEngine::RuntimeAnimatorController> own = NuvroEngine::NewFakeEngineObject<NuvroEngine::RuntimeAnimatorController>();
    // Only the figure's animator is given this controller. When the camera's animator has it after
    // the cue, EndCue must have taken it from the figure rather than from what the camera showed
    // before.
    figure->set_runtimeAnimatorController(own);
    Ref<Game::Battle::AccessoryVisualCue> cue = ScriptRuntime::New<Game::Battle::AccessoryVisualCue>();
    cue->SwapController = true;
    cue->SideViewState = System::String::New("AccessoryShot");
    cue->Controller = NuvroEngine::NewFakeEngineObject<NuvroEngine::RuntimeAnimatorController>();
    // The finished battle goes first and leaves the cue's controller on the camera. The second
    // pass starts from that state and must still end on the figure's own controller.
    for (bool over : {true, false})
    {
        m_Battle->m_IsOver = over;
        AccessoryPresentation::ExecuteCue(*m_Runner, *cue);
        EXPECT_TRUE(m_Runner->m_ControllerSwapped);
        EXPECT_EQ(cue->Controller.Get(), view->runtimeAnimatorController().Get());
        AccessoryPresentation::EndCue(*m_Runner);
        // The flag clears in both passes, even where the controller itself stays in place.
        EXPECT_FALSE(m_Runner->m_ControllerSwapped);
        EXPECT_EQ(over ? cue->Controller.Get() : own.Get(), view->runtimeAnimatorController().Get()) << "battle over: " << over;
    }
    m_Battle->m_IsOver = false;
}

TEST_F(AccessoryPresentationTest, TheMeterFlashShowsOnlyAGain)
{
    Build(1);
    GameObjectRef meter = Made("meter");
    meter->transform()->SetParent(m_FirstActions->transform(), false);
    m_FirstActions->m_MeterBar = meter->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
    m_FirstActions->m_MaxMeter = 100.0f;
    struct Case
    {
        float meterBefore;
        float fill;
        bool flash;
    };
    // With a maximum of 100, a fill of 0.5 from 20 gains 50 and flashes. A fill of 0 gains
    // nothing, a meter at 100 has no room left, and -0.1 takes away.
    const Case cases[] = {{20.0f, 0.5f, true}, {20.0f, 0.0f, false}, {100.0f, 0.5f, false}, {20.0f, -0.1f, false}};
    for (const Case& c : cases)
    {
        m_FirstActions->m_MeterBar->SetValue(c.meterBefore);
        Ref<Game::Battle::AccessoryEffect> effect = ScriptRuntime::New<Game::Battle::AccessoryEffect>();
        effect->Type = 2;
        effect->MeterTarget = 2;
        effect->FloatValue = c.fill;
        // A flash brings a progress bar of its own, so one bar more in the scene is the sign of
        // it. Counting anew for each case keeps the cases apart.
        const int32_t bars = NuvroEngine::Object::FindObjectsOfType<Sprite2DToolkit::ProgressBarComponent>()->Length();
        m_Runner->ExecuteEffect(effect, false);
        EXPECT_EQ(bars + (c.flash ? 1 : 0), NuvroEngine::Object::FindObjectsOfType<Sprite2DToolkit::ProgressBarComponent>()->Length())
            << c.meterBefore << " filled by " << c.fill;
        // Long enough for a flash to shrink away, so it is not counted as a standing bar in the
        // next case.
        StepFor(1.0);
    }
}

TEST_F(AccessoryPresentationTest, TheMeterFlashCoversTheGainAtTheFillsEndAndFollowsItWhileItShrinks)
{
    Build(1);
    GameObjectRef meter = Made("meter");
    meter->transform()->SetParent(m_FirstActions->transform(), false);
    meter->transform()->set_localPosition(NuvroEngine::Vector3{10.0f, 4.0f, 2.0f});
    m_FirstActions->m_MeterBar = meter->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
    m_FirstActions->m_MaxMeter = 100.0f;
    // The side's own fill would move the meter between the flash's steps.
    m_FirstActions->set_enabled(false);
    // The meter went from 20 to 70: the flash covers 20..70 of the fill, in front of it.
    m_FirstActions->m_MeterBar->SetValue(70.0f);
    // The flash is asked for after the meter has its new value, so the gain is measured back from
    // the fill's end and not forward from it.
    GameObjectRef copy = AccessoryPresentation::StartMeterFlash(*m_Runner, m_FirstActions, 0.5f, NuvroEngine::Color{1.0f, 0.5f, 0.0f, 1.0f});
    ASSERT_NE(nullptr, copy);
    Ref<Sprite2DToolkit::ProgressBarComponent> flash = copy->GetComponent<Sprite2DToolkit::ProgressBarComponent>();
    // A vector of the three coordinates lets one comparison check the whole position.
    const auto place = [&copy] {
        const NuvroEngine::Vector3 at = copy->transform()->localPosition();
        return std::vector<float>{at.x, at.y, at.z};
    };
    EXPECT_EQ(50.0f, flash->Value());
    // The gain is 0.5 of 100, a width of 50. The x is the meter's 10 plus 70 less 50, and the z is
    // 0.1 below the meter's 2.
    EXPECT_EQ((std::vector<float>{30.0f, 4.0f, 1.9f}), place());

    // A third of the way through, the fill has grown on: the shrinking copy still ends where it ends.
    m_FirstActions->m_MeterBar->SetValue(80.0f);
    StepFor(0.25);
    // Only the bounds of the width are fixed, not the curve it shrinks by. The measured width then
    // gives the expected start: a width of 30 would put the copy at 10 + 80 - 30 = 60.
    const float width = flash->Value();
    EXPECT_GT(width, 0.0f);
    EXPECT_LT(width, 50.0f);
    EXPECT_FLOAT_EQ(10.0f + 80.0f - width, place()[0]);
    StepFor(1.0);
    // The test still holds a reference to the copy, so the engine is asked whether the object
    // lives; comparing with null would not tell.
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(copy.Get())) << "gone once it has shrunk away";
}
} // namespace
