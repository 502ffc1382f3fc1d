// Mathf as scripts see it: one table of the computed members' edge values, the
// damped spring, the array maximum and the native members' forwarding.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Mathf.h"

namespace
{
using NuvroEngine::Mathf;
// NaN equals nothing, itself included, so a table entry that expects it is checked with isnan.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Sets up a script domain for the tests that create arrays or raise script exceptions. The purely
// computed members need none and use plain TEST.
class MathfTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Mathf tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

TEST(MathfValues, EdgeValuesOfTheComputedMembers)
{
    // Integer results are cast to float to share the table, which is exact for the values listed:
    // 2147483647 as a float literal rounds to the same 2^31 as the cast.
    const struct
    {
        const char* what;
        float value;
        float expected;
    } cases[] = {
        {"Round(2.5)", Mathf::Round(2.5f), 2.0f},
        {"Round(3.5)", Mathf::Round(3.5f), 4.0f},
        {"Round(-2.5)", Mathf::Round(-2.5f), -2.0f},
        {"Round(-3.5)", Mathf::Round(-3.5f), -4.0f},
        {"Round(2.4)", Mathf::Round(2.4f), 2.0f},
        {"RoundToInt(0.5)", float(Mathf::RoundToInt(0.5f)), 0.0f},
        {"RoundToInt(1.5)", float(Mathf::RoundToInt(1.5f)), 2.0f},
        {"Sign(0)", Mathf::Sign(0.0f), 1.0f},
        {"Sign(-0)", Mathf::Sign(-0.0f), 1.0f},
        {"Sign(NaN)", Mathf::Sign(kNaN), -1.0f},
        {"Repeat(-1, 3)", Mathf::Repeat(-1.0f, 3.0f), 2.0f},
        {"PingPong(4, 3)", Mathf::PingPong(4.0f, 3.0f), 2.0f},
        {"DeltaAngle(10, 350)", Mathf::DeltaAngle(10.0f, 350.0f), -20.0f},
        {"DeltaAngle(0, 180)", Mathf::DeltaAngle(0.0f, 180.0f), 180.0f},
        {"LerpAngle(350, 10, 0.5)", Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f},
        {"InverseLerp(5, 5, 7)", Mathf::InverseLerp(5.0f, 5.0f, 7.0f), 0.0f},
        {"InverseLerp(0, 10, 15)", Mathf::InverseLerp(0.0f, 10.0f, 15.0f), 1.0f},
        {"InverseLerp(10, 0, 15)", Mathf::InverseLerp(10.0f, 0.0f, 15.0f), 0.0f},
        {"Lerp(0, 10, 2)", Mathf::Lerp(0.0f, 10.0f, 2.0f), 10.0f},
        {"Lerp(0, 10, -1)", Mathf::Lerp(0.0f, 10.0f, -1.0f), 0.0f},
        {"Min(NaN, 1)", Mathf::Min(kNaN, 1.0f), 1.0f},
        {"Max(1, NaN)", Mathf::Max(1.0f, kNaN), kNaN},
        {"MoveTowards(0, 10, -1)", Mathf::MoveTowards(0.0f, 10.0f, -1.0f), -1.0f},
        {"MoveTowards(0, 0.5, 1)", Mathf::MoveTowards(0.0f, 0.5f, 1.0f), 0.5f},
        {"Clamp01(NaN)", Mathf::Clamp01(kNaN), kNaN},
        {"CeilToInt(1e20)", float(Mathf::CeilToInt(1e20f)), 2147483647.0f},
        {"FloorToInt(-1e20)", float(Mathf::FloorToInt(-1e20f)), -2147483648.0f},
        {"FloorToInt(NaN)", float(Mathf::FloorToInt(kNaN)), 0.0f},
        {"Log(8, 2)", Mathf::Log(8.0f, 2.0f), 3.0f},
        {"Log(2, 1)", Mathf::Log(2.0f, 1.0f), kNaN},
        {"Log(1, 0)", Mathf::Log(1.0f, 0.0f), 0.0f},
        {"SmoothStep(0, 10, 0.5)", Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f},
    };
    for (const auto& entry : cases)
    {
        if (std::isnan(entry.expected))
            EXPECT_TRUE(std::isnan(entry.value)) << entry.what;
        else
            EXPECT_EQ(entry.expected, entry.value) << entry.what;
    }
    // Kept out of the table to compare as an int. The positive counterpart does not fit, and the
    // unsigned subtraction wraps back to the same bits.
    EXPECT_EQ(int32_t(0x80000000u), Mathf::Abs(int32_t(0x80000000u)));
}

TEST(MathfValues, ApproximatelyHasAnAbsoluteFloorOfEightEpsilons)
{
    // Compares bits, so a denormal or a neighbouring float cannot pass for the smallest normal
    // one.
    EXPECT_EQ(0x00800000u, std::bit_cast<uint32_t>(Mathf::Epsilon));
    // The second value is one float step above 1, about 1.2e-7 away and within the relative
    // tolerance of 1e-6.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0000001f));
    // The next two values lie on either side of the absolute floor of about 9.4e-38; the relative
    // part is far too small to matter here.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-37f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 9e-38f));
}

TEST(MathfValues, SmoothDampStepsTheSpringAndNeverPassesTheTarget)
{
    float velocity = 0.0f;
    // omega is 2, x is 0.2 and decay about 0.81895. change is -10 and temp -2, so the output is 10
    // - 12 * 0.81895 and the velocity 4 * 0.81895.
    const float output = Mathf::SmoothDamp(0.0f, 10.0f, &velocity, 1.0f, Mathf::Infinity, 0.1f);
    EXPECT_NEAR(0.172634f, output, 1e-6f);
    EXPECT_NEAR(3.275789f, velocity, 1e-5f);
    float position = 9.99f;
    velocity = 100.0f;
    // The high velocity would carry the step well past 10: temp is about 9.98 against a remaining
    // distance of 0.01. The output must land on the target exactly and the velocity must drop to
    // 0.
    position = Mathf::SmoothDamp(position, 10.0f, &velocity, 0.1f, Mathf::Infinity, 0.1f);
    EXPECT_EQ(10.0f, position);
    EXPECT_EQ(0.0f, velocity);
}

TEST_F(MathfTest, TheMaximumOfAnArray)
{
    auto values = ScriptRuntime::NewArray<float>(3);
    (*values)[0] = kNaN;
    (*values)[1] = 5.0f;
    (*values)[2] = 2.0f;
    // Element 0 seeds the result, and no comparison with NaN is true, so nothing replaces it.
    EXPECT_TRUE(std::isnan(Mathf::Max(values))) << "a NaN first element stays";
    (*values)[0] = 1.0f;
    (*values)[2] = kNaN;
    EXPECT_EQ(5.0f, Mathf::Max(values)) << "a later NaN never replaces the result";
    EXPECT_EQ(0.0f, Mathf::Max(ScriptRuntime::NewArray<float>(0)));
    // A default-constructed Ref holds no array, which must raise a script exception and not crash.
    EXPECT_THROW(Mathf::Max(ScriptRuntime::Ref<ScriptRuntime::Array<float>>()), ScriptRuntime::ScriptException);
}

// Stored outside the function because the internal call is registered as a plain function pointer,
// which cannot carry state.
int32_t s_NextPowerArgument = 0;
int32_t RecordNextPower(int32_t value)
{
    s_NextPowerArgument = value;
    // A fixed answer, so the test can tell a forwarded result from one computed in Mathf.
    return 64;
}

TEST_F(MathfTest, TheNativeMembersCallTheEngineAndRaiseWithoutIt)
{
    // Nothing has been registered for PerlinNoise in this domain, so the call must raise.
    EXPECT_THROW(Mathf::PerlinNoise(0.5f, 0.5f), ScriptRuntime::ScriptException) << "no engine, a missing method";
    ScriptRuntime::AddInternalCall("NuvroEngine.Mathf::NextPowerOfTwo", &RecordNextPower);
    EXPECT_EQ(64, Mathf::NextPowerOfTwo(33));
    // The returned 64 alone would not show that the argument arrived; the recorded 33 does.
    EXPECT_EQ(33, s_NextPowerArgument);
}
} // namespace
