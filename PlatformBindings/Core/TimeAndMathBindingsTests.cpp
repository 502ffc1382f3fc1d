// The time calls over the time manager on a fake clock and the engine-side math calls
// as scripts reach them.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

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

// Each test gets a fresh TimeManager in the context's kTimeManager slot, driven by m_Clock, so
// time moves only when a test moves that clock.
class TimeAndMathBindingsTest : public ScriptHostTest
{
protected:
    // SetUp creates a manager with NewObject, so its class joins those the base fixture registers.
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
        // The manager is handed the address of a member, so the clock has to outlive it; TearDown
        // destroys the manager while the fixture's members still exist.
        m_Time->SetClock(&m_Clock);
    }
    void TearDown() override
    {
        // The slot is emptied before the manager is destroyed, so that a lookup through the
        // context cannot find a dead object.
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
        // The capture covers the refused call alone. One matching message and one record in total
        // show that the refusal is logged once and that nothing else is logged with it; the scale
        // of 2 set before must then survive.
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
    // Near 100000 a float moves in steps of 1/128, so this value narrows to 100000.015625. The
    // checks cast the manager's own doubles in the same way, which makes exact equality the right
    // comparison.
    const double seconds = 100000.0123456;
    m_Clock.Set(seconds);
    EXPECT_EQ(static_cast<float>(m_Time->GetRealtimeSinceStartup()), realtime());
    EXPECT_EQ(static_cast<float>(m_Time->GetCurTime()), time());
    EXPECT_EQ(m_Time->GetFrameCount(), frameCount());
}

// Script code reads the plain time values where the manager keeps them; each must read what
// the call's function answers, in a frame, inside a fixed step and with no manager.
TEST_F(TimeAndMathBindingsTest, TheTimeReadsTakenInPlaceAnswerAsTheirFunctions)
{
    // One time value reached by two routes: inPlace goes through an InternalCall object as a
    // script would, while function calls the registered native function directly. The frame count
    // is cast to float on both sides to fit the shared type, which is exact for the small counts
    // used here.
    struct Read
    {
        const char* name;
        std::function<float()> inPlace;
        std::function<float()> function;
    };
    InternalCall<float()> deltaTime("NuvroEngine.Time::get_deltaTime()");
    InternalCall<float()> unscaledDeltaTime("NuvroEngine.Time::get_unscaledDeltaTime()");
    InternalCall<float()> smoothDeltaTime("NuvroEngine.Time::get_smoothDeltaTime()");
    InternalCall<float()> fixedDeltaTime("NuvroEngine.Time::get_fixedDeltaTime()");
    InternalCall<float()> maximumDeltaTime("NuvroEngine.Time::get_maximumDeltaTime()");
    InternalCall<float()> timeScale("NuvroEngine.Time::get_timeScale()");
    InternalCall<int32_t()> frameCount("NuvroEngine.Time::get_frameCount()");
    auto function = [](const char* name) {
        return ScriptRuntime::FindInternalCall<float()>(name);
    };
    const Read reads[] = {
        {"get_deltaTime", [&] { return deltaTime(); }, function("NuvroEngine.Time::get_deltaTime")},
        {"get_unscaledDeltaTime", [&] { return unscaledDeltaTime(); }, function("NuvroEngine.Time::get_unscaledDeltaTime")},
        {"get_smoothDeltaTime", [&] { return smoothDeltaTime(); }, function("NuvroEngine.Time::get_smoothDeltaTime")},
        {"get_fixedDeltaTime", [&] { return fixedDeltaTime(); }, function("NuvroEngine.Time::get_fixedDeltaTime")},
        {"get_maximumDeltaTime", [&] { return maximumDeltaTime(); }, function("NuvroEngine.Time::get_maximumDeltaTime")},
        {"get_timeScale", [&] { return timeScale(); }, function("NuvroEngine.Time::get_timeScale")},
        {"get_frameCount", [&] { return static_cast<float>(frameCount()); },
         [] { return static_cast<float>(ScriptRuntime::FindInternalCall<int32_t()>("NuvroEngine.Time::get_frameCount")()); }},
    };
    // This warm-up has to come before the comparisons. A read that had not yet been resolved would
    // itself go through the function, and comparing the two routes would prove nothing about the
    // read in place.
    for (const Read& read : reads)
    {
        const std::string name = std::string("NuvroEngine.Time::") + read.name;
        EXPECT_NE(nullptr, ScriptRuntime::FindInternalCallReadInPlace(name.c_str(), nullptr)) << read.name;
        read.inPlace(); // the first read resolves through the function
    }
    for (const char* computed : {"NuvroEngine.Time::get_time", "NuvroEngine.Time::get_unscaledTime", "NuvroEngine.Time::get_realtimeSinceStartup"})
        EXPECT_EQ(nullptr, ScriptRuntime::FindInternalCallReadInPlace(computed, nullptr)) << computed << " narrows or computes: it is called";

    // Values told apart: in a frame no two reads answer the same.
    m_Time->SetTimeScale(0.5f);
    // With a scale of 0.5, a maximum of 0.25, a fixed step of 0.0125 and frames of 0.03, a read
    // marked with another field's offset gives a visibly different number.
    m_Time->SetMaximumDeltaTime(0.25f);
    m_Time->SetFixedDeltaTime(0.0125f);
    FrameStepper stepper(m_Clock, *m_Time);
    stepper.StepFrames(4, 0.03);
    // Equality is exact because both routes should deliver the same stored value, with no
    // arithmetic in between.
    auto expectAlike = [&](const char* state) {
        for (const Read& read : reads)
            EXPECT_EQ(read.function(), read.inPlace()) << read.name << ", " << state;
    };
    expectAlike("a frame");
    EXPECT_EQ(m_Time->GetDeltaTime(), deltaTime());
    EXPECT_EQ(0.5f, timeScale());
    EXPECT_EQ(4, frameCount());
    // Four frames of 0.03 at half scale make about 0.06 of scaled time, more than one fixed step
    // of 0.0125, so a step is due. The assertion stops the test otherwise, as the checks after it
    // mean something only inside a step.
    ASSERT_TRUE(m_Time->StepFixedTime());
    expectAlike("inside a fixed step");
    EXPECT_EQ(0.0125f, deltaTime()) << "the fixed step's delta";
    m_Time->StepFixedTime();
    // Only the slot is cleared and the manager itself lives on. A read in place that had
    // remembered the manager's address instead of going through the slot would still answer the
    // old values here.
    SetManagerInContext(kTimeManager, nullptr);
    expectAlike("no time manager");
    // Agreement between the two routes would also hold if both were wrong in the same way, so the
    // value itself is checked too.
    for (const Read& read : reads)
        EXPECT_EQ(0.0f, read.inPlace()) << read.name << " without a manager";
    SetManagerInContext(kTimeManager, m_Time);
    m_Time->SetTimeScale(1.0f);
}

TEST_F(TimeAndMathBindingsTest, TheEngineMathCalls)
{
    // The table fits this rule: subtract one, set every bit below the highest set one, add one. 5
    // becomes 4, fills to 7 and gives 8; 64 becomes 63 and returns to 64. 0 and -5 fill to all
    // ones and wrap to 0, and anything just above 2^30 reaches 2^31, which reads as INT32_MIN.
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
    // These are points on the sRGB curve: ((0.5 + 0.055) / 1.055)^2.4 is about 0.214041, and 1.055
    // * 0.5^(1/2.4) - 0.055 is about 0.735357.
    EXPECT_NEAR(0.214041f, toLinear(0.5f), 1e-6f);
    EXPECT_NEAR(0.735357f, toGamma(0.5f), 1e-6f);
    EXPECT_EQ(1.0f, toLinear(1.0f));
    EXPECT_EQ(1.0f, toGamma(1.0f));
    // The two directions treat negative input differently: towards gamma it is cut to 0, towards
    // linear it stays on the straight part of the curve, x / 12.92, so -1 gives about -0.0774.
    EXPECT_EQ(0.0f, toGamma(-1.0f));
    EXPECT_EQ(-1.0f / 12.92f, toLinear(-1.0f));

    InternalCall<float(float, float)> noise("NuvroEngine.Mathf::PerlinNoise(System.Single,System.Single)");
    // The noise is mirrored about both axes, so flipping the sign of either coordinate has to give
    // exactly the same value.
    for (float x : {0.3f, 1.7f, 12.25f})
    {
        const float value = noise(x, 2.6f);
        EXPECT_EQ(value, noise(-x, 2.6f)) << x;
        EXPECT_EQ(value, noise(x, -2.6f)) << x;
    }
    // At whole coordinates gradient noise is 0, which leaves only the shift and scale of the
    // result: (0 + 0.69) / 1.483, about 0.4653.
    EXPECT_NEAR(0.69f / 1.483f, noise(3.0f, 4.0f), 1e-6f);
}

TEST_F(TimeAndMathBindingsTest, SlerpClampsItsFractionAndLetsNaNThrough)
{
    InternalCall<void(const float*, const float*, float, float*)> slerp(
        "NuvroEngine.Vector3::Slerp_Injected(NuvroEngine.Vector3&,NuvroEngine.Vector3&,System.Single,NuvroEngine.Vector3&)");
    // The vectors are perpendicular and of lengths 1 and 2, so an end point is recognised by both
    // direction and length: 1.5 must stop at b and -0.5 at a.
    const float a[3] = {1.0f, 0.0f, 0.0f};
    const float b[3] = {0.0f, 2.0f, 0.0f};
    float result[3] = {};
    slerp(a, b, 1.5f, result);
    EXPECT_NEAR(0.0f, result[0], 1e-6f);
    EXPECT_NEAR(2.0f, result[1], 1e-6f);
    slerp(a, b, -0.5f, result);
    EXPECT_NEAR(1.0f, result[0], 1e-6f);
    EXPECT_NEAR(0.0f, result[1], 1e-6f);
    // NaN compares false with both 0 and 1, so a clamp made of comparisons leaves it as it is and
    // it spreads into the result.
    slerp(a, b, std::numeric_limits<float>::quiet_NaN(), result);
    EXPECT_TRUE(std::isnan(result[0]) || std::isnan(result[1])) << "a NaN fraction is not clamped";

    InternalCall<void(float*, float*)> orthoNormalize("NuvroEngine.Vector3::OrthoNormalize2(NuvroEngine.Vector3&,NuvroEngine.Vector3&)");
    // Both vectors are changed in place. The normal shrinks from length 3 to 1; the tangent (1, 1,
    // 0) loses its part along the normal, (0, 1, 0), and (1, 0, 0) remains.
    float normal[3] = {0.0f, 3.0f, 0.0f};
    float tangent[3] = {1.0f, 1.0f, 0.0f};
    orthoNormalize(normal, tangent);
    EXPECT_NEAR(1.0f, normal[1], 1e-6f);
    EXPECT_NEAR(1.0f, tangent[0], 1e-6f);
    EXPECT_NEAR(0.0f, tangent[1], 1e-6f);
}
} // namespace
