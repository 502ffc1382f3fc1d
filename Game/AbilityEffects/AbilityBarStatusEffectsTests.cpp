// The swap status's condition: one object for every swap, accepting whatever it is given;
// the seal of a side's ability bar.

#include "Game/AbilityEffects/AbilityBarStatusEffects.h"

#include <gtest/gtest.h>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/AbilityEffects/LastingEffectsTestSupport.h"
#include "Game/AbilityEffects/TestBarStatus.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::AbilityEffects::AbilitySwapConditions;

class AbilitySwapConditionsTest : public ScriptLoopTest
{
protected:
    void TearDown() override
    {
        AbilitySwapConditions::ResetStatics();
        ScriptLoopTest::TearDown();
    }
};

TEST_F(AbilitySwapConditionsTest, OneConditionAcceptsAnything)
{
    ScriptRuntime::Ref<AbilitySwapConditions> conditions = AbilitySwapConditions::Instance();
    EXPECT_EQ(conditions.Get(), AbilitySwapConditions::Instance().Get());
    EXPECT_TRUE(conditions->AcceptAny(nullptr));
    EXPECT_TRUE(conditions->AcceptAny(conditions));
    EXPECT_TRUE(conditions->AcceptAny(System::String::New("slot")));
}
} // namespace

// The seal of a side's ability bar: the bar it picks, the take-over of the seal with the
// least time left, the slide and the fall of its seal object, the interruption of the
// ability being charged, and the bar the figure's own bar status keeps shut.
namespace
{
using Game::AbilityEffects::AbilitySealEffect;
using SealBar = ScriptRuntime::Ref<Game::Abilities::RecordingAbilityBar>;

class AbilitySealEffectTest : public LastingEffectsTest
{
protected:
    void SetUp() override
    {
        LastingEffectsTest::SetUp();
        GameObjectRef seal = Made("AbilitySeal");
        seal->SetActive(false);
        Game::Core::ObjectPool::Instance()->CreatePool(seal, 1);
        for (int i = 0; i < 4; ++i)
        {
            Ref<AbilityDefinition> ability = Ability(0);
            ability->SetId(70 + i);
            SealBar bar = Made(("bar" + std::to_string(i)).c_str())->AddComponent<Game::Abilities::RecordingAbilityBar>();
            bar->Setup(Second(), ability);
            bar->SetUsable(true);
            m_SecondActions->m_Markers->Add(bar);
            m_Bars.push_back(bar);
        }
    }
    void TearDown() override
    {
        AbilitySealEffect::ResetStatics();
        m_Bars.clear();
        LastingEffectsTest::TearDown();
    }
    Ref<AbilitySealEffect> Seal(float duration, int32_t style = 2)
    {
        Ref<AbilitySealEffect> seal = ScriptRuntime::New<AbilitySealEffect>();
        seal->ctor(m_SecondActions, style, nullptr, duration);
        return OnSide(m_SecondActions, seal);
    }
    int BarIndex(const Ref<AbilitySealEffect>& seal) const
    {
        for (size_t i = 0; i < m_Bars.size(); ++i)
            if (m_Bars[i].Get() == seal->Bar.Get())
                return static_cast<int>(i);
        return -1;
    }

    std::vector<SealBar> m_Bars;
};

TEST_F(AbilitySealEffectTest, ANewSealPicksOneOfTheFreeBarsWithOneDraw)
{
    Ref<AbilitySealEffect> first = Seal(5.0f);
    const int taken = BarIndex(first);
    ASSERT_GE(taken, 0);
    for (int32_t seed : {3, 11, 29, 101})
    {
        NuvroEngine::Random::InitState(seed);
        const int32_t draw = NuvroEngine::Random::Range(0, 3);
        const NuvroEngine::Random::State afterOneDraw = NuvroEngine::Random::state();
        std::vector<int> free;
        for (int i = 0; i < 4; ++i)
            if (i != taken)
                free.push_back(i);
        NuvroEngine::Random::InitState(seed);
        Ref<AbilitySealEffect> seal = Seal(5.0f);
        EXPECT_EQ(free[static_cast<size_t>(draw)], BarIndex(seal)) << seed;
        EXPECT_EQ(afterOneDraw.s0, NuvroEngine::Random::state().s0) << seed;
        EXPECT_FALSE(m_Bars[static_cast<size_t>(BarIndex(seal))]->Usable()) << seed;
        seal->End();
        EXPECT_TRUE(m_Bars[static_cast<size_t>(free[static_cast<size_t>(draw)])]->Usable()) << seed;
    }
}

TEST_F(AbilitySealEffectTest, WithEveryBarSealedTheSealWithTheLeastTimeGivesItsBarOver)
{
    m_Bars[3]->gameObject()->SetActive(false);
    Ref<AbilitySealEffect> two = Seal(2.0f);
    Ref<AbilitySealEffect> five = Seal(5.0f);
    Ref<AbilitySealEffect> one = Seal(1.0f);
    const int taken = BarIndex(one);
    Ref<AbilitySealEffect> newcomer = Seal(3.0f);
    EXPECT_TRUE(one->IsEnded);
    EXPECT_FALSE(two->IsEnded);
    EXPECT_FALSE(five->IsEnded);
    EXPECT_EQ(taken, BarIndex(newcomer));
    EXPECT_FALSE(m_Bars[static_cast<size_t>(taken)]->Usable()) << "the bar stays disabled";
    EXPECT_TRUE(AbilitySealEffect::HoldsBar(m_Bars[static_cast<size_t>(taken)]));
    EXPECT_FALSE(AbilitySealEffect::HoldsBar(m_Bars[3]));
}

TEST_F(AbilitySealEffectTest, OfSealsWithEqualTimeTheFirstSealedGivesItsBarOver)
{
    m_Bars[3]->gameObject()->SetActive(false);
    Ref<AbilitySealEffect> first = Seal(2.0f);
    Ref<AbilitySealEffect> second = Seal(2.0f);
    Ref<AbilitySealEffect> longer = Seal(4.0f);
    const int taken = BarIndex(first);
    Ref<AbilitySealEffect> newcomer = Seal(3.0f);
    EXPECT_TRUE(first->IsEnded);
    EXPECT_FALSE(second->IsEnded);
    EXPECT_EQ(taken, BarIndex(newcomer));
}

TEST_F(AbilitySealEffectTest, TheSealObjectSlidesDownWithTheTimeThenFallsAndGoesBackToThePool)
{
    Ref<AbilitySealEffect> seal = Seal(4.0f, 0);
    ASSERT_NE(nullptr, seal->Overlay);
    const Ref<NuvroEngine::Transform> overlay = seal->Overlay;
    EXPECT_EQ(seal->Bar->transform().Get(), overlay->parent().Get());
    EXPECT_FLOAT_EQ(-15.0f, overlay->localPosition().z);
    Run(8);
    EXPECT_FLOAT_EQ(-8.0f, overlay->localPosition().y);
    // The last frame of its time ends it at y -16 and starts the fall in that frame.
    const float start = seal->Bar->transform()->position().y - 16.0f;
    Run(8);
    ASSERT_TRUE(seal->IsEnded);
    EXPECT_EQ(nullptr, overlay->parent().Get());
    // 600 units at 700 a second: 6/7 s.
    StepFor(0.55, 0.05);
    EXPECT_GT(overlay->position().y, start - 600.0f);
    EXPECT_TRUE(overlay->gameObject()->activeSelf());
    StepFor(0.1, 0.05);
    EXPECT_FLOAT_EQ(start - 600.0f, overlay->position().y);
    StepFor(0.05, 0.05);
    EXPECT_FALSE(overlay->gameObject()->activeSelf()) << "back in the pool";
}

TEST_F(AbilitySealEffectTest, SealingTheBarOfTheAbilityBeingChargedInterruptsItAndAnotherBarDoesNot)
{
    for (bool sameBar : {true, false})
    {
        m_Bars[1]->gameObject()->SetActive(!sameBar);
        m_Bars[2]->gameObject()->SetActive(!sameBar);
        m_Bars[3]->gameObject()->SetActive(!sameBar);
        m_Bars[0]->gameObject()->SetActive(sameBar);
        m_SecondActions->m_ActingAbility = m_Bars[0]->Definition();
        m_SecondActions->set_IsActing(true);
        m_SecondActions->m_Interrupt = nullptr;
        m_SecondActions->WatchInterrupts(Second(), false);
        Ref<AbilitySealEffect> seal = Seal(3.0f);
        EXPECT_EQ(sameBar, m_SecondActions->m_Interrupt != nullptr && m_SecondActions->m_Interrupt->interrupted) << sameBar;
        m_SecondActions->StopWatchingInterrupts();
        m_SecondActions->set_IsActing(false);
        seal->End();
    }
}

TEST_F(AbilitySealEffectTest, ABarTheFigureHoldsAStatusOnStaysUnusableAfterTheSeal)
{
    for (int i = 1; i < 4; ++i)
        m_Bars[static_cast<size_t>(i)]->gameObject()->SetActive(false);
    Ref<Game::AbilityEffects::TestBarStatus> own = ScriptRuntime::New<Game::AbilityEffects::TestBarStatus>(ScriptRuntime::Ref<Game::Abilities::AbilityBar>(m_Bars[0]));
    OnFigure(Second(), own);
    Ref<AbilitySealEffect> seal = Seal(1.0f);
    Run(4);
    EXPECT_TRUE(seal->IsEnded);
    EXPECT_FALSE(m_Bars[0]->Usable());
    EXPECT_FALSE(AbilitySealEffect::HoldsBar(m_Bars[0]));
    own->End();
    Ref<AbilitySealEffect> again = Seal(1.0f);
    Run(4);
    EXPECT_TRUE(m_Bars[0]->Usable());
}
} // namespace
