// The particle system's short overloads, older properties, value records and the emission
// and shape views, against fakes of the engine's calls: what each form hands the engine,
// and the records the script side builds.

#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using NuvroEngine::Color;
using NuvroEngine::ParticleBurst;
using NuvroEngine::ParticleMinMaxCurve;
using NuvroEngine::ParticleRecords;
using ScriptSystem = NuvroEngine::ParticleSystem;
using NuvroEngine::Vector3;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

// These keys spell out the parameter types as well as the method. The burst count key is used
// twice, to register its fake and later to count the calls made to it.
constexpr const char* kSetBurstCount = "NuvroEngine.ParticleSystem/EmissionModule::SetBurstCount(NuvroEngine.ParticleSystem,System.Int32)";
constexpr const char* kSetBurst =
    "NuvroEngine.ParticleSystem/EmissionModule::INTERNAL_CALL_SetBurst(NuvroEngine.ParticleSystem,System.Int32,NuvroEngine.ParticleSystem/Burst&)";
constexpr const char* kGetBurst =
    "NuvroEngine.ParticleSystem/EmissionModule::INTERNAL_CALL_GetBurst(NuvroEngine.ParticleSystem,System.Int32,NuvroEngine.ParticleSystem/Burst&)";
constexpr const char* kSetRate =
    "NuvroEngine.ParticleSystem/EmissionModule::SetRateOverTime(NuvroEngine.ParticleSystem,NuvroEngine.ParticleSystem/MinMaxCurve&)";
constexpr const char* kGetRate =
    "NuvroEngine.ParticleSystem/EmissionModule::GetRateOverTime(NuvroEngine.ParticleSystem,NuvroEngine.ParticleSystem/MinMaxCurve&)";

// The fakes behave like a very small engine: setters store into the members below and getters read
// them back. A test can therefore check both the recorded call text and the state that the call
// left behind.
class ParticleSystemValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The script domain is started before the fakes are registered and before the system
        // object is created, and TearDown ends with the matching shutdown.
        ScriptRuntime::InitializeDomain("Particle value tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Fakes added without a body store nothing in the fixture. Tests see these calls only
        // through the recorded texts.
        m_Fakes->Add<void(Object*, bool)>("NuvroEngine.ParticleSystem::Play");
        m_Fakes->Add<void(Object*, bool, int32_t)>("NuvroEngine.ParticleSystem::Stop");
        m_Fakes->Add<void(Object*, bool)>("NuvroEngine.ParticleSystem::Clear");
        m_Fakes->Add<int32_t(Object*, Object*, int32_t, int32_t)>("NuvroEngine.ParticleSystem::GetParticles");
        m_Fakes->Add<void(Object*, Object*, int32_t, int32_t)>("NuvroEngine.ParticleSystem::SetParticles");
        // The particle is copied out during the call, so the test does not depend on how long the
        // caller's record lives.
        m_Fakes->Add<void(Object*, const ScriptParticle*)>("NuvroEngine.ParticleSystem::Internal_EmitOld",
                                                            [this](Object*, const ScriptParticle* particle) { m_Emitted.push_back(*particle); });
        // The engine's bursts: at most eight, and only below the stored count.
        m_Fakes->Add<void(Object*, int32_t)>(kSetBurstCount, [this](Object*, int32_t count) { m_Bursts.resize(size_t(std::clamp(count, 0, 8))); });
        // An index outside the stored range is ignored, so the count has to be set before the
        // bursts are written. With a requested count of 10 the vector holds 8, and writes to
        // indexes 8 and 9 have no effect.
        m_Fakes->Add<void(Object*, int32_t, const ParticleBurst*)>(kSetBurst, [this](Object*, int32_t index, const ParticleBurst* burst) {
            if (index >= 0 && size_t(index) < m_Bursts.size())
                m_Bursts[size_t(index)] = *burst;
        });
        // For an index out of range the caller's record is left untouched, so what the caller then
        // sees is whatever it put there beforehand.
        m_Fakes->Add<void(Object*, int32_t, ParticleBurst*)>(kGetBurst, [this](Object*, int32_t index, ParticleBurst* burst) {
            if (index >= 0 && size_t(index) < m_Bursts.size())
                *burst = m_Bursts[size_t(index)];
        });
        m_Fakes->Add<void(Object*, const ParticleMinMaxCurve*)>(kSetRate, [this](Object*, const ParticleMinMaxCurve* rate) { m_Rate = *rate; });
        m_Fakes->Add<void(Object*, ParticleMinMaxCurve*)>(kGetRate, [this](Object*, ParticleMinMaxCurve* rate) { *rate = m_Rate; });
        m_Fakes->Add<void(Object*, bool)>("NuvroEngine.ParticleSystem/EmissionModule::SetEnabled(NuvroEngine.ParticleSystem,System.Boolean)");
        m_Fakes->Add<void(Object*, Vector3*)>("NuvroEngine.ParticleSystem/ShapeModule::INTERNAL_CALL_GetScale(NuvroEngine.ParticleSystem,NuvroEngine.Vector3&)",
                                              [this](Object*, Vector3* scale) { *scale = m_Scale; });
        m_Fakes->Add<void(Object*, const Vector3*)>("NuvroEngine.ParticleSystem/ShapeModule::INTERNAL_CALL_SetScale(NuvroEngine.ParticleSystem,NuvroEngine.Vector3&)",
                                                    [this](Object*, const Vector3* scale) { m_Scale = *scale; });
        m_System = NuvroEngine::NewFakeEngineObject<ScriptSystem>();
    }
    void TearDown() override
    {
        // The system, the rate and the bursts can all hold script references, and fixture members
        // outlive TearDown. They are emptied here so that no reference is released after the
        // runtime has shut down.
        m_System = nullptr;
        m_Rate = ParticleMinMaxCurve{};
        m_Bursts.clear();
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Ref<ScriptSystem> m_System;
    std::vector<ScriptParticle> m_Emitted;
    std::vector<ParticleBurst> m_Bursts;
    ParticleMinMaxCurve m_Rate{};
    // Starting at one rather than zero lets a test tell a value read from this fake apart from a
    // record that was never filled in.
    Vector3 m_Scale{1.0f, 1.0f, 1.0f};
};
} // namespace

// Each short overload should end in the full engine call with the omitted arguments filled in.
// Stop() becomes "true 1", while Stop(false) changes only the first value. GetParticles without a
// size passes -1 and offset 0, and with a size of 2 it passes 2 and 0. The whole list is compared,
// so the order of the calls and the absence of extra ones are checked too.
TEST_F(ParticleSystemValuesTest, ShortFormsPassTheirDefaults)
{
    m_System->Stop();
    m_System->Stop(false);
    m_System->Play();
    m_System->Clear();
    m_System->GetParticles(ScriptRuntime::NewArray<ScriptParticle>(3));
    m_System->GetParticles(ScriptRuntime::NewArray<ScriptParticle>(3), 2);
    m_System->SetParticles(ScriptRuntime::NewArray<ScriptParticle>(3), 2);
    EXPECT_EQ((std::vector<std::string>{"NuvroEngine.ParticleSystem::Stop true 1", "NuvroEngine.ParticleSystem::Stop false 1",
                                        "NuvroEngine.ParticleSystem::Play true", "NuvroEngine.ParticleSystem::Clear true",
                                        "NuvroEngine.ParticleSystem::GetParticles NuvroEngine.Particle[] -1 0",
                                        "NuvroEngine.ParticleSystem::GetParticles NuvroEngine.Particle[] 2 0",
                                        "NuvroEngine.ParticleSystem::SetParticles NuvroEngine.Particle[] 2 0"}),
              m_Fakes->CallTexts());
}

// The arguments are position, velocity, size, lifetime and colour. The single size 0.5 must reach
// the separate axes, and the lifetime 2 must fill both the remaining and the starting lifetime.
TEST_F(ParticleSystemValuesTest, TheOlderEmitMakesOneParticleWithSeedFive)
{
    m_System->Emit(Vector3{1.0f, 2.0f, 3.0f}, Vector3{0.0f, 4.0f, 0.0f}, 0.5f, 2.0f, NuvroEngine::Color32{10, 20, 30, 40});
    ASSERT_EQ(1u, m_Emitted.size());
    const ScriptParticle& particle = m_Emitted[0];
    EXPECT_EQ(2.0f, particle.position.y);
    EXPECT_EQ(4.0f, particle.velocity.y);
    EXPECT_EQ(0.5f, particle.startSize.x);
    EXPECT_EQ(0.5f, particle.startSize.z);
    EXPECT_EQ(5u, particle.randomSeed);
    EXPECT_EQ(2.0f, particle.remainingLifetime);
    EXPECT_EQ(2.0f, particle.startLifetime);
    // The 3D flag is expected even though the rotation is zero, so it does not depend on the
    // angle. Comparing for equality also shows that no other flag is set.
    EXPECT_EQ(ScriptParticle::kFlag3DRotation, particle.flags);
    EXPECT_EQ(0.0f, particle.rotation.x);
    NuvroEngine::Color32 color;
    // The particle keeps its colour in a different type, so the bytes are copied back before the
    // channels are read. From 10, 20, 30, 40 the third is blue and the fourth is alpha.
    std::memcpy(&color, &particle.color, sizeof(color));
    EXPECT_EQ(30, color.b);
    EXPECT_EQ(40, color.a);
}

// Everything here is built and read in memory, without a call to the engine fakes.
TEST_F(ParticleSystemValuesTest, RecordsBuiltByScriptsHoldTheirDefaults)
{
    const ParticleMinMaxCurve curve = ParticleMinMaxCurve::op_Implicit(2.5f);
    EXPECT_EQ(0, curve.m_Mode);
    EXPECT_EQ(2.5f, curve.constant());
    EXPECT_EQ(2.5f, curve.constantMax());
    EXPECT_EQ(0.0f, curve.m_ConstantMin);
    // The multiplier stays zero, not one, because a mode 0 record carries its value in the
    // constant alone.
    EXPECT_EQ(0.0f, curve.m_CurveMultiplier);
    EXPECT_EQ(nullptr, curve.m_CurveMax.Get());

    const ScriptMinMaxGradient one = ParticleRecords::Gradient(Color{0.2f, 0.4f, 0.6f, 0.8f});
    EXPECT_EQ(0, one.m_Mode);
    EXPECT_EQ(0.0f, one.m_ColorMin.r);
    // Alpha 1 tells opaque black from a lower colour that was merely left zeroed.
    EXPECT_EQ(1.0f, one.m_ColorMin.a);
    EXPECT_EQ(0.6f, one.m_ColorMax.b);
    const ScriptMinMaxGradient two = ParticleRecords::Gradient(Color{1.0f, 0.0f, 0.0f, 1.0f}, Color{0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_EQ(2, two.m_Mode);
    EXPECT_EQ(1.0f, two.m_ColorMin.r);
    EXPECT_EQ(1.0f, two.m_ColorMax.b);

    // Declared without an initialiser, so the zeros checked below have to come from ctor resetting
    // the record.
    ParticleBurst burst;
    burst.ctor(0.5f, 30);
    EXPECT_EQ(0.5f, burst.m_Time);
    EXPECT_EQ(0, burst.count().m_Mode);
    EXPECT_EQ(30.0f, burst.count().m_ConstantMax);
    EXPECT_EQ(0, burst.m_RepeatCount);
    // Zero is the inverse of a probability of 1, so a newly built burst always fires.
    EXPECT_EQ(0.0f, burst.m_InvProbability);

    ScriptParticle particle{};
    ParticleRecords::SetRotation3D(particle, Vector3{180.0f, -90.0f, 0.0f});
    // 180 times 0.017453292 gives about 3.1415927, and -90 gives half of that with the sign kept.
    // The float comparison allows for rounding in the product.
    EXPECT_FLOAT_EQ(3.1415927f, particle.rotation.x);
    EXPECT_FLOAT_EQ(-1.5707964f, particle.rotation.y);
    EXPECT_EQ(ScriptParticle::kFlag3DRotation, particle.flags);
    ParticleRecords::SetAngularVelocity3D(particle, Vector3{0.0f, 0.0f, 360.0f});
    EXPECT_FLOAT_EQ(6.2831855f, particle.angularVelocity.z);
}

TEST_F(ParticleSystemValuesTest, BurstsBeyondTheEnginesEightAreDropped)
{
    // Burst i gets time i and count i + 1, so time and count never match within one burst. Index 7
    // must therefore read back time 7 and count 8, which would expose a shifted index or swapped
    // fields.
    Ref<ScriptRuntime::Array<ParticleBurst>> bursts = ScriptRuntime::NewArray<ParticleBurst>(10);
    for (int32_t i = 0; i < 10; ++i)
        (*bursts)[i].ctor(float(i), i + 1);
    ScriptSystem::EmissionModule emission = m_System->emission();
    emission.SetBursts(bursts);
    EXPECT_EQ(8u, m_Bursts.size());
    EXPECT_EQ(7.0f, emission.GetBurst(7).m_Time);
    // The static form takes the system directly and must return the same stored burst as the view
    // does.
    EXPECT_EQ(8.0f, ScriptSystem::EmissionModule::GetBurst(m_System.Get(), 7).m_Count.constant());
    EXPECT_EQ(0.0f, emission.GetBurst(9).m_Time) << "past the stored bursts the record stays zero";
}

// A size larger than the array, or a null array, must raise the script exception before the engine
// is told a new count. Otherwise the stored bursts would already have been resized when the error
// appeared.
TEST_F(ParticleSystemValuesTest, ABadBurstArrayLeavesTheEnginesBurstsAlone)
{
    Ref<ScriptRuntime::Array<ParticleBurst>> bursts = ScriptRuntime::NewArray<ParticleBurst>(2);
    (*bursts)[0].ctor(1.0f, 5);
    (*bursts)[1].ctor(2.0f, 6);
    ScriptSystem::EmissionModule emission = m_System->emission();
    emission.SetBursts(bursts);
    // The valid SetBursts above has already set the count once. Clearing the record makes the
    // later count of zero refer to the failing calls alone.
    m_Fakes->ClearCalls();
    // Size 3 is one more than the two bursts in the array.
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { emission.SetBursts(bursts, 3); }));
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { emission.SetBursts(nullptr, 1); }));
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { emission.SetBursts(nullptr); }));
    EXPECT_EQ(0u, m_Fakes->CountOf(kSetBurstCount));
    // Both the number of bursts and the second one's time survive, so the failed calls neither
    // resized nor overwrote the earlier data.
    ASSERT_EQ(2u, m_Bursts.size());
    EXPECT_EQ(2.0f, m_Bursts[1].m_Time);
}

// A view is a handle on its system, not a copy of the settings: a value set through it is in the
// engine at once, with nothing to assign back.
TEST_F(ParticleSystemValuesTest, TheEmissionAndShapeViewsWriteThroughToTheirSystem)
{
    ScriptSystem::EmissionModule emission = m_System->emission();
    emission.set_rateOverTime(ParticleMinMaxCurve::Constant(12.0f));
    EXPECT_EQ(12.0f, emission.rateOverTime().constant());
    // The older property takes a plain float, which must arrive as a mode 0 curve with 7.5 in
    // m_ConstantMax, replacing the 12 set through the view.
    m_System->set_emissionRateOverTime(7.5f);
    EXPECT_EQ(0, m_Rate.m_Mode);
    EXPECT_EQ(7.5f, m_Rate.m_ConstantMax);
    m_System->set_emissionEnabled(false);
    EXPECT_EQ("NuvroEngine.ParticleSystem/EmissionModule::SetEnabled(NuvroEngine.ParticleSystem,System.Boolean) false", m_Fakes->CallTexts().back());

    ScriptSystem::ShapeModule shape = m_System->shape();
    EXPECT_EQ(1.0f, shape.scale().y);
    shape.set_scale(Vector3{2.0f, 3.0f, 4.0f});
    // Reading through the static form shows that the new scale reached the fake and was not just
    // kept in the view.
    EXPECT_EQ(3.0f, ScriptSystem::ShapeModule::GetScale(m_System.Get()).y);
    // The last call is the GetScale above, and its receiver must be the system itself.
    EXPECT_EQ(m_System.Get(), m_Fakes->Calls().back().receiver);
}
