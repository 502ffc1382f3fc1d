/*
 * Exercises the script-facing calls of the particle system end to end. A test makes a native
 * system, hands it to a script wrapper, looks a call up by its script name, invokes it through a
 * typed function pointer and then checks either the native state or what a getter returns. The
 * fixture brings the script runtime up around the component fixture and takes it down in reverse.
 * Particle arrays, their size and offset arguments, main module values and the exceptions for null
 * arguments are covered.
 */
#include "Runtime/ParticleSystem/Bindings/ParticleSystemBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCallTestSupport.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/ParticleSystemTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace ParticleSystemBindingsTestClasses
{
// The engine object wrapper of the script side: the native pointer comes first.
class ParticleSystemWrapper : public ScriptRuntime::Object
{
public:
    // The calls find their native system through this pointer; a wrapper holding null here makes
    // them raise NullReferenceException.
    void* m_CachedPtr;
};
} // namespace ParticleSystemBindingsTestClasses

using ParticleSystemBindingsTestClasses::ParticleSystemWrapper;

NUVRO_SCRIPT_CLASS(ParticleSystemWrapper, ScriptRuntime::Object, "NuvroEngine.ParticleSystemModule.dll", "NuvroEngine", "ParticleSystem") {}
// The slash marks Particle as nested in ParticleSystem, the same spelling the call names use for
// ParticleSystem/MainModule.
NUVRO_SCRIPT_STRUCT(ScriptParticle, "NuvroEngine.ParticleSystemModule.dll", "NuvroEngine", "ParticleSystem/Particle") {}

namespace
{
class ParticleSystemBindingsTest : public ParticleSystemComponentTest
{
protected:
    void SetUp() override
    {
        ParticleSystemComponentTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Particle System Binding Tests");
        RegisterParticleSystemInternalCalls();
    }
    void TearDown() override
    {
        // The references must be dropped while the runtime that owns the objects still exists, so
        // this comes before Shutdown.
        m_Wrappers.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        ParticleSystemComponentTest::TearDown();
    }
    // Returns a raw pointer that stays usable until TearDown, because m_Wrappers keeps a reference
    // to the object. A null system is allowed and gives a wrapper without a native object.
    ParticleSystemWrapper* WrapperOf(ParticleSystem* system)
    {
        m_Wrappers.push_back(ScriptRuntime::New<ParticleSystemWrapper>());
        m_Wrappers.back()->m_CachedPtr = system;
        return m_Wrappers.back().Get();
    }

    std::vector<ScriptRuntime::Ref<ParticleSystemWrapper>> m_Wrappers;
};

// After the wrapper and the array come the size and then the offset. Both are int32_t, so swapping
// them would compile unnoticed.
typedef void SetParticlesCall(ScriptingObjectPtr, ScriptingArrayPtr, int32_t, int32_t);
typedef int32_t GetParticlesCall(ScriptingObjectPtr, ScriptingArrayPtr, int32_t, int32_t);
} // namespace

TEST_F(ParticleSystemBindingsTest, ParticlesGoInAndOutThroughScriptArrays)
{
    ParticleSystem* system = MakeSystem("fx");
    ParticleSystemWrapper* self = WrapperOf(system);
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptParticle>> records = ScriptRuntime::NewArray<ScriptParticle>(4);
    for (int i = 0; i < 4; ++i)
        (*records)[i] = MakeRecord(float(i));
    // A size beyond the array is cut to the array.
    ScriptRuntime::ExpectInternalCall<SetParticlesCall>("NuvroEngine.ParticleSystem::SetParticles")(self, records.Get(), 9, 0);
    EXPECT_EQ(ScriptRuntime::ExpectInternalCall<int32_t(ScriptingObjectPtr)>("NuvroEngine.ParticleSystem::get_particleCount")(self), 4);

    // Four particles are live and the copy starts at offset 1, so 4 - 1 = 3 remain and just fill
    // the array: out[0] is particle 1 and out[2] is particle 3.
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptParticle>> out = ScriptRuntime::NewArray<ScriptParticle>(3);
    GetParticlesCall* getParticles = ScriptRuntime::ExpectInternalCall<GetParticlesCall>("NuvroEngine.ParticleSystem::GetParticles");
    EXPECT_EQ(getParticles(self, out.Get(), -1, 1), 3);
    EXPECT_EQ((*out)[0].position.x, 1.0f);
    EXPECT_EQ((*out)[2].position.x, 3.0f);

    // Reading into a null array raises, whereas SetParticles accepts null as an empty source.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { getParticles(self, nullptr, -1, 0); }), "System.ArgumentNullException");
    // Calls once more to reach the exception object itself, since the check above yields just its
    // type name. The cast relies on ArgumentNullException deriving from ArgumentException.
    try
    {
        getParticles(self, nullptr, -1, 0);
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        EXPECT_EQ(static_cast<System::ArgumentException*>(exception.GetException())->m_ParamName->ToUtf8(), "particles");
    }
    // Here the wrapper exists but its native pointer is null, which is a different failure from a
    // null array.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { getParticles(WrapperOf(nullptr), out.Get(), -1, 0); }), "System.NullReferenceException");

    typedef void StopCall(ScriptingObjectPtr, bool, int32_t);
    // The checks follow with no update in between, so clearing the particles and entering the
    // stopped state must happen within the call.
    ScriptRuntime::ExpectInternalCall<StopCall>("NuvroEngine.ParticleSystem::Stop")(self, true, kStopEmittingAndClear);
    EXPECT_EQ(system->GetParticleCount(), 0);
    EXPECT_EQ(system->GetState().playState, kParticleSystemStopped);
}

// The live count after SetParticles is offset + n, n the size cut to the array (the whole
// array for a negative size, none for a null array); GetParticles copies what lies from
// the offset on, at most the size and the array's length.
TEST_F(ParticleSystemBindingsTest, SetParticlesMakesTheLiveCountOffsetPlusWhatItWritesAndGetParticlesCopiesFromTheOffset)
{
    ParticleSystem* system = MakeSystem("fx");
    ParticleSystemWrapper* self = WrapperOf(system);
    SetParticlesCall* setParticles = ScriptRuntime::ExpectInternalCall<SetParticlesCall>("NuvroEngine.ParticleSystem::SetParticles");
    GetParticlesCall* getParticles = ScriptRuntime::ExpectInternalCall<GetParticlesCall>("NuvroEngine.ParticleSystem::GetParticles");
    // Builds a script array whose particles carry the given values as position.x, which serves as
    // their identity. The result is a temporary at the call sites below; it lives until the full
    // expression ends, so passing its Get() to a call is valid.
    auto records = [](std::vector<float> xs) {
        ScriptRuntime::Ref<ScriptRuntime::Array<ScriptParticle>> array = ScriptRuntime::NewArray<ScriptParticle>(int32_t(xs.size()));
        for (size_t i = 0; i < xs.size(); ++i)
            (*array)[int32_t(i)] = MakeRecord(xs[i]);
        return array;
    };
    // Reads the live particles back as x values. Sixteen slots exceed the largest expected count,
    // 2 + 3 = 5, so the array never cuts the result.
    auto positions = [&] {
        std::vector<float> xs;
        ScriptRuntime::Ref<ScriptRuntime::Array<ScriptParticle>> out = ScriptRuntime::NewArray<ScriptParticle>(16);
        const int32_t count = getParticles(self, out.Get(), -1, 0);
        for (int32_t i = 0; i < count; ++i)
            xs.push_back((*out)[i].position.x);
        return xs;
    };
    struct SetCase
    {
        const char* name;
        std::vector<float> array;
        // Separates a null array from an empty one, which the vector alone could not express.
        bool null;
        int32_t size;
        int32_t offset;
        std::vector<float> live;
    };
    // Each case starts from particles 0, 1, 2, 3. In the first, 10, 11, 12 land at indices 2 to 4
    // and the count grows to 5. In the second, two records at offset 1 give a count of 3, so old
    // particle 3 is dropped although nothing overwrote it.
    const SetCase setCases[] = {
        {"three of five at 2", {10, 11, 12, 13, 14}, false, 3, 2, {0, 1, 10, 11, 12}},
        {"a negative size takes the array", {10, 11}, false, -1, 1, {0, 10, 11}},
        {"a size beyond the array", {10, 11}, false, 9, 0, {10, 11}},
        {"a null array keeps the particles before the offset", {}, true, -1, 2, {0, 1}},
        {"a null array at 0 leaves none", {}, true, -1, 0, {}},
    };
    for (const SetCase& c : setCases)
    {
        SCOPED_TRACE(c.name);
        // Refills all four particles so that no case sees what the previous one left.
        setParticles(self, records({0, 1, 2, 3}).Get(), -1, 0);
        ASSERT_EQ(system->GetParticleCount(), 4);
        setParticles(self, c.null ? nullptr : records(c.array).Get(), c.size, c.offset);
        EXPECT_EQ(positions(), c.live);
    }

    struct GetCase
    {
        int32_t arrayLength;
        int32_t size;
        int32_t offset;
        int32_t copied;
    };
    // The expected count is the smallest of the particles left after the offset, the array length
    // and a non-negative size. Offset 6 lies past the four live particles and gives 0, not a
    // negative count; {10, 2, 1, 2} is limited by the size, {2, 10, 0, 2} by the array.
    const GetCase getCases[] = {{10, -1, 0, 4}, {10, -1, 3, 1}, {10, -1, 4, 0}, {10, -1, 6, 0}, {2, 10, 0, 2}, {10, 2, 1, 2}};
    // One fill serves all the cases, as GetParticles leaves the system's particles alone.
    setParticles(self, records({0, 1, 2, 3}).Get(), -1, 0);
    for (const GetCase& c : getCases)
    {
        ScriptRuntime::Ref<ScriptRuntime::Array<ScriptParticle>> out = ScriptRuntime::NewArray<ScriptParticle>(c.arrayLength);
        EXPECT_EQ(getParticles(self, out.Get(), c.size, c.offset), c.copied) << c.arrayLength << " " << c.size << " " << c.offset;
        // With nothing copied, out[0] says nothing about the system. Otherwise it holds the
        // particle at the offset, whose x equals its index.
        if (c.copied > 0)
        {
            EXPECT_EQ((*out)[0].position.x, float(c.offset));
        }
    }
}

TEST_F(ParticleSystemBindingsTest, MainModuleValuesNeedTheViewsSystem)
{
    ParticleSystem* system = MakeSystem("fx");
    ParticleSystemWrapper* self = WrapperOf(system);
    typedef void SetSpeedCall(ScriptingObjectPtr, float);
    SetSpeedCall* setSpeed = ScriptRuntime::ExpectInternalCall<SetSpeedCall>("NuvroEngine.ParticleSystem/MainModule::SetSimulationSpeed");
    // Speeds are clamped on the way in: 250 is stored as 100. The setter must also flag the
    // procedural state as invalid, which is checked below.
    setSpeed(self, 250.0f);
    EXPECT_EQ(ScriptRuntime::ExpectInternalCall<float(ScriptingObjectPtr)>("NuvroEngine.ParticleSystem/MainModule::GetSimulationSpeed")(self), 100.0f);
    EXPECT_TRUE(system->GetState().proceduralInvalid);
    typedef void SetCountCall(ScriptingObjectPtr, int32_t);
    // A negative maximum becomes 0 instead of raising.
    ScriptRuntime::ExpectInternalCall<SetCountCall>("NuvroEngine.ParticleSystem/MainModule::SetMaxParticles")(self, -4);
    EXPECT_EQ(ScriptRuntime::ExpectInternalCall<int32_t(ScriptingObjectPtr)>("NuvroEngine.ParticleSystem/MainModule::GetMaxParticles")(self), 0);
    // Nothing in this test set the duration, so this is the value a new system starts with.
    EXPECT_EQ(ScriptRuntime::ExpectInternalCall<float(ScriptingObjectPtr)>("NuvroEngine.ParticleSystem/MainModule::GetDuration")(self), 5.0f);

    // Stays empty if the call does not raise, which then fails the comparison below.
    std::string message;
    try
    {
        setSpeed(nullptr, 1.0f);
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        message = static_cast<System::Exception*>(exception.GetException())->m_Message->ToUtf8();
    }
    EXPECT_EQ(message, "Do not create your own module instances, get them from a ParticleSystem instance");
    // The rejected call must leave the earlier clamped speed in place.
    EXPECT_EQ(system->GetReadOnlyState().simulationSpeed, 100.0f);
}
