/*
 * Checks the animator's script operations through their return codes and the fields they leave
 * behind. The fixture supplies m_Animator, and the first test replaces it with one that cannot
 * bind. Parameter calls are tried with no output at all and then with an output that has no
 * controller playable, since the two give different codes. The other tests cover the speed floor,
 * the name hash, and how SetController accepts, refuses or clears a controller.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Animator/AnimatorTestFixture.h"
#include "Runtime/Animation/Assets/AnimatorController.h"
#include "Runtime/Animation/Assets/AnimatorOverrideController.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class AnimatorOperationsTest : public AnimatorTest
{
};

TEST_F(AnimatorOperationsTest, ParameterCallsAnswerNoBoundOutputOrNothingDoneWithoutAControllerPlayable)
{
    // No output at all: an animator that cannot bind has no graph.
    GameObject* flat = MakeGameObject("Flat");
    m_Animator = NewObject<AnimatorComponent>();
    m_Animator->m_HasTransformHierarchy = false;
    flat->AppendComponent(m_Animator);
    flat->SetActive(true);
    ASSERT_FALSE(m_Animator->HasBoundPlayables());
    const uint32_t speed = uint32_t(AnimatorComponent::StringToHash("Speed"));
    // The three variables start away from their defaults, so the checks below show that a failed
    // read resets them.
    float value = 7.0f;
    bool flag = true;
    int32_t number = 7;
    // 64 is the value of kNoBoundOutput; it is spelled out so that a change of the constant is
    // noticed.
    EXPECT_EQ(64, m_Animator->SetFloat(speed, 1.0f));
    EXPECT_EQ(64, m_Animator->SetTrigger(speed));
    EXPECT_EQ(64, m_Animator->GetFloat(speed, value));
    EXPECT_EQ(0.0f, value);
    EXPECT_EQ(64, m_Animator->GetBool(speed, flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(64, m_Animator->GetInteger(speed, number));
    EXPECT_EQ(0, number);
    EXPECT_EQ(-1, m_Animator->GetLayerIndex("Base"));
    EXPECT_EQ(-1.0f, m_Animator->GetLayerWeight(0));
    EXPECT_FALSE(m_Animator->HasState(0, 1));
    EXPECT_FALSE(m_Animator->PlayOrCrossFade(0, 1, 0, 0, 0));

    // An output whose source carries no controller playable.
    PlayableGraph* other = GetPlayableGraphManager().CreateGraph("Cutscene").Resolve();
    AnimationPlayableOutput* extra = AnimationPlayableOutput::Create(*other, "Extra");
    extra->SetSourcePlayable(CreateAnimationPlayable<AnimationMixerPlayable>(*other));
    extra->SetTarget(m_Animator);
    ASSERT_TRUE(m_Animator->HasBoundPlayables());
    LogCapture log;
    // With an output but no controller the writes find nobody to apply to and answer 0, while the
    // read below needs a first controller and still answers 64.
    EXPECT_EQ(0, m_Animator->SetFloat(speed, 1.0f));
    EXPECT_EQ(0, m_Animator->SetBool(speed, true));
    EXPECT_EQ(64, m_Animator->GetFloat(speed, value));
    EXPECT_TRUE(log.Records().empty());
}

TEST_F(AnimatorOperationsTest, SpeedOutsidePlaybackIsNeverNegative)
{
    struct Case
    {
        float given;
        float stored;
    };
    // The last case covers NaN, which fails the "greater than 0" test and is stored as 0. NaN
    // itself could not be checked with EXPECT_EQ, as it equals nothing.
    const Case cases[] = {{1.5f, 1.5f}, {0.0f, 0.0f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Case& c : cases)
    {
        m_Animator->SetSpeed(c.given);
        EXPECT_EQ(c.stored, m_Animator->m_Speed) << c.given;
    }
    // Written to the field directly, because SetSpeed would turn -2 into 0 outside playback and
    // leave StopPlayback nothing to do.
    m_Animator->m_Speed = -2.0f;
    m_Animator->StopPlayback();
    EXPECT_EQ(0.0f, m_Animator->m_Speed);
    EXPECT_EQ(0, m_Animator->GetRecorderMode());
}

TEST_F(AnimatorOperationsTest, NamesHashByCrc32AndNullAndEmptyHashToZero)
{
    // Null is answered without computing a hash; the empty string reaches the same 0 through the
    // CRC itself.
    EXPECT_EQ(0, AnimatorComponent::StringToHash(nullptr));
    EXPECT_EQ(0, AnimatorComponent::StringToHash(""));
    // The standard check value of the reflected IEEE polynomial.
    EXPECT_EQ(int32_t(0xCBF43926u), AnimatorComponent::StringToHash("123456789"));
}

TEST_F(AnimatorOperationsTest, AnOverrideControllerWithNothingToOverrideIsRefused)
{
    AnimatorController* base = NewAsset<AnimatorController>("Base");
    ASSERT_TRUE(m_Animator->SetController(base));
    EXPECT_EQ(base->GetInstanceID(), m_Animator->m_Controller.GetInstanceID());
    EXPECT_NE(nullptr, m_Animator->GetControllerPlayable());

    AnimatorOverrideController* empty = NewAsset<AnimatorOverrideController>("Hollow");
    {
        LogCapture log;
        EXPECT_FALSE(m_Animator->SetController(empty));
        EXPECT_TRUE(log.Contains("Could not set Runtime Animator Controller. The controller Hollow is an AnimatorOverrideController with no AnimatorController to override."));
    }
    // The refusal happens before the assignment, so the base controller is still the current one.
    EXPECT_EQ(base->GetInstanceID(), m_Animator->m_Controller.GetInstanceID());

    AnimatorOverrideController* over = NewAsset<AnimatorOverrideController>("Over");
    over->m_Controller = base;
    // Over resolves to Base, the controller already assigned, so this is the case where only the
    // clips change under the same state machine.
    EXPECT_TRUE(m_Animator->SetController(over));
    EXPECT_EQ(over->GetInstanceID(), m_Animator->m_Controller.GetInstanceID());
    // Null is a valid request: it is no override controller, so it skips the refusal and clears
    // both the reference and the playable.
    EXPECT_TRUE(m_Animator->SetController(nullptr));
    EXPECT_EQ(0, m_Animator->m_Controller.GetInstanceID());
    EXPECT_EQ(nullptr, m_Animator->GetControllerPlayable());
}
} // namespace
