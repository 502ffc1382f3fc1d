// The life of a status effect: applied once, ended once, the deactivation only after an
// apply, and the ended event raised with the effect.

#include "Game/Abilities/Status/StatusEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Abilities::StatusEffect;
using Game::Abilities::TestStatusEffect;
using ScriptRuntime::Ref;
using Calls = std::vector<std::string>;

class StatusEffectTest : public ScriptLoopTest
{
};

class EndedRecorder : public ScriptRuntime::Object
{
public:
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
    effect->End();
    EXPECT_EQ((Calls{"OnEnded"}), effect->m_Calls);
    effect->Apply();
    EXPECT_FALSE(effect->IsActive) << "an ended effect is never applied";
}
} // namespace

NUVRO_SCRIPT_CLASS(EndedRecorder, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "EndedRecorder")
{
}
