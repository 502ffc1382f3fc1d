// The life of a status effect: applied once, ended once, the deactivation only after an
// apply, the ended event raised with the effect, the owner whose finish ends it, and the
// seeded action that puts the global generator back.

#include "Game/Abilities/Status/StatusEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Abilities::StatusEffect;
using Game::Abilities::StatusEffectOwner;
using Game::Abilities::TestStatusEffect;
using Game::Abilities::TimedTestStatusEffect;
using ScriptRuntime::Ref;
using Calls = std::vector<std::string>;

class StatusEffectTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // Binds the generator's calls, which the seeded action test makes directly.
        RegisterRandomInternalCalls();
    }
};

class EndedRecorder : public ScriptRuntime::Object
{
public:
    // Keeps a bare pointer for comparing identity only; the test's own reference must keep the
    // effect alive.
    void OnEnded(Ref<StatusEffect> effect) { m_Effects.push_back(effect.Get()); }
    std::vector<StatusEffect*> m_Effects;
};

TEST_F(StatusEffectTest, AnEffectAppliesOnceAndEndsOnce)
{
    Ref<TestStatusEffect> effect = ScriptRuntime::New<TestStatusEffect>();
    Ref<EndedRecorder> recorder = ScriptRuntime::New<EndedRecorder>();
    effect->add_Ended(StatusEffect::EndedHandler(recorder, &EndedRecorder::OnEnded));
    effect->Apply();
    effect->Apply();
    EXPECT_TRUE(effect->IsActive);
    effect->End();
    effect->End();
    // Applying after the end must add no second "OnApply" to the calls checked below.
    effect->Apply();
    EXPECT_EQ((Calls{"OnApply", "OnDeactivate", "OnEnded"}), effect->m_Calls);
    EXPECT_TRUE(effect->IsEnded);
    EXPECT_TRUE(effect->IsActive) << "an ended effect stays marked as applied";
    ASSERT_EQ(1u, recorder->m_Effects.size());
    EXPECT_EQ(effect.Get(), recorder->m_Effects[0]);
}

TEST_F(StatusEffectTest, EndingAnEffectNeverAppliedSkipsTheDeactivation)
{
    Ref<TestStatusEffect> effect = ScriptRuntime::New<TestStatusEffect>();
    // The end still counts and is still announced; only the deactivation depends on an earlier
    // apply.
    effect->End();
    EXPECT_EQ((Calls{"OnEnded"}), effect->m_Calls);
    effect->Apply();
    EXPECT_FALSE(effect->IsActive) << "an ended effect is never applied";
}

TEST_F(StatusEffectTest, TheOwnersFinishEndsAnAppliedEffectAndNoLongerReachesAnEndedOne)
{
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("owner"));
    Ref<StatusEffectOwner> owner = host->AddComponent<StatusEffectOwner>();
    Ref<TestStatusEffect> effect = ScriptRuntime::New<TestStatusEffect>(Ref<ScriptRuntime::Object>(owner));
    // The constructor only takes the owner and does not subscribe, so nobody hears this first
    // finish.
    owner->RaiseFinished();
    EXPECT_FALSE(effect->IsEnded) << "an effect listens to its owner from its apply on";
    effect->Apply();
    owner->RaiseFinished();
    EXPECT_TRUE(effect->IsEnded);
    EXPECT_TRUE(owner->m_Finished.IsEmpty()) << "the end lets go of the owner";

    // The second effect ends by its own End instead of the owner's finish, and must unsubscribe on
    // that path too.
    Ref<TestStatusEffect> later = ScriptRuntime::New<TestStatusEffect>(Ref<ScriptRuntime::Object>(owner));
    later->Apply();
    later->End();
    EXPECT_TRUE(owner->m_Finished.IsEmpty());
    NuvroEngine::Object::DestroyImmediate(host.Get());
}

TEST_F(StatusEffectTest, ASeededActionDrawsFromTheSeedAndPutsTheGeneratorBack)
{
    NuvroEngine::Random::InitState(99);
    // The comma operator seeds first and then draws, so this is the first value of seed 1234, the
    // one the action is expected to draw.
    const float seeded = (NuvroEngine::Random::InitState(1234), NuvroEngine::Random::value());
    // Starts the stream that has to survive the seeded action.
    NuvroEngine::Random::InitState(99);
    const NuvroEngine::Random::State before = NuvroEngine::Random::state();
    // Draws the next value to learn it, then the saved state is put back, so the same value is
    // still due after the action.
    const float unseededFirst = NuvroEngine::Random::value();
    NuvroEngine::Random::set_state(before);

    Ref<TimedTestStatusEffect> effect = ScriptRuntime::New<TimedTestStatusEffect>(1.0f);
    effect->Apply();
    // The kind comes first, then the seed.
    effect->RunSeeded(4, 1234);
    ASSERT_EQ(1u, effect->m_Draws.size());
    EXPECT_EQ(seeded, effect->m_Draws[0]);
    EXPECT_TRUE(effect->IsEnded) << "kind 4 is the expiry";
    // A generator left on the action's seed would give that stream's second value here, and one
    // reseeded by the action would lose its place.
    EXPECT_EQ(unseededFirst, NuvroEngine::Random::value()) << "the stream goes on where it was";
}
} // namespace

// No field is registered, as the recorder holds bare pointers and no references.
NUVRO_SCRIPT_CLASS(EndedRecorder, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "EndedRecorder")
{
}
