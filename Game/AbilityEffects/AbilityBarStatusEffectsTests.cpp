// The swap status's condition: one object for every swap, accepting whatever it is given.

#include "Game/AbilityEffects/AbilityBarStatusEffects.h"

#include <gtest/gtest.h>

#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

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
