// The tap reaction: each tap plays a reaction on one pair of animators, the first pair
// first and then the other in turn; no tap, or a disabled animator, plays nothing.

#include "Game/Battle/TapReactionAnimator.h"

#include <gtest/gtest.h>

#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"

namespace
{
using Game::Battle::TapReactionAnimator;

// Builds a reaction with four animators whose plays are recorded, and drives it frame by frame
// with a faked mouse button.
class TapReactionAnimatorTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Only button 0 answers, and m_Pressed is read at call time, so one fake serves both
        // pressed and idle frames.
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [this](int32_t button) { return button == 0 && m_Pressed; });
        GameObjectRef root = Made("tapReaction");
        m_Reaction = root->AddComponent<TapReactionAnimator>();
        m_Reaction->FirstA = Made("firstA", root)->AddComponent<NuvroEngine::Animator>();
        m_Reaction->FirstB = Made("firstB", root)->AddComponent<NuvroEngine::Animator>();
        m_Reaction->SecondA = Made("secondA", root)->AddComponent<NuvroEngine::Animator>();
        m_Reaction->SecondB = Made("secondB", root)->AddComponent<NuvroEngine::Animator>();
    }
    void TearDown() override
    {
        // The reaction is dropped before the base tears down, and the fake calls go last, so they
        // are still in place during the base teardown.
        m_Reaction = nullptr;
        BattleVisualsTest::TearDown();
        m_Fakes.reset();
    }
    size_t Plays(const Ref<NuvroEngine::Animator>& animator) { return m_Animators->Of(animator.Get()).plays.size(); }
    // The plays of pair A and of pair B after a frame with the button pressed or not.
    std::pair<size_t, size_t> Frame(bool pressed)
    {
        m_Pressed = pressed;
        m_Reaction->Update();
        // Both animators of a pair must have played equally often, which lets one count stand for
        // the pair below.
        EXPECT_EQ(Plays(m_Reaction->FirstA), Plays(m_Reaction->FirstB));
        EXPECT_EQ(Plays(m_Reaction->SecondA), Plays(m_Reaction->SecondB));
        return {Plays(m_Reaction->FirstA), Plays(m_Reaction->SecondA)};
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Ref<TapReactionAnimator> m_Reaction;
    bool m_Pressed = false;
};

TEST_F(TapReactionAnimatorTest, TapsAlternateThePairsStartingWithTheFirst)
{
    using Plays = std::pair<size_t, size_t>;
    // Counts add up over the test: after idle, tap, tap, idle and tap, pair A has played twice and
    // pair B once.
    EXPECT_EQ(Plays(0, 0), Frame(false));
    EXPECT_EQ(Plays(1, 0), Frame(true));
    EXPECT_EQ(Plays(1, 1), Frame(true));
    EXPECT_EQ(Plays(1, 1), Frame(false));
    EXPECT_EQ(Plays(2, 1), Frame(true));
    // The state is random, so the test accepts either name.
    for (const NuvroEngine::TestAnimatorCalls::PlayCall& play : m_Animators->Of(m_Reaction->FirstA.Get()).plays)
        EXPECT_TRUE(play.stateName == TapReactionAnimator::kFirstReactionState || play.stateName == TapReactionAnimator::kSecondReactionState)
            << play.stateName;
}

TEST_F(TapReactionAnimatorTest, WhileDisabledTapsPlayNothingAndKeepThePairUntilEnabled)
{
    m_Reaction->Disabled = true;
    EXPECT_EQ((std::pair<size_t, size_t>(0, 0)), Frame(true));
    // A direct call is refused as well, not just the tap.
    m_Reaction->PlayOnPair(System::String::New(TapReactionAnimator::kFirstReactionState), true);
    EXPECT_EQ((std::pair<size_t, size_t>(0, 0)), Frame(false));
    m_Reaction->Enable();
    // The tap made while disabled did not use up pair A's turn, so the counts are 1 and 0, not 0
    // and 1.
    EXPECT_EQ((std::pair<size_t, size_t>(1, 0)), Frame(true));
}
} // namespace
