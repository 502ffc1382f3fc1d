// The ability's status effect keeps each constructor argument in its own field, the base
// reference as the base's owner: the argument order differs from the field order.

#include "Game/Story/Guide/AbilityStatusEffect.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using Game::Story::AbilityStatusEffect;
using ScriptRuntime::Ref;

// Overrides each hook with an empty or fixed answer, so the test can create an instance and look
// only at what the constructor stores.
class RecordedAbilityEffect : public AbilityStatusEffect
{
public:
    void OnApply() override {}
    void OnTick() override {}
    void OnReapply() override {}
    void OnDeactivate() override {}
    void OnEnded() override {}
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }
};

// Adds nothing to the base object; the test needs four separate instances whose addresses can be
// told apart.
class Marker : public ScriptRuntime::Object
{
};

// Each argument has a value of its own, so two swapped assignments would fail. The floats matter
// most: 1.5, 2.5 and 3.5 go in as amount, first and second, while the class declares secondValue
// before firstValue.
TEST(AbilityStatusEffect, EachArgumentLandsInItsField)
{
    ScriptRuntime::InitializeDomain("Ability status effect tests");
    {
        // The inner scope ends before Shutdown, so these references are released while the runtime
        // is still up.
        Ref<Marker> target = ScriptRuntime::New<Marker>();
        Ref<Marker> source = ScriptRuntime::New<Marker>();
        Ref<Marker> ability = ScriptRuntime::New<Marker>();
        Ref<Marker> owner = ScriptRuntime::New<Marker>();
        Ref<RecordedAbilityEffect> effect = ScriptRuntime::New<RecordedAbilityEffect>();
        effect->ctor(target, source, ability, 3, System::String::New("Burn"), owner, 1.5f, 2.5f, 3.5f);
        EXPECT_EQ(target.Get(), effect->effectTarget.Get());
        EXPECT_EQ(source.Get(), effect->effectSource.Get());
        EXPECT_EQ(ability.Get(), effect->abilityRecord.Get());
        EXPECT_EQ(owner.Get(), effect->Owner.Get());
        EXPECT_EQ(3, effect->level);
        EXPECT_EQ("Burn", effect->effectKey->ToUtf8());
        EXPECT_FLOAT_EQ(1.5f, effect->amount);
        EXPECT_FLOAT_EQ(2.5f, effect->firstValue);
        EXPECT_FLOAT_EQ(3.5f, effect->secondValue);
        // Construction alone must not activate the effect.
        EXPECT_FALSE(effect->IsActive);
    }
    ScriptRuntime::Shutdown();
}
} // namespace

NUVRO_SCRIPT_CLASS(RecordedAbilityEffect, Game::Story::AbilityStatusEffect, "Game.Story.Tests.dll", "", "RecordedAbilityEffect") {}
NUVRO_SCRIPT_CLASS(Marker, ScriptRuntime::Object, "Game.Story.Tests.dll", "", "Marker") {}
