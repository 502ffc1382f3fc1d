// The status effects' settings record: a new record's gate and zeros, the copy that takes
// the effect's own fields but the gate's defaults, the ranges resolved at a level fraction,
// and a count that is no number refused with an error instead of converted.

#include <gtest/gtest.h>

#include <limits>

#include "Game/Abilities/StatusTimer.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Abilities::FloatRange;
using Game::Abilities::IntRange;
using Game::Abilities::StatusEffectSettings;
using ScriptRuntime::Ref;

// Adds nothing to ScriptLoopTest; it gives these tests a suite name of their own.
class StatusSettingsTest : public ScriptLoopTest
{
};

// Reads mostly through the accessors, so it checks the mapping to the stored fields along with the
// defaults: Variant, for one, has to return Mode.
TEST_F(StatusSettingsTest, ANewRecordAppliesAlwaysAndOnEvadedHitsWithEverythingElseEmpty)
{
    Ref<StatusEffectSettings> settings = ScriptRuntime::New<StatusEffectSettings>();
    EXPECT_EQ(1.0f, settings->Chance);
    EXPECT_TRUE(settings->AppliesWhenEvaded());
    EXPECT_EQ(0, settings->Count());
    EXPECT_EQ(0, settings->Variant());
    EXPECT_EQ(0.0f, settings->Magnitude());
    EXPECT_EQ(0.0f, settings->SecondaryMagnitude());
    // The texts are expected to be null, which an empty string would not satisfy.
    EXPECT_EQ(nullptr, settings->PrefabPath());
    EXPECT_EQ(nullptr, settings->SecondaryPrefabPath());
    EXPECT_EQ(IntRange(0, 0), settings->CountRange());
    EXPECT_EQ(FloatRange(0, 0), settings->RangeD());
    EXPECT_FALSE(settings->Flag);
}

// The source differs from a new record in every field, so a field left out of the copy shows up as
// a default. The four float ranges also differ from one another, so a swapped pair such as Range2
// and Range3 would fail.
TEST_F(StatusSettingsTest, ACopyTakesCountToFlagButTheGateDefaults)
{
    Ref<StatusEffectSettings> source = ScriptRuntime::New<StatusEffectSettings>();
    // The gate is moved off its defaults on purpose; with 1 and true here, a copy that wrongly
    // took it over would still pass.
    source->Chance = 0.25f;
    source->ApplyOnEvade = false;
    source->Value = 3;
    source->Mode = 2;
    source->Duration = 1.5f;
    source->Strength = 0.75f;
    source->ObjectA = System::String::New("Effects/Freeze");
    source->ObjectB = System::String::New("Effects/Shards");
    source->AmountRange = IntRange(1, 5);
    source->AltAmountRange = IntRange(2, 6);
    source->Range1 = FloatRange(0.1f, 0.2f);
    source->Range2 = FloatRange(1, 2);
    source->Range3 = FloatRange(3, 4);
    source->Range4 = FloatRange(5, 6);
    source->Flag = true;

    Ref<StatusEffectSettings> copy = ScriptRuntime::New<StatusEffectSettings>(source);
    EXPECT_EQ(1.0f, copy->Chance);
    EXPECT_TRUE(copy->AppliesWhenEvaded());
    EXPECT_EQ(3, copy->Count());
    EXPECT_EQ(2, copy->Variant());
    EXPECT_EQ(1.5f, copy->Magnitude());
    EXPECT_EQ(0.75f, copy->SecondaryMagnitude());
    // Compares the pointers, not the characters: the copy has to refer to the very string object
    // the source holds.
    EXPECT_EQ(source->ObjectA.Get(), copy->PrefabPath().Get());
    EXPECT_EQ(source->ObjectB.Get(), copy->SecondaryPrefabPath().Get());
    EXPECT_EQ(IntRange(1, 5), copy->CountRange());
    EXPECT_EQ(IntRange(2, 6), copy->SecondaryCountRange());
    EXPECT_EQ(FloatRange(0.1f, 0.2f), copy->PrimaryRange());
    EXPECT_EQ(FloatRange(1, 2), copy->RangeB());
    EXPECT_EQ(FloatRange(3, 4), copy->RangeC());
    EXPECT_EQ(FloatRange(5, 6), copy->RangeD());
    EXPECT_TRUE(copy->Flag);
}

TEST_F(StatusSettingsTest, RangesResolveAtTheLevelFractionClampedToZeroOne)
{
    // The expected results for one t: value for the float range 2 to 4, count for the int range 1
    // to 3. The rows at -1 and 7 lie outside 0..1 and have to match those at 0 and 1.
    struct Case
    {
        float t;
        float value;
        int32_t count;
    } cases[] = {
        {-1.0f, 2.0f, 1}, {0.0f, 2.0f, 1}, {0.5f, 3.0f, 2}, {0.75f, 3.5f, 2}, {1.0f, 4.0f, 3}, {7.0f, 4.0f, 3},
    };
    for (const Case& c : cases)
    {
        // 2 + 2 x t: 3.5 at three quarters. These values are exact in binary floating point, so
        // plain equality is enough.
        EXPECT_EQ(c.value, StatusEffectSettings::Resolve(FloatRange(2, 4), c.t)) << c.t;
        // 1 + 2 x t: 2 at a half, 2.5 at three quarters (halves go to the even neighbour).
        EXPECT_EQ(c.count, StatusEffectSettings::ResolveCount(IntRange(1, 3), c.t)) << c.t;
    }
}

TEST_F(StatusSettingsTest, ACountThatIsNoNumberGivesZeroWithAnError)
{
    // Constructed before the call, so that the error it logs is captured and can be counted below.
    LogCapture log;
    EXPECT_EQ(0, StatusEffectSettings::ResolveCount(IntRange(1, 3), std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
}
} // namespace
