// The input lock on the status family's battle: the side's roster off for the lock's
// time on frames of 0.25 s, kept off when switched on meanwhile, every hit landing, the
// refresh by a second lock, and an end during a pause that leaves the resume to switch
// the input back on.

#include "Game/AbilityEffects/InputLockEffect.h"

#include <gtest/gtest.h>

#include "Game/AbilityEffects/StatusFamilyTestSupport.h"

namespace
{
using Game::AbilityEffects::InputLockEffect;
using ScriptRuntime::Ref;

class InputLockEffectTest : public StatusFamilyTest
{
protected:
    Ref<InputLockEffect> Lock(float duration)
    {
        Ref<InputLockEffect> lock = ScriptRuntime::New<InputLockEffect>();
        lock->ctor(m_Side, m_FirstRoster, System::String::New(""), System::String::New("Locked"), nullptr, duration);
        return OnSide(lock);
    }
    bool InputOn() const { return m_FirstRoster->AcceptsInput(); }
};

TEST_F(InputLockEffectTest, TheInputStaysOffForTheLocksTimeAndEveryHitLands)
{
    Ref<InputLockEffect> lock = Lock(1.0f);
    EXPECT_FALSE(InputOn());
    m_FirstRoster->SetAcceptsInput(true);
    EXPECT_FALSE(InputOn()) << "switched on meanwhile, it goes off again";
    Ref<Game::Battle::HitResult> hit = Hit(5, 2);
    hit->dodged = true;
    m_FigureA->Stats()->m_DamageIncoming.Invoke(hit);
    EXPECT_FALSE(hit->dodged);
    Frames(3);
    EXPECT_FALSE(lock->IsEnded);
    Frames(1);
    EXPECT_TRUE(lock->IsEnded);
    EXPECT_TRUE(InputOn());
}

TEST_F(InputLockEffectTest, ASecondLockOnTheSideRefreshesTheFirst)
{
    Ref<InputLockEffect> first = Lock(1.0f);
    Frames(3);
    Ref<InputLockEffect> second = Lock(1.0f);
    EXPECT_FLOAT_EQ(1.0f, first->TimeLeft);
    Frames(3);
    EXPECT_FALSE(first->IsEnded);
    EXPECT_EQ(1, m_Side->StatusEffects()->Count());
    Frames(1);
    EXPECT_TRUE(first->IsEnded);
}

TEST_F(InputLockEffectTest, EndedWhileTheBattleIsPausedTheInputWaitsForTheResume)
{
    Ref<InputLockEffect> lock = Lock(-1.0f);
    Frames(8);
    EXPECT_FALSE(lock->IsEnded) << "a lock below 0 s has no time limit";
    m_Battle->Pause(true);
    lock->End();
    EXPECT_FALSE(InputOn());
    m_Battle->Resume();
    EXPECT_TRUE(InputOn());
}
} // namespace
