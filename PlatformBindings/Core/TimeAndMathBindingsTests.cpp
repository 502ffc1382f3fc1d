// The time calls over the time manager on a fake clock and the engine-side math calls
// as scripts reach them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "PlatformBindings/Core/ManagedTempMem.h"
#include "PlatformBindings/Core/MathfBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace
{
using ScriptRuntime::InternalCall;

class TimeAndMathBindingsTest : public ScriptHostTest
{
protected:
    void RegisterTestClasses() override
    {
        ScriptHostTest::RegisterTestClasses();
        RegisterTimeManagerClass();
    }
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterCoreBindingsInternalCalls();
        m_Time = NewObject<TimeManager>();
        SetManagerInContext(kTimeManager, m_Time);
        m_Time->SetClock(&m_Clock);
    }
    void TearDown() override
    {
        SetManagerInContext(kTimeManager, nullptr);
        Object::DestroyPersistentAware(m_Time);
        ManagedTempMem::RemoveScopeHooks();
        ScriptHostTest::TearDown();
    }
    FakeClock m_Clock{0.0};
    TimeManager* m_Time = nullptr;
};

TEST_F(TimeAndMathBindingsTest, ANegativeTimeScaleIsRefusedOnceAndZeroIsAccepted)
{
    InternalCall<float()> timeScale("NuvroEngine.Time::get_timeScale()");
    InternalCall<void(float)> setTimeScale("NuvroEngine.Time::set_timeScale(System.Single)");
    setTimeScale(2.0f);
    {
        LogCapture log;
        setTimeScale(-0.5f);
        EXPECT_EQ(1, log.Count("Time.timeScale is out of range. The value cannot be less than 0.0"));
        EXPECT_EQ(1u, log.Records().size());
    }
    EXPECT_EQ(2.0f, timeScale());
    setTimeScale(0.0f);
    EXPECT_EQ(0.0f, timeScale());
    m_Time->SetTimeScale(1.0f);
}

TEST_F(TimeAndMathBindingsTest, TimesKeptInDoubleAreNarrowedToFloat)
{
    InternalCall<float()> time("NuvroEngine.Time::get_time()");
    InternalCall<float()> realtime("NuvroEngine.Time::get_realtimeSinceStartup()");
    InternalCall<int32_t()> frameCount("NuvroEngine.Time::get_frameCount()");
    FrameStepper stepper(m_Clock, *m_Time);
    stepper.StepFrames(3, 0.1);
    const double seconds = 100000.0123456;
    m_Clock.Set(seconds);
    EXPECT_EQ(static_cast<float>(m_Time->GetRealtimeSinceStartup()), realtime());
    EXPECT_EQ(static_cast<float>(m_Time->GetCurTime()), time());
    EXPECT_EQ(m_Time->GetFrameCount(), frameCount());
}

TEST_F(TimeAndMathBindingsTest, TheEngineMathCalls)
{
    const struct
    {
        int32_t value;
        int32_t expected;
    } powers[] = {{0, 0}, {1, 1}, {5, 8}, {64, 64}, {-5, 0}, {(1 << 30) + 1, INT32_MIN}, {INT32_MIN, INT32_MIN}};
    InternalCall<int32_t(int32_t)> nextPower("NuvroEngine.Mathf::NextPowerOfTwo(System.Int32)");
    for (const auto& entry : powers)
        EXPECT_EQ(entry.expected, nextPower(entry.value)) << entry.value;

    InternalCall<float(float)> toLinear("NuvroEngine.Mathf::GammaToLinearSpace(System.Single)");
    InternalCall<float(float)> toGamma("NuvroEngine.Mathf::LinearToGammaSpace(System.Single)");
    EXPECT_NEAR(0.214041f, toLinear(0.5f), 1e-6f);
    EXPECT_NEAR(0.735357f, toGamma(0.5f), 1e-6f);
    EXPECT_EQ(1.0f, toLinear(1.0f));
    EXPECT_EQ(1.0f, toGamma(1.0f));
    EXPECT_EQ(0.0f, toGamma(-1.0f));
    EXPECT_EQ(-1.0f / 12.92f, toLinear(-1.0f));

    InternalCall<float(float, float)> noise("NuvroEngine.Mathf::PerlinNoise(System.Single,System.Single)");
    for (float x : {0.3f, 1.7f, 12.25f})
    {
        const float value = noise(x, 2.6f);
        EXPECT_EQ(value, noise(-x, 2.6f)) << x;
        EXPECT_EQ(value, noise(x, -2.6f)) << x;
    }
    EXPECT_NEAR(0.69f / 1.483f, noise(3.0f, 4.0f), 1e-6f);
}

TEST_F(TimeAndMathBindingsTest, SlerpClampsItsFractionAndLetsNaNThrough)
{
    InternalCall<void(const float*, const float*, float, float*)> slerp(
        "NuvroEngine.Vector3::Slerp_Injected(NuvroEngine.Vector3&,NuvroEngine.Vector3&,System.Single,NuvroEngine.Vector3&)");
    const float a[3] = {1.0f, 0.0f, 0.0f};
    const float b[3] = {0.0f, 2.0f, 0.0f};
    float result[3] = {};
    slerp(a, b, 1.5f, result);
    EXPECT_NEAR(0.0f, result[0], 1e-6f);
    EXPECT_NEAR(2.0f, result[1], 1e-6f);
    slerp(a, b, -0.5f, result);
    EXPECT_NEAR(1.0f, result[0], 1e-6f);
    EXPECT_NEAR(0.0f, result[1], 1e-6f);
    slerp(a, b, std::numeric_limits<float>::quiet_NaN(), result);
    EXPECT_TRUE(std::isnan(result[0]) || std::isnan(result[1])) << "a NaN fraction is not clamped";

    InternalCall<void(float*, float*)> orthoNormalize("NuvroEngine.Vector3::OrthoNormalize2(NuvroEngine.Vector3&,NuvroEngine.Vector3&)");
    float normal[3] = {0.0f, 3.0f, 0.0f};
    float tangent[3] = {1.0f, 1.0f, 0.0f};
    orthoNormalize(normal, tangent);
    EXPECT_NEAR(1.0f, normal[1], 1e-6f);
    EXPECT_NEAR(1.0f, tangent[0], 1e-6f);
    EXPECT_NEAR(0.0f, tangent[1], 1e-6f);
}
} // namespace
